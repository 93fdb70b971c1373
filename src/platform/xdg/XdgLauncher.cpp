// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgLauncher.h"

#include "platform/xdg/XdgExecLine.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace vesk::platform {

namespace {

// The entry's Name if it has one, else the desktop file id, set in the sentence the launch result
// reports.
QString failure(const XdgApplication& application, const QString& reason)
{
    const QString name = application.entry.name.isEmpty() ? application.id : application.entry.name;
    return QStringLiteral("The application \"%1\" could not be launched: %2.").arg(name, reason);
}

// Relative paths are refused, so a folder is used only when it is absolute and exists as a
// directory.
bool isFolder(const QString& path)
{
    return QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

} // namespace

XdgLauncher::XdgLauncher(XdgEnvironment environment, QStringList terminal)
    : environment_(std::move(environment))
    , terminal_(std::move(terminal))
{
}

// On failure returns the reason and leaves the command as it was; on success the first word
// becomes the path found. With a terminal put in front, that word is the terminal's program.
std::optional<QString> XdgLauncher::resolveProgram(QStringList& command) const
{
    const QString program = environment_.findProgram(command.front());
    if (program.isEmpty())
        return QStringLiteral("the program \"%1\" was not found").arg(command.front());
    command.front() = program;
    return std::nullopt;
}

XdgLaunchResult XdgLauncher::launch(const XdgApplication& application, const QList<QUrl>& documents,
                                    const QStringList& arguments) const
{
    const XdgDesktopEntry& entry = application.entry;
    if (entry.exec.isEmpty())
        return {{}, failure(application, QStringLiteral("it has no command line"))};
    const auto line = XdgExecLine::parse(entry.exec);
    if (!line)
        return {{}, failure(application, QStringLiteral("its command line cannot be read"))};
    auto expanded = line->commands(XdgExecContext{documents, entry.icon, entry.name, application.filePath});
    if (const auto* invalid = std::get_if<QString>(&expanded))
        return {{}, failure(application, QStringLiteral("its command line is invalid (%1)").arg(*invalid))};

    // Every command is completed and resolved in this first pass, so a missing program fails the
    // launch before any process starts.
    std::vector<QStringList> commands = std::get<std::vector<QStringList>>(expanded);
    for (QStringList& command : commands) {
        const qsizetype program = XdgExecLine::programIndex(command);
        if (program >= command.size())
            return {{}, failure(application, QStringLiteral("its command line names no program"))};
        // Example: ["prog", "file"] with the program at index 0 and arguments ["--new-window"]
        // becomes ["prog", "--new-window", "file"].
        for (qsizetype i = 0; i < arguments.size(); ++i)
            command.insert(program + 1 + i, arguments[i]);
        // The terminal words go in front only after the arguments are placed, so they do not shift
        // the program's index.
        if (entry.terminal)
            command = terminal_ + command;
        if (auto missing = resolveProgram(command))
            return {{}, failure(application, *missing)};
    }

    // The home folder is checked again below; if it is not an existing absolute folder either, no
    // working directory is set.
    const QString folder = isFolder(entry.path) ? entry.path : environment_.home;
    XdgLaunchResult result;
    for (const QStringList& command : commands) {
        QProcess process;
        process.setProgram(command.front());
        process.setArguments(command.mid(1));
        if (isFolder(folder))
            process.setWorkingDirectory(folder);
        qint64 pid = 0;
        // Processes started by earlier commands keep running; their ids stay in the result beside
        // the error.
        if (!process.startDetached(&pid)) {
            result.error = failure(application, process.errorString());
            return result;
        }
        result.processIDs.push_back(pid);
    }
    return result;
}

} // namespace vesk::platform
