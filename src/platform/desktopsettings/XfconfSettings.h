// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace vesk::platform {

// Xfce's settings (xfconf), read over D-Bus from the xfconf daemon of a
// session bus, which the bus starts when it is not running yet. Read only.
class XfconfSettings {
public:
    // On the bus at that address; empty: this process's session bus.
    explicit XfconfSettings(QString busAddress = {}, int timeoutMilliseconds = 3000);
    ~XfconfSettings();
    XfconfSettings(const XfconfSettings&) = delete;
    XfconfSettings& operator=(const XfconfSettings&) = delete;

    // A property's value as text ("/general/button_layout" of channel
    // "xfwm4"); none when it is not set, not text, or no daemon answers.
    std::optional<QString> text(const QString& channel, const QString& property) const;

private:
    QString connectionName_;
    int timeoutMilliseconds_;
};

} // namespace vesk::platform
