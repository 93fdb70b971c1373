// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace vesk::platform::testing {

// While it lives, an input watchdog made lets a press go after the time Vesk
// ships with: the suite gives every test a longer one (VESK_INPUT_FAIL_OPEN_MS),
// for a machine that runs many tests at once, but the fail-open's own tests
// hold at the shipped time.
class ShippedFailOpenTime {
public:
    ShippedFailOpenTime() { qunsetenv(variable); }
    ~ShippedFailOpenTime()
    {
        if (!suiteTime_.isNull())
            qputenv(variable, suiteTime_);
    }
    ShippedFailOpenTime(const ShippedFailOpenTime&) = delete;
    ShippedFailOpenTime& operator=(const ShippedFailOpenTime&) = delete;

private:
    static constexpr const char* variable = "VESK_INPUT_FAIL_OPEN_MS";
    const QByteArray suiteTime_ = qgetenv(variable);
};

} // namespace vesk::platform::testing
