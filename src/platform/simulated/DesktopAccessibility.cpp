// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopAccessibility.h"

#include "platform/simulated/SimulatedDesktop.h"

#include <QSizeF>

namespace vesk::platform {

// Holds the desktop by reference, so the desktop must outlive this backend.
DesktopAccessibility::DesktopAccessibility(SimulatedDesktop& desktop) : desktop_(desktop)
{
}

bool DesktopAccessibility::isTrusted() const
{
    return desktop_.isAccessibilityTrusted();
}

bool DesktopAccessibility::promptForTrust()
{
    return desktop_.promptForAccessibility();
}

AXError DesktopAccessibility::applicationStatus(ProcessID pid) const
{
    // An unknown pid and a terminated application both give invalidUIElement. A hung application
    // gives cannotComplete.
    const DesktopApplication* app = desktop_.application(pid);
    if (!app || app->terminated)
        return AXError::invalidUIElement;
    if (!app->accessibilityResponsive)
        return AXError::cannotComplete;
    return AXError::success;
}

AXError DesktopAccessibility::windowStatus(ProcessID pid, WindowNumber number) const
{
    // The application check comes first, so a window of a hung application answers cannotComplete
    // as well.
    if (const AXError error = applicationStatus(pid); error != AXError::success)
        return error;
    const DesktopWindow* window = desktop_.window(number);
    // The window must exist and belong to `pid`. A window number that belongs to another
    // application gives invalidUIElement.
    if (!window || window->ownerPID != pid)
        return AXError::invalidUIElement;
    return AXError::success;
}

std::vector<WindowNumber> DesktopAccessibility::windows(ProcessID pid) const
{
    std::vector<WindowNumber> numbers;
    const DesktopApplication* app = desktop_.application(pid);
    if (!app || app->terminated)
        return numbers;
    for (const DesktopWindow* window : desktop_.windowsOf(pid)) {
        // Only layer-0 windows count, and only those that are ordered in and not desktop elements.
        if (window->layer != 0 || window->desktopElement || !window->orderedIn)
            continue;
        // A spaceID of 0 counts as on the active Space. Otherwise the window counts only when its
        // Space is the active one on its display. Example: a window on Space 5 is listed while its
        // display's active Space is 5, and skipped while it is 6, unless it is minimised.
        bool onActiveSpace = window->spaceID == 0;
        if (!onActiveSpace) {
            const auto display = desktop_.displayIndexOfSpace(window->spaceID);
            onActiveSpace = display && desktop_.activeSpaceID(*display) == window->spaceID;
        }
        if (onActiveSpace || window->minimized)
            numbers.push_back(window->number);
    }
    return numbers;
}

std::optional<WindowNumber> DesktopAccessibility::mainWindow(ProcessID pid) const
{
    return desktop_.mainWindow(pid);
}

std::optional<QString> DesktopAccessibility::applicationTitle(ProcessID pid) const
{
    // Dereferences without a check, so `pid` must name a known application, as `applicationStatus`
    // reports.
    return desktop_.application(pid)->name;
}

bool DesktopAccessibility::isFrontmost(ProcessID pid) const
{
    return desktop_.frontmostPID() == pid;
}

bool DesktopAccessibility::isHidden(ProcessID pid) const
{
    // Same precondition as `applicationTitle`: `pid` must name a known application.
    return desktop_.application(pid)->hidden;
}

bool DesktopAccessibility::activate(ProcessID pid)
{
    return desktop_.activate(pid, 0);
}

bool DesktopAccessibility::setHidden(ProcessID pid, bool hidden)
{
    // The flag picks hide or unhide, and the desktop's answer is returned.
    return hidden ? desktop_.hide(pid) : desktop_.unhide(pid);
}

bool DesktopAccessibility::makeMain(ProcessID pid, WindowNumber window)
{
    desktop_.setMainWindow(pid, window);
    // The answer is always true, whatever the desktop did.
    return true;
}

AccessibleWindow DesktopAccessibility::window(WindowNumber number) const
{
    // The window number must exist, because the pointer is dereferenced without a check.
    const DesktopWindow& window = *desktop_.window(number);
    return AccessibleWindow{.title = window.title,
                            .frame = window.bounds,
                            .hasTitleBar = window.hasTitleBarButtons,
                            .minimized = window.minimized,
                            .fullScreen = window.fullScreen,
                            .writable = window.accessibilityWritable};
}

QRectF DesktopAccessibility::buttonFrame(AXElement::Kind kind, const QRectF& windowBounds)
{
    const double step = 20;
    // Close takes slot 0, minimise slot 1, and any other kind slot 2. Example: bounds at (100, 50)
    // give close at (107, 56), minimise at (127, 56) and zoom at (147, 56), each 14 by 14.
    const double index = kind == AXElement::Kind::closeButton ? 0 : kind == AXElement::Kind::minimizeButton ? 1 : 2;
    return QRectF(windowBounds.x() + 7 + index * step, windowBounds.y() + 6, 14, 14);
}

QRectF DesktopAccessibility::buttonFrame(WindowNumber number, AXElement::Kind button) const
{
    const DesktopWindow& window = *desktop_.window(number);
    // A window without title-bar buttons gives a null QRectF.
    return window.hasTitleBarButtons ? buttonFrame(button, window.bounds) : QRectF();
}

std::optional<WindowNumber> DesktopAccessibility::windowAt(ProcessID pid, const QPointF& point) const
{
    // Windows that let clicks through, like Vesk's overlay, do not count; only
    // when the window that would take the click is the application's is there
    // an element of it.
    const DesktopWindow* window = desktop_.windowAt(point);
    // The window found is the one that would take the click. If another application's window
    // covers the point, the answer is none, even when `pid` has a window underneath.
    if (!window || window->ownerPID != pid)
        return std::nullopt;
    return window->number;
}

AXError DesktopAccessibility::setFrame(WindowNumber number, const std::optional<QPointF>& position,
                                       const std::optional<QSizeF>& size)
{
    const QRectF bounds = desktop_.window(number)->bounds;
    // A position or size that is not given keeps the current one. The answer is always success.
    desktop_.setWindowBounds(number, QRectF(position.value_or(bounds.topLeft()), size.value_or(bounds.size())));
    return AXError::success;
}

bool DesktopAccessibility::setMinimized(WindowNumber window, bool minimized)
{
    desktop_.setWindowMinimized(window, minimized);
    return true;
}

bool DesktopAccessibility::setFullScreen(WindowNumber window, bool fullScreen)
{
    desktop_.setWindowFullScreen(window, fullScreen);
    return true;
}

bool DesktopAccessibility::raise(WindowNumber window)
{
    // A minimised window is left alone and the answer is false.
    if (desktop_.window(window)->minimized)
        return false;
    desktop_.raiseWindow(window);
    return true;
}

bool DesktopAccessibility::cancel(WindowNumber window)
{
    desktop_.removeWindow(window);
    return true;
}

bool DesktopAccessibility::pressButton(WindowNumber window, AXElement::Kind button)
{
    desktop_.pressTitleBarButton(window, button);
    return true;
}

void DesktopAccessibility::refuseSetting(const AXElement& element, const QString& attribute, AXError error,
                                         int successesFirst)
{
    // Refusals are keyed by kind, pid, window and attribute. Calling again with the same key
    // replaces the earlier refusal and restarts its count.
    refusals_[RefusalKey{element.kind, element.pid, element.window, attribute}] = Refusal{error, successesFirst};
}

std::optional<AXError> DesktopAccessibility::refusal(const AXElement& element, const QString& attribute)
{
    const auto it = refusals_.find(RefusalKey{element.kind, element.pid, element.window, attribute});
    if (it == refusals_.end())
        return std::nullopt;
    // Example: with `successesFirst` set to 2, the first two calls give none. The third and every
    // later call give the error, until `clearRefusals`.
    if (it->second.successesLeft > 0) {
        --it->second.successesLeft;
        return std::nullopt;
    }
    return it->second.error;
}

} // namespace vesk::platform
