// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DefaultsDomains.h"
#include "platform/FileBrowser.h"
#include "platform/PlatformInterfaces.h"
#include "platform/StoreTransactionUpdates.h"
#include "platform/WindowAccessibility.h"
#include "platform/desktopsettings/DesktopSettingsCommandRunner.h"
#include "platform/desktopsettings/GSettingsReduceMotion.h"
#include "platform/desktopsettings/GSettingsTool.h"
#include "platform/desktopsettings/LinuxSystemInfo.h"
#include "platform/desktopsettings/TitleBarLayoutReader.h"
#include "platform/desktopsettings/XfconfSettings.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11ApplicationActivity.h"
#include "platform/x11/X11Connection.h"
#include "platform/xdg/UnkeptDiagnosticPayloads.h"
#include "platform/x11/X11EventTaps.h"
#include "platform/xdg/LinuxOwnApplication.h"
#include "platform/x11/X11OwnWindowStacking.h"
#include "platform/x11/X11OwnWindows.h"
#include "platform/xdg/GrantedPermissions.h"
#include "platform/x11/X11PointerState.h"
#include "platform/x11/X11PopupWindows.h"
#include "platform/x11/X11ScreenCapturer.h"
#include "platform/x11/X11ScreenProvider.h"
#include "platform/x11/X11TitleBarButtons.h"
#include "platform/xdg/UnappliedKioskOptions.h"
#include "platform/x11/X11WindowCache.h"
#include "platform/x11/X11WindowControl.h"
#include "platform/x11/X11WindowControlZones.h"
#include "platform/x11/X11WindowListProvider.h"
#include "platform/x11/X11Workspace.h"
#include "platform/xdg/XdgApplicationInfoReader.h"
#include "platform/xdg/XdgFileBrowser.h"
#include "platform/xdg/XdgInstalledApplications.h"

#include <QProcessEnvironment>

#include <memory>

namespace vesk::platform {

// The real desktop of an X server with an EWMH window manager: the
// connection, the window cache kept from its events, and every platform
// interface over them (window list, Vesk's own windows, displays, screen
// capture, workspace, accessibility, and the small ones), with the window
// manager's requests. Main thread only.
class X11Desktop {
public:
    // On the application's display (Qt's connection under the xcb platform);
    // none without an X server or without a window manager that speaks EWMH.
    static std::unique_ptr<X11Desktop> create(const QString& ownName);
    // On a display of one's choosing, through an own connection; the desktop's
    // settings (GSettings, xfconf's session bus, configuration folders) are
    // those of `environment`.
    static std::unique_ptr<X11Desktop> open(const QString& displayName, const QString& ownName,
                                            const QProcessEnvironment& environment =
                                                QProcessEnvironment::systemEnvironment());

    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Every platform interface, for the application's composition.
    PlatformInterfaces interfaces();

    X11Connection& connection() { return *connection_; }
    const X11WindowCache& windowCache() const { return cache_; }
    const X11PopupWindows& popupWindows() const { return popups_; }
    X11WindowControl& windowControl() { return control_; }
    const X11WindowListProvider& windowList() const { return windowList_; }
    X11OwnWindows& ownWindows() { return ownWindows_; }
    const X11OwnWindowStacking& ownWindowStacking() const { return ownWindowStacking_; }
    const X11ScreenProvider& screens() const { return screens_; }
    const X11ScreenCapturer& screenCapturer() const { return capturer_; }
    const X11PointerState& pointer() const { return pointer_; }
    GrantedPermissions& permissions() { return permissions_; }
    UnappliedKioskOptions& presentationOptions() { return presentationOptions_; }
    GSettingsReduceMotion& reduceMotion() { return reduceMotion_; }
    const LinuxSystemInfo& systemInfo() const { return systemInfo_; }
    UnkeptDiagnosticPayloads& diagnosticPayloads() { return diagnosticPayloads_; }
    StoreTransactionUpdates& storeTransactions() { return storeTransactions_; }
    LinuxOwnApplication& ownApplication() { return ownApplication_; }
    X11EventTaps& eventTaps() { return eventTaps_; }
    DesktopSettingsCommandRunner& commandRunner() { return commandRunner_; }
    DefaultsDomains& defaultsDomains() { return defaultsDomains_; }
    const XdgInstalledApplications& installedApplications() const { return installedApplications_; }
    X11Workspace& workspace() { return workspace_; }
    X11ApplicationActivity& applicationActivity() { return activity_; }
    WindowAccessibility& accessibility() { return accessibility_; }
    const X11WindowControlZones& windowControlZones() const { return controlZones_; }
    const X11TitleBarButtons& titleBarButtons() const { return titleBarButtons_; }
    const FileBrowser& files() const { return files_; }
    const XdgApplicationInfoReader& bundles() const { return bundles_; }

private:
    X11Desktop(std::unique_ptr<X11Connection> connection, const QString& ownName,
               const QProcessEnvironment& environment);
    static std::unique_ptr<X11Desktop> withWindowManager(std::unique_ptr<X11Connection> connection,
                                                         const QString& ownName,
                                                         const QProcessEnvironment& environment);
    // Reads the title-bar layout again when another window manager has come.
    void followWindowManager();
    QString openboxConfigFile() const;
    QPointF bottomLeftFromRoot(QPoint rootPoint) const;

    std::unique_ptr<X11Connection> connection_;
    X11WindowCache cache_;
    X11PopupWindows popups_;
    X11WindowControl control_;
    X11ScreenProvider screens_;
    X11OwnWindows ownWindows_;
    X11OwnWindowStacking ownWindowStacking_;
    X11WindowListProvider windowList_;
    X11ScreenCapturer capturer_;
    X11PointerState pointer_;
    GrantedPermissions permissions_;
    UnappliedKioskOptions presentationOptions_{QStringLiteral("X11")};
    // The desktop's GSettings, for the settings read once here.
    GSettingsTool settingsTool_;
    XfconfSettings xfconf_;
    TitleBarLayoutReader titleBarLayoutReader_;
    X11TitleBarButtons titleBarButtons_;
    // The manager whose layout `titleBarButtons_` holds.
    QString titleBarLayoutManager_;
    GSettingsReduceMotion reduceMotion_;
    LinuxSystemInfo systemInfo_;
    UnkeptDiagnosticPayloads diagnosticPayloads_{QStringLiteral("X11")};
    StoreTransactionUpdates storeTransactions_;
    LinuxOwnApplication ownApplication_;
    X11EventTaps eventTaps_;
    DesktopSettingsCommandRunner commandRunner_;
    DefaultsDomains defaultsDomains_;
    XdgInstalledApplications installedApplications_;
    X11Workspace workspace_;
    X11ApplicationActivity activity_;
    X11Accessibility accessibilityBackend_;
    WindowAccessibility accessibility_{accessibilityBackend_};
    X11WindowControlZones controlZones_;
    XdgFileBrowser filesBackend_;
    FileBrowser files_{filesBackend_};
    XdgApplicationInfoReader bundles_;
};

} // namespace vesk::platform
