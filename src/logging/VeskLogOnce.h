// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogLevel.h"
#include "logging/VeskLogger.h"

#include <QString>

#include <set>

namespace vesk {

// A log row written only the first time it comes up: once in all, or once
// per key (a row per chord, per setting). Not thread-safe: each one belongs
// to one thread.
class VeskLogOnce {
public:
    // Writes the row unless one was written for this key already.
    void log(const VeskLogger& logger, VeskLogLevel level, const QString& message, const QString& key = {});
    // Whether a row has been written, for any key.
    bool hasLogged() const { return !written_.empty(); }

private:
    std::set<QString> written_;
};

} // namespace vesk
