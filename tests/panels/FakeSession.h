// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/SessionControlling.h"

#include <QStringList>

#include <functional>

namespace vesk::test {

// A session for view tests: its observed values are set by the test (each
// setter emits `changed` as the session manager does), the values read on
// every render are plain fields, and every operation is recorded as a line
// such as "confirmManualExit(terminateAllowedApps)". Adding and removing an
// application change the allowlist as the manager would.
class FakeSession final : public SessionControlling {
public:
    // Observed values.
    void setSessionActive(bool value) { assign(active_, value); }
    // Every setter goes through assign, so passing in the value already held emits no changed
    // signal.
    void setHardcore(bool value) { assign(hardcore_, value); }
    void setOpenEnded(bool value) { assign(openEnded_, value); }
    void setGoal(std::optional<QString> goal) { assign(goal_, std::move(goal)); }
    void setStatusFeedback(std::optional<SessionStatusFeedback> value) { assign(statusFeedback_, value); }
    void setScreenshotFeedback(std::optional<SessionScreenshotFeedback> value) { assign(screenshotFeedback_, value); }
    // addApp and removeApp also land here, so they notify only when the allowlist really differs.
    void setAllowlist(DynamicAllowlistState allowlist) { assign(allowlist_, std::move(allowlist)); }
    void setQuickAccessTarget(std::optional<StageVeskScreenID> screen) { assign(quickAccessTarget_, screen); }
    void setPendingPrompt(std::optional<AppLaunchPrompt> prompt) { assign(prompt_, std::move(prompt)); }

    // Read on every render.
    std::function<QString(const QDateTime&)> timeText = [](const QDateTime&) { return QStringLiteral("25:00"); };
    // Handed out as a copy on each call, so a test can change it between renders.
    std::vector<AllowedAppVisibilitySnapshot> visibilities;
    // The added applications the session would let go now.
    std::set<QString> removable;
    // Returned unchanged by sessionDiagnosticsDescription.
    QString diagnostics = QStringLiteral("active=true, starting=false, stopping=false");

    // The operations asked for, in order.
    QStringList calls;

    // The getters only read fields; only the operations below add lines to calls.
    bool isSessionActive() const override { return active_; }
    bool isHardcoreSession() const override { return hardcore_; }
    bool isOpenEndedSession() const override { return openEnded_; }
    const std::optional<QString>& currentGoal() const override { return goal_; }
    std::optional<SessionStatusFeedback> sessionStatusFeedback() const override { return statusFeedback_; }
    std::optional<SessionScreenshotFeedback> screenshotFeedback() const override { return screenshotFeedback_; }
    const DynamicAllowlistState& dynamicAllowlist() const override { return allowlist_; }
    std::optional<StageVeskScreenID> quickAccessTargetScreenID() const override { return quickAccessTarget_; }
    const std::optional<AppLaunchPrompt>& pendingAppLaunchPrompt() const override { return prompt_; }

    // Defers to the replaceable timeText, whose default ignores the time and always answers
    // "25:00".
    QString remainingTimeText(const QDateTime& now) const override { return timeText(now); }
    std::vector<AllowedAppVisibilitySnapshot> allowedAppVisibilitySnapshots() const override { return visibilities; }
    QString sessionDiagnosticsDescription() const override { return diagnostics; }
    // Only identifiers that a test put into removable count as removable.
    bool canRemoveAppAtRuntime(const QString& bundleID) const override { return removable.contains(bundleID); }

    void addApp(const QString& bundleID, const std::optional<QUrl>& applicationURL,
                std::optional<StageVeskScreenID> targetScreen) override
    {
        // An absent URL or screen is written as "none" and a screen as its raw number, so
        // addApp("com.a", nullopt, screen 2) records "addApp(com.a, none, 2)".
        calls << QStringLiteral("addApp(%1, %2, %3)")
                     .arg(bundleID, applicationURL ? applicationURL->toString() : QStringLiteral("none"),
                          targetScreen ? QString::number(targetScreen->rawValue) : QStringLiteral("none"));
        // Widening a copy lets assign compare it with the allowlist already held; FakeSessionTest
        // expects a second add of the same identifier to emit nothing.
        DynamicAllowlistState widened = allowlist_;
        widened.insertDynamic(bundleID);
        setAllowlist(widened);
    }
    void removeApp(const QString& bundleID) override
    {
        calls << QStringLiteral("removeApp(%1)").arg(bundleID);
        // Takes the same copy-and-compare path as addApp, so a change is signalled only when the
        // narrowed state differs.
        DynamicAllowlistState narrowed = allowlist_;
        narrowed.remove(bundleID);
        setAllowlist(narrowed);
    }
    void restoreAllowedApp(const QString& bundleID) override
    {
        // Only recorded; the allowlist is left as it is.
        calls << QStringLiteral("restoreAllowedApp(%1)").arg(bundleID);
    }
    void requestManualExitConfirmation() override { calls << QStringLiteral("requestManualExitConfirmation"); }
    void confirmManualExit(SessionExitAppDisposition disposition) override
    {
        // The disposition appears as whatever toRaw returns for it.
        calls << QStringLiteral("confirmManualExit(%1)").arg(toRaw(disposition));
    }
    void logManualExitConfirmationCanceled() override { calls << QStringLiteral("logManualExitConfirmationCanceled"); }
    void debugForceStop() override { calls << QStringLiteral("debugForceStop"); }
    void toggleBugReportPanel() override { calls << QStringLiteral("toggleBugReportPanel"); }
    void toggleQuickAccessPanel(std::optional<StageVeskScreenID> screenID) override
    {
        calls << QStringLiteral("toggleQuickAccessPanel(%1)")
                     .arg(screenID ? QString::number(screenID->rawValue) : QStringLiteral("none"));
    }
    void requestScreenshot(const QDateTime& date) override
    {
        // The date is written in ISO format, so expected lines must match that exact text.
        calls << QStringLiteral("requestScreenshot(%1)").arg(date.toString(Qt::ISODate));
    }
    void confirmAppLaunchPrompt(bool allow) override
    {
        // Written as the words "true" and "false", as the prompt view test expects.
        calls << QStringLiteral("confirmAppLaunchPrompt(%1)").arg(allow ? "true" : "false");
    }
    void scheduleAllowedAppsRecovery(const QString& reason, const std::optional<std::set<QString>>& targets,
                                     bool dragDeferrable) override
    {
        // Targets are joined by commas in the set's sorted order. An absent set gives "none",
        // while an empty one gives an empty field.
        calls << QStringLiteral("scheduleAllowedAppsRecovery(%1, %2, %3)")
                     .arg(reason,
                          targets ? QStringList(targets->begin(), targets->end()).join(',') : QStringLiteral("none"),
                          dragDeferrable ? "true" : "false");
    }

private:
    // Stores the value into the field and announces it, but only on a real change; T must support
    // equality comparison.
    template <typename T>
    void assign(T& field, T value)
    {
        // This early return keeps notifications to one per real change.
        if (field == value)
            return;
        field = std::move(value);
        // Emitted after the store, so anything reacting to changed reads the new value.
        emit changed();
    }

    // The session starts active, neither hardcore nor open-ended, with every optional empty.
    bool active_ = true;
    bool hardcore_ = false;
    bool openEnded_ = false;
    std::optional<QString> goal_;
    std::optional<SessionStatusFeedback> statusFeedback_;
    std::optional<SessionScreenshotFeedback> screenshotFeedback_;
    DynamicAllowlistState allowlist_;
    std::optional<StageVeskScreenID> quickAccessTarget_;
    std::optional<AppLaunchPrompt> prompt_;
};

} // namespace vesk::test
