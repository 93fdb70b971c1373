// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/ImmediateBlackSessionTransitionPresenter.h"

#include "core/TextFormat.h"
#include "panels/SessionTransitionPanel.h"

namespace vesk {

ImmediateBlackSessionTransitionPresenter::ImmediateBlackSessionTransitionPresenter(
    const platform::ScreenProviding& screens, platform::OwnWindowRegistering& ownWindows)
    : screens_(screens)
    , ownWindows_(ownWindows)
{
}

ImmediateBlackSessionTransitionPresenter::~ImmediateBlackSessionTransitionPresenter() = default;

// Takes away any earlier cover first, so a repeated call never leaves old panels on screen. That
// dismissal is logged with animated=false.
void ImmediateBlackSessionTransitionPresenter::showEnteringTransition()
{
    dismissEnteringTransition(false);
    // The panels are collected locally and only then moved into `panels_`.
    std::vector<std::unique_ptr<SessionTransitionPanel>> shown;
    for (const platform::ScreenInfo& screen : screens_.screens()) {
        // One panel per display, in the order `screens()` returns, each registered with
        // `ownWindows_`.
        auto panel = std::make_unique<SessionTransitionPanel>(screen, screens_, &ownWindows_);
        panel->orderFrontRegardless();
        panel->logger().log(VeskLogLevel::debug,
                            QStringLiteral("Session transition panel shown — screen=") + panel->screenLabel());
        shown.push_back(std::move(panel));
    }
    panels_ = std::move(shown);
    logger_.log(VeskLogLevel::info, QStringLiteral("Entering-VESK transition shown — style=immediateBlack, panels=")
                                        + QString::number(panels_.size()));
}

void ImmediateBlackSessionTransitionPresenter::dismissEnteringTransition(bool animated)
{
    // With no cover shown there is nothing to order out and no log line, so repeated dismissals
    // stay quiet.
    if (panels_.empty())
        return;
    for (const auto& panel : panels_) {
        panel->orderOut();
        panel->logger().log(VeskLogLevel::debug, QStringLiteral("Session transition panel dismissed"));
    }
    // Clearing the vector destroys the panels after each has been ordered out.
    panels_.clear();
    // `animated` only reaches the log, because the cover always disappears at once.
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Entering-VESK transition dismissed — animated=") + boolText(animated));
}

} // namespace vesk
