// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwaySessionMode.h"

#include "platform/sway/SwayWindowControl.h"

namespace vesk::platform {

SwaySessionMode::SwaySessionMode(SwayIpc& ipc, const QString& emergencyChord, QObject* parent)
    : QObject(parent)
    , ipc_(ipc)
    , emergencyChord_(emergencyChord)
{
    // Every event from the IPC client goes through `take`.
    connect(&ipc_, &SwayIpc::event, this, &SwaySessionMode::take);
}

bool SwaySessionMode::enter()
{
    // A failed subscription is tried again at the next `enter`. Without one, the hotkey would go
    // unheard, so the mode is not entered.
    if (!subscribed_)
        subscribed_ = ipc_.subscribe({SwayIpc::Event::binding, SwayIpc::Event::mode});
    const QString mode = SwayWindowControl::quoted(modeName);
    // The first command defines the mode with its single binding, and `--no-warn` covers
    // redefining it on a later enter. The second enters it. Short-circuiting stops at the first
    // failure.
    const bool entered =
        subscribed_
        && ipc_.runCommand(
            QStringLiteral("mode %1 bindsym --no-warn --inhibited %2 %3").arg(mode, emergencyChord_, emergencyCommand))
        && ipc_.runCommand(QStringLiteral("mode %1").arg(mode));
    // Take-back in takeModeChange acts only while this is true.
    holding_ = entered;
    if (entered)
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("sway's key bindings are off but the emergency hotkey (%1)").arg(emergencyChord_));
    return entered;
}

bool SwaySessionMode::leave(const QString& mode)
{
    // Cleared before the command, so the mode event from leaving is not taken back, even if sway
    // refuses.
    holding_ = false;
    const bool left = ipc_.runCommand(QStringLiteral("mode %1").arg(SwayWindowControl::quoted(mode)));
    if (left)
        logger_.log(VeskLogLevel::info, QStringLiteral("sway's key bindings are back (mode %1)").arg(mode));
    return left;
}

std::optional<QString> SwaySessionMode::current()
{
    const std::optional<QJsonDocument> state = ipc_.call(SwayIpc::Message::getBindingState);
    if (!state)
        return std::nullopt;
    return state->object().value(QStringLiteral("name")).toString();
}

void SwaySessionMode::take(SwayIpc::Event type, const QJsonObject& payload)
{
    // A mode event goes to takeModeChange and then returns at the binding check.
    if (type == SwayIpc::Event::mode)
        takeModeChange(payload.value(QStringLiteral("change")).toString());
    if (type != SwayIpc::Event::binding)
        return;
    const QString command =
        payload.value(QStringLiteral("binding")).toObject().value(QStringLiteral("command")).toString();
    if (command == emergencyCommand)
        emit emergencyHotkeyPressed();
}

void SwaySessionMode::takeModeChange(const QString& mode)
{
    emit modeChanged(mode);
    // The session's own mode, as entered or taken back, stops here. Without this check, each
    // take-back would trigger another.
    if (!holding_ || mode == modeName)
        return;
    takeBackLog_.log(logger_, VeskLogLevel::info,
                     QStringLiteral("Another client put sway in mode %1: the session's mode is taken back").arg(mode));
    // Re-entering the mode sends another mode event, which the check above stops.
    ipc_.runCommand(QStringLiteral("mode %1").arg(SwayWindowControl::quoted(modeName)));
}

} // namespace vesk::platform
