#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::test {

// A real file system that can be filled: a small tmpfs the test mounts
// (root only) and unmounts at its end. `mounted()` is false where mounting
// is refused; the test then skips with `refusal()`.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& size = QStringLiteral("512k"))
    {
        QProcess mount;
        mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=" + size, "vesk-test", mountPoint_.path()});
        mounted_ = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
        if (!mounted_)
            refusal_ = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed() + mount.errorString();
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint_.path()});
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    std::string refusal() const { return "cannot mount a small tmpfs here (root needed): " + refusal_.toStdString(); }
    QString filePath(const QString& name) const { return QDir(mountPoint_.path()).filePath(name); }

    // Writes a filler file until the file system has no byte left, then
    // gives `leaveBytes` back; true when it was full.
    bool fill(off_t leaveBytes = 0)
    {
        const int fd = ::open(QFile::encodeName(filePath("filler")).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const std::vector<char> block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) { }
        const bool full = errno == ENOSPC;
        struct stat status { };
        if (leaveBytes > 0 && ::fstat(fd, &status) == 0)
            ::ftruncate(fd, std::max<off_t>(0, status.st_size - leaveBytes));
        ::close(fd);
        return full;
    }
    void freeSpace() { QFile::remove(filePath("filler")); }

private:
    QTemporaryDir mountPoint_;
    bool mounted_ = false;
    QString refusal_;
};

} // namespace vesk::test
