// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgApplicationInfoReader.h"

#include "platform/xdg/XdgExecLine.h"
#include "platform/xdg/XdgInstalledApplications.h"

#include <QFileInfo>
#include <QVariantList>

namespace vesk::platform {

namespace {

const QString schemeHandlerPrefix = QStringLiteral("x-scheme-handler/");

QVariantList urlSchemes(const XdgDesktopEntry& entry)
{
    QVariantList schemes;
    for (const QString& type : entry.mimeTypes) {
        // The prefix matches in any case, and a bare prefix with no scheme after it is skipped.
        // "X-Scheme-Handler/HTTPS" yields "https".
        if (type.startsWith(schemeHandlerPrefix, Qt::CaseInsensitive) && type.size() > schemeHandlerPrefix.size())
            schemes.append(type.mid(schemeHandlerPrefix.size()).toLower());
    }
    return schemes;
}

} // namespace

std::optional<QVariantMap> XdgApplicationInfoReader::infoDictionary(const QUrl& bundleURL) const
{
    // URLs that name no bundle, and ids missing from the scan, both come back empty here, which
    // gives no dictionary.
    const auto application = applications_.application(bundleURL);
    if (!application)
        return std::nullopt;
    return infoDictionary(*application);
}

QVariantMap XdgApplicationInfoReader::infoDictionary(const XdgApplication& application)
{
    QVariantMap info;
    info.insert(QStringLiteral("CFBundleIdentifier"), application.id);
    info.insert(QStringLiteral("CFBundleName"), application.entry.name);
    // Only one localised Name is read, so the name and the display name are the same.
    info.insert(QStringLiteral("CFBundleDisplayName"), application.entry.name);
    const qsizetype program = XdgExecLine::programIndex(application.command);
    // Only the file name is kept: "/usr/bin/gedit" gives "gedit". The key is left out when the
    // Exec line names no program.
    if (program < application.command.size())
        info.insert(QStringLiteral("CFBundleExecutable"), QFileInfo(application.command[program]).fileName());
    if (!application.entry.icon.isEmpty())
        info.insert(QStringLiteral("CFBundleIconFile"), application.entry.icon);
    const QVariantList schemes = urlSchemes(application.entry);
    if (!schemes.isEmpty()) {
        // All of the entry's schemes go into a single URL type, which is named by the application
        // id.
        const QVariantMap urlType{{QStringLiteral("CFBundleURLName"), application.id},
                                  {QStringLiteral("CFBundleURLSchemes"), schemes}};
        info.insert(QStringLiteral("CFBundleURLTypes"), QVariantList{urlType});
    }
    return info;
}

} // namespace vesk::platform
