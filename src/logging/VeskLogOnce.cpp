// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging/VeskLogOnce.h"

namespace vesk {

void VeskLogOnce::log(const VeskLogger& logger, VeskLogLevel level, const QString& message, const QString& key)
{
    // insert fails for a key already present, so the empty default key allows one row in all.
    if (!written_.insert(key).second)
        return;
    logger.log(level, message);
}

} // namespace vesk
