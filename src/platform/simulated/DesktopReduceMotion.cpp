// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopReduceMotion.h"

namespace vesk::platform {

// Connects the handler with `receiver` as its context, so it runs in the receiver's thread and the
// connection ends when the receiver is destroyed.
QMetaObject::Connection DesktopReduceMotion::observeReduceMotion(QObject* receiver, std::function<void()> handler) const
{
    return connect(this, &DesktopReduceMotion::reduceMotionChanged, receiver, std::move(handler));
}

void DesktopReduceMotion::setReduceMotion(bool reduce)
{
    // Setting the value it already has emits nothing, so observers hear only real changes.
    if (reduceMotion_ == reduce)
        return;
    reduceMotion_ = reduce;
    emit reduceMotionChanged();
}

} // namespace vesk::platform
