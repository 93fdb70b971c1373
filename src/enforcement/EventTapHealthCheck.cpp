// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/EventTapHealthCheck.h"

#include "core/TextFormat.h"

namespace vesk {

// The check callback goes straight to the timer. The logger and subject are kept only for the line
// that start() logs.
EventTapHealthCheck::EventTapHealthCheck(Scheduler& scheduler, VeskLogger logger, std::optional<QString> subject,
                                         std::function<void()> check)
    : timer_(scheduler, interval, std::move(check))
    , logger_(std::move(logger))
    , subject_(std::move(subject))
{
}

void EventTapHealthCheck::start()
{
    // The guard stops a second start() from starting the timer again and from logging the started
    // line twice.
    if (timer_.isRunning())
        return;
    timer_.start();
    if (subject_)
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("%1 health check started (every %2s)").arg(*subject_, doubleText(interval)));
}

void EventTapHealthCheck::stop()
{
    // Unlike start(), this has no guard and writes no log line.
    timer_.stop();
}

} // namespace vesk
