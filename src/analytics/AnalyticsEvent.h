// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analytics/AnalyticsDurationBucket.h"
#include "analytics/MonitorCountBucket.h"
#include "analytics/ReflectionReasonCategory.h"
#include "analytics/SetupDurationBucket.h"
#include "store/GoalStatus.h"
#include "store/VeskHelpful.h"

#include <QString>

#include <map>
#include <optional>
#include <type_traits>
#include <variant>

namespace vesk {

// A usage event: a signal name and flat text parameters. Figures leave the
// application only as buckets, flags and counts; no text the user typed.
class AnalyticsEvent {
public:
    // Carries no data beyond whether the accessibility permission was granted at launch.
    struct AppLaunched {
        bool accessibilityGranted = false;
        // Each case struct has a defaulted comparison so that the defaulted operator== on
        // AnalyticsEvent can compare the variant holding it.
        bool operator==(const AppLaunched&) const = default;
    };
    struct SessionStarted {
        AnalyticsDurationBucket plannedDuration = AnalyticsDurationBucket::under15Minutes;
        int allowedAppCount = 0;
        bool hardcore = false;
        SetupDurationBucket setupDuration = SetupDurationBucket::under10Seconds;
        MonitorCountBucket monitorCount = MonitorCountBucket::one;
        // A free text value, unlike the bucketed and counted fields around it.
        QString stageMode;
        bool hasGoal = false;
        bool operator==(const SessionStarted&) const = default;
    };
    struct SessionEnded {
        QString endReason;
        AnalyticsDurationBucket actualDuration = AnalyticsDurationBucket::under15Minutes;
        int dynamicallyAddedCount = 0;
        bool operator==(const SessionEnded&) const = default;
    };
    struct ReflectionAnswered {
        // Each of the three answers may be absent on its own, so a reflection can carry any subset
        // of them.
        std::optional<GoalStatus> goalStatus;
        std::optional<VeskHelpful> helpful;
        std::optional<ReflectionReasonCategory> reasonCategory;
        bool operator==(const ReflectionAnswered&) const = default;
    };
    // Holds no fields; the event's meaning lies only in which variant case is active.
    struct ReflectionSkipped {
        bool operator==(const ReflectionSkipped&) const = default;
    };

    using Payload = std::variant<AppLaunched, SessionStarted, SessionEnded, ReflectionAnswered, ReflectionSkipped>;

    // The constructor is implicit, so any case struct converts straight into an event. The
    // constraint admits only types the variant can be built from, and AnalyticsEvent itself fails
    // it, so copies still use the implicit copy constructor.
    template <typename Case>
    requires std::is_constructible_v<Payload, Case> AnalyticsEvent(Case event) : payload_(std::move(event)) { }

    // Read access for visiting the active case; no member changes the payload after construction.
    const Payload& payload() const { return payload_; }
    // "app.launched", "session.started", "session.ended", "reflection.answered", "reflection.skipped".
    QString signalName() const;
    // Keys come out in std::map order, which is the order dictionaryText prints them in.
    std::map<QString, QString> parameters() const;

    // Two events are equal when they hold the same case with equal fields.
    bool operator==(const AnalyticsEvent&) const = default;

private:
    Payload payload_;
};

} // namespace vesk
