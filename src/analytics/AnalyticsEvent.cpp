// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/AnalyticsEvent.h"

namespace vesk {

namespace {

// Every parameter value is a string, so boolean fields go out as the text "true" or "false".
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// It has one overload per payload alternative for std::visit. A new alternative without an
// overload here stops signalName from compiling.
struct SignalNameOf {
    QString operator()(const AnalyticsEvent::AppLaunched&) const { return QStringLiteral("app.launched"); }
    QString operator()(const AnalyticsEvent::SessionStarted&) const { return QStringLiteral("session.started"); }
    QString operator()(const AnalyticsEvent::SessionEnded&) const { return QStringLiteral("session.ended"); }
    QString operator()(const AnalyticsEvent::ReflectionAnswered&) const
    {
        return QStringLiteral("reflection.answered");
    }
    QString operator()(const AnalyticsEvent::ReflectionSkipped&) const { return QStringLiteral("reflection.skipped"); }
};

// Fields given to label go out as bucket text rather than exact numbers. Only allowedAppCount and
// dynamicallyAddedCount are sent as plain decimal counts.
struct ParametersOf {
    using Parameters = std::map<QString, QString>;

    Parameters operator()(const AnalyticsEvent::AppLaunched& event) const
    {
        return {{QStringLiteral("accessibilityGranted"), flag(event.accessibilityGranted)}};
    }
    Parameters operator()(const AnalyticsEvent::SessionStarted& event) const
    {
        return {
            {QStringLiteral("plannedDurationBucket"), label(event.plannedDuration)},
            {QStringLiteral("allowedAppCount"), QString::number(event.allowedAppCount)},
            {QStringLiteral("hardcore"), flag(event.hardcore)},
            {QStringLiteral("setupDurationBucket"), label(event.setupDuration)},
            {QStringLiteral("monitorCountBucket"), label(event.monitorCount)},
            {QStringLiteral("stageMode"), event.stageMode},
            {QStringLiteral("hasGoal"), flag(event.hasGoal)},
        };
    }
    Parameters operator()(const AnalyticsEvent::SessionEnded& event) const
    {
        return {
            {QStringLiteral("endReason"), event.endReason},
            {QStringLiteral("actualDurationBucket"), label(event.actualDuration)},
            {QStringLiteral("dynamicallyAddedCount"), QString::number(event.dynamicallyAddedCount)},
        };
    }
    // Only the answers that are set become parameters, so an answer with none of the three yields
    // an empty map, just as a skipped reflection does.
    Parameters operator()(const AnalyticsEvent::ReflectionAnswered& event) const
    {
        Parameters parameters;
        if (event.goalStatus)
            parameters[QStringLiteral("goalStatus")] = toRaw(*event.goalStatus);
        if (event.helpful)
            parameters[QStringLiteral("veskHelpful")] = toRaw(*event.helpful);
        if (event.reasonCategory)
            parameters[QStringLiteral("reasonCategory")] = toRaw(*event.reasonCategory);
        return parameters;
    }
    // A skipped reflection carries no parameters, only its signal name.
    Parameters operator()(const AnalyticsEvent::ReflectionSkipped&) const { return {}; }
};

} // namespace

// std::visit calls the SignalNameOf overload that matches the alternative held in payload_.
QString AnalyticsEvent::signalName() const
{
    return std::visit(SignalNameOf{}, payload_);
}

// Because std::map sorts by key, the parameters always come out in key order, whatever order the
// initializers above list them in.
std::map<QString, QString> AnalyticsEvent::parameters() const
{
    return std::visit(ParametersOf{}, payload_);
}

} // namespace vesk
