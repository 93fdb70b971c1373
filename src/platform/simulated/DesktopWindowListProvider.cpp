// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopWindowListProvider.h"

#include "platform/simulated/SimulatedDesktop.h"

namespace vesk::platform {

QList<QVariantMap> DesktopWindowListProvider::copyWindowInfo(int options) const
{
    // The overlay reads the list on every frame: an unchanged desktop hands out
    // the list it built last time (implicitly shared, nothing is copied).
    auto& cached = cache_[options];
    // A new map entry starts at revision 0 with an empty list. Because emptiness also forces a
    // rebuild, an entry created at revision 0 is built. A desktop with no matching windows is
    // rebuilt on every call.
    if (cached.first != desktop_.windowRevision() || cached.second.isEmpty()) {
        cached.first = desktop_.windowRevision();
        cached.second = buildWindowInfo(options);
    }
    return cached.second;
}

QList<QVariantMap> DesktopWindowListProvider::buildWindowInfo(int options) const
{
    QList<QVariantMap> list;
    for (const DesktopWindow* window : desktop_.windowsFrontToBack()) {
        // Computed once per window, it serves both the on-screen filter and the entry's
        // kWindowIsOnscreen value.
        const bool onScreen = desktop_.isOnScreen(*window);
        if ((options & WindowListExcludeDesktopElements) && window->desktopElement)
            continue;
        if ((options & WindowListOnScreenOnly) && !onScreen)
            continue;
        QVariantMap entry;
        // The window number is stored as qint64.
        entry.insert(kWindowNumber, qint64(window->number));
        entry.insert(kWindowOwnerPID, window->ownerPID);
        // The owner name and window name keys are left out, rather than set to empty strings, when
        // there is no known application, name or title.
        if (const DesktopApplication* app = desktop_.application(window->ownerPID); app && !app->name.isEmpty())
            entry.insert(kWindowOwnerName, app->name);
        if (!window->title.isEmpty())
            entry.insert(kWindowName, window->title);
        entry.insert(kWindowLayer, window->layer);
        // Bounds go in as a nested map with X, Y, Width and Height, taken from the window's
        // top-left-system bounds.
        entry.insert(kWindowBounds, QVariantMap{{QStringLiteral("X"), window->bounds.x()},
                                                {QStringLiteral("Y"), window->bounds.y()},
                                                {QStringLiteral("Width"), window->bounds.width()},
                                                {QStringLiteral("Height"), window->bounds.height()}});
        entry.insert(kWindowAlpha, window->alpha);
        entry.insert(kWindowIsOnscreen, onScreen);
        list.append(entry);
    }
    return list;
}

} // namespace vesk::platform
