// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11ApplicationActivity.h"

#include "platform/x11/X11WindowCache.h"


namespace vesk::platform {

X11ApplicationActivity::X11ApplicationActivity(const X11WindowCache& cache, ProcessID ownPID, QObject* parent)
    : ApplicationActivity(parent)
    , cache_(cache)
    , ownPID_(ownPID)
{
    // The state is set from the cache at construction, so it is right before the cache first
    // changes.
    follow(isActive());
    connect(&cache_, &X11WindowCache::changed, this, [this] { follow(isActive()); });
    endWithQt();
}

bool X11ApplicationActivity::isActive() const
{
    // An active window the cache does not hold, or none at all, counts as not Vesk's.
    const X11ManagedWindow* window = cache_.window(cache_.activeWindow());
    return window && window->pid == ownPID_;
}



} // namespace vesk::platform
