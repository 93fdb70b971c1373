// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "logging/VeskLogger.h"
#include "platform/x11/X11ManagedWindow.h"
#include "platform/x11/X11TakeBackLimit.h"
#include "platform/xdg/XdgLauncher.h"
#include "platform/xdg/XdgWorkspace.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <map>
#include <optional>

#include <memory>
#include <xcb/xproto.h>

namespace vesk::platform {

class X11WindowCache;
class X11WindowControl;
class XdgInstalledApplications;

// The workspace of the X11 desktop (XdgWorkspace). A running application is a
// process that owns managed windows, or one Vesk launched while it lives; its
// bundle identifier is the desktop file id its windows match. The frontmost is
// the owner of `_NET_ACTIVE_WINDOW`. A process that ran before an observer was
// added (a program's background instance) and shows its first window is not
// launched for it. The current desktop changing reaches the observers on the
// main queue too.
// While someone watches the current desktop (the Space monitor, for as long
// as a session runs), the desktop current when the watch began is held: a
// switch away from it, by a pager or the window manager's keys, is answered at
// once with a switch back, and the watchers still hear of it; so is showing
// the desktop (its windows put away), answered with a request to leave it.
// The held desktop keeps its windows: one that leaves it (sent away, or
// following a switch) is sent back at once. One in sight that another client
// iconifies (the window manager's own chords) is mapped back at once, and
// listed as on screen on its way back (it is not the user's minimise); one
// still iconified a little later (the manager left it, or it was iconified
// again before Vesk saw it back) is asked again, a few times at most. What
// Vesk iconified itself stays so.
// A few take-backs a second at most: past the limit they stop, and start again
// once the desktop has been quiet for a second. Main thread only otherwise.
class X11Workspace final : public XdgWorkspace {
public:
    X11Workspace(X11WindowCache& cache, X11WindowControl& control, const XdgInstalledApplications& applications,
                 XdgLauncher launcher, ProcessID ownPID,
                 std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());
    ~X11Workspace() override;

private:
    void processesUpdated() override;
    void observersChanged() override;
    void currentDesktopChanged(quint32 desktop);
    void showingDesktopChanged(bool showing);
    void takeBackDesktop(quint32 desktop);
    void takeBackShowingDesktop();
    // Whether a window on the held desktop is in sight, as far as Vesk is concerned.
    enum class Sight {
        inSight,
        // Iconified or otherwise out of sight, another client's doing or Vesk's.
        outOfSight,
        // Asked back after another client iconified it, not shown again yet.
        comingBack,
    };
    // When a window coming back was last asked back, and how often it was.
    struct AskedBack {
        qint64 lastMs = 0;
        int times = 0;
    };
    void bringBackWindowsPutOutOfSight();
    Sight sightOnHeldDesktop(const X11ManagedWindow& window, std::optional<Sight> before);
    Sight stillComingBack(const X11ManagedWindow& window);
    void askBack(xcb_window_t window);
    void markWindowsComingBack();
    void sendBack(const X11ManagedWindow& window, Sight before, std::map<xcb_window_t, Sight>& onHeldDesktop);
    bool mayTakeBack();
    void noteDesktopActivity();
    void resumeTakeBacks();

    X11WindowCache& cache_;
    X11WindowControl& control_;
    // The desktop taken back to while the current desktop is watched.
    std::optional<quint32> heldDesktop_;
    // The windows on the held desktop as the last change left them, while one is held.
    std::map<xcb_window_t, Sight> windowsOnHeldDesktop_;
    std::map<xcb_window_t, AskedBack> askedBack_;
    // Looks again at the windows coming back once they have had the time.
    QTimer comeBackCheck_;
    X11TakeBackLimit takeBackLimit_;
    QElapsedTimer clock_;
    // Runs out after a quiet second while the take-backs are stopped.
    QTimer quiet_;
    VeskLogger logger_{QStringLiteral("X11Workspace")};
};

} // namespace vesk::platform
