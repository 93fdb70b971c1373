// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallTmpfs.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vesk::test {

SmallTmpfs::SmallTmpfs(qint64 bytes)
{
    if (!folder_.isValid()) {
        error_ = QStringLiteral("no temporary folder to mount on");
        return;
    }
    // For example, bytes 524288 gives the option string "size=524288".
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        != 0) {
        // errno is read straight after the failed mount, before any other call can change it.
        error_ = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mounted_ = true;
}

SmallTmpfs::~SmallTmpfs()
{
    // MNT_DETACH detaches the mount even while a file in it is still open. The QTemporaryDir
    // member then removes the folder once this body has run.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
}

bool SmallTmpfs::fill(qint64 freeBytes)
{
    const QByteArray path = QFile::encodeName(filePath(QStringLiteral("filler")));
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    const QByteArray block(4096, '\0');
    bool filled = true;
    for (;;) {
        struct statvfs stats { };
        if (::fstatvfs(file, &stats) != 0) {
            filled = false;
            break;
        }
        // Counts the space an unprivileged writer may still use, in fragment-size units.
        const qint64 available = qint64(stats.f_bavail) * qint64(stats.f_frsize);
        if (available <= freeBytes)
            break;
        // The last write is cut short to stop at freeBytes: with 5000 bytes available and
        // freeBytes 2000, it writes 3000 bytes instead of 4096.
        const qint64 length = std::min<qint64>(block.size(), available - freeBytes);
        if (::write(file, block.constData(), size_t(length)) <= 0)
            break; // full
    }
    ::close(file);
    // A failed or empty write ends the loop with true; only a failing fstatvfs gives false.
    return filled;
}

void SmallTmpfs::free()
{
    // Removes only the filler, so files the test wrote itself stay.
    QFile::remove(filePath(QStringLiteral("filler")));
}

} // namespace vesk::test
