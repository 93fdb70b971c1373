// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11Workspace.h"

#include "platform/x11/X11ApplicationRegistry.h"
#include "platform/x11/X11WindowCache.h"
#include "platform/x11/X11WindowControl.h"

#include <algorithm>

namespace vesk::platform {

namespace {

// How long a window asked back has to show again before it is asked once more,
// and how often it is asked before it is left iconified.
constexpr qint64 comeBackTimeMs = 500;
constexpr int maximumAsksBack = 3;

} // namespace

X11Workspace::X11Workspace(X11WindowCache& cache, X11WindowControl& control,
                           const XdgInstalledApplications& applications, XdgLauncher launcher, ProcessID ownPID,
                           std::shared_ptr<const Clock> clock)
    : XdgWorkspace(std::make_shared<X11ApplicationRegistry>(cache, control, applications, ownPID, std::move(clock)),
                   applications, std::move(launcher), QStringLiteral("vesk.platform.x11.workspace-completions"))
    , cache_(cache)
    , control_(control)
{
    QObject::connect(&cache_, &X11WindowCache::changed, &context(), [this] { update(); });
    QObject::connect(&cache_, &X11WindowCache::currentDesktopChanged, &context(),
                     [this](quint32 desktop) { currentDesktopChanged(desktop); });
    QObject::connect(&cache_, &X11WindowCache::showingDesktopChanged, &context(),
                     [this](bool showing) { showingDesktopChanged(showing); });
    clock_.start();
    quiet_.setSingleShot(true);
    quiet_.setTimerType(Qt::PreciseTimer);
    quiet_.setInterval(int(X11TakeBackLimit::period * 1000));
    QObject::connect(&quiet_, &QTimer::timeout, &context(), [this] { resumeTakeBacks(); });
    comeBackCheck_.setSingleShot(true);
    comeBackCheck_.setInterval(int(comeBackTimeMs));
    QObject::connect(&comeBackCheck_, &QTimer::timeout, &context(), [this] {
        bringBackWindowsPutOutOfSight();
        // What changed in the marks reaches the cache's observers.
        cache_.refresh();
    });
}

X11Workspace::~X11Workspace()
{
    QObject::disconnect(&cache_, nullptr, &context(), nullptr);
}

void X11Workspace::processesUpdated()
{
    bringBackWindowsPutOutOfSight();
}

// A desktop switch cannot be refused on X11 (a pager's request reaches the
// window manager, not us), so while it is watched it is taken back. The
// return to the held desktop is no news.
void X11Workspace::currentDesktopChanged(quint32 desktop)
{
    if (heldDesktop_) {
        noteDesktopActivity();
        if (desktop == *heldDesktop_)
            return;
        takeBackDesktop(desktop);
    }
    post(WorkspaceNotification::activeSpaceDidChange, std::nullopt);
}

// Showing the desktop puts every window away, the allowed ones too.
void X11Workspace::showingDesktopChanged(bool showing)
{
    if (!heldDesktop_)
        return;
    noteDesktopActivity();
    if (showing)
        takeBackShowingDesktop();
}

void X11Workspace::takeBackDesktop(quint32 desktop)
{
    if (!mayTakeBack())
        return;
    const bool requested = control_.switchToDesktop(*heldDesktop_);
    logger_.log(VeskLogLevel::info, QStringLiteral("Switch to desktop %1 taken back to desktop %2%3")
                                        .arg(desktop)
                                        .arg(*heldDesktop_)
                                        .arg(requested ? QString() : QStringLiteral(" (not possible)")));
}

void X11Workspace::takeBackShowingDesktop()
{
    if (!mayTakeBack())
        return;
    control_.setShowingDesktop(false);
    logger_.log(VeskLogLevel::info, QStringLiteral("Showing the desktop taken back"));
}

// The held desktop keeps its windows, and those in sight stay so. A window
// that leaves it is sent back at once, whatever sent it away: a pager,
// wmctrl -t, the window manager's keys or window menu, or an activation that
// xfwm4 and mutter carry out on the desktop they show, maybe just after a
// switch that is taken back. One that another client iconifies (the window
// manager's chords or window menu) is mapped back; what Vesk iconified itself
// (a program not allowed, an application in the stage's queue) stays so.
// While the take-backs are stopped nothing is brought back; they bring it
// back when they start again.
void X11Workspace::bringBackWindowsPutOutOfSight()
{
    if (!heldDesktop_) {
        windowsOnHeldDesktop_.clear();
        markWindowsComingBack();
        return;
    }
    std::map<xcb_window_t, Sight> onHeldDesktop;
    for (const X11ManagedWindow& window : cache_.windows()) {
        if (!window.desktop || window.isOnAllDesktops())
            continue;
        const auto found = windowsOnHeldDesktop_.find(window.id);
        const std::optional<Sight> before =
            found == windowsOnHeldDesktop_.end() ? std::nullopt : std::optional(found->second);
        if (*window.desktop == *heldDesktop_)
            onHeldDesktop.emplace(window.id, sightOnHeldDesktop(window, before));
        else if (before)
            sendBack(window, *before, onHeldDesktop);
    }
    windowsOnHeldDesktop_ = std::move(onHeldDesktop);
    markWindowsComingBack();
}

// The window list shows a window coming back as on screen, and the windows
// still coming back are looked at again once they have had the time.
void X11Workspace::markWindowsComingBack()
{
    std::erase_if(askedBack_, [this](const auto& entry) {
        const auto found = windowsOnHeldDesktop_.find(entry.first);
        return found == windowsOnHeldDesktop_.end() || found->second != Sight::comingBack;
    });
    for (const X11ManagedWindow& window : cache_.windows())
        cache_.setComingBack(window.id, askedBack_.contains(window.id));
    if (askedBack_.empty())
        comeBackCheck_.stop();
    else if (!comeBackCheck_.isActive())
        comeBackCheck_.start();
}

X11Workspace::Sight X11Workspace::sightOnHeldDesktop(const X11ManagedWindow& window, std::optional<Sight> before)
{
    if (!window.isMinimized())
        return Sight::inSight;
    // Some window managers hide the windows of a desktop they do not show
    // (for a moment, until the switch is taken back).
    if (cache_.currentDesktop() != *heldDesktop_ || cache_.showingDesktop())
        return before.value_or(Sight::outOfSight);
    if (control_.wasIconifiedOnRequest(window.id))
        return Sight::outOfSight;
    if (before == Sight::comingBack)
        return stillComingBack(window);
    if (before != Sight::inSight)
        return Sight::outOfSight;
    if (takeBackLimit_.isStopped())
        return Sight::inSight;
    askBack(window.id);
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Window %1 iconified by another client — mapped back").arg(window.id));
    return Sight::comingBack;
}

// The manager may not have shown it yet, may have left it iconified, or
// another client may have iconified it again before the cache saw it back:
// the cache cannot tell these apart, so it is asked again after a while.
X11Workspace::Sight X11Workspace::stillComingBack(const X11ManagedWindow& window)
{
    const AskedBack& asked = askedBack_[window.id];
    if (clock_.elapsed() - asked.lastMs < comeBackTimeMs)
        return Sight::comingBack;
    if (asked.times >= maximumAsksBack) {
        logger_.log(
            VeskLogLevel::warning,
            QStringLiteral("Window %1 stays iconified: the window manager did not bring it back").arg(window.id));
        return Sight::outOfSight;
    }
    askBack(window.id);
    logger_.log(VeskLogLevel::info, QStringLiteral("Window %1 not back yet — asked again").arg(window.id));
    return Sight::comingBack;
}

// Mapped as ICCCM has it, and activated as a pager brings a window back:
// mutter keeps a minimised client mapped and hears only the latter.
void X11Workspace::askBack(xcb_window_t window)
{
    control_.restore(window);
    control_.activate(window);
    AskedBack& asked = askedBack_[window];
    asked.lastMs = clock_.elapsed();
    ++asked.times;
}

void X11Workspace::sendBack(const X11ManagedWindow& window, Sight before, std::map<xcb_window_t, Sight>& onHeldDesktop)
{
    if (takeBackLimit_.isStopped()) {
        onHeldDesktop.emplace(window.id, before);
        return;
    }
    control_.moveToDesktop(window.id, *heldDesktop_);
    logger_.log(VeskLogLevel::info, QStringLiteral("Window %1 left for desktop %2 — sent back to desktop %3")
                                        .arg(window.id)
                                        .arg(*window.desktop)
                                        .arg(*heldDesktop_));
}

bool X11Workspace::mayTakeBack()
{
    switch (takeBackLimit_.ask(double(clock_.nsecsElapsed()) / 1e9)) {
    case X11TakeBackLimit::Answer::takeBack:
        return true;
    case X11TakeBackLimit::Answer::stop:
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Desktop take-backs stopped: more than %1 within %2 s, the window manager or a "
                                   "pager keeps switching; they start again after a quiet second")
                        .arg(X11TakeBackLimit::maximumTakeBacks)
                        .arg(X11TakeBackLimit::period));
        quiet_.start();
        return false;
    case X11TakeBackLimit::Answer::stopped:
        return false;
    }
    return false;
}

// While the take-backs are stopped, any change of the desktop keeps them so
// for another second.
void X11Workspace::noteDesktopActivity()
{
    if (takeBackLimit_.isStopped())
        quiet_.start();
}

// What changed while the take-backs were stopped is taken back now.
void X11Workspace::resumeTakeBacks()
{
    takeBackLimit_.resume();
    if (!heldDesktop_)
        return;
    logger_.log(VeskLogLevel::info, QStringLiteral("Desktop take-backs start again"));
    if (cache_.currentDesktop() != *heldDesktop_)
        takeBackDesktop(cache_.currentDesktop());
    if (cache_.showingDesktop())
        takeBackShowingDesktop();
    bringBackWindowsPutOutOfSight();
}

void X11Workspace::observersChanged()
{
    if (!isObserved(WorkspaceNotification::activeSpaceDidChange)) {
        heldDesktop_.reset();
        quiet_.stop();
        takeBackLimit_.resume();
    } else if (!heldDesktop_) {
        heldDesktop_ = cache_.currentDesktop();
        bringBackWindowsPutOutOfSight();
    }
}

} // namespace vesk::platform
