// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/X11ReduceMotion.h"

#include "platform/desktopsettings/GSettingsTool.h"

namespace vesk::platform {

X11ReduceMotion::X11ReduceMotion(GSettingsTool& tool) : tool_(tool)
{
}

// The first call reads the setting and caches it in `reduce_`, which later calls return until
// refresh replaces it.
bool X11ReduceMotion::shouldReduceMotion() const
{
    if (!reduce_)
        reduce_ = read();
    return *reduce_;
}

QMetaObject::Connection X11ReduceMotion::observeReduceMotion(QObject* receiver, std::function<void()> handler) const
{
    return connect(this, &X11ReduceMotion::changed, receiver, std::move(handler));
}

void X11ReduceMotion::refresh()
{
    const bool reduce = read();
    // `changed` is emitted only when an earlier value was cached and the new one differs. A
    // refresh before any read just fills the cache.
    const bool differs = reduce_ && reduce != *reduce_;
    reduce_ = reduce;
    if (!differs)
        return;
    emit changed();
}

bool X11ReduceMotion::read() const
{
    const GSettingsTool::Result animations =
        tool_.get({QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")});
    // Only a successful call whose output is exactly "false" asks for less motion. A failed call
    // or any other text means animations stay.
    return animations.ok && animations.output == QLatin1String("false");
}

} // namespace vesk::platform
