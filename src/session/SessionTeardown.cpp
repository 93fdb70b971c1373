// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SessionTeardown.h"

#include "session/DynamicAllowlistController.h"
#include "session/SessionExits.h"
#include "session/SessionNotices.h"

namespace vesk {

SessionTeardown::SessionTeardown(const SessionServices& services, SessionState& state, SessionExits& exits,
                                 SessionNotices& notices, DynamicAllowlistController& allowlist)
    : services_(services)
    , state_(state)
    , exits_(exits)
    , notices_(notices)
    , allowlist_(allowlist)
{
}

// The mouse blocker's click handler and the overlay's passthrough handler are emptied before
// anything is deactivated. Once the rest switches off, neither can reach the session through them.
void SessionTeardown::deactivateServices()
{
    services_.mouseBlocker->setAllowedWindowControlClickHandler({});
    services_.overlay->setPassthroughRectsChangedHandler({});

    services_.mouseBlocker->deactivate();
    services_.spaceTransitionProbe->deactivate();
    services_.spaceMonitor->deactivate();
    services_.spaceBlocker->deactivate();
    services_.screenshotThumbnailSuppression->deactivate();
    exits_.stopCountdown();
    notices_.clear();

    services_.uiController->dismissQuickAccessPanel();
    services_.uiController->dismissBugReportPanel();
    services_.uiController->dismissStageVeskPanel();
    services_.uiController->dismissHUD();

    // The stage's fully-closed handler is cleared before `deactivate()`, so anything the stage
    // reports while switching off finds no handler. The app monitor and the overlay follow the
    // same order below.
    services_.stage->setOnAppFullyClosed({});
    services_.stage->deactivate();

    services_.appMonitor->setDisallowedAppHiddenHandler({});
    services_.appMonitor->setAppLaunchNeedingDecisionHandler({});
    services_.appMonitor->deactivate();

    // The anchor screen goes back to an empty identifier, so the next start's
    // `captureAnchorScreen` picks it afresh instead of reusing this session's screen.
    allowlist_.clearPrompt();
    state_.sessionAnchorScreenID = StageVeskScreenID{};
    services_.uiController->dismissAppLaunchPrompt();

    services_.overlay->setAllowedWindowsMissingHandler({});
    services_.overlay->setAllowedWindowsTemporarilyMissingHandler({});
    services_.overlay->setAllowedWindowsOccludedHandler({});
    services_.overlay->deactivate();

    // Kiosk mode, desktop isolation and the emergency hotkey come after the overlay and panels, so
    // the desktop stays held until those are gone.
    services_.kiosk->deactivate();
    services_.desktopIsolation->deactivate();
    services_.emergencyHotkey->deactivate();
    services_.transitionPresenter->dismissEnteringTransition(false);
}

} // namespace vesk
