// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/SessionReflectionModel.h"

#include "session/ClockText.h"
#include "store/GoalRule.h"

namespace vesk {

SessionReflectionModel::SessionReflectionModel(SessionReflectionPrompt prompt, SaveAction onSave,
                                               std::function<void()> onLater, QObject* parent)
    : QObject(parent)
    , prompt_(std::move(prompt))
    , onSave_(std::move(onSave))
    , onLater_(std::move(onLater))
{
}

int SessionReflectionModel::noteCharacterCount() const
{
    return userCharacterCount(noteText_);
}

bool SessionReflectionModel::showsReasonQuestion() const
{
    // Only "somewhat" and "no" ask for a reason. A reason chosen earlier stays selected while the
    // question is hidden; save() drops it.
    return selectedVeskHelpful_ == VeskHelpful::somewhat || selectedVeskHelpful_ == VeskHelpful::no;
}

const char* SessionReflectionModel::headerTitle() const
{
    // Any end reason other than these two falls through to the general title.
    switch (prompt_.endReason) {
    case SessionEndReason::timerExpired:
        return QT_TRANSLATE_NOOP("SessionReflectionView", "ZEIT ABGELAUFEN");
    case SessionEndReason::emergencyExit:
        return QT_TRANSLATE_NOOP("SessionReflectionView", "NOTAUSGANG");
    default:
        return QT_TRANSLATE_NOOP("SessionReflectionView", "SESSION VORBEI");
    }
}

QString SessionReflectionModel::headerTimes() const
{
    const QString planned = minutesSecondsText(prompt_.durationSeconds);
    // For an expired timer the run time is taken as the planned duration. For other endings it is
    // the whole seconds between startedAt and endedAt.
    const QString ran = prompt_.endReason == SessionEndReason::timerExpired
                            ? planned
                            : minutesSecondsText(elapsedWholeSeconds(prompt_.startedAt, prompt_.endedAt));
    return QStringLiteral(" · %1 / %2").arg(ran, planned);
}

std::optional<QString> SessionReflectionModel::trimmedNote() const
{
    return trimmedText(noteText_, noteLimit);
}

template <typename T>
void SessionReflectionModel::toggle(std::optional<T>& selection, T value)
{
    // Clicking the selected value clears it, and clicking any other value replaces it. changed is
    // emitted in both cases.
    if (selection == value)
        selection.reset();
    else
        selection = value;
    emit changed();
}

void SessionReflectionModel::toggleGoalStatus(GoalStatus status)
{
    toggle(selectedGoalStatus_, status);
}

void SessionReflectionModel::toggleHelpful(VeskHelpful helpful)
{
    toggle(selectedVeskHelpful_, helpful);
}

void SessionReflectionModel::toggleReason(ReflectionReasonCategory reason)
{
    toggle(selectedReason_, reason);
}

void SessionReflectionModel::expandNote()
{
    // The note can only open, never close again, and a second call emits nothing.
    if (isNoteExpanded_)
        return;
    isNoteExpanded_ = true;
    emit changed();
}

void SessionReflectionModel::setNoteText(const QString& text)
{
    const QString limited = prefixOfUserCharacters(text, noteLimit);
    // Returning early on equal text stops the loop in which refresh writes the cut text into the
    // editor, the editor reports textChanged, and the same text comes back here.
    if (limited == noteText_)
        return;
    noteText_ = limited;
    emit changed();
}

void SessionReflectionModel::save()
{
    // This check holds even though the view disables the save button, because save can still be
    // called directly.
    if (!canSave())
        return;
    // The reason is passed only while the question is shown. A reason picked before the answer was
    // changed to "yes" is therefore not saved.
    onSave_(selectedGoalStatus_, selectedVeskHelpful_, trimmedNote(),
            showsReasonQuestion() ? selectedReason_ : std::nullopt);
}

void SessionReflectionModel::later()
{
    // Dismissing needs no answer, so there is no guard here.
    onLater_();
}

} // namespace vesk
