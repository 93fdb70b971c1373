// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Identifiers.h"
#include "platform/OwnWindowInfo.h"
#include "platform/ScreenLayout.h"
#include "platform/WindowListProviding.h"

#include <QObject>

#include <map>

namespace vesk::platform {

class CompositorWindows;
class OwnWindowRegistering;
struct CompositorWindow;

// The window list over what the compositor tells of the windows: every window
// of another program with a number of its own for as long as it lives (from
// its compositor id), its pid as owner (0 when unknown), its app id as owner
// name, its title, at the normal level (the desktop's background and panels at
// theirs), its frame's bounds, and whether it is on screen (not put away, on
// the shown workspace). A program's popups are
// listed in front of the ordinary windows at their level, as an ordinary
// window hides what it covers. Vesk's own registered windows at their levels,
// in front of the others of their level (they are surfaces above the
// programs'); what the compositor lists of Vesk's process is left to them.
// Front to back by level, then as the compositor stacks them. Bounds are
// top-left coordinates from the primary display's top-left corner, in
// logical pixels (`screens` relates them to the compositor's space).
// While nothing changes, a read hands out the list it built last time.
class WaylandWindowListProvider final : public WindowListProviding {
public:
    WaylandWindowListProvider(const CompositorWindows& windows, const OwnWindowRegistering& ownWindows,
                              const ScreenLayout& screens, ProcessID ownPID, QString ownName);

    QList<QVariantMap> copyWindowInfo(int options) const override;
    // After every change the compositor reports.
    QMetaObject::Connection observeWindowListChanges(QObject* receiver, std::function<void()> handler) const override;
    // The compositors report a window put away at once (sway's scratchpad,
    // KWin's minimised flag) and back at its place; what their effects draw
    // on the way is not in the list.
    bool animatesWindowTransitions() const override { return false; }

private:
    struct CachedList {
        quint64 windowsRevision = 0;
        std::vector<OwnWindowInfo> own;
        std::vector<ScreenLayout::Display> displays;
        QList<QVariantMap> list;
    };

    QList<QVariantMap> build(int options, const std::vector<OwnWindowInfo>& own) const;
    static int levelOf(const CompositorWindow& window);
    QVariantMap entryOf(const CompositorWindow& window, bool onScreen) const;
    QVariantMap ownEntryOf(const OwnWindowInfo& window) const;
    WindowNumber numberOf(const QString& id) const;

    const CompositorWindows& windows_;
    const OwnWindowRegistering& ownWindows_;
    const ScreenLayout& screens_;
    ProcessID ownPID_;
    QString ownName_;
    QObject changes_;
    quint64 windowsRevision_ = 1;
    mutable std::map<int, CachedList> lists_;
    mutable std::map<QString, WindowNumber> numbers_;
    mutable WindowNumber nextNumber_ = 1;
};

} // namespace vesk::platform
