// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskModel.h"

#include "stage/StageVeskFrames.h"

namespace vesk {

StageVeskModel::StageVeskModel(Hooks hooks) : hooks_(std::move(hooks))
{
}

void StageVeskModel::setState(const StageVeskState& state)
{
    // Equal states are dropped, so change() fires the hook only when the change did something.
    if (state == state_)
        return;
    state_ = state;
    hooks_.stateChanged();
}

void StageVeskModel::setActive(bool active)
{
    if (active == isActive_)
        return;
    isActive_ = active;
    hooks_.isActiveChanged();
}

const StageVeskAppState* StageVeskModel::openApp(const QString& bundleID) const
{
    // While the stage is inactive no record is returned, even for an open application.
    const StageVeskAppState* record = isActive_ ? state_.app(bundleID) : nullptr;
    return record && record->isOpen ? record : nullptr;
}

void StageVeskModel::assignFreePosition(const QString& bundleID, const Rect& frame, StageVeskScreenID screen,
                                        const Rect& area, const QDateTime& now)
{
    // Clamping keeps at least 30 % of the width and the top strip inside the area.
    change([&](StageVeskState& state) { state.placeFree(bundleID, clampFrameToVisible(frame, area), screen, now); });
}

} // namespace vesk
