// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/RunningApplicationControlling.h"

namespace vesk {

// Maps each policy to its lower-case case name; the empty string after the switch is reached only
// by a value outside the three enumerators.
QString toRaw(ApplicationActivationPolicy policy)
{
    switch (policy) {
    case ApplicationActivationPolicy::regular:
        return QStringLiteral("regular");
    case ApplicationActivationPolicy::accessory:
        return QStringLiteral("accessory");
    case ApplicationActivationPolicy::prohibited:
        return QStringLiteral("prohibited");
    }
    return {};
}

} // namespace vesk
