// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopFileBrowser.h"

#include "platform/simulated/ApplicationBundle.h"
#include "platform/simulated/DesktopScreenCapturer.h"
#include "platform/simulated/SimulatedDesktop.h"

namespace vesk::platform {

// The path is resolved by the desktop, which maps the system's paths onto its root folder.
QUrl DesktopFileBrowser::fileURL(const QString& systemPath) const
{
    return desktop_.urlForPlatformPath(systemPath);
}

bool DesktopFileBrowser::isBundle(const QUrl& url) const
{
    // A bundle is recognised by its name alone: any URL whose last component ends in ".app"
    // counts, case-sensitively, whether or not it opens as a bundle.
    return url.fileName().endsWith(QStringLiteral(".app"));
}

QColor DesktopFileBrowser::tileColour(const QUrl& url) const
{
    const auto bundle = ApplicationBundle::open(url.toLocalFile());
    // A ".app" that does not open as a bundle, or any other file, gets the plain grey tile.
    if (!bundle)
        return QColor(170, 170, 170);
    // A bundle without an identifier is coloured by its local path, so it still gets a steady
    // colour of its own.
    return DesktopScreenCapturer::windowColour(bundle->bundleIdentifier().value_or(url.toLocalFile()));
}

} // namespace vesk::platform
