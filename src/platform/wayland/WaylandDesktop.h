// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DefaultsDomains.h"
#include "platform/FileBrowser.h"
#include "platform/PlatformInterfaces.h"
#include "platform/StoreTransactionUpdates.h"
#include "platform/WindowAccessibility.h"
#include "platform/desktopsettings/GSettingsReduceMotion.h"
#include "platform/desktopsettings/GSettingsTool.h"
#include "platform/desktopsettings/LinuxSystemInfo.h"
#include "platform/wayland/Compositor.h"
#include "platform/wayland/OwnSurfaces.h"
#include "platform/wayland/WaylandAccessibility.h"
#include "platform/wayland/WaylandApplicationActivity.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandEventTaps.h"
#include "platform/wayland/WaylandScreenCapturer.h"
#include "platform/wayland/WaylandScreenProvider.h"
#include "platform/wayland/WaylandWindowListProvider.h"
#include "platform/wayland/WaylandWorkspace.h"
#include "platform/xdg/GrantedPermissions.h"
#include "platform/xdg/LinuxOwnApplication.h"
#include "platform/xdg/UnappliedKioskOptions.h"
#include "platform/xdg/UnkeptDiagnosticPayloads.h"
#include "platform/xdg/XdgApplicationInfoReader.h"
#include "platform/xdg/XdgFileBrowser.h"
#include "platform/xdg/XdgInstalledApplications.h"

#include <QProcessEnvironment>

#include <memory>

namespace vesk::platform {

// The real desktop of a Wayland compositor (sway, KWin, GNOME Shell): Vesk's
// own connection to it (the screens), the compositor as Vesk holds it, and
// every platform interface over them. What the compositor tells of the
// other windows and does with them comes through `Compositor`, and so do
// Vesk's own windows with the black, the pointer and the black's clicks
// (`OwnSurfaces`: the overlay layer's surfaces where the compositor has the
// layer shell). Main thread only.
class WaylandDesktop {
public:
    // On the compositor at `socket` (empty: $WAYLAND_DISPLAY); none when it
    // does not answer or cannot show Vesk's own windows. The desktop's settings
    // (GSettings) are those of `environment`.
    static std::unique_ptr<WaylandDesktop> open(std::unique_ptr<Compositor> compositor, const QString& ownName,
                                                const QString& socket = {},
                                                const QProcessEnvironment& environment =
                                                    QProcessEnvironment::systemEnvironment());
    ~WaylandDesktop();

    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // Every platform interface, for the application's composition.
    PlatformInterfaces interfaces();
    // The compositor as the About window and the log name it ("sway 1.10.1").
    const QString& compositorName() const { return compositorName_; }

    WaylandConnection& connection() { return *connection_; }
    Compositor& compositor() { return *compositor_; }
    OwnSurfaces& ownSurfaces() { return *ownSurfaces_; }
    const OwnWindowRegistering& ownWindows() const { return ownSurfaces_->ownWindows(); }
    const WaylandScreenProvider& screens() const { return *screens_; }
    WaylandEventTaps& eventTaps() { return eventTaps_; }
    WaylandWorkspace& workspace() { return workspace_; }
    WindowAccessibility& accessibility() { return accessibility_; }
    const WaylandWindowListProvider& windowList() const { return windowList_; }

private:
    WaylandDesktop(std::unique_ptr<WaylandConnection> connection, std::unique_ptr<Compositor> compositor,
                   std::unique_ptr<WaylandScreenProvider> screens, std::unique_ptr<OwnSurfaces> ownSurfaces,
                   const QString& ownName, const QProcessEnvironment& environment);
    void sayOnceWhatTheCompositorKeeps();

    std::unique_ptr<WaylandConnection> connection_;
    std::unique_ptr<Compositor> compositor_;
    QString compositorName_;
    std::unique_ptr<WaylandScreenProvider> screens_;
    std::unique_ptr<OwnSurfaces> ownSurfaces_;
    WaylandWindowListProvider windowList_;
    WaylandScreenCapturer capturer_;
    WaylandEventTaps eventTaps_;
    GrantedPermissions permissions_;
    UnappliedKioskOptions presentationOptions_{QStringLiteral("Wayland")};
    GSettingsTool settingsTool_;
    GSettingsReduceMotion reduceMotion_;
    LinuxSystemInfo systemInfo_;
    UnkeptDiagnosticPayloads diagnosticPayloads_{QStringLiteral("Wayland")};
    StoreTransactionUpdates storeTransactions_;
    LinuxOwnApplication ownApplication_;
    DefaultsDomains defaultsDomains_;
    XdgInstalledApplications installedApplications_;
    WaylandWorkspace workspace_;
    WaylandApplicationActivity activity_;
    WaylandAccessibility accessibilityBackend_;
    WindowAccessibility accessibility_{accessibilityBackend_};
    XdgFileBrowser filesBackend_;
    FileBrowser files_{filesBackend_};
    XdgApplicationInfoReader bundles_;
    bool compositorKeepsSaid_ = false;
};

} // namespace vesk::platform
