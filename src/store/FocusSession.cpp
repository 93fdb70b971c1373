// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FocusSession.h"

#include "store/ColumnReader.h"
#include "store/GoalRule.h"

namespace vesk {

FocusSession FocusSession::make(const QUuid& id, const QDateTime& startedAt, qint64 durationSeconds,
                                const std::optional<QString>& goal, const QStringList& allowedAppBundleIDs,
                                const QStringList& allAllowedAppBundleIDs)
{
    // endedAt, endReason and the reflection fields stay absent until the session ends and is
    // answered.
    FocusSession session;
    session.id = id;
    session.startedAt = startedAt;
    session.durationSeconds = durationSeconds;
    session.allowedAppBundleIDs = allowedAppBundleIDs;
    session.allAllowedAppBundleIDs = allAllowedAppBundleIDs;
    session.isActive = true;
    session.goalText = goalRule(goal);
    return session;
}

const std::vector<ModelColumn>& FocusSession::columns()
{
    // The order here sets each field's column index, used by toColumns and fromColumns. It is also
    // compared exactly against the file by ModelContainer, so reordering or adding an entry makes
    // existing files fail the table check.
    static const std::vector<ModelColumn> columns{
        {"id", "TEXT"},
        {"startedAt", "TEXT"},
        {"endedAt", "TEXT"},
        {"durationSeconds", "INTEGER"},
        {"allowedAppBundleIDs", "TEXT"},
        {"allAllowedAppBundleIDs", "TEXT"},
        {"isActive", "INTEGER"},
        {"endReason", "TEXT"},
        {"goalText", "TEXT"},
        {"goalStatus", "TEXT"},
        {"veskHelpful", "TEXT"},
        {"goalNote", "TEXT"},
        {"goalAnsweredAt", "TEXT"},
    };
    return columns;
}

QVariantList FocusSession::toColumns() const
{
    // The entries follow columns() one for one. The enums are stored as their raw text or NULL
    // when unanswered, and isActive as 0 or 1.
    return {
        encodeUuid(id),
        encodeDate(startedAt),
        encodeDate(endedAt),
        QVariant::fromValue(durationSeconds),
        encodeList(allowedAppBundleIDs),
        encodeList(allAllowedAppBundleIDs),
        QVariant::fromValue(isActive ? 1 : 0),
        encodeText(endReason),
        encodeText(goalText),
        goalStatus ? QVariant(toRaw(*goalStatus)) : QVariant(),
        veskHelpful ? QVariant(toRaw(*veskHelpful)) : QVariant(),
        encodeText(goalNote),
        encodeDate(goalAnsweredAt),
    };
}

StoreResult<FocusSession> FocusSession::fromColumns(const QVariantList& values)
{
    ColumnReader reader(tableName(), columns(), values);
    FocusSession session;
    // Indices are positions in columns(); a change there must be mirrored here.
    session.id = reader.uuid(0);
    session.startedAt = reader.date(1);
    session.endedAt = reader.optionalDate(2);
    session.durationSeconds = reader.integer(3);
    session.allowedAppBundleIDs = reader.list(4);
    session.allAllowedAppBundleIDs = reader.list(5);
    session.isActive = reader.boolean(6);
    session.endReason = reader.optionalText(7);
    session.goalText = reader.optionalText(8);
    // NULL reads as no answer. Text that names no case, e.g. "maybe", fails the row.
    session.goalStatus = reader.optionalRaw<GoalStatus>(9);
    session.veskHelpful = reader.optionalRaw<VeskHelpful>(10);
    session.goalNote = reader.optionalText(11);
    session.goalAnsweredAt = reader.optionalDate(12);
    // A row with any unreadable column is reported as an error rather than returned partly filled.
    if (reader.error())
        return *reader.error();
    return session;
}

} // namespace vesk
