// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/ReflectionReasonCategory.h"

namespace vesk {

QString toRaw(ReflectionReasonCategory category)
{
    // Each text spells its enumerator's name exactly. These are the texts that are stored and
    // sent, so renaming one stops earlier stored values from being read back.
    switch (category) {
    case ReflectionReasonCategory::distractionGotThrough:
        return QStringLiteral("distractionGotThrough");
    case ReflectionReasonCategory::veskDisturbed:
        return QStringLiteral("veskDisturbed");
    case ReflectionReasonCategory::goalUnclear:
        return QStringLiteral("goalUnclear");
    case ReflectionReasonCategory::technicalProblem:
        return QStringLiteral("technicalProblem");
    case ReflectionReasonCategory::other:
        return QStringLiteral("other");
    }
    // Reached only by a value outside the five enumerators; it gives an empty text.
    return {};
}

} // namespace vesk
