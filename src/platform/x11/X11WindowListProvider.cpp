// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11WindowListProvider.h"

#include "platform/WindowLevel.h"
#include "platform/WindowListBounds.h"
#include "platform/x11/X11OwnWindows.h"
#include "platform/x11/X11PopupWindows.h"
#include "platform/x11/X11WindowCache.h"

#include <algorithm>

namespace vesk::platform {

namespace {

// One entry with its sort keys: `build` orders these by layer, highest first, then by `stackRank`,
// lowest first.
struct Listed {
    int layer = 0;
    // Position in the stacking, front first; -1 for own windows the X
    // server does not stack (yet), which count as in front of their level.
    int stackRank = -1;
    QVariantMap entry;
};

// Whether `id` is the native window of one of Vesk's registered windows; a registered window that
// has no native window matches no id.
bool isOwnWindow(const X11OwnWindows& ownWindows, xcb_window_t id)
{
    const auto& entries = ownWindows.entries();
    return std::any_of(entries.begin(), entries.end(),
                       [id](const X11OwnWindows::Entry& own) { return X11OwnWindows::nativeWindow(own) == id; });
}

// The popups of other programs, front to back among themselves and in front
// of the ordinary windows. Listed at the ordinary windows' level: whatever its
// size, a window that draws and that no window manager manages hides what it
// covers, as an ordinary window does (a display-sized surface at another
// level counts as hiding nothing). Vesk's own are known by the process that
// made them, or where the server cannot tell, by the one they name.
void listPopups(const X11PopupWindows& popups, const std::vector<X11ManagedWindow>& windows,
                const X11OwnWindows& ownWindows, ProcessID ownPID, const X11RootMapping& mapping,
                std::vector<Listed>& listed)
{
    const auto& mapped = popups.popups();
    for (int rank = 0; rank < int(mapped.size()); ++rank) {
        const X11PopupWindow& popup = mapped[std::size_t(rank)];
        // The client PID the server reports decides where there is one; only without it does the
        // PID the popup names itself count.
        const bool own = popup.clientPID ? *popup.clientPID == ownPID : popup.pid == ownPID;
        // A popup with empty bounds covers nothing and is skipped.
        if (own || popup.bounds.isEmpty() || isOwnWindow(ownWindows, popup.id))
            continue;
        const X11ManagedWindow* found = X11PopupWindows::ownerWindow(popup, windows, popups.resourceIdMask());
        // Not Vesk's popup, so not of a window that claims Vesk's process either.
        const X11ManagedWindow* owner = found && found->owner() != ownPID ? found : nullptr;
        QVariantMap entry;
        entry.insert(kWindowNumber, qint64(popup.id));
        // Without an owner window, the popup is listed as `kWindowlessProgramOwner`'s and gets no
        // owner name.
        entry.insert(kWindowOwnerPID, owner ? owner->owner() : kWindowlessProgramOwner);
        // WM_CLASS's class comes first, then the instance name; when both are empty, the
        // owner-name key is left out.
        const QString ownerName =
            !owner ? QString() : (owner->className.isEmpty() ? owner->instanceName : owner->className);
        if (!ownerName.isEmpty())
            entry.insert(kWindowOwnerName, ownerName);
        entry.insert(kWindowLayer, WindowLevel::normal);
        entry.insert(kWindowBounds, windowListBounds(mapping.topLeftFromRoot(popup.bounds)));
        entry.insert(kWindowAlpha, 1.0);
        entry.insert(kWindowIsOnscreen, true);
        // The rank becomes negative and below -1: with three popups, ranks 0, 1 and 2 become -4,
        // -3 and -2. At the normal level they therefore sort in front of own windows the server
        // does not stack (-1) and of every managed window (0 and up), front popup first.
        listed.push_back(Listed{WindowLevel::normal, rank - int(mapped.size()) - 1, std::move(entry)});
    }
}

} // namespace

X11WindowListProvider::X11WindowListProvider(const X11WindowCache& cache, const X11OwnWindows& ownWindows,
                                             ProcessID ownPID, QString ownName,
                                             std::function<const X11RootMapping&()> rootMapping,
                                             const X11PopupWindows* popups)
    : cache_(cache)
    , ownWindows_(ownWindows)
    , ownPID_(ownPID)
    , ownName_(std::move(ownName))
    , rootMapping_(std::move(rootMapping))
    , popups_(popups)
{
}

// Types with a level of their own map straight to it; normal, splash and dialog windows are
// floating only while kept above, normal otherwise.
int X11WindowListProvider::levelOf(const X11ManagedWindow& window)
{
    switch (window.type) {
    case X11WindowType::desktop:
        return WindowLevel::desktopIcon;
    case X11WindowType::dock:
        return WindowLevel::dock;
    case X11WindowType::notification:
        return WindowLevel::status;
    case X11WindowType::dropdownMenu:
    case X11WindowType::popupMenu:
    case X11WindowType::combo:
        return WindowLevel::popUpMenu;
    case X11WindowType::tooltip:
        return WindowLevel::help;
    case X11WindowType::dnd:
        return WindowLevel::dragging;
    case X11WindowType::toolbar:
    case X11WindowType::menu:
        return WindowLevel::tornOffMenu;
    case X11WindowType::utility:
        return WindowLevel::floating;
    case X11WindowType::normal:
    case X11WindowType::splash:
    case X11WindowType::dialog:
        break;
    }
    return window.above ? WindowLevel::floating : WindowLevel::normal;
}

bool X11WindowListProvider::isOnScreen(const X11ManagedWindow& window, quint32 currentDesktop)
{
    // Coming back, it may still be unmapped (openbox and xfwm4 unmap an iconified client).
    return (window.comingBack || (window.mapped && !window.hidden)) && window.isOnDesktop(currentDesktop);
}

// The popups' signal goes to the same handler; only the cache's connection is handed back.
QMetaObject::Connection X11WindowListProvider::observeWindowListChanges(QObject* receiver,
                                                                        std::function<void()> handler) const
{
    // A program's popup coming or going changes the list too.
    if (popups_)
        QObject::connect(popups_, &X11PopupWindows::changed, receiver, handler);
    return QObject::connect(&cache_, &X11WindowCache::changed, receiver, std::move(handler));
}

QList<QVariantMap> X11WindowListProvider::copyWindowInfo(int options) const
{
    // Without a mapping function, a default-constructed mapping is used, which keeps root
    // coordinates as they are.
    static const X11RootMapping same;
    const X11RootMapping& mapping = rootMapping_ ? rootMapping_() : same;
    // One cached list per options value; `operator[]` makes an empty one on first use, which the
    // emptiness test below then builds.
    CachedList& cached = lists_[options];
    const quint64 popupsRevision = popups_ ? popups_->revision() : 0;
    // Rebuilt when any revision or the mapping differs. An empty list counts as never built, so an
    // empty result is built again on every call.
    if (cached.list.isEmpty() || cached.windowsRevision != cache_.revision()
        || cached.ownRevision != ownWindows_.revision() || cached.popupsRevision != popupsRevision
        || cached.mapping != mapping) {
        cached.windowsRevision = cache_.revision();
        cached.ownRevision = ownWindows_.revision();
        cached.popupsRevision = popupsRevision;
        cached.list = build(options, mapping);
        cached.mapping = mapping;
    }
    return cached.list;
}

const QVariantMap& X11WindowListProvider::managedEntry(const X11ManagedWindow& window, bool onScreen,
                                                       const X11RootMapping& mapping) const
{
    // Entries are kept per window id, and the whole window value is compared. Any change of a
    // field (title, geometry, states) builds the entry anew, while an unchanged window hands back
    // the same `QVariantMap`, whose implicit sharing lets successive lists share its data.
    ManagedEntry& cached = managedEntries_[window.id];
    if (!cached.entry.isEmpty() && cached.window == window && cached.onScreen == onScreen && cached.mapping == mapping)
        return cached.entry;
    const QString owner = window.className.isEmpty() ? window.instanceName : window.className;
    QVariantMap entry;
    entry.insert(kWindowNumber, qint64(window.id));
    entry.insert(kWindowOwnerPID, window.owner());
    if (!owner.isEmpty())
        entry.insert(kWindowOwnerName, owner);
    if (!window.title.isEmpty())
        entry.insert(kWindowName, window.title);
    entry.insert(kWindowLayer, levelOf(window));
    entry.insert(kWindowBounds, windowListBounds(mapping.topLeftFromRoot(window.bounds())));
    entry.insert(kWindowAlpha, window.opacity);
    entry.insert(kWindowIsOnscreen, onScreen);
    cached = ManagedEntry{window, onScreen, mapping, std::move(entry)};
    return cached.entry;
}

const QVariantMap& X11WindowListProvider::ownEntry(WindowNumber number, const OwnWindowSpec& spec,
                                                   const QRectF& bounds) const
{
    // Own entries are kept per window number and built anew only when the spec or the bounds
    // change.
    OwnEntry& cached = ownEntries_[number];
    if (!cached.entry.isEmpty() && cached.spec == spec && cached.bounds == bounds)
        return cached.entry;
    QVariantMap entry;
    entry.insert(kWindowNumber, qint64(number));
    entry.insert(kWindowOwnerPID, ownPID_);
    if (!ownName_.isEmpty())
        entry.insert(kWindowOwnerName, ownName_);
    if (!spec.title.isEmpty())
        entry.insert(kWindowName, spec.title);
    entry.insert(kWindowLayer, spec.level);
    // Own bounds come already in top-left coordinates, so no root mapping is applied.
    entry.insert(kWindowBounds, windowListBounds(bounds));
    entry.insert(kWindowAlpha, spec.alpha);
    entry.insert(kWindowIsOnscreen, spec.visible);
    cached = OwnEntry{spec, bounds, std::move(entry)};
    return cached.entry;
}

void X11WindowListProvider::forgetGoneEntries() const
{
    // Drops the kept entries of windows the cache no longer holds and of own windows no longer
    // registered, so the maps do not grow with every window ever seen.
    std::erase_if(managedEntries_, [&](const auto& cached) { return !cache_.window(cached.first); });
    const auto& own = ownWindows_.entries();
    std::erase_if(ownEntries_, [&](const auto& cached) {
        return std::none_of(own.begin(), own.end(),
                            [&](const X11OwnWindows::Entry& entry) { return entry.number == cached.first; });
    });
}

QList<QVariantMap> X11WindowListProvider::build(int options, const X11RootMapping& mapping) const
{
    const bool onScreenOnly = options & WindowListOnScreenOnly;
    const bool excludeDesktop = options & WindowListExcludeDesktopElements;
    std::vector<Listed> listed;

    const auto& windows = cache_.windows();
    for (int rank = 0; rank < int(windows.size()); ++rank) {
        const X11ManagedWindow& window = windows[std::size_t(rank)];
        if (window.pid == ownPID_)
            continue; // listed as registered, below
        // Worked out even when not filtered on, because the entry records it.
        const bool onScreen = isOnScreen(window, cache_.currentDesktop());
        if ((onScreenOnly && !onScreen) || (excludeDesktop && window.type == X11WindowType::desktop))
            continue;
        listed.push_back(Listed{levelOf(window), rank, managedEntry(window, onScreen, mapping)});
    }

    if (popups_)
        listPopups(*popups_, cache_.windows(), ownWindows_, ownPID_, mapping, listed);

    for (const X11OwnWindows::Entry& own : ownWindows_.entries()) {
        if (onScreenOnly && !own.spec.visible)
            continue;
        // An own window takes the stacking position of its native window among the managed ones;
        // -1, in front of its level, when it has none or the server does not stack it.
        int rank = -1;
        if (const auto native = X11OwnWindows::nativeWindow(own)) {
            const auto it = std::find_if(windows.begin(), windows.end(),
                                         [&](const X11ManagedWindow& window) { return window.id == *native; });
            if (it != windows.end())
                rank = int(it - windows.begin());
        }
        listed.push_back(Listed{own.spec.level, rank, ownEntry(own.number, own.spec, own.topLeftBounds)});
    }
    // Run after the entries of this build have been fetched, so only entries of windows that are
    // gone are dropped.
    forgetGoneEntries();

    // Stable, so entries with equal layer and rank keep the order they were added in: managed
    // windows, then popups, then own windows (two unstacked own windows at one level stay in
    // registration order).
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return a.layer != b.layer ? a.layer > b.layer : a.stackRank < b.stackRank;
    });
    QList<QVariantMap> list;
    list.reserve(qsizetype(listed.size()));
    // Moved out, since `listed` is not used after this.
    for (Listed& item : listed)
        list.append(std::move(item.entry));
    return list;
}

} // namespace vesk::platform
