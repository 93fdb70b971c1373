// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gnome/GnomeShellCompositor.h"

#include "logging/VeskLogger.h"
#include "platform/gnome/GnomeShellOwnSurfaces.h"
#include "platform/wayland/WaylandScreenProvider.h"

namespace vesk::platform {

// windows_ is built from a reference to *extension_, so extension_ must be declared, and so built,
// before windows_; the order of the members in the header keeps that.
GnomeShellCompositor::GnomeShellCompositor(std::unique_ptr<GnomeShellExtension> extension,
                                           std::unique_ptr<CommandRunning> desktopCommands)
    : extension_(std::move(extension))
    , windows_(*extension_)
    , desktopCommands_(std::move(desktopCommands))
{
}

std::unique_ptr<GnomeShellCompositor> GnomeShellCompositor::connect(const QDBusConnection& bus,
                                                                    std::unique_ptr<CommandRunning> desktopCommands)
{
    auto extension = std::make_unique<GnomeShellExtension>(bus);
    const GnomeShellExtensionState state = extension->state();
    const VeskLogger logger(QStringLiteral("GnomeShellCompositor"));
    // Anything but ready is logged in describe()'s words and yields no compositor; the extension
    // object is dropped here without having registered anything.
    if (state != GnomeShellExtensionState::ready) {
        logger.log(VeskLogLevel::warning, GnomeShellExtension::describe(state));
        return nullptr;
    }
    // The name is asked for only once the extension is known to be ready, so a failed start never
    // holds org.vesk.Vesk.
    if (!extension->registerVesk()) {
        logger.log(VeskLogLevel::warning,
                   QStringLiteral("Another Vesk holds GNOME Shell's extension (org.vesk.Vesk is taken)"));
        return nullptr;
    }
    // The constructor is private, which make_unique cannot reach, hence the plain new.
    return std::unique_ptr<GnomeShellCompositor>(
        new GnomeShellCompositor(std::move(extension), std::move(desktopCommands)));
}

std::unique_ptr<OwnSurfaces> GnomeShellCompositor::ownSurfaces(WaylandConnection& connection,
                                                               const WaylandScreenProvider& screens)
{
    (void)connection;
    // The connection goes unused: the extension places Vesk's surfaces, given the screens' layout
    // as it stands at this call.
    return std::make_unique<GnomeShellOwnSurfaces>(*extension_, screens.layout());
}

} // namespace vesk::platform
