// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PresentedStageVeskPanel.h"

#include "stage/StageVeskService.h"

namespace vesk {

// `stage_` is a QPointer, so it reads null once the stage service is destroyed, and a later show
// then hands the panel a null stage source.
PresentedStageVeskPanel::PresentedStageVeskPanel(StageVeskPanelEnvironment environment, StageVeskService& stage)
    : stage_(&stage)
    , panel_(std::move(environment))
{
}

void PresentedStageVeskPanel::setControlRectsChangedHandler(std::function<void()> handler)
{
    panel_.setControlRectsChangedHandler(std::move(handler));
}

// The controller's stage argument is ignored. Every show passes the session and the service
// captured at construction, and sets them before the panel is shown.
void PresentedStageVeskPanel::show(SessionControlling& session, StageVeskControlling&)
{
    panel_.setSources(&session, stage_);
    panel_.show();
}

void PresentedStageVeskPanel::dismiss()
{
    panel_.dismiss();
}

std::vector<Rect> PresentedStageVeskPanel::controlRects() const
{
    return panel_.controlRects();
}

void PresentedStageVeskPanel::dismissSettingsIfClickOutside(Point cocoaPoint)
{
    panel_.dismissSettingsIfClickOutside(cocoaPoint);
}

} // namespace vesk
