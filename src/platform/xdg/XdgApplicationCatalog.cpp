// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgApplicationCatalog.h"

#include "platform/xdg/XdgExecLine.h"

#include <QDir>
#include <QDirIterator>

#include <set>

namespace vesk::platform {

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// The ".desktop" files below a folder, by their path relative to it.
QStringList desktopFilesBelow(const QDir& folder, int limit)
{
    QStringList paths;
    // Hidden files count and subfolders are walked, so "kde/dolphin.desktop" is listed along with
    // top-level files.
    QDirIterator files(folder.path(), {QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    // The limit is what remains of the scan's budget, so the cap applies to all folders together
    // and not to each one.
    while (files.hasNext() && paths.size() < limit)
        paths.append(folder.relativeFilePath(files.next()));
    // Sorting happens after the cut-off, so the order is by relative path. When the limit
    // truncates a folder, the files kept are the first ones the iterator yielded, not the first
    // ones by name.
    paths.sort();
    return paths;
}

QString desktopFileID(const QString& relativePath)
{
    QString id = relativePath;
    // Every listed path ends in ".desktop" because of the name filter, so chopping its length
    // leaves the bare id: "kde/dolphin.desktop" becomes "kde-dolphin".
    id.chop(desktopSuffix.size());
    return id.replace(QLatin1Char('/'), QLatin1Char('-'));
}

bool intersects(const QStringList& a, const QStringList& b)
{
    // An empty list on either side gives false.
    return std::any_of(a.begin(), a.end(), [&b](const QString& item) { return b.contains(item); });
}

XdgApplication application(const QString& id, const QString& filePath, XdgDesktopEntry entry,
                           const XdgEnvironment& environment)
{
    XdgApplication app;
    app.id = id;
    app.filePath = filePath;
    // This runs before the entry is moved into the application at the end, because that move
    // leaves the parameter unusable.
    app.shown = XdgApplicationCatalog::isShown(entry, environment);
    if (const auto line = XdgExecLine::parse(entry.exec)) {
        app.command = line->arguments();
        const qsizetype program = XdgExecLine::programIndex(app.command);
        // An index at or past the end means the Exec line names no program, and executablePath
        // then stays empty.
        if (program < app.command.size())
            app.executablePath = environment.findExecutable(app.command[program]);
    }
    app.entry = std::move(entry);
    return app;
}

} // namespace

XdgApplicationCatalog XdgApplicationCatalog::scan(const XdgEnvironment& environment)
{
    XdgApplicationCatalog catalog;
    std::set<QString> seen;
    int budget = maximumEntries;
    for (const QString& dataFolder : environment.dataFolders()) {
        const QDir folder(QDir(dataFolder).filePath(QStringLiteral("applications")));
        for (const QString& relativePath : desktopFilesBelow(folder, budget)) {
            // Each listed file uses up one unit of budget, including duplicates and files that
            // cannot be read.
            --budget;
            const QString id = desktopFileID(relativePath);
            // A data folder listed earlier wins, so a later file with the same id is skipped
            // unread.
            if (seen.contains(id))
                continue;
            const QString filePath = folder.filePath(relativePath);
            auto loaded = XdgDesktopEntry::load(filePath, environment.locale);
            // A refused file is not recorded in seen, so a later folder's file with the same id
            // can still serve.
            if (!std::holds_alternative<XdgDesktopEntry>(loaded))
                continue;
            // Hidden entries and entries that are not applications also claim the id. This is how
            // a Hidden file in the data home removes a system entry.
            seen.insert(id);
            XdgDesktopEntry& entry = std::get<XdgDesktopEntry>(loaded);
            if (!entry.hidden && entry.isApplication())
                catalog.applications_.push_back(application(id, filePath, std::move(entry), environment));
        }
    }
    return catalog;
}

const XdgApplication* XdgApplicationCatalog::find(const QString& id) const
{
    const auto found = std::find_if(applications_.begin(), applications_.end(),
                                    [&id](const XdgApplication& app) { return app.id == id; });
    // The pointer points into applications_, so it is valid only while this catalogue lives.
    return found == applications_.end() ? nullptr : &*found;
}

std::vector<const XdgApplication*> XdgApplicationCatalog::shownApplications() const
{
    std::vector<const XdgApplication*> shown;
    for (const XdgApplication& app : applications_) {
        if (app.shown)
            shown.push_back(&app);
    }
    return shown;
}

bool XdgApplicationCatalog::isShown(const XdgDesktopEntry& entry, const XdgEnvironment& environment)
{
    if (entry.noDisplay || entry.hidden)
        return false;
    // An empty OnlyShowIn list means every desktop; a non-empty one must share a name with
    // currentDesktops.
    if (!entry.onlyShowIn.isEmpty() && !intersects(entry.onlyShowIn, environment.currentDesktops))
        return false;
    if (intersects(entry.notShowIn, environment.currentDesktops))
        return false;
    // An entry with no TryExec passes; otherwise the program must be found on the search path.
    return entry.tryExec.isEmpty() || !environment.findExecutable(entry.tryExec).isEmpty();
}

} // namespace vesk::platform
