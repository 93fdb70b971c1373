// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/NoOpSessionTransitionPresenter.h"

namespace vesk {

// Both methods do nothing, so callers can show and dismiss in any order.
void NoOpSessionTransitionPresenter::showEnteringTransition()
{
}

void NoOpSessionTransitionPresenter::dismissEnteringTransition(bool)
{
}

} // namespace vesk
