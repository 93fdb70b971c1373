// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceClaim.h"

namespace vesk {

namespace {

// Callers pass only shown or inSession. Every answer other than inSession gets the
// brought-to-front line.
QString handOverLine(const QString& dataFolder, InstanceChannel::Answer answer)
{
    if (answer == InstanceChannel::Answer::inSession)
        return QStringLiteral("Vesk is already running with the data folder %1 and is in a focus session; "
                              "its main window comes back when the session ends")
            .arg(dataFolder);
    return QStringLiteral("Vesk is already running with the data folder %1; its main window was brought to the front")
        .arg(dataFolder);
}

} // namespace

InstanceClaim InstanceClaim::make(const QString& dataFolder, double waitSeconds, const AskRunningInstance& ask)
{
    InstanceClaim claim;
    QString error;
    // A wait of zero takes a free lock at once, without asking anyone over the socket.
    claim.lock = InstanceLock::acquire(dataFolder, 0, &error);
    if (claim.lock) {
        claim.outcome = Outcome::locked;
        return claim;
    }

    // An empty `ask` uses the real socket with its 3000 ms default; a caller can pass its own
    // function in its place.
    const InstanceChannel::Answer answer = ask ? ask(dataFolder) : InstanceChannel::askForMainWindow(dataFolder);
    if (answer == InstanceChannel::Answer::shown || answer == InstanceChannel::Answer::inSession) {
        claim.outcome = Outcome::handedOver;
        claim.message = handOverLine(dataFolder, answer);
        return claim;
    }
    // A holder that answers noWindow is still alive, so waiting for its lock would not help; the
    // start is refused at once.
    if (answer == InstanceChannel::Answer::noWindow) {
        claim.outcome = Outcome::refused;
        claim.message = QStringLiteral("Vesk is already running with the data folder %1 and has no window on a "
                                       "display to bring forward; end it to start Vesk here")
                            .arg(dataFolder);
        return claim;
    }

    // An instance that is ending (a relaunch starts the new one first), or
    // one that cannot answer, gets its time to let go.
    claim.lock = InstanceLock::acquire(dataFolder, waitSeconds, &error);
    claim.outcome = claim.lock ? Outcome::locked : Outcome::refused;
    claim.message = claim.lock ? QString() : error;
    return claim;
}

} // namespace vesk
