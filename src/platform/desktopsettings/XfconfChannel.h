// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>

namespace vesk::platform {

// One channel of Xfce's settings daemon (xfconfd, "org.xfce.Xfconf" on the
// session bus), read and written in this process over D-Bus: no
// `xfconf-query` process is started. Only text values are read; a call that
// has not been answered in time fails. Main thread only.
class XfconfChannel {
public:
    struct Result {
        bool ok = false;
        // Why the call failed.
        QString error;
    };

    XfconfChannel(QDBusConnection bus, QString channel, int timeoutMilliseconds = 5000);

    const QString& name() const { return channel_; }

    // Every text property under the base ("/xfwm4/custom") with its value;
    // none when the daemon cannot be asked. A base with nothing under it is
    // an empty map.
    std::optional<std::map<QString, QString>> textProperties(const QString& base) const;
    // The property's value, invalid when it is not set; none when the
    // daemon cannot be asked.
    std::optional<QVariant> property(const QString& property) const;
    Result setText(const QString& property, const QString& value);
    // A text, boolean or number, stored with the value's type.
    Result setValue(const QString& property, const QVariant& value);
    // Removes the property from the user's settings.
    Result reset(const QString& property);

private:
    QDBusConnection bus_;
    QString channel_;
    int timeoutMilliseconds_;
};

} // namespace vesk::platform
