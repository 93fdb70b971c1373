// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/FocusSessionPresentation.h"

#include "core/RawValue.h"
#include "platform/FileBrowsing.h"
#include "platform/Workspace.h"
#include "session/ClockText.h"
#include "store/SessionEndReason.h"

#include <QCollator>

#include <algorithm>

namespace vesk {

namespace {

// Translation context for the labels; it must equal the literal in each QT_TRANSLATE_NOOP so
// translations found at extraction are looked up again.
constexpr const char* context = "SessionHistoryView";

// The day-and-time pattern per language, in the order each writes them.
QString dateTimePattern(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::English:
        // English puts the month first for the United States or no territory (03/05/2024, 15:07),
        // the day first elsewhere (05/03/2024, 15:07).
        return locale.territory() == QLocale::UnitedStates || locale.territory() == QLocale::AnyTerritory
                   ? QStringLiteral("MM/dd/yyyy, HH:mm")
                   : QStringLiteral("dd/MM/yyyy, HH:mm");
    case QLocale::French:
        // French writes no comma between day and time.
        return QStringLiteral("dd/MM/yyyy HH:mm");
    case QLocale::Italian:
    case QLocale::Spanish:
        return QStringLiteral("dd/MM/yyyy, HH:mm");
    default:
        // Every other language, German among them, uses dots: 05.03.2024, 15:07.
        return QStringLiteral("dd.MM.yyyy, HH:mm");
    }
}

const char* endReasonText(const std::optional<QString>& raw)
{
    // A missing raw value and one that fromRaw cannot parse both end in the unknown text.
    const auto reason = raw ? fromRaw<SessionEndReason>(*raw) : std::nullopt;
    if (!reason)
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Unbekannter Abschluss");
    // Returns the untranslated source text; the caller translates it in the context above.
    switch (*reason) {
    case SessionEndReason::timerExpired:
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Timer abgelaufen");
    case SessionEndReason::manualStop:
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Manuell beendet");
    case SessionEndReason::emergencyExit:
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Notausgang");
    case SessionEndReason::noAllowedWindows:
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Keine erlaubten Fenster");
    case SessionEndReason::appTerminate:
        return QT_TRANSLATE_NOOP("SessionHistoryView", "App wurde beendet");
    case SessionEndReason::crash:
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Nach Absturz beendet");
    }
    // Reached only for a value outside the listed reasons.
    return QT_TRANSLATE_NOOP("SessionHistoryView", "Unbekannter Abschluss");
}

const char* goalStatusText(std::optional<GoalStatus> status)
{
    // Without an answer the status reads as not answered.
    if (!status)
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Nicht beantwortet");
    switch (*status) {
    case GoalStatus::done:
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Erledigt");
    case GoalStatus::partial:
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Teilweise");
    case GoalStatus::failed:
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Nicht geschafft");
    }
    // Reached only for a value outside the listed statuses.
    return QT_TRANSLATE_NOOP("SessionHistoryView", "Nicht beantwortet");
}

const char* helpfulText(std::optional<VeskHelpful> helpful)
{
    if (!helpful)
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Nicht beantwortet");
    switch (*helpful) {
    case VeskHelpful::yes:
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Ja");
    case VeskHelpful::somewhat:
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Etwas");
    case VeskHelpful::no:
        return QT_TRANSLATE_NOOP("SessionHistoryView", "Nein");
    }
    // Reached only for a value outside the listed answers.
    return QT_TRANSLATE_NOOP("SessionHistoryView", "Nicht beantwortet");
}

QString appName(const QString& bundleID, const AppDirectory& apps)
{
    // Shows the display name of the application's location; with no location found, the bundle
    // identifier itself.
    const auto location = apps.workspace.urlForApplication(bundleID);
    return location ? apps.files.displayNameAtPath(*location) : bundleID;
}

} // namespace

QTimeZone historyTimeZoneNamed(const QByteArray& zoneID)
{
    QTimeZone zone(zoneID);
    // An unknown or malformed zone name falls back to the system zone rather than an invalid one.
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

const QTimeZone& historyTimeZone()
{
    // A function-local static: built on the first call, once, and shared afterwards.
    static const QTimeZone zone = historyTimeZoneNamed("Europe/Berlin");
    return zone;
}

QString dateLabel(const FocusSession& session, const QLocale& locale, const QTimeZone& zone)
{
    // The start is converted into `zone` before formatting, so the pattern shows the wall time
    // there, not the stored time's own zone.
    return locale.toString(session.startedAt.toTimeZone(zone), dateTimePattern(locale));
}

qint64 effectiveDurationSeconds(const FocusSession& session, const QDateTime& now)
{
    // An end wins: its real elapsed time, whatever was planned.
    if (session.endedAt)
        return elapsedWholeSeconds(session.startedAt, *session.endedAt);
    // A planned length without an end counts in full, clamped at zero: 1500 planned gives 1500
    // even while running.
    if (session.durationSeconds != 0)
        return std::max<qint64>(0, session.durationSeconds);
    // A duration of zero marks an open-ended session; it counts up to `now`.
    return elapsedWholeSeconds(session.startedAt, now);
}

QString durationClockText(qint64 seconds)
{
    // 3599 seconds still shows minutes and seconds; 3600 switches to hours.
    return seconds < 3600 ? minutesSecondsText(seconds) : hoursMinutesSecondsText(seconds);
}

const QStringList& shownAppBundleIDs(const FocusSession& session)
{
    // Returns a reference into `session`, valid only while that session lives.
    return session.allAllowedAppBundleIDs.isEmpty() ? session.allowedAppBundleIDs : session.allAllowedAppBundleIDs;
}

QString allowedAppsSummary(const FocusSession& session, const Localizer& localizer, const AppDirectory& apps)
{
    QStringList names;
    // Names in stored order; duplicates stay.
    for (const QString& bundleID : shownAppBundleIDs(session))
        names.append(appName(bundleID, apps));
    if (names.isEmpty())
        return localizer.translate("SessionHistoryView", "Keine Apps gespeichert");
    // Compares with the localizer's locale ignoring case; the stable sort keeps names that compare
    // equal in their stored order.
    QCollator collator(localizer.locale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names.join(QStringLiteral(", "));
}

QString endReasonLabel(const FocusSession& session, const Localizer& localizer)
{
    // Translated at each call, so a changed language shows on the next one.
    return localizer.translate(context, endReasonText(session.endReason));
}

QString goalStatusLabel(const FocusSession& session, const Localizer& localizer)
{
    return localizer.translate(context, goalStatusText(session.goalStatus));
}

QString veskHelpfulLabel(const FocusSession& session, const Localizer& localizer)
{
    return localizer.translate(context, helpfulText(session.veskHelpful));
}

// The member pointer lets the goal and the note share one trimming rule.
std::optional<QString> trimmedSessionText(std::optional<QString> FocusSession::*field, const FocusSession& session)
{
    const std::optional<QString>& text = session.*field;
    if (!text)
        return std::nullopt;
    // trimmed() strips leading and trailing whitespace and line breaks: " Ziel\n" gives "Ziel", "
    // " gives none.
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> trimmedGoalText(const FocusSession& session)
{
    return trimmedSessionText(&FocusSession::goalText, session);
}

std::optional<QString> trimmedGoalNote(const FocusSession& session)
{
    return trimmedSessionText(&FocusSession::goalNote, session);
}

} // namespace vesk
