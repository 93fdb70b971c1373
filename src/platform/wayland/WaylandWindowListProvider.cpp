// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandWindowListProvider.h"

#include "platform/OwnWindowRegistering.h"
#include "platform/WindowLevel.h"
#include "platform/WindowListBounds.h"
#include "platform/wayland/CompositorWindows.h"

#include <algorithm>

namespace vesk::platform {

namespace {

// One list entry together with the level it is sorted by.
struct Listed {
    int level = WindowLevel::normal;
    QVariantMap entry;
};

} // namespace

WaylandWindowListProvider::WaylandWindowListProvider(const CompositorWindows& windows,
                                                     const OwnWindowRegistering& ownWindows,
                                                     const ScreenLayout& screens, ProcessID ownPID, QString ownName)
    : windows_(windows)
    , ownWindows_(ownWindows)
    , screens_(screens)
    , ownPID_(ownPID)
    , ownName_(std::move(ownName))
{
    // changes_ is the connection's context, so the connection ends with this provider. Every
    // compositor change bumps the revision, which makes every cached list stale.
    windows_.observeChanges(&changes_, [this] { ++windowsRevision_; });
}

QMetaObject::Connection WaylandWindowListProvider::observeWindowListChanges(QObject* receiver,
                                                                            std::function<void()> handler) const
{
    return windows_.observeChanges(receiver, std::move(handler));
}

QList<QVariantMap> WaylandWindowListProvider::copyWindowInfo(int options) const
{
    // One cache per options value. A new one starts at revision 0, and windowsRevision_ starts at
    // 1, so the first read for any options always builds.
    CachedList& cached = lists_[options];
    std::vector<OwnWindowInfo> own = ownWindows_.ownWindows();
    // The list is rebuilt when the compositor's windows, Vesk's own windows or the displays differ
    // from the cached ones. The displays matter because the bounds are relative to them.
    if (cached.windowsRevision != windowsRevision_ || cached.own != own || cached.displays != screens_.displays()) {
        cached.list = build(options, own);
        cached.windowsRevision = windowsRevision_;
        cached.own = std::move(own);
        cached.displays = screens_.displays();
    }
    return cached.list;
}

WindowNumber WaylandWindowListProvider::numberOf(const QString& id) const
{
    // try_emplace inserts only for an unseen id. A new id takes nextNumber_, which then advances,
    // and a known id keeps its number.
    const auto [it, added] = numbers_.try_emplace(id, nextNumber_);
    if (added)
        ++nextNumber_;
    return it->second;
}

// As the X11 list ranks a desktop window and a dock.
int WaylandWindowListProvider::levelOf(const CompositorWindow& window)
{
    if (window.desktopBackground)
        return WindowLevel::desktopIcon;
    return window.dock ? WindowLevel::dock : WindowLevel::normal;
}

QVariantMap WaylandWindowListProvider::entryOf(const CompositorWindow& window, bool onScreen) const
{
    QVariantMap entry;
    entry.insert(kWindowNumber, qint64(numberOf(window.id)));
    entry.insert(kWindowOwnerPID, ProcessID(window.pid));
    if (!window.appId.isEmpty())
        entry.insert(kWindowOwnerName, window.appId);
    if (!window.title.isEmpty())
        entry.insert(kWindowName, window.title);
    entry.insert(kWindowLayer, levelOf(window));
    // The frame is in the compositor's global space and is converted to top-left coordinates from
    // the primary display.
    entry.insert(kWindowBounds, windowListBounds(screens_.topLeftFromGlobal(QRectF(window.frame))));
    entry.insert(kWindowAlpha, 1.0);
    entry.insert(kWindowIsOnscreen, onScreen);
    return entry;
}

QVariantMap WaylandWindowListProvider::ownEntryOf(const OwnWindowInfo& window) const
{
    QVariantMap entry;
    entry.insert(kWindowNumber, qint64(window.number));
    entry.insert(kWindowOwnerPID, ownPID_);
    if (!ownName_.isEmpty())
        entry.insert(kWindowOwnerName, ownName_);
    entry.insert(kWindowLayer, window.level);
    // Own windows' frames go through topLeftRect, not the global conversion used for compositor
    // windows.
    entry.insert(kWindowBounds, windowListBounds(screens_.topLeftRect(window.frame)));
    entry.insert(kWindowAlpha, 1.0);
    entry.insert(kWindowIsOnscreen, window.visible);
    return entry;
}

QList<QVariantMap> WaylandWindowListProvider::build(int options, const std::vector<OwnWindowInfo>& own) const
{
    const bool onScreenOnly = options & WindowListOnScreenOnly;
    const bool excludeDesktop = options & WindowListExcludeDesktopElements;
    std::vector<Listed> listed;
    for (const OwnWindowInfo& window : own) {
        // Hidden own windows are dropped only when on-screen windows alone are asked for.
        if (window.visible || !onScreenOnly)
            listed.push_back({window.level, ownEntryOf(window)});
    }

    const std::vector<CompositorWindow> windows = windows_.windows();
    std::vector<Listed> ordinary;
    std::map<QString, WindowNumber> numbers;
    for (const CompositorWindow& window : windows) {
        // Every window's number is recorded before filtering, so a window left out of this list
        // keeps its number.
        numbers.emplace(window.id, numberOf(window.id));
        const bool onScreen = !window.hidden && window.onShownWorkspace;
        // Windows of Vesk's own process are skipped, since the own entries stand for them.
        if (window.pid == ownPID_ || (onScreenOnly && !onScreen) || (excludeDesktop && window.desktopBackground))
            continue;
        (window.popup ? listed : ordinary).push_back({levelOf(window), entryOf(window, onScreen)});
    }
    // A gone window's number is never handed out again.
    numbers_ = std::move(numbers);

    // Own windows and popups precede ordinary windows. The stable sort by descending level keeps
    // that order within a level, so at the normal level an own window, a popup and an ordinary
    // window stay in that order, while a dock goes ahead of them all.
    listed.insert(listed.end(), std::make_move_iterator(ordinary.begin()), std::make_move_iterator(ordinary.end()));
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.level > b.level; });
    QList<QVariantMap> list;
    list.reserve(qsizetype(listed.size()));
    for (Listed& item : listed)
        list.append(std::move(item.entry));
    return list;
}

} // namespace vesk::platform
