// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/x11/X11OwnWindows.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <xcb/xcb.h>

#include <set>
#include <vector>

namespace vesk::platform {

class X11Connection;
class X11WindowCache;

// Keeps Vesk's panels, which no window manager manages (override-redirect),
// above every other window of the screen, the higher level in front: the
// overlay over the applications, the bars, the HUD and prompts over the
// overlay. The order is checked against the server's real stacking whenever
// a window of the screen is mapped or restacked, and put back at once: a
// window manager that restarts, replaces itself or raises its own windows,
// and a popup of another program, all come out under the overlay. (No panel
// stays below the applications: a compositing manager paints every unmanaged
// window above the managed ones.) Works only on Qt's own connection, where
// the panels are windows of the server. When a compositing manager comes, the
// panels are shown anew for it; while one runs, they are raised once more a
// moment after another window came or moved, and under mutter, which paints
// an unmanaged window mapped later above them whatever the stacking, they are
// mapped anew when another client's unmanaged window comes.
// Nothing but Vesk takes a window of Vesk's off the screen: a panel that
// another client unmaps while Qt shows it is mapped again, and a window that
// another client destroys is made anew (as it was: shown or not, with its
// shape), both once the batch of events that told it is over.
class X11OwnWindowStacking final : public QObject {
    Q_OBJECT
public:
    X11OwnWindowStacking(X11Connection& connection, const X11OwnWindows& ownWindows, const X11WindowCache& windowCache);
    ~X11OwnWindowStacking() override;

    // Puts the panels in order when they are not; true when it restacked.
    bool keepOrder();
    // How often the stacking has been read from the server.
    int stackingReads() const { return stackingReads_; }

private:
    void handleEvent(const xcb_generic_event_t& event);
    void readMappedChildren();
    std::vector<xcb_window_t> mappedChildrenBottomToTop();
    bool keepsItsPlace(xcb_window_t window, xcb_window_t aboveSibling) const;
    bool isOwn(xcb_window_t window) const;
    std::vector<xcb_window_t> panelsByLevel(const std::vector<xcb_window_t>& children) const;
    void watchCompositorSelection();
    void showPanelsAnew();
    void raisePanels();
    void raise(const std::vector<xcb_window_t>& panels);
    void noteRestack();
    bool compositorPaintsByMapOrder() const;
    const X11OwnWindows::Entry* ownEntry(xcb_window_t window) const;
    void noteTakenOff(xcb_window_t window, bool destroyed);
    void putBackTakenOff();
    // Each true when it put a window back on the screen.
    bool mapAgain(xcb_window_t window);
    bool makeAnew(xcb_window_t window);
    void notePutBack(const QString& what);

    X11Connection& connection_;
    const X11OwnWindows& ownWindows_;
    // The running manager's name, which says how its compositor paints.
    const X11WindowCache& windowCache_;
    int handlerID_ = 0;
    std::set<xcb_window_t> mapped_;
    xcb_atom_t compositorSelection_ = XCB_ATOM_NONE;
    std::uint8_t xfixesFirstEvent_ = 0;
    // A compositing manager took the screen since the last batch of events.
    bool compositorCame_ = false;
    bool compositorRuns_ = false;
    QTimer raiseAgain_;
    // A window of the screen was mapped or restacked since the last check.
    bool stackingChanged_ = false;
    // And not only one of Vesk's own.
    bool foreignChange_ = false;
    // Another client's window was moved or resized in its place in the stack.
    bool foreignMoved_ = false;
    // The screen's windows, bottom to top, as last read; empty once the
    // stacking may have changed since.
    std::vector<xcb_window_t> lastStacking_;
    int stackingReads_ = 0;
    QElapsedTimer burst_;
    int burstCount_ = 0;
    VeskLogOnce fightLog_;
    // Another client's override-redirect window was mapped since the last batch of events.
    bool foreignUnmanagedMapped_ = false;
    VeskLogOnce mapOrderLog_;
    // Vesk's windows another client unmapped or destroyed in this batch of events.
    std::set<xcb_window_t> unmapped_;
    std::set<xcb_window_t> destroyed_;
    QElapsedTimer putBackBurst_;
    int putBackBurstCount_ = 0;
    VeskLogOnce putBackFightLog_;
    VeskLogger logger_{QStringLiteral("X11OwnWindowStacking")};
};

} // namespace vesk::platform
