// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SessionPanelContent.h"

#include "app/PresentedStageVeskPanel.h"
#include "enforcement/InstalledApp.h"
#include "feedback/BugReportFormModel.h"
#include "feedback/BugReportView.h"
#include "panels/AppLaunchPromptView.h"
#include "panels/QuickAccessPanelView.h"
#include "panels/SessionHUDView.h"
#include "settings/VeskDefaultsStore.h"
#include "settings/VeskLanguage.h"
#include "ui/Localizer.h"

namespace vesk {

// The environment is kept by value: its references must outlive this object, while its platform
// bundle is held as a copy.
SessionPanelContent::SessionPanelContent(Environment environment) : environment_(environment)
{
}

QLocale SessionPanelContent::locale() const
{
    // A new store is built over the standard defaults on every call. A language changed in the
    // settings therefore applies to the next view made here, with no signal needed.
    const VeskDefaultsStore settings(environment_.standardDefaults);
    return resolvedLocale(settings.language(), VeskDefaultsStore::systemPreferredLanguages());
}

QWidget* SessionPanelContent::makeHUDView(SessionControlling& session)
{
    const platform::PlatformInterfaces& platform = environment_.platform;
    // Installed apps are discovered anew for every HUD view, so each showing lists the apps
    // present at that moment. The widget is returned without a parent.
    return new SessionHUDView(session, InstalledApp::discoverAll(platform.files, platform.bundles),
                              environment_.scheduler, environment_.clock, Localizer(locale()));
}

QWidget* SessionPanelContent::makeQuickAccessView(SessionControlling& session, std::function<void()> onClose)
{
    const platform::PlatformInterfaces& platform = environment_.platform;
    return new QuickAccessPanelView(session, std::move(onClose),
                                    InstalledApp::discoverAll(platform.files, platform.bundles), environment_.scheduler,
                                    environment_.clock, Localizer(locale()));
}

QWidget* SessionPanelContent::makeAppLaunchPromptView(SessionControlling& session, const AppLaunchPrompt& prompt)
{
    return new AppLaunchPromptView(session, prompt, Localizer(locale()));
}

QWidget* SessionPanelContent::makeBugReportView(std::function<void()> onClose)
{
    const platform::PlatformInterfaces& platform = environment_.platform;
    // The model uses this object's own network manager and the endpoint as it stands now. An
    // endpoint set later reaches only views made after that.
    auto model = BugReportFormModel::make(BugReportFormModel::Environment{network_, environment_.scheduler,
                                                                          environment_.clock, platform.workspace,
                                                                          platform.screens, bugReportEndpoint_});
    return new BugReportView(std::move(model), std::move(onClose), Localizer(locale()));
}

std::unique_ptr<StageVeskPanelManaging> SessionPanelContent::makeStageVeskPanel()
{
    // Both values come only from setStageBars, which must have run before any stage panel is
    // requested.
    Q_ASSERT(stageBarsEnvironment_ && stage_);
    return std::make_unique<PresentedStageVeskPanel>(*stageBarsEnvironment_, *stage_);
}

} // namespace vesk
