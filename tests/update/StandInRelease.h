// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>

namespace vesk::test {

// How a stand-in behaves once started (not asked for its version).
enum class StandInStart {
    // Writes down that it ran, confirms its start where asked to
    // (VESK_UPDATE_STARTED_FILE names the file, as Vesk's main window does
    // once it is up) and ends.
    confirms,
    // Writes down that it ran and ends at once with status 3, confirming nothing.
    exitsAtOnce,
    // Writes down that it ran and its process id (to `marker`.pid), then
    // neither confirms nor ends.
    hangs,
};

// A tiny Vesk in the install layout: its program bin/vesk is a shell script
// that answers `--version` with "Vesk <version>" as Vesk does, and otherwise
// writes its own path and its arguments, one a line, to `marker` when it runs.
inline bool writeStandInPrefix(const QString& prefix, const QString& marker, const QString& version,
                               StandInStart start = StandInStart::confirms)
{
    if (!QDir().mkpath(prefix + "/bin") || !QDir().mkpath(prefix + "/share/doc/vesk"))
        return false;
    QFile program(prefix + "/bin/vesk");
    if (!program.open(QIODevice::WriteOnly))
        return false;
    QByteArray script = "#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'Vesk " + version.toUtf8() + "'; exit 0; fi\n";
    script += "printf '%s\\n' \"$0\" \"$@\" > '" + QFile::encodeName(marker) + "'\n";
    switch (start) {
    case StandInStart::confirms:
        script += "if [ -n \"$VESK_UPDATE_STARTED_FILE\" ]; then echo started > \"$VESK_UPDATE_STARTED_FILE\"; fi\n";
        break;
    case StandInStart::exitsAtOnce:
        script += "exit 3\n";
        break;
    case StandInStart::hangs:
        script += "echo $$ > '" + QFile::encodeName(marker) + ".pid'\nexec sleep 600\n";
        break;
    }
    program.write(script);
    program.close();
    QFile readme(prefix + "/share/doc/vesk/README.md");
    return program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)
           && readme.open(QIODevice::WriteOnly) && readme.write("Vesk\n") == 5;
}

// A release archive of whatever `prefix` holds (a .tar.gz of its contents,
// links kept as links), made at `archivePath`; empty when tar fails.
inline QByteArray archiveOf(const QString& prefix, const QString& archivePath)
{
    QProcess tar;
    tar.start("tar", {"--create", "--gzip", "--file", archivePath, "--directory", prefix, "."});
    if (!tar.waitForFinished(30000) || tar.exitCode() != 0)
        return {};
    QFile archive(archivePath);
    return archive.open(QIODevice::ReadOnly) ? archive.readAll() : QByteArray();
}

// The release archive of a stand-in prefix of `version` (a .tar.gz of its
// contents), made in `work`; empty when tar fails.
inline QByteArray standInArchive(const QString& work, const QString& marker, const QString& version,
                                 StandInStart start = StandInStart::confirms)
{
    const QString prefix = work + "/stand-in-prefix";
    QDir(prefix).removeRecursively();
    if (!writeStandInPrefix(prefix, marker, version, start))
        return {};
    return archiveOf(prefix, work + "/stand-in.tar.gz");
}

// A Vesk of `version` installed into its own folder `root`: the stand-in in
// root/versions/<version> and root/current naming it. Its program's path.
inline QString installStandIn(const QString& root, const QString& version, const QString& marker)
{
    const QString prefix = root + "/versions/" + version;
    if (!writeStandInPrefix(prefix, marker, version) || !QFile::link("versions/" + version, root + "/current"))
        return {};
    return prefix + "/bin/vesk";
}

// What a stand-in wrote when it ran: its path, then its arguments; empty while it has not run.
inline QStringList standInRun(const QString& marker)
{
    QFile file(marker);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Every entry under a folder, links not followed: a link's target, "folder",
// or a file's checksum.
inline std::map<QString, QString> folderSnapshot(const QString& folder)
{
    std::map<QString, QString> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString path = QDir(folder).relativeFilePath(entry.filePath());
        if (entry.isSymLink()) {
            entries[path] = QStringLiteral("link to ") + entry.symLinkTarget();
        } else if (entry.isDir()) {
            entries[path] = QStringLiteral("folder");
        } else {
            QFile file(entry.filePath());
            file.open(QIODevice::ReadOnly);
            entries[path] =
                QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
    }
    return entries;
}

} // namespace vesk::test
