// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CurrentAllowlist.h"
#include "core/ManualScheduler.h"
#include "store/ModelContainer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Tests the single CurrentAllowlist record. fetchOrCreate returns the stored record, or inserts
// and saves an empty one stamped with the scheduler's time. setApps and setGoal normalise their
// input and restamp updatedAt, and their changes persist only after an explicit save. Each open()
// builds a new ModelContainer over the same file in the temporary folder, so a reopened container
// reads whatever earlier containers saved. ManualScheduler's time moves only when advance is
// called, which lets updatedAt be compared exactly.
class CurrentAllowlistTest : public ::testing::Test {
protected:
    std::unique_ptr<ModelContainer> open()
    {
        auto opened = ModelContainer::open(dir.filePath("VeskData.store"));
        // A failed open yields nullptr, so callers can assert on the pointer instead of on a
        // result.
        return opened.ok() ? std::move(opened).value() : nullptr;
    }

    QTemporaryDir dir;
    ManualScheduler clock;
};

} // namespace

TEST_F(CurrentAllowlistTest, FetchOrCreateMakesOneEmptyRecordAndThenReturnsIt)
{
    auto container = open();
    ASSERT_TRUE(container);
    auto created = CurrentAllowlist::fetchOrCreate(container->mainContext(), clock);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->appBundleIDs.isEmpty());
    EXPECT_EQ(created->goalText, std::nullopt);
    EXPECT_EQ(created->updatedAt, clock.now());
    // No pending changes right after creation means fetchOrCreate saved the new record itself.
    EXPECT_FALSE(container->mainContext().hasChanges());
    // A second call returns the same record object rather than creating another.
    EXPECT_EQ(CurrentAllowlist::fetchOrCreate(container->mainContext(), clock), created);

    auto reopened = open();
    // Exactly one record on disk: the creation was saved, and the repeated fetch added nothing.
    ASSERT_EQ(reopened->mainContext().fetch<CurrentAllowlist>().value().size(), 1u);
}

TEST_F(CurrentAllowlistTest, ChangesAreKeptAfterSaving)
{
    auto container = open();
    auto allowlist = CurrentAllowlist::fetchOrCreate(container->mainContext(), clock);

    clock.advance(30);
    // The list is stored sorted: {"com.b", "com.a"} becomes {"com.a", "com.b"}.
    allowlist->setApps({"com.b", "com.a"}, clock);
    EXPECT_EQ(allowlist->appBundleIDs, (QStringList{"com.a", "com.b"}));
    EXPECT_EQ(allowlist->updatedAt, clock.now());
    clock.advance(30);
    // Surrounding spaces and the newline are trimmed off the goal.
    allowlist->setGoal(QString("  Draft the chapter \n"), clock);
    EXPECT_EQ(allowlist->goalText, QString("Draft the chapter"));
    EXPECT_EQ(allowlist->updatedAt, clock.now());
    // The setters only mark the context dirty; nothing is on disk until save.
    EXPECT_TRUE(container->mainContext().hasChanges());
    ASSERT_TRUE(container->mainContext().save().ok());

    auto reopened = open();
    auto stored = CurrentAllowlist::fetchOrCreate(reopened->mainContext(), clock);
    EXPECT_EQ(stored->appBundleIDs, (QStringList{"com.a", "com.b"}));
    EXPECT_EQ(stored->goalText, QString("Draft the chapter"));
    // The timestamp of the last setter survives the reopen.
    EXPECT_EQ(stored->updatedAt, clock.now());
}

TEST_F(CurrentAllowlistTest, EmptyAppsAndGoalStillUpdateTheTime)
{
    auto container = open();
    auto allowlist = CurrentAllowlist::fetchOrCreate(container->mainContext(), clock);
    allowlist->setApps({"com.a"}, clock);
    allowlist->setGoal(QString("goal"), clock);
    clock.advance(5);
    // An empty list is accepted and still counts as an update.
    allowlist->setApps({}, clock);
    EXPECT_TRUE(allowlist->appBundleIDs.isEmpty());
    EXPECT_EQ(allowlist->updatedAt, clock.now());
    clock.advance(5);
    // A goal made only of whitespace is stored as no goal at all, yet it still restamps updatedAt.
    allowlist->setGoal(QString("   "), clock);
    EXPECT_EQ(allowlist->goalText, std::nullopt);
    EXPECT_EQ(allowlist->updatedAt, clock.now());
}

TEST_F(CurrentAllowlistTest, AFailedFetchCreatesANewRecordAndAFailedSaveLeavesItPending)
{
    auto container = open();
    // A record already exists in the file, yet the failing context below cannot see it.
    ASSERT_TRUE(CurrentAllowlist::fetchOrCreate(container->mainContext(), clock));

    auto other = open();
    // Every store operation on this second container now fails.
    other->mainContext().setFaultInjector([](StoreOperation) { return StoreError{"store unavailable"}; });
    // When the fetch fails, a fresh empty record is returned instead of an error. Its save also
    // fails, so the insert stays pending.
    auto created = CurrentAllowlist::fetchOrCreate(other->mainContext(), clock);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->appBundleIDs.isEmpty());
    EXPECT_TRUE(other->mainContext().hasChanges());
}
