// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SessionReflection.h"

#include "core/TextFormat.h"
#include "store/GoalRule.h"

namespace vesk {

SessionReflection::SessionReflection(const SessionServices& services, std::function<void()> changed)
    : services_(services)
    , changed_(std::move(changed))
{
}

// Observers hear only of real changes, as judged by the prompt's equality. Clearing an already
// empty prompt calls nothing.
void SessionReflection::assign(std::optional<SessionReflectionPrompt> prompt)
{
    if (pendingPrompt_ == prompt)
        return;
    pendingPrompt_ = std::move(prompt);
    changed_();
}

void SessionReflection::clear()
{
    assign(std::nullopt);
}

void SessionReflection::prepare(const std::optional<QUuid>& focusSessionID, const std::optional<QDateTime>& startedAt,
                                const QDateTime& stoppedAt, int durationSeconds, SessionEndReason endReason,
                                const std::optional<QString>& goal)
{
    // A prompt needs both the session's ID and its start date. If either is missing, any earlier
    // prompt is cleared rather than left showing.
    if (!focusSessionID || !startedAt) {
        assign(std::nullopt);
        logger_.log(VeskLogLevel::warning, QStringLiteral("Skipped post-session reflection prompt because session "
                                                          "identity or start date was missing"));
        return;
    }
    // The prompt keeps the stop time, duration, end reason and goal exactly as the caller passed
    // them.
    assign(SessionReflectionPrompt{*focusSessionID, *startedAt, stoppedAt, durationSeconds, endReason, goal});
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Prepared post-session reflection prompt — focusSessionID=%1, hasGoal=%2")
                    .arg(uuidText(*focusSessionID), boolText(goal.has_value())));
}

void SessionReflection::save(std::optional<GoalStatus> goalStatus, std::optional<VeskHelpful> helpful,
                             const std::optional<QString>& note, std::optional<ReflectionReasonCategory> reasonCategory,
                             const QDateTime& answeredAt)
{
    // Without a pending prompt, nothing is stored and no analytics event is sent.
    if (!pendingPrompt_) {
        logger_.log(VeskLogLevel::warning,
                    QStringLiteral("Ignoring reflection save because no pending reflection is available"));
        return;
    }
    const QUuid focusSessionID = pendingPrompt_->id;
    // The note goes through `noteRule` before storing. The log's hasNote reports the normalized
    // note, not the raw one.
    const std::optional<QString> normalizedNote = noteRule(note);
    const auto stored = services_.sessionStore->updateSessionReflection(focusSessionID, goalStatus, helpful,
                                                                        normalizedNote, answeredAt);
    if (!stored) {
        // The card stays, so the answers can be saved again.
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("Failed to save post-session reflection: ") + stored.error().description);
        return;
    }
    logger_.log(VeskLogLevel::info,
                QStringLiteral(
                    "Post-session reflection saved — focusSessionID=%1, goalStatus=%2, veskHelpful=%3, hasNote=%4")
                    .arg(uuidText(focusSessionID), goalStatus ? toRaw(*goalStatus) : QStringLiteral("nil"),
                         helpful ? toRaw(*helpful) : QStringLiteral("nil"), boolText(normalizedNote.has_value())));
    // The analytics event is sent only after the store accepted the answers. `reasonCategory`
    // reaches analytics but is not passed to the store.
    services_.analytics->track(AnalyticsEvent::ReflectionAnswered{goalStatus, helpful, reasonCategory});
    // The prompt is cleared last, once the answers are stored and tracked.
    assign(std::nullopt);
}

void SessionReflection::dismiss()
{
    // Dismissing with no pending prompt logs at debug level and tracks nothing.
    if (!pendingPrompt_) {
        logger_.log(VeskLogLevel::debug,
                    QStringLiteral("Ignoring reflection dismissal because no pending reflection is available"));
        return;
    }
    logger_.log(VeskLogLevel::info, QStringLiteral("Post-session reflection dismissed without saving — focusSessionID=")
                                        + uuidText(pendingPrompt_->id));
    // Dismissal writes nothing to the store. Only the skipped event is tracked before the prompt
    // is cleared.
    services_.analytics->track(AnalyticsEvent::ReflectionSkipped{});
    assign(std::nullopt);
}

} // namespace vesk
