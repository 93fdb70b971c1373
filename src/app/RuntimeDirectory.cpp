// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RuntimeDirectory.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

const char* const runtimeVariable = "XDG_RUNTIME_DIR";

} // namespace

std::optional<QString> provideRuntimeDirectory()
{
    // Any non-empty value is kept without checking it. Only an unset or empty variable leads to
    // the fallback folder.
    if (!qEnvironmentVariableIsEmpty(runtimeVariable))
        return std::nullopt;
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("runtime-%1").arg(::getuid()));
    // The result of mkdir is not checked, because an existing folder is fine. The lstat below
    // judges whatever is at the path.
    QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Another account may have made a folder of that name first.
    struct stat status { };
    const QByteArray nativePath = QFile::encodeName(path);
    // lstat does not follow a symbolic link, so a link placed at that path counts as "not a
    // folder".
    if (::lstat(nativePath.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    // 077 keeps only the group and other bits. For example, mode 0700 gives 0 and is accepted,
    // while 0755 gives 055 and is rejected.
    if (status.st_uid != ::getuid() || (status.st_mode & 077) != 0)
        return QStringLiteral("%1 is not private to this user").arg(path);
    qputenv(runtimeVariable, nativePath);
    return std::nullopt;
}

} // namespace vesk
