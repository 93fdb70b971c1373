// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/GSettingsReduceMotion.h"

#include "platform/desktopsettings/GSettingsTool.h"

namespace vesk::platform {

GSettingsReduceMotion::GSettingsReduceMotion(GSettingsTool& tool) : tool_(tool)
{
}

bool GSettingsReduceMotion::shouldReduceMotion() const
{
    // The first ask reads the setting and caches it; reduce_ is mutable so this const method can
    // fill it.
    if (!reduce_)
        reduce_ = read();
    return *reduce_;
}

QMetaObject::Connection GSettingsReduceMotion::observeReduceMotion(QObject* receiver, std::function<void()> handler) const
{
    // The handler runs in the receiver's context, and the connection ends when the receiver is
    // destroyed.
    return connect(this, &GSettingsReduceMotion::changed, receiver, std::move(handler));
}

void GSettingsReduceMotion::refresh()
{
    const bool reduce = read();
    // When nothing was read before, nothing differs, so a first refresh only fills the cache and
    // emits nothing.
    const bool differs = reduce_ && reduce != *reduce_;
    reduce_ = reduce;
    if (!differs)
        return;
    emit changed();
}

bool GSettingsReduceMotion::read() const
{
    const GSettingsTool::Result animations =
        tool_.get({QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")});
    // A failed read, such as a missing schema, counts as motion not reduced; only the printed text
    // "false" reduces it.
    return animations.ok && animations.output == QLatin1String("false");
}

} // namespace vesk::platform
