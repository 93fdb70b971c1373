// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/ApplicationActivation.h"
#include "platform/Identifiers.h"
#include "platform/xdg/XdgApplicationProcesses.h"
#include "platform/xdg/XdgProcessRegistry.h"

#include <QString>

#include <xcb/xcb.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vesk::platform {

class X11WindowCache;
class X11WindowControl;
class XdgInstalledApplications;
struct X11ManagedWindow;

// The running applications of the X11 desktop (XdgProcessRegistry): each
// process that owns managed windows, and each process Vesk launched while it
// lives. A process's desktop file id is found when it is first seen
// (XdgApplicationMatcher over its window's WM_CLASS; /proc is read only at
// that moment). Windows of no process of this machine count as a program of
// their own (X11ManagedWindow::owner). Main thread only.
class X11ApplicationRegistry final : public XdgApplicationProcesses {
public:
    // How long a hide waits for the window manager to iconify the windows.
    static constexpr int hideReadBackTime = 1000; // ms

    X11ApplicationRegistry(const X11WindowCache& cache, X11WindowControl& control,
                           const XdgInstalledApplications& applications, ProcessID ownPID,
                           std::shared_ptr<const Clock> clock);

    // Takes in the window cache's state: new processes, processes gone, the
    // active one, pending quit requests. Tells of each process taken in, and
    // of the active window's process changing.
    void update() override;
    // A process Vesk has started itself; it counts as running while it lives.
    void addLaunched(ProcessID pid, const QString& applicationID);
    // Launched processes without windows yet, or quit requests pending: the
    // registry must look again even when the window cache stays quiet.
    bool needsPolling() const override;

    std::vector<ProcessID> processes() const override { return processes_.processes(); }
    bool isRunning(ProcessID pid) const override { return processes_.isRunning(pid); }
    // A running process's; for `kWindowlessProgramOwner` (the popups of
    // programs without a known window) an untied id of its own.
    std::optional<QString> applicationID(ProcessID pid) const override;
    std::optional<ProcessID> runningProcess(const QString& applicationID) const
    {
        return processes_.runningProcess(applicationID);
    }
    std::optional<ProcessID> activeProcess() const override;
    // The process whose window the server gives the keyboard to.
    std::optional<ProcessID> focusedProcess() const;

    std::optional<quint64> startTime(ProcessID pid) const override { return processes_.startTime(pid); }
    // The boot clock now, in the same ticks.
    static quint64 bootTime() { return XdgProcessRegistry::bootTime(); }

    QString localizedName(ProcessID pid) const override;
    ActivationPolicy activationPolicy(ProcessID pid) const override;
    // Every window of the process that a hide puts away is iconified (and it has one).
    bool isHidden(ProcessID pid) const override;

    bool activate(ProcessID pid, int activationOptions) override;
    // Iconifies every normal and dialog window of the process that is still
    // shown and reads back, for at most `hideReadBackTime`, whether the window
    // manager took them out of sight: true when none is shown any more. Its
    // docks, desktop windows and other windows of the desktop's own stay as
    // they are (a file manager drawing the desktop, a dock). A window left in
    // sight is not asked again; a window manager that iconifies none of them
    // is said once in the log and not asked again (hidden applications stay
    // under the overlay), unless a window it left turns iconic later after all.
    bool hide(ProcessID pid) override;
    bool unhide(ProcessID pid) override;
    // Asks each window to close (XdgProcessRegistry::terminate).
    bool terminate(ProcessID pid) override;
    bool forceTerminate(ProcessID pid) override { return processes_.forceTerminate(pid); }

private:
    // Front to back.
    std::vector<xcb_window_t> windowsOf(ProcessID pid) const;
    // Those of its windows a hide puts away: normal and dialog windows.
    std::vector<xcb_window_t> hideableWindowsOf(ProcessID pid) const;
    XdgProcessRegistry::Identity identify(ProcessID pid, xcb_window_t window) const;
    static std::vector<ProcessID> windowOwners(const std::map<ProcessID, xcb_window_t>& firstWindow);
    static QString untiedApplicationID(const X11ManagedWindow& window);
    // Asks the window manager to iconify the windows; whether it did.
    bool iconify(const std::vector<xcb_window_t>& windows);
    void giveFocusBack(ProcessID hidden);
    // Waits, bounded, until the server shows none of the windows; those still shown.
    std::vector<xcb_window_t> awaitIconified(std::vector<xcb_window_t> windows) const;
    void noticeRefusedIconify();
    // Drops the windows left in sight that are gone or iconic by now.
    void forgetAnsweredIconifies();
    std::optional<QString> match(ProcessID pid, xcb_window_t window) const;

    const X11WindowCache& cache_;
    X11WindowControl& control_;
    const XdgInstalledApplications& applications_;
    const ProcessID ownPID_;
    XdgProcessRegistry processes_;
    VeskLogger logger_{QStringLiteral("X11ApplicationRegistry")};
    // Cleared once the window manager has left every window of a hide in sight.
    bool managerIconifies_ = true;
    VeskLogOnce cannotIconifyLog_;
    // The windows it left in sight: one of them turning iconic later shows
    // that it iconifies after all, only slowly.
    std::set<xcb_window_t> unansweredIconifies_;
    std::optional<ProcessID> activePID_;
    std::optional<ProcessID> focusedPID_;
    // The processes asked to hide (and not shown again since), and the
    // active one before the current that is not among them: where the focus
    // goes back to.
    std::set<ProcessID> askedToHide_;
    std::optional<ProcessID> previousActivePID_;
};

} // namespace vesk::platform
