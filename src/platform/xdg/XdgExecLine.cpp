// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgExecLine.h"

#include <QFileInfo>

namespace vesk::platform {

namespace {

// '%' is listed so that "%%" passes validation as a known code.
const QString knownFieldCodes = QStringLiteral("fFuUdDnNvmick%");
// These codes pass validation but expand to nothing.
const QString deprecatedFieldCodes = QStringLiteral("dDnNvm");

bool isSeparator(QChar character)
{
    return character == QLatin1Char(' ') || character == QLatin1Char('\t');
}

// Only these four characters are escapes after a backslash inside quotes; any other keeps the
// backslash, so "\a" stays two characters.
bool isQuotedEscape(QChar character)
{
    return character == QLatin1Char('"') || character == QLatin1Char('`') || character == QLatin1Char('$')
           || character == QLatin1Char('\\');
}

// The field codes of an argument in order, "%%" included as '%'.
QString fieldCodes(const QString& argument)
{
    QString codes;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != QLatin1Char('%'))
            continue;
        // The character after each '%' is consumed, so "%%f" yields only '%' and not 'f'; a '%' at
        // the very end yields a null QChar, which invalidFieldCode reports.
        codes.append(i + 1 < argument.size() ? argument[i + 1] : QChar());
        ++i;
    }
    return codes;
}

std::optional<QString> invalidFieldCode(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        for (const QChar code : fieldCodes(argument)) {
            if (code.isNull())
                return QStringLiteral("a lone '%' ends the argument \"%1\"").arg(argument);
            if (!knownFieldCodes.contains(code))
                return QStringLiteral("the unknown field code %%1 in \"%2\"").arg(code).arg(argument);
            // %F, %U and %i expand to zero or several arguments, so they must be the whole
            // argument: "--files=%F" is rejected.
            const bool standsAlone = code == QLatin1Char('F') || code == QLatin1Char('U') || code == QLatin1Char('i');
            if (standsAlone && argument.size() != 2)
                return QStringLiteral("%%1 inside the argument \"%2\"").arg(code).arg(argument);
        }
    }
    return std::nullopt;
}

bool hasFieldCode(const QStringList& arguments, QChar code)
{
    // Going through fieldCodes means an escaped "%%u" does not count as taking URLs.
    return std::any_of(arguments.begin(), arguments.end(),
                       [code](const QString& argument) { return fieldCodes(argument).contains(code); });
}

QString urlArgument(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
}

QStringList localFiles(const QList<QUrl>& documents)
{
    QStringList files;
    for (const QUrl& document : documents) {
        if (document.isLocalFile())
            files.append(document.toLocalFile());
    }
    return files;
}

QStringList urls(const QList<QUrl>& documents)
{
    QStringList arguments;
    for (const QUrl& document : documents)
        arguments.append(urlArgument(document));
    return arguments;
}

// One argument of the line with its field codes expanded for these
// documents: none, one, or several for the list codes.
QStringList expanded(const QString& argument, const QList<QUrl>& documents, const XdgExecContext& context)
{
    // The list codes and %i are matched only as whole arguments; validation has already ensured
    // they appear no other way.
    if (argument == QStringLiteral("%F"))
        return localFiles(documents);
    if (argument == QStringLiteral("%U"))
        return urls(documents);
    if (argument == QStringLiteral("%i"))
        return context.icon.isEmpty() ? QStringList() : QStringList{QStringLiteral("--icon"), context.icon};
    // A deprecated code standing alone removes the argument instead of leaving an empty one;
    // inside a longer argument it is just dropped.
    if (argument.size() == 2 && argument[0] == QLatin1Char('%') && deprecatedFieldCodes.contains(argument[1]))
        return {};

    QString result;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != QLatin1Char('%')) {
            result.append(argument[i]);
            continue;
        }
        // Reading past '%' relies on invalidFieldCode having rejected a trailing '%', which
        // commands checks before expanding.
        const QChar code = argument[++i];
        if (code == QLatin1Char('f')) {
            const QStringList files = localFiles(documents);
            // With no local file the whole argument disappears: "--open=%f" with no documents
            // leaves no "--open=" behind.
            if (files.isEmpty())
                return {};
            result.append(files.front());
        } else if (code == QLatin1Char('u')) {
            if (documents.isEmpty())
                return {};
            result.append(urlArgument(documents.front()));
        } else if (code == QLatin1Char('c')) {
            result.append(context.name);
        } else if (code == QLatin1Char('k')) {
            result.append(context.desktopFilePath);
        } else if (code == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
        }
        // The deprecated codes stand for nothing.
    }
    return {result};
}

