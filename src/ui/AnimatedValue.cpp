// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AnimatedValue.h"

namespace vesk {

double AnimatedValue::valueAt(const QDateTime& now) const
{
    // With no duration or no valid start the value counts as settled, so the target is shown, as
    // after set().
    if (duration_ <= 0 || !start_.isValid())
        return to_;
    // This is the time since the start in seconds. It is negative when `now` comes before the
    // start, which returns `from_`.
    const double elapsed = static_cast<double>(start_.msecsTo(now)) / 1000.0;
    if (elapsed <= 0)
        return from_;
    if (elapsed >= duration_)
        return to_;
    // For example, going from 0 to 10 over 2 seconds on the linear curve, 0.5 seconds in gives 0 +
    // 10 × 0.25 = 2.5.
    return from_ + (to_ - from_) * curve_.valueAt(elapsed / duration_);
}

bool AnimatedValue::isAnimating(const QDateTime& now) const
{
    if (duration_ <= 0 || !start_.isValid())
        return false;
    return static_cast<double>(start_.msecsTo(now)) / 1000.0 < duration_;
}

void AnimatedValue::animate(double to, const QDateTime& start, double duration, const CubicBezierCurve& curve)
{
    // This must be read before the fields change. A new target set mid-motion then continues from
    // the value shown at `start` instead of jumping.
    from_ = valueAt(start);
    to_ = to;
    start_ = start;
    duration_ = duration;
    curve_ = curve;
}

void AnimatedValue::set(double value)
{
    from_ = value;
    to_ = value;
    start_ = QDateTime();
    duration_ = 0;
}

double secondsSinceReferenceDate(const QDateTime& date)
{
    constexpr qint64 referenceDateMsecs = 978307200000LL; // 2001-01-01T00:00:00Z
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceDateMsecs) / 1000.0;
}

} // namespace vesk
