// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ApplicationBundleReading.h"
#include "platform/xdg/XdgApplication.h"

namespace vesk::platform {

class XdgInstalledApplications;

// Reads what the services know of an application from its desktop entry:
// an application's URL in XdgApplicationsFolder stands for its entry, and
// the information dictionary the services read is made from the entry's
// fields.
class XdgApplicationInfoReader final : public ApplicationBundleReading {
public:
    explicit XdgApplicationInfoReader(const XdgInstalledApplications& applications) : applications_(applications) { }

    // None for a URL that is no bundle or an application the last scan did
    // not find.
    std::optional<QVariantMap> infoDictionary(const QUrl& bundleURL) const override;

    // The dictionary of an application:
    // "CFBundleIdentifier"   the desktop file id without ".desktop";
    // "CFBundleName",
    // "CFBundleDisplayName"  the localised Name;
    // "CFBundleExecutable"   the file name of the program the Exec line runs;
    // "CFBundleIconFile"     the Icon, when there is one;
    // "CFBundleURLTypes"     [{"CFBundleURLName": id, "CFBundleURLSchemes":
    //                        the schemes of its "x-scheme-handler/…" MimeTypes}],
    //                        when it has any.
    static QVariantMap infoDictionary(const XdgApplication& application);

private:
    const XdgInstalledApplications& applications_;
};

} // namespace vesk::platform
