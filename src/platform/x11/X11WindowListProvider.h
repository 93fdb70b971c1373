// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/OwnWindowSpec.h"
#include "platform/WindowListProviding.h"
#include "platform/x11/X11ManagedWindow.h"
#include "platform/x11/X11RootMapping.h"

#include <functional>
#include <map>

namespace vesk::platform {

class X11OwnWindows;
class X11PopupWindows;
class X11WindowCache;

// The window list over the window cache: every managed window of another
// process with its id as number, `_NET_WM_PID` as owner (0 when unknown),
// WM_CLASS's class as owner name, its level (from its type and states), its
// frame's bounds, opacity and whether it is on screen (mapped and not hidden,
// or on its way back from another client's iconify; on the current desktop or
// all of them); and Vesk's own registered windows
// at their levels. A popup a program maps without the window manager
// (override-redirect) is listed in front of the ordinary windows, at their
// level (a display-sized one too hides what it covers), as the program's of
// the managed window it belongs to (`popups`, see
// `X11PopupWindows::ownerWindow`), or as `kWindowlessProgramOwner`'s when no
// window of its program is known; Vesk's own popups are not listed.
// Front to back by level, then stacking. Bounds are top-left
// coordinates from the primary display's top-left corner, in logical pixels:
// `rootMapping()` takes them there from the root window's (none given: the
// same).
// While nothing changes, a read hands out the list it built last time; a
// list built anew shares the entries of the windows that did not change
// with the list before.
class X11WindowListProvider final : public WindowListProviding {
public:
    X11WindowListProvider(const X11WindowCache& cache, const X11OwnWindows& ownWindows, ProcessID ownPID,
                          QString ownName, std::function<const X11RootMapping&()> rootMapping = {},
                          const X11PopupWindows* popups = nullptr);

    QList<QVariantMap> copyWindowInfo(int options) const override;
    // After every batch of events that changed the window cache or the popups.
    QMetaObject::Connection observeWindowListChanges(QObject* receiver, std::function<void()> handler) const override;
    // The server unmaps a window at once and maps it back at its place; what
    // a compositing manager draws on the way is not in the list.
    bool animatesWindowTransitions() const override { return false; }

    // The level a window of another application is listed at.
    static int levelOf(const X11ManagedWindow& window);
    static bool isOnScreen(const X11ManagedWindow& window, quint32 currentDesktop);

private:
    struct ManagedEntry {
        X11ManagedWindow window;
        bool onScreen = false;
        X11RootMapping mapping;
        QVariantMap entry;
    };
    struct OwnEntry {
        OwnWindowSpec spec;
        QRectF bounds;
        QVariantMap entry;
    };

    QList<QVariantMap> build(int options, const X11RootMapping& mapping) const;
    const QVariantMap& managedEntry(const X11ManagedWindow& window, bool onScreen, const X11RootMapping& mapping) const;
    const QVariantMap& ownEntry(WindowNumber number, const OwnWindowSpec& spec, const QRectF& bounds) const;
    void forgetGoneEntries() const;

    struct CachedList {
        quint64 windowsRevision = 0;
        quint64 ownRevision = 0;
        quint64 popupsRevision = 0;
        X11RootMapping mapping;
        QList<QVariantMap> list;
    };

    const X11WindowCache& cache_;
    const X11OwnWindows& ownWindows_;
    ProcessID ownPID_;
    QString ownName_;
    std::function<const X11RootMapping&()> rootMapping_;
    const X11PopupWindows* popups_;
    mutable std::map<int, CachedList> lists_;
    mutable std::map<xcb_window_t, ManagedEntry> managedEntries_;
    mutable std::map<WindowNumber, OwnEntry> ownEntries_;
};

} // namespace vesk::platform
