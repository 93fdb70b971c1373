// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/FocusSessionStatistics.h"

#include "core/Clock.h"
#include "screens/FocusSessionPresentation.h"

#include <QLocale>

#include <cmath>

namespace vesk {

namespace {

// Weights behind helpfulScore.
double helpfulValue(VeskHelpful helpful)
{
    switch (helpful) {
    case VeskHelpful::yes:
        return 1.0;
    case VeskHelpful::somewhat:
        return 0.5;
    case VeskHelpful::no:
        return 0.0;
    }
    // Reached only for a value outside the three answers.
    return 0.0;
}

bool isAnswered(const FocusSession& session)
{
    // A note of only whitespace does not make a session answered.
    return session.goalStatus || session.veskHelpful || trimmedGoalNote(session);
}

// Tenths of an hour, a tie going to the even tenth; counted in whole seconds
// so that no binary fraction decides a tie.
qint64 roundedTenthsOfHour(qint64 seconds)
{
    // 360 seconds make a tenth of an hour.
    const qint64 secondsPerTenth = 360;
    qint64 tenths = seconds / secondsPerTenth;
    const qint64 rest = seconds % secondsPerTenth;
    // Rounds up past half and rounds an exact half to the even tenth: 4860 s is 13 tenths with 180
    // left, 13 is odd, so 14 (1,4 h).
    if (2 * rest > secondsPerTenth || (2 * rest == secondsPerTenth && tenths % 2 == 1))
        ++tenths;
    return tenths;
}

} // namespace

FocusSessionStatistics computeHistoryStatistics(const std::vector<std::shared_ptr<FocusSession>>& sessions,
                                                const Clock& clock)
{
    FocusSessionStatistics statistics;
    // Counts every session, answered or not.
    statistics.sessionCount = static_cast<qint64>(sessions.size());
    double helpfulSum = 0;
    qint64 helpfulAnswers = 0;
    for (const auto& session : sessions) {
        // A session without a status counts in none of the three.
        if (session->goalStatus == GoalStatus::done)
            ++statistics.doneCount;
        else if (session->goalStatus == GoalStatus::partial)
            ++statistics.partialCount;
        else if (session->goalStatus == GoalStatus::failed)
            ++statistics.failedCount;
        // A session without an answer counts in none of the three.
        if (session->veskHelpful == VeskHelpful::yes)
            ++statistics.helpfulYesCount;
        else if (session->veskHelpful == VeskHelpful::somewhat)
            ++statistics.helpfulSomewhatCount;
        else if (session->veskHelpful == VeskHelpful::no)
            ++statistics.helpfulNoCount;
        // Only sessions that answered enter the mean, so unanswered ones don't pull it down.
        if (session->veskHelpful) {
            helpfulSum += helpfulValue(*session->veskHelpful);
            ++helpfulAnswers;
        }
        if (isAnswered(*session))
            ++statistics.answeredCount;
        // The clock is read anew for each session, so open sessions measured later in the loop may
        // count a later now.
        statistics.totalFocusSeconds += effectiveDurationSeconds(*session, clock.now());
    }
    // Without a single answer the score stays empty and percentText shows the dash.
    if (helpfulAnswers > 0)
        statistics.helpfulScore = helpfulSum / static_cast<double>(helpfulAnswers);
    return statistics;
}

QString FocusSessionStatistics::percentText() const
{
    if (!helpfulScore)
        return QStringLiteral("—");
    // llround rounds half away from zero: yes, yes, somewhat, no give 2.5 / 4 = 0.625, so "63 %".
    return QString::number(std::llround(*helpfulScore * 100.0)) + QStringLiteral(" %");
}

QString FocusSessionStatistics::focusMinutesText() const
{
    // Integer division drops the rest: 3599 s gives "59 min".
    if (totalFocusSeconds < 3600)
        return QString::number(totalFocusSeconds / 60) + QStringLiteral(" min");
    const qint64 tenths = roundedTenthsOfHour(totalFocusSeconds);
    // German gives the decimal comma; without group separators 1000 hours read "1000", not
    // "1.000".
    QLocale german(QLocale::German, QLocale::Germany);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString hours =
        tenths % 10 == 0 ? german.toString(tenths / 10) : german.toString(static_cast<double>(tenths) / 10.0, 'f', 1);
    return hours + QStringLiteral(" h");
}

QString FocusSessionStatistics::outcomeCountsText() const
{
    // Order is done, partial, failed.
    return QStringLiteral("%1 · %2 · %3").arg(doneCount).arg(partialCount).arg(failedCount);
}

} // namespace vesk
