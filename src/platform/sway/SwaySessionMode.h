// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/sway/SwayIpc.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vesk::platform {

// The binding mode a session holds sway in: made at run time with a single
// binding, the emergency hotkey, so that every other key binding of sway's
// (the switchers, the workspace keys, closing, killing, the launcher) is dead
// while it holds. The hotkey's command does nothing in sway (`nop`); Vesk
// hears it as a binding event, since no client sees keys bound by the
// compositor. The mode outlives this process: the session's end, and the
// next launch after a crash, leave it (`SwayCommandRunner`). While a session
// holds it, another client that puts sway in another mode has it taken back
// at once. The hotkey holds
// while a client inhibits sway's shortcuts too (`--inhibited`; not tried: no
// test client inhibits them). sway's mouse
// bindings (the floating modifier's drag) are not key bindings and stay.
// Main thread only.
class SwaySessionMode final : public QObject {
    Q_OBJECT
public:
    static inline const QString modeName = QStringLiteral("vesk");
    static inline const QString defaultMode = QStringLiteral("default");
    static inline const QString emergencyCommand = QStringLiteral("nop vesk-emergency-hotkey");

    // `emergencyChord` as sway's `bindsym` takes it.
    explicit SwaySessionMode(SwayIpc& ipc, const QString& emergencyChord = QStringLiteral("Mod4+Shift+Escape"),
                             QObject* parent = nullptr);

    // Makes the mode (again: a second time changes nothing) and enters it.
    bool enter();
    // Enters `mode` (sway's own mode unless given).
    bool leave(const QString& mode = defaultMode);
    // The mode sway is in; none when it does not answer.
    std::optional<QString> current();

signals:
    void emergencyHotkeyPressed();
    // sway entered a mode (by a binding, or a client's command).
    void modeChanged(const QString& mode);

private:
    void take(SwayIpc::Event type, const QJsonObject& payload);
    void takeModeChange(const QString& mode);

    SwayIpc& ipc_;
    QString emergencyChord_;
    bool subscribed_ = false;
    bool holding_ = false;
    VeskLogOnce takeBackLog_;
    VeskLogger logger_{QStringLiteral("SwaySessionMode")};
};

} // namespace vesk::platform
