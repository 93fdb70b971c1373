// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CurrentAllowlist.h"

#include "store/ColumnReader.h"
#include "store/GoalRule.h"
#include "store/ModelContext.h"

namespace vesk {

CurrentAllowlist CurrentAllowlist::make(const QStringList& appBundleIDs, const std::optional<QString>& goal,
                                        const Clock& clock)
{
    // The goal is normalised on the way in, e.g. "  read  " becomes "read" and "   " becomes none.
    return CurrentAllowlist{appBundleIDs, goalRule(goal), clock.now()};
}

void CurrentAllowlist::setApps(const std::set<QString>& apps, const Clock& clock)
{
    // std::set iterates in sorted order, so the stored list comes out sorted and without
    // duplicates whatever order the apps were picked in.
    appBundleIDs = QStringList(apps.begin(), apps.end());
    updatedAt = clock.now();
}

void CurrentAllowlist::setGoal(const std::optional<QString>& goal, const Clock& clock)
{
    goalText = goalRule(goal);
    updatedAt = clock.now();
}

std::shared_ptr<CurrentAllowlist> CurrentAllowlist::fetchOrCreate(ModelContext& context, const Clock& clock)
{
    // Only the first record is looked at; any further rows in the table are ignored.
    const auto fetched = context.fetch<CurrentAllowlist>({.fetchLimit = 1});
    if (fetched.ok() && !fetched.value().empty())
        return fetched.value().front();
    auto created = std::make_shared<CurrentAllowlist>(make({}, std::nullopt, clock));
    context.insert(created);
    // The save's result is dropped on purpose. The returned object is the one inserted into the
    // context, so later changes to it go to the same record.
    static_cast<void>(context.save());
    return created;
}

const std::vector<ModelColumn>& CurrentAllowlist::columns()
{
    static const std::vector<ModelColumn> columns{
        {"appBundleIDs", "TEXT"},
        {"goalText", "TEXT"},
        {"updatedAt", "TEXT"},
    };
    return columns;
}

QVariantList CurrentAllowlist::toColumns() const
{
    // The order must match columns(), because fromColumns reads back by index.
    return {encodeList(appBundleIDs), encodeText(goalText), encodeDate(updatedAt)};
}

StoreResult<CurrentAllowlist> CurrentAllowlist::fromColumns(const QVariantList& values)
{
    ColumnReader reader(tableName(), columns(), values);
    CurrentAllowlist allowlist;
    // Every field is read before the error is checked, so a bad row yields the first bad column,
    // not a half-filled record.
    allowlist.appBundleIDs = reader.list(0);
    allowlist.goalText = reader.optionalText(1);
    allowlist.updatedAt = reader.date(2);
    if (reader.error())
        return *reader.error();
    return allowlist;
}

} // namespace vesk
