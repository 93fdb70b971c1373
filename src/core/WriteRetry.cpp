// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/WriteRetry.h"

#include <QThread>

#include <algorithm>

namespace vesk {

WriteRetry::WriteRetry(std::function<void()> write) : write_(std::move(write))
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { write_(); });
}

bool WriteRetry::failed()
{
    const bool first = !isPending() && nextDelayMs_ == firstDelayMs;
    // A thread without an event loop (a serial queue's) tries again at its next change only.
    if (timer_.thread()->eventDispatcher())
        timer_.start(nextDelayMs_);
    nextDelayMs_ = std::min(nextDelayMs_ * 2, longestDelayMs);
    return first;
}

bool WriteRetry::succeeded()
{
    const bool wasFailing = isPending() || nextDelayMs_ != firstDelayMs;
    timer_.stop();
    nextDelayMs_ = firstDelayMs;
    return wasFailing;
}

} // namespace vesk
