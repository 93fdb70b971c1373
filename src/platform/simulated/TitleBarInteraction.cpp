// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/TitleBarInteraction.h"

#include "platform/simulated/DesktopAccessibility.h"
#include "platform/simulated/SimulatedDesktop.h"

namespace vesk::platform {

namespace {

// Tried in this order; buttonAt returns the first of the three whose frame holds the point.
constexpr AXElement::Kind kButtons[] = {AXElement::Kind::closeButton, AXElement::Kind::minimizeButton,
                                        AXElement::Kind::zoomButton};

// Each frame comes from DesktopAccessibility::buttonFrame for the window's current bounds; a point
// on none gives nullopt, which never equals an armed button in finish.
std::optional<AXElement::Kind> buttonAt(const DesktopWindow& window, const QPointF& point)
{
    for (const AXElement::Kind button : kButtons) {
        if (DesktopAccessibility::buttonFrame(button, window.bounds).contains(point))
            return button;
    }
    return std::nullopt;
}

} // namespace

TitleBarInteraction::TitleBarInteraction(SimulatedDesktop& desktop) : desktop_(desktop)
{
}

void TitleBarInteraction::handle(const InputEvent& event, const EventOutcome& outcome)
{
    switch (event.type) {
    case EventType::leftMouseDown:
        // A new press drops any drag or armed button left from an earlier gesture, so a lost
        // mouse-up cannot carry state into this one.
        drag_.reset();
        armed_.reset();
        if (outcome.delivered)
            begin(event, outcome);
        break;
    case EventType::leftMouseDragged:
        // Only delivered drags move the window, and one removed mid-drag is skipped. The size
        // stays; the top-left is the pointer minus the grab offset, e.g. offset (40, 10) and
        // pointer (300, 200) give a top-left of (260, 190).
        if (drag_ && outcome.delivered) {
            if (const DesktopWindow* window = desktop_.window(drag_->window))
                desktop_.setWindowBounds(drag_->window,
                                         QRectF(event.location - drag_->grabOffset, window->bounds.size()));
        }
        break;
    case EventType::leftMouseUp:
        if (outcome.delivered)
            finish(event);
        // Cleared whether or not the release was delivered.
        drag_.reset();
        armed_.reset();
        break;
    default:
        break;
    }
}

void TitleBarInteraction::begin(const InputEvent& event, const EventOutcome& outcome)
{
    // Presses with no target window, or on Vesk's own windows, start nothing.
    if (!outcome.targetWindow || outcome.targetPID == desktop_.ownPID())
        return;
    const DesktopWindow* window = desktop_.window(*outcome.targetWindow);
    // Full-screen windows and windows without buttons never drag or arm a button.
    if (!window || !window->hasTitleBarButtons || window->fullScreen)
        return;
    // The bar is a strip kTitleBarHeight tall across the window's top edge, in top-left
    // coordinates.
    const QRectF titleBar(window->bounds.topLeft(), QSizeF(window->bounds.width(), kTitleBarHeight));
    if (!titleBar.contains(event.location))
        return;
    if (const auto button = buttonAt(*window, event.location))
        armed_ = ArmedButton{window->number, *button};
    else
        drag_ = Drag{window->number, event.location - window->bounds.topLeft()};
}

void TitleBarInteraction::finish(const InputEvent& event)
{
    if (!armed_)
        return;
    const DesktopWindow* window = desktop_.window(armed_->window);
    // The button is pressed only if the window still exists and the release lands on the same
    // button that was armed.
    if (window && buttonAt(*window, event.location) == armed_->button)
        desktop_.pressTitleBarButton(armed_->window, armed_->button);
}

} // namespace vesk::platform
