// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/SessionReflectionModel.h"
#include "SessionRecords.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// One call of the save callback, kept as its four arguments so each test can check what a save
// handed on.
struct Saved {
    std::optional<GoalStatus> goal;
    std::optional<VeskHelpful> helpful;
    std::optional<QString> note;
    std::optional<ReflectionReasonCategory> reason;
};

// The session starts at a fixed UTC instant and ends ranMilliseconds later, so the run time in the
// header is end minus start; planned is in seconds, so 1800 reads as 30:00.
SessionReflectionPrompt prompt(SessionEndReason reason, int planned, qint64 ranMilliseconds,
                               std::optional<QString> goal = std::nullopt)
{
    const QDateTime start = utc(2026, 3, 5, 14, 0);
    return SessionReflectionPrompt{QUuid::createUuid(), start, start.addMSecs(ranMilliseconds), planned, reason,
                                   std::move(goal)};
}

class SessionReflectionModelTest : public ::testing::Test {
protected:
    // The save callback records into saves and the later callback counts into laterCount; both
    // capture this, so a model must not outlive its fixture.
    std::unique_ptr<SessionReflectionModel> make(SessionReflectionPrompt p)
    {
        return std::make_unique<SessionReflectionModel>(
            std::move(p),
            [this](std::optional<GoalStatus> goal, std::optional<VeskHelpful> helpful, std::optional<QString> note,
                   std::optional<ReflectionReasonCategory> reason) {
                saves.push_back({goal, helpful, note, reason});
            },
            [this] { ++laterCount; });
    }
    std::vector<Saved> saves;
    int laterCount = 0;
};

