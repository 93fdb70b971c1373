// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgApplicationMatcher.h"

#include "platform/xdg/XdgExecLine.h"

#include <QFileInfo>

#include <functional>

namespace vesk::platform {

namespace {

using Rule = std::function<bool(const XdgApplication&)>;

bool equalIgnoringCase(const QString& a, const QString& b)
{
    // An empty name never matches, so an empty window class or instance cannot match any id.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first application the rule accepts, one shown in menus before others.
const XdgApplication* firstMatch(const XdgApplicationCatalog& catalog, const Rule& rule)
{
    // A match shown in menus is returned at once. The first match that is not shown is kept only
    // as a fallback.
    const XdgApplication* hidden = nullptr;
    for (const XdgApplication& app : catalog.applications()) {
        if (!rule(app))
            continue;
        if (app.shown)
            return &app;
        if (!hidden)
            hidden = &app;
    }
    return hidden;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// How many fixed arguments of the entry's program the process was started
// with when it runs that program; none when it does not.
std::optional<qsizetype> programMatch(const XdgApplication& app, const XdgProcessInfo& process)
{
    const qsizetype program = XdgExecLine::programIndex(app.command);
    if (program >= app.command.size())
        return std::nullopt;
    QStringList fixed;
    // The fixed arguments are those after the program up to the first one holding a field code.
    // "firefox --new-window %u" gives ["--new-window"], and "foo %f --bar" gives none.
    for (qsizetype i = program + 1; i < app.command.size() && !app.command[i].contains(QLatin1Char('%')); ++i)
        fixed.append(app.command[i]);

    const QStringList& line = process.commandLine;
    // This is the index in the process's command line where the fixed arguments must begin. It is
    // 1 after the program, or 2 when an interpreter runs the program as a script, as in "python3
    // /usr/bin/tool".
    qsizetype arguments = 1;
    const bool sameFile = !app.executablePath.isEmpty() && process.executablePath == app.executablePath;
    const bool sameName = !line.isEmpty() && fileName(line.front()) == fileName(app.command[program]);
    const bool scriptOfIt = line.size() > 1 && !app.executablePath.isEmpty()
                            && QFileInfo(line[1]).canonicalFilePath() == app.executablePath;
    if (scriptOfIt && !sameFile && !sameName)
        arguments = 2;
    else if (!sameFile && !sameName)
        return std::nullopt;
    // When there are no fixed arguments, no length check is needed and the loop below does not
    // run.
    if (!fixed.isEmpty() && line.size() < arguments + fixed.size())
        return std::nullopt;
    for (qsizetype i = 0; i < fixed.size(); ++i) {
        if (line[arguments + i] != fixed[i])
            return std::nullopt;
    }
    // A match with no fixed arguments returns 0, which still counts as a match and beats the
    // initial -1.
    return fixed.size();
}

const XdgApplication* byProgram(const XdgApplicationCatalog& catalog, const XdgProcessInfo& process)
{
    if (process.executablePath.isEmpty() && process.commandLine.isEmpty())
        return nullptr;
    const XdgApplication* best = nullptr;
    qsizetype bestFixed = -1;
    for (const XdgApplication& app : catalog.applications()) {
        const auto fixed = programMatch(app, process);
        if (!fixed)
            continue;
        // On equal counts, bestFixed is at least 0, so best is already set and can be
        // dereferenced. A strict comparison keeps the catalogue's earlier entry unless a shown
        // entry ties with one that is not shown.
        const bool better = *fixed > bestFixed || (*fixed == bestFixed && app.shown && !best->shown);
        if (better) {
            best = &app;
            bestFixed = *fixed;
        }
    }
    return best;
}

QString lastComponent(const QString& id)
{
    // "org.gnome.TextEditor" gives "TextEditor"; an id with no dot gives itself.
    return id.section(QLatin1Char('.'), -1);
}

} // namespace

std::optional<QString> XdgApplicationMatcher::match(const XdgApplicationCatalog& catalog, const XdgWindowOwner& owner)
{
    // The class comes before the instance in each group of rules, so a class match wins over an
    // instance match of the same kind.
    const QStringList names = {owner.wmClass, owner.wmClassInstance};
    std::vector<Rule> rules;
    for (const QString& name : names) {
        rules.push_back(
            [name](const XdgApplication& app) { return !name.isEmpty() && app.entry.startupWMClass == name; });
    }
    for (const QString& name : names)
        rules.push_back([name](const XdgApplication& app) { return equalIgnoringCase(name, app.id); });
    for (const QString& name : names)
        rules.push_back([name](const XdgApplication& app) { return equalIgnoringCase(name, lastComponent(app.id)); });
    // Each rule scans the whole catalogue before the next rule is tried. So any StartupWMClass
    // match beats every id match, and any full-id match beats a last-component match.
    for (const Rule& rule : rules) {
        if (const XdgApplication* app = firstMatch(catalog, rule))
            return app->id;
    }
    // Program matching runs only when none of the name rules found an entry.
    if (const XdgApplication* app = byProgram(catalog, owner.process))
        return app->id;
    // Without a process to read (a window of another host, or with no
    // process number), the program's name as the window gives it.
    for (const QString& name : names) {
        if (const XdgApplication* app = firstMatch(catalog, [&name](const XdgApplication& candidate) {
                // This compares the window's names with the file name of each entry's program,
                // ignoring case, as the last resort.
                const qsizetype program = XdgExecLine::programIndex(candidate.command);
                return program < candidate.command.size()
                       && equalIgnoringCase(name, fileName(candidate.command[program]));
            }))
            return app->id;
    }
    return std::nullopt;
}

} // namespace vesk::platform
