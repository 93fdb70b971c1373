// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgProcessInfo.h"

#include "core/FileIO.h"

#include <QDir>
#include <QFileInfo>

namespace vesk::platform {

XdgProcessInfo XdgProcessInfo::read(qint64 pid, const QString& procRoot)
{
    // Zero and negative ids name no process and give an empty info.
    if (pid <= 0)
        return {};
    const QDir process(QDir(procRoot).filePath(QString::number(pid)));
    XdgProcessInfo info;
    info.executablePath = QFileInfo(process.filePath(QStringLiteral("exe"))).symLinkTarget();
    const QString deleted = QStringLiteral(" (deleted)");
    if (info.executablePath.endsWith(deleted))
        info.executablePath.chop(deleted.size());
    const InputFileContents cmdline =
        readInputFile(process.filePath(QStringLiteral("cmdline")), maximumCommandLineBytes);
    if (cmdline.ok()) {
        QByteArray data = cmdline.data;
        // Each argument ends in a NUL, so "a\0b\0" would split into "a", "b" and an empty third;
        // without the last NUL it gives just "a" and "b".
        if (data.endsWith('\0'))
            data.chop(1);
        for (const QByteArray& argument : data.split('\0'))
            info.commandLine.append(QString::fromLocal8Bit(argument));
        // An empty file would still split into one empty argument, so the list is emptied instead.
        if (data.isEmpty())
            info.commandLine.clear();
    }
    return info;
}

} // namespace vesk::platform