TEST_F(SessionReflectionModelTest, TheHeaderSaysHowTheSessionEndedWithTheTimeItRanAndThePlan)
{
    struct Case {
        SessionReflectionPrompt prompt;
        QString title;
        QString times;
        bool alert;
    };
    // The run time counts a part second as a whole one: 1'799'400 ms shows as 30:00 and 7'507'500
    // ms as 125:08. Minutes pass 59 without hours (5'400'000 ms is 90:00), and a negative run
    // (-4'000 ms) shows as 00:00. Only emergencyExit has its own title and the alert; appTerminate
    // and crash read like manualStop.
    const std::vector<Case> cases = {
        {prompt(SessionEndReason::timerExpired, 1800, 1'799'400), "ZEIT ABGELAUFEN", " · 30:00 / 30:00", false},
        {prompt(SessionEndReason::manualStop, 3600, 725'000), "SESSION VORBEI", " · 12:05 / 60:00", false},
        {prompt(SessionEndReason::emergencyExit, 0, 5'400'000), "NOTAUSGANG", " · 90:00 / 00:00", true},
        {prompt(SessionEndReason::appTerminate, 9000, 7'507'500), "SESSION VORBEI", " · 125:08 / 150:00", false},
        {prompt(SessionEndReason::crash, 600, -4'000), "SESSION VORBEI", " · 00:00 / 10:00", false},
    };
    for (const Case& c : cases) {
        auto model = make(c.prompt);
        EXPECT_EQ(QString::fromUtf8(model->headerTitle()), c.title);
        EXPECT_EQ(model->headerTimes(), c.times) << c.title.toStdString();
        EXPECT_EQ(model->endedByEmergencyExit(), c.alert);
    }
}

// Without a goal in the prompt there is no goal question. A reason and a note alone don't enable
// saving, and save() while canSave() is false hands nothing on.
TEST_F(SessionReflectionModelTest, SavingNeedsAGoalOrHelpfulnessAnswerAndChoosingAgainClears)
{
    auto model = make(prompt(SessionEndReason::manualStop, 1800, 60'000));
    EXPECT_FALSE(model->showsGoalQuestion());
    EXPECT_FALSE(model->canSave());
    model->toggleReason(ReflectionReasonCategory::other);
    model->expandNote();
    model->setNoteText(QStringLiteral("nur eine Notiz"));
    EXPECT_FALSE(model->canSave());
    model->save();
    EXPECT_TRUE(saves.empty());

    model->toggleHelpful(VeskHelpful::yes);
    EXPECT_TRUE(model->canSave());
    // Choosing the selected answer again clears it, while choosing another one replaces it, as
    // partial then failed shows.
    model->toggleHelpful(VeskHelpful::yes);
    EXPECT_EQ(model->selectedVeskHelpful(), std::nullopt);
    EXPECT_FALSE(model->canSave());
    model->toggleGoalStatus(GoalStatus::partial);
    EXPECT_TRUE(model->canSave());
    model->toggleGoalStatus(GoalStatus::failed);
    EXPECT_EQ(model->selectedGoalStatus(), GoalStatus::failed);
}

// The reason question shows only for somewhat or no. The chosen reason is kept while the question
// is hidden and returns with no, but a save made while hidden hands on no reason.
TEST_F(SessionReflectionModelTest, AReasonIsAskedAndSavedOnlyWhileTheSessionHelpedSomewhatOrNot)
{
    auto model = make(prompt(SessionEndReason::timerExpired, 1800, 1'800'000, QStringLiteral("Kapitel 3")));
    EXPECT_TRUE(model->showsGoalQuestion());
    model->toggleHelpful(VeskHelpful::somewhat);
    EXPECT_TRUE(model->showsReasonQuestion());
    model->toggleReason(ReflectionReasonCategory::goalUnclear);
    model->toggleHelpful(VeskHelpful::yes);
    EXPECT_FALSE(model->showsReasonQuestion());
    model->save();
    model->toggleHelpful(VeskHelpful::no);
    EXPECT_EQ(model->selectedReason(), ReflectionReasonCategory::goalUnclear);
    model->save();

    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].helpful, VeskHelpful::yes);
    EXPECT_EQ(saves[0].reason, std::nullopt);
    EXPECT_EQ(saves[1].helpful, VeskHelpful::no);
    EXPECT_EQ(saves[1].reason, ReflectionReasonCategory::goalUnclear);
    // A goal never chosen and a note never opened both arrive as nullopt.
    EXPECT_EQ(saves[1].goal, std::nullopt);
    EXPECT_EQ(saves[1].note, std::nullopt);
}

// The limit counts grapheme clusters. 299 accented letters and an emoji keep only the first 280
// accented letters. With 279 letters, the emoji is the 280th character and is kept whole, and the
// trailing b is dropped.
TEST_F(SessionReflectionModelTest, TheNoteIsCutToTwoHundredEightyCharactersAsTheUserCountsThem)
{
    auto model = make(prompt(SessionEndReason::manualStop, 0, 1000));
    // "e" with a combining accent is one character of two code units; the
    // family emoji is one character of several.
    const QString accented = QStringLiteral("e\u0301");
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    model->setNoteText(accented.repeated(299) + family);
    EXPECT_EQ(model->noteCharacterCount(), 280);
    EXPECT_EQ(model->noteText(), accented.repeated(280));
    model->setNoteText(QString(279, QLatin1Char('a')) + family + QStringLiteral("b"));
    EXPECT_EQ(model->noteText(), QString(279, QLatin1Char('a')) + family);

    // A note of only whitespace saves as nullopt, and any other note is trimmed at both ends
    // before it is handed on.
    model->setNoteText(QStringLiteral("  \n\t "));
    model->toggleHelpful(VeskHelpful::yes);
    model->save();
    model->setNoteText(QStringLiteral("\n Gut fokussiert. \n"));
    model->save();
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].note, std::nullopt);
    EXPECT_EQ(saves[1].note, QStringLiteral("Gut fokussiert."));
}

// later() fires the later callback once and hands no answer on, even when one is chosen.
TEST_F(SessionReflectionModelTest, LaterHandsNothing)
{
    auto model = make(prompt(SessionEndReason::manualStop, 0, 1000));
    model->toggleHelpful(VeskHelpful::no);
    model->later();
    EXPECT_EQ(laterCount, 1);
    EXPECT_TRUE(saves.empty());
}

} // namespace
} // namespace vesk::test
