// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted/RunMemoryFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>

namespace vesk {

namespace {

namespace fs = std::filesystem;

// linux/magic.h
constexpr decltype(statfs::f_type) tmpfsMagic = 0x01021994;
// The cast makes the conversion to `f_type`'s type explicit, since that type is signed on some
// platforms while the literal is an unsigned hexadecimal constant.
constexpr decltype(statfs::f_type) ramfsMagic = static_cast<decltype(statfs::f_type)>(0x858458f6);

// After `cleanPath` drops repeated separators and dot segments, `QFile::encodeName` supplies the
// local file-name bytes, the same bytes the system calls in this file receive.
fs::path fileSystemPath(const QString& path)
{
    return fs::path(QFile::encodeName(QDir::cleanPath(path)).toStdString());
}

// Always holds a value, so a caller can return it directly as its reason, reading for example
// "cannot copy /a/b: No such file or directory".
std::optional<QString> failure(const QString& what, const fs::path& path, const std::error_code& error)
{
    return QStringLiteral("%1 %2: %3")
        .arg(what, QString::fromStdString(path.string()), QString::fromStdString(error.message()));
}

// Moves what `from` holds into the new folder `to`, on another file system.
std::optional<QString> moveFolder(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    // `copy_symlinks` copies a link inside the tree as a link, not what it points to. `from` is
    // removed only after the whole copy succeeded, so a failed copy leaves the written data in
    // memory.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
        return failure(QStringLiteral("cannot copy"), from, error);
    fs::remove_all(from, error);
    if (error)
        return failure(QStringLiteral("cannot remove"), from, error);
    return std::nullopt;
}

} // namespace

bool RunMemoryFolders::isInMemory(const QString& path)
{
    // Zeroed first; when `statfs` fails, for example because the path does not exist, the path
    // counts as not in memory.
    struct statfs info { };
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return info.f_type == tmpfsMagic || info.f_type == ramfsMagic;
}

QString RunMemoryFolders::memoryBackedPlace()
{
    // `$XDG_RUNTIME_DIR` is tried before /dev/shm; an unset variable gives an empty candidate,
    // which the `isEmpty` test skips.
    for (const QString& candidate : {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/dev/shm")}) {
        // Write and search permission are both needed, because folders are created inside the
        // place and entered through links.
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir() && isInMemory(candidate)
            && ::access(QFile::encodeName(candidate).constData(), W_OK | X_OK) == 0)
            return candidate;
    }
    return {};
}

std::unique_ptr<RunMemoryFolders> RunMemoryFolders::linkInto(const QString& runDirectory, const QStringList& names)
{
    const QString place = memoryBackedPlace();
    // A run folder already in memory gains nothing from links, so the caller gets none and the
    // entries are made in the run folder directly.
    if (place.isEmpty() || isInMemory(runDirectory))
        return nullptr;
    // The XXXXXX template gives a unique folder name. The `QTemporaryDir` deletes the folder when
    // it is destroyed, unless auto-removal is switched off.
    auto memory = std::make_unique<QTemporaryDir>(QDir(place).filePath(QStringLiteral("vesk-run-XXXXXX")));
    if (!memory->isValid())
        return nullptr;
    QStringList linked;
    for (const QString& name : names) {
        std::error_code error;
        const fs::path target = fileSystemPath(memory->filePath(name));
        fs::create_directory(target, error);
        if (!error)
            fs::create_directory_symlink(target, fileSystemPath(QDir(runDirectory).filePath(name)), error);
        if (error) {
            // Only links made for earlier names are removed. Their memory folders go with `memory`
            // when it is destroyed on return.
            for (const QString& made : linked)
                fs::remove(fileSystemPath(QDir(runDirectory).filePath(made)), error);
            return nullptr;
        }
        linked << name;
    }
    // Built with `new` because the constructor is private, which `make_unique` cannot reach.
    return std::unique_ptr<RunMemoryFolders>(new RunMemoryFolders(runDirectory, names, std::move(memory)));
}

RunMemoryFolders::RunMemoryFolders(const QString& runDirectory, const QStringList& names,
                                   std::unique_ptr<QTemporaryDir> memory)
    : runDirectory_(runDirectory)
    , names_(names)
    , memory_(std::move(memory))
{
}

RunMemoryFolders::~RunMemoryFolders()
{
    // Moving here keeps what was written even when the owner never called `moveIntoRunFolder`; any
    // failure reason is dropped.
    moveIntoRunFolder();
}

std::optional<QString> RunMemoryFolders::moveIntoRunFolder()
{
    std::optional<QString> firstFailure;
    // `std::exchange` empties `names_` before the loop, so a second call, such as the one from the
    // destructor, finds nothing to do.
    for (const QString& name : std::exchange(names_, {})) {
        const fs::path link = fileSystemPath(QDir(runDirectory_).filePath(name));
        std::error_code error;
        // Only the link made here is replaced; anything else in its place stays.
        std::optional<QString> failed;
        // `remove` runs only when the entry is still a link. A plain file or folder standing in
        // its place is reported, not replaced.
        if (!fs::is_symlink(fs::symlink_status(link, error)) || !fs::remove(link, error))
            failed = failure(QStringLiteral("cannot replace the link"), link, error);
        else
            failed = moveFolder(fileSystemPath(memory_->filePath(name)), link);
        // The loop continues after a failure so every name gets its attempt; only the first reason
        // is returned.
        if (failed && !firstFailure)
            firstFailure = failed;
    }
    // On any failure the memory folder is kept, so data that could not be moved is not deleted
    // with it.
    if (firstFailure)
        memory_->setAutoRemove(false);
    return firstFailure;
}

} // namespace vesk