QStringList expandedCommand(const QStringList& arguments, const QList<QUrl>& documents, const XdgExecContext& context)
{
    QStringList command;
    for (const QString& argument : arguments)
        command.append(expanded(argument, documents, context));
    return command;
}

} // namespace

std::optional<XdgExecLine> XdgExecLine::parse(const QString& exec)
{
    QStringList arguments;
    QString argument;
    bool inArgument = false;
    bool quoted = false;
    // A quote may start mid-argument and continues it: ab"c d"e gives the single argument "abc
    // de".
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar character = exec[i];
        if (quoted) {
            if (character == QLatin1Char('"')) {
                quoted = false;
            } else if (character == QLatin1Char('\\') && i + 1 < exec.size() && isQuotedEscape(exec[i + 1])) {
                argument.append(exec[++i]);
            } else {
                argument.append(character);
            }
        } else if (isSeparator(character)) {
            // Runs of separators add nothing, but an empty pair of quotes sets inArgument and so
            // yields an empty argument.
            if (inArgument)
                arguments.append(argument);
            argument.clear();
            inArgument = false;
        } else {
            inArgument = true;
            if (character == QLatin1Char('"'))
                quoted = true;
            else
                argument.append(character);
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(argument);
    // An empty first argument, as in the line "" foo, is rejected because program() would name
    // nothing.
    if (arguments.isEmpty() || arguments.front().isEmpty())
        return std::nullopt;
    return XdgExecLine(arguments);
}

qsizetype XdgExecLine::programIndex(const QStringList& arguments)
{
    // Only the file name is compared, so "/usr/bin/env" counts too; anything else puts the program
    // at 0.
    if (arguments.isEmpty() || QFileInfo(arguments.front()).fileName() != QStringLiteral("env"))
        return 0;
    qsizetype index = 1;
    // Assignments are skipped until the first argument without '=' or one starting with '-':
    // ["env", "A=1", "B=2", "prog"] gives 3, ["env", "A=1"] gives 2, and ["env", "-i", "prog"]
    // gives 1.
    while (index < arguments.size() && arguments[index].contains(QLatin1Char('='))
           && !arguments[index].startsWith(QLatin1Char('-')))
        ++index;
    return index;
}

std::variant<std::vector<QStringList>, QString> XdgExecLine::commands(const XdgExecContext& context) const
{
    // Validation comes first so that expansion can assume every '%' is followed by a known code.
    if (auto invalid = invalidFieldCode(arguments_))
        return *invalid;
    QList<QUrl> documents = context.documents;
    const bool takesFiles = hasFieldCode(arguments_, QLatin1Char('f'));
    const bool takesURLs = hasFieldCode(arguments_, QLatin1Char('u'));
    // With %f and no %u, non-local documents are dropped before counting, so one file and one web
    // URL give a single command.
    if (takesFiles && !takesURLs)
        documents.removeIf([](const QUrl& document) { return !document.isLocalFile(); });

    std::vector<QStringList> commands;
    // Only the single codes split: "app %f" with a.txt and b.txt gives ["app", "/a.txt"] and
    // ["app", "/b.txt"], while "app %F" gives one command with both files.
    if ((takesFiles || takesURLs) && documents.size() > 1) {
        for (const QUrl& document : documents)
            commands.push_back(expandedCommand(arguments_, {document}, context));
    } else {
        commands.push_back(expandedCommand(arguments_, documents, context));
    }
    for (const QStringList& command : commands) {
        // The program itself may expand to nothing, for example a line starting with %f with no
        // documents, or %c with an empty name.
        if (command.isEmpty() || command.front().isEmpty())
            return QStringLiteral("the command line names no program");
    }
    return commands;
}

} // namespace vesk::platform
