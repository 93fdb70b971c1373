// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <optional>

namespace vesk::platform {

// KWin's scripting over D-Bus ("org.kde.KWin", "/Scripting",
// "org.kde.kwin.Scripting"): a script file is loaded under a plugin name,
// which gives its id, and run through the script's own object, "/<id>" in
// KWin 5 and "/Scripting/Script<id>" in KWin 6 (`api()` says which, once a
// script has run). A loaded script stays loaded until it is unloaded by its
// plugin name or KWin ends, whatever became of the process that loaded it.
// Calls are bounded; a refusal is logged. Main thread only.
class KWinScripting final {
public:
    enum class Api { plasma5, plasma6 };

    explicit KWinScripting(const QDBusConnection& bus, int timeoutMilliseconds = 5000);

    bool isKWinRunning() const;

    // The script's id; none when KWin refused it (one of that plugin name
    // is loaded already) or did not answer.
    std::optional<int> load(const QString& path, const QString& pluginName);
    bool run(int id);
    // Whether a script of that name was loaded and is gone now.
    bool unload(const QString& pluginName);
    // None when KWin did not answer.
    std::optional<bool> isLoaded(const QString& pluginName) const;

    std::optional<Api> api() const { return api_; }

private:
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments) const;
    bool runAt(const QString& path);

    QDBusConnection bus_;
    int timeoutMilliseconds_;
    std::optional<Api> api_;
    VeskLogger logger_{QStringLiteral("KWinScripting")};
};

} // namespace vesk::platform
