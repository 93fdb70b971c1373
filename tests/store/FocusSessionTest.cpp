// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FocusSession.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Checks the FocusSession record. make builds an active session with a trimmed goal, and keeps
// both bundle lists exactly as given, duplicates included. toColumns and fromColumns convert to
// and from a row of QVariants in columns() order, and any undecodable stored value becomes an
// error that names its column. The start time carries milliseconds so the stored timestamp text
// shows them.
const QDateTime start(QDate(2026, 1, 5), QTime(9, 0, 0, 125), Qt::UTC);

} // namespace

TEST(FocusSession, NewRecordIsActiveWithoutEndOrReflection)
{
    const QUuid id = QUuid::createUuid();
    // The goal "  Write  \n" becomes "Write". The allowed list keeps its duplicate "a".
    const FocusSession session =
        FocusSession::make(id, start, 1800, QString("  Write  \n"), {"a", "b", "a"}, {"a", "b", "c"});
    EXPECT_EQ(session.id, id);
    EXPECT_EQ(session.startedAt, start);
    EXPECT_EQ(session.durationSeconds, 1800);
    EXPECT_EQ(session.allowedAppBundleIDs, (QStringList{"a", "b", "a"}));
    EXPECT_EQ(session.allAllowedAppBundleIDs, (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(session.isActive);
    EXPECT_EQ(session.goalText, QString("Write"));
    EXPECT_FALSE(session.endedAt || session.endReason || session.goalStatus || session.veskHelpful || session.goalNote
                 || session.goalAnsweredAt);
    // A whitespace-only goal becomes no goal, and a duration of zero is accepted.
    EXPECT_EQ(FocusSession::make(id, start, 0, QString(" \n "), {}, {}).goalText, std::nullopt);
}

TEST(FocusSession, ColumnsRoundTripEveryField)
{
    FocusSession session =
        FocusSession::make(QUuid::createUuid(), start, 0, QString("Ziel | \"quoted\""), {"x", "x", "y"}, {});
    session.endedAt = start.addSecs(61);
    session.isActive = false;
    session.endReason = "manualStop";
    session.goalStatus = GoalStatus::partial;
    session.veskHelpful = VeskHelpful::somewhat;
    session.goalNote = "note";
    session.goalAnsweredAt = start.addSecs(120);

    const QVariantList columns = session.toColumns();
    ASSERT_EQ(columns.size(), static_cast<qsizetype>(FocusSession::columns().size()));
    // The id is stored uppercase and without braces.
    EXPECT_EQ(columns[0].toString(), session.id.toString(QUuid::WithoutBraces).toUpper());
    // Times are stored as UTC text with milliseconds and a trailing Z.
    EXPECT_EQ(columns[1].toString(), "2026-01-05T09:00:00.125Z");
    // Bundle lists are stored as compact JSON arrays.
    EXPECT_EQ(columns[4].toString(), R"(["x","x","y"])");
    // Enum values are stored by their names.
    EXPECT_EQ(columns[9].toString(), "partial");

    const StoreResult<FocusSession> decoded = FocusSession::fromColumns(columns);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description.toStdString();
    // The round trip is checked by encoding the decoded session again and comparing the rows.
    EXPECT_EQ(decoded.value().toColumns(), columns);
}

TEST(FocusSession, UndecodableStoredValuesAreDataCorruption)
{
    const QVariantList good = FocusSession::make(QUuid::createUuid(), start, 900, {}, {}, {}).toColumns();
    struct Case {
        int column;
        QVariant stored;
    };
    const std::vector<Case> cases{
        {9, "maybe"},       // goalStatus
        {10, "Yes"},        // veskHelpful
        {0, "not-a-uuid"},  // id
        {1, QVariant()},    // startedAt is required
        {2, "yesterday"},   // endedAt
        {4, R"(["a", 1])"}, // a list element that is no text
        {5, "a,b"},         // not a list
    };
    for (const Case& c : cases) {
        // Each case corrupts exactly one column of an otherwise valid row.
        QVariantList row = good;
        row[c.column] = c.stored;
        const StoreResult<FocusSession> decoded = FocusSession::fromColumns(row);
        ASSERT_FALSE(decoded.ok()) << c.column;
        // The error must name the failing column using the same name that columns() gives.
        EXPECT_TRUE(decoded.error().description.contains(FocusSession::columns()[c.column].name))
            << decoded.error().description.toStdString();
    }
}
