// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

namespace vesk::platform {

namespace {

// Splits a colon-separated list, drops empty and relative entries and cleans the rest, so
// "/usr/share/:share::/opt//x" gives "/usr/share" and "/opt/x".
QStringList absoluteFolders(const QString& list)
{
    QStringList folders;
    for (const QString& folder : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders.append(QDir::cleanPath(folder));
    }
    return folders;
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QStringList XdgEnvironment::dataFolders() const
{
    QStringList folders;
    // The data home is empty only when XDG_DATA_HOME is not absolute and HOME is not absolute
    // either; it is then left out rather than listed as "".
    if (!dataHome.isEmpty())
        folders.append(dataHome);
    folders.append(dataDirs);
    return folders;
}

QString XdgEnvironment::findProgram(const QString& program) const
{
    if (program.isEmpty())
        return {};
    // A name holding a slash is never searched on the path: "/bin/sh" is accepted if it is an
    // executable file, and "bin/tool" always gives empty.
    if (program.contains(QLatin1Char('/')))
        return QDir::isAbsolutePath(program) && isExecutableFile(program) ? program : QString();
    // Folders are tried in PATH order, so the first folder holding an executable file of that name
    // wins.
    for (const QString& folder : executableSearchPath) {
        const QString candidate = QDir(folder).filePath(program);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

QString XdgEnvironment::findExecutable(const QString& program) const
{
    const QString found = findProgram(program);
    // canonicalFilePath resolves links and "..", so two names for one file compare equal.
    return found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
}

XdgEnvironment XdgEnvironment::fromVariables(const QProcessEnvironment& variables)
{
    XdgEnvironment environment;
    environment.home = variables.value(QStringLiteral("HOME"));
    const QString dataHome = variables.value(QStringLiteral("XDG_DATA_HOME"));
    // A relative XDG_DATA_HOME is ignored and the HOME default is used instead.
    if (QDir::isAbsolutePath(dataHome))
        environment.dataHome = QDir::cleanPath(dataHome);
    else if (QDir::isAbsolutePath(environment.home))
        environment.dataHome = QDir(environment.home).filePath(QStringLiteral(".local/share"));
    environment.dataDirs = absoluteFolders(variables.value(QStringLiteral("XDG_DATA_DIRS")));
    // Both an unset XDG_DATA_DIRS and one with only relative entries fall back to the two standard
    // folders.
    if (environment.dataDirs.isEmpty())
        environment.dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    environment.currentDesktops =
        variables.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    environment.executableSearchPath = absoluteFolders(variables.value(QStringLiteral("PATH")));
    // The first non-empty variable wins, so LC_ALL overrides LC_MESSAGES, which overrides LANG;
    // with none set the locale stays default-constructed.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = variables.value(QString::fromLatin1(name));
        if (!value.isEmpty()) {
            environment.locale = XdgLocale::parse(value);
            break;
        }
    }
    return environment;
}

XdgEnvironment XdgEnvironment::fromProcess()
{
    XdgEnvironment environment = fromVariables(QProcessEnvironment::systemEnvironment());
    // QIcon::themeName is only asked with a QGuiApplication; without one the theme stays empty and
    // icon lookups start at hicolor.
    if (qGuiApp)
        environment.iconTheme = QIcon::themeName();
    return environment;
}

} // namespace vesk::platform
