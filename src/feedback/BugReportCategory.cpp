// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedback/BugReportCategory.h"

namespace vesk {

QString toRaw(BugReportCategory category)
{
    switch (category) {
    case BugReportCategory::bug:
        return QStringLiteral("bug");
    case BugReportCategory::feedback:
        return QStringLiteral("feedback");
    case BugReportCategory::idea:
        return QStringLiteral("idea");
    }
    // Reached only for a value outside the three enumerators, for example one cast from an
    // integer.
    return {};
}

std::optional<BugReportCategory> bugReportCategoryFromRaw(const QString& raw)
{
    // Matching against toRaw keeps the raw forms in one place; the comparison is case-sensitive,
    // so "Bug" gives none.
    for (BugReportCategory category : allBugReportCategories) {
        if (toRaw(category) == raw)
            return category;
    }
    return std::nullopt;
}

QString label(BugReportCategory category)
{
    // These are fixed German labels for the exported text, unlike the switch's segments, which go
    // through the localizer.
    switch (category) {
    case BugReportCategory::bug:
        return QStringLiteral("Bug");
    case BugReportCategory::feedback:
        return QStringLiteral("Feedback");
    case BugReportCategory::idea:
        return QStringLiteral("Idee");
    }
    return {};
}

} // namespace vesk
