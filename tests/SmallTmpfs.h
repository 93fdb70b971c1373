// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vesk::test {

// A small file system of its own (tmpfs) mounted on a new folder for as long
// as the object lives, to fill it up as a full disk is. Mounting needs the
// right to (root, or a user and mount namespace); without it isMounted() is
// false and error() says why, for the test to skip.
class SmallTmpfs {
public:
    explicit SmallTmpfs(qint64 bytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool isMounted() const { return mounted_; }
    const QString& error() const { return error_; }
    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }

    // Fills the file system with a file "filler" until at most `freeBytes` are left free.
    bool fill(qint64 freeBytes = 0);
    // Removes the filler.
    void free();

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
    QString error_;
};

} // namespace vesk::test
