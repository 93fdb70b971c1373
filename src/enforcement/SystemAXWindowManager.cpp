// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SystemAXWindowManager.h"

#include "core/TextFormat.h"
#include "overlay/DisplayGeometry.h"
#include "platform/Accessibility.h"
#include "platform/ApplicationActivation.h"
#include "platform/RunningApplication.h"
#include "platform/Workspace.h"

#include <QStringList>
#include <QVariant>

namespace vesk {

using platform::AXElement;
using platform::AXError;
namespace AXName = platform::AXName;

namespace {

// Every message this file logs starts with this prefix, ahead of whatever the logger itself adds.
const QString prefix = QStringLiteral("[SystemAXWindowManager] ");

// The raw numeric result code of an accessibility call, as decimal text such as "-25204".
QString codeText(AXError error)
{
    return QString::number(platform::toRaw(error));
}

// "[-25204, -25205]": the result codes of several calls.
QString codesText(const std::vector<AXError>& errors)
{
    QStringList codes;
    for (AXError error : errors)
        codes.append(codeText(error));
    // An empty vector gives "[]"; codes keep the order in which the calls failed.
    return QLatin1Char('[') + codes.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Accessibility values carry finite numbers only; a frame with an infinite or
// undefined coordinate (the null rect) cannot be made into one.
bool isFinite(Point point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

bool isFinite(Size size)
{
    return std::isfinite(size.width) && std::isfinite(size.height);
}

} // namespace

// Only references are kept, so the workspace, accessibility and screen provider must outlive the
// manager.
SystemAXWindowManager::SystemAXWindowManager(const platform::Workspace& workspace,
                                             platform::Accessibility& accessibility,
                                             const platform::ScreenProviding& screens)
    : workspace_(workspace)
    , accessibility_(accessibility)
    , screens_(screens)
{
}

// Scans a fresh list of running applications on every call and returns null when none has the
// identifier, so each public operation starts by looking the application up again.
std::shared_ptr<platform::RunningApplication> SystemAXWindowManager::runningApplication(const QString& bundleID) const
{
    for (std::shared_ptr<platform::RunningApplication>& application : workspace_.runningApplications()) {
        if (application->bundleIdentifier() == bundleID)
            return std::move(application);
    }
    return nullptr;
}

// The accessibility element for the application, built from its process identifier anew on each
// call rather than cached.
AXElement SystemAXWindowManager::applicationElement(const platform::RunningApplication& application) const
{
    return accessibility_.createApplication(application.processIdentifier());
}

// Gives an empty vector when the windows attribute cannot be read or is not a list; entries that
// do not convert to an element are skipped, so the result can be shorter than the list.
std::vector<AXElement> SystemAXWindowManager::axWindows(const AXElement& application) const
{
    QVariant value;
    if (accessibility_.copyAttributeValue(application, AXName::windows, &value) != AXError::success
        || value.typeId() != QMetaType::QVariantList)
        return {};
    std::vector<AXElement> windows;
    for (const QVariant& element : value.toList()) {
        if (element.canConvert<AXElement>())
            windows.push_back(element.value<AXElement>());
    }
    return windows;
}

// Prefers the application's main-window attribute; when it cannot be read as an element, falls
// back to the first entry of the windows list. None when the application is not running or has no
// windows.
std::optional<AXElement> SystemAXWindowManager::mainWindowElement(const QString& bundleID) const
{
    const auto application = runningApplication(bundleID);
    if (!application)
        return std::nullopt;
    const AXElement element = applicationElement(*application);
    QVariant value;
    if (accessibility_.copyAttributeValue(element, AXName::mainWindow, &value) == AXError::success
        && value.canConvert<AXElement>())
        return value.value<AXElement>();
    const std::vector<AXElement> windows = axWindows(element);
    if (windows.empty())
        return std::nullopt;
    return windows.front();
}

// Both reads must succeed and yield a point and a size respectively; any other value type also
// gives none.
std::optional<Rect> SystemAXWindowManager::windowFrame(const AXElement& window) const
{
    QVariant position;
    QVariant size;
    if (accessibility_.copyAttributeValue(window, AXName::position, &position) != AXError::success
        || accessibility_.copyAttributeValue(window, AXName::size, &size) != AXError::success)
        return std::nullopt;
    if (position.typeId() != QMetaType::QPointF || size.typeId() != QMetaType::QSizeF)
        return std::nullopt;
    const Point origin = pointFromQPointF(position.toPointF());
    const Size extent = sizeFromQSizeF(size.toSizeF());
    return Rect{origin.x, origin.y, extent.width, extent.height};
}

Rect SystemAXWindowManager::accessibilityFrame(const Rect& cocoaFrame) const
{
    const auto geometry = DisplayGeometry::current(screens_);
    // Without display geometry (no screens) the Cocoa frame is returned as is, so later writes use
    // unconverted coordinates.
    if (!geometry)
        return cocoaFrame;
    // The display is chosen from the Cocoa rect first; the flip to top-left coordinates is then
    // made against that display's frame.
    return DisplayGeometry::quartzRect(cocoaFrame, geometry->displayFrameForCocoaRect(cocoaFrame));
}

// Moves and resizes the main window to the Cocoa frame, after converting it to accessibility
// coordinates. Returns false when there is no window, when the converted frame is not finite, or
// when any of the three attribute writes fails.
bool SystemAXWindowManager::setFrame(const QString& bundleID, const Rect& cocoaFrame)
{
    const auto window = mainWindowElement(bundleID);
    if (!window) {
        logger_.log(VeskLogLevel::warning,
                    prefix + QStringLiteral("setFrame failed — no AX window, bundleID=") + bundleID);
        return false;
    }
    const Rect axFrame = accessibilityFrame(cocoaFrame);
    if (!isFinite(axFrame.size()) || !isFinite(axFrame.origin())) {
        logger_.log(VeskLogLevel::error,
                    prefix + QStringLiteral("setFrame failed — could not create AXValue, bundleID=") + bundleID);
        return false;
    }
    // Position is written, then size, then position again: the second position write puts the
    // origin back if the size change moved the window.
    const QVariant position = toQPointF(axFrame.origin());
    const AXError positionResult = accessibility_.setAttributeValue(*window, AXName::position, position);
    const AXError sizeResult = accessibility_.setAttributeValue(*window, AXName::size, toQSizeF(axFrame.size()));
    // All three writes are attempted even when an earlier one failed, and the warning reports each
    // of the three codes.
    const AXError finalPositionResult = accessibility_.setAttributeValue(*window, AXName::position, position);

    if (positionResult != AXError::success || sizeResult != AXError::success
        || finalPositionResult != AXError::success) {
        logger_.log(
            VeskLogLevel::warning,
            prefix
                + QStringLiteral("setFrame partial failure — bundleID=%1, position=%2, size=%3, finalPosition=%4")
                      .arg(bundleID, codeText(positionResult), codeText(sizeResult), codeText(finalPositionResult)));
        return false;
    }
    // Only a debug note; with no display geometry the origin is unchanged, so nothing is logged
    // here.
    if (axFrame.origin() != cocoaFrame.origin())
        logger_.log(VeskLogLevel::debug,
                    prefix
                        + QStringLiteral("setFrame converted Cocoa to AX coordinates — bundleID=%1, cocoa=%2, ax=%3")
                              .arg(bundleID, toString(cocoaFrame), toString(axFrame)));
    return true;
}

// Converts the whole frame and writes only its origin; the window's size is left alone. False when
// there is no window, the origin is not finite, or the write fails.
bool SystemAXWindowManager::setPosition(const QString& bundleID, const Rect& cocoaFrame)
{
    const auto window = mainWindowElement(bundleID);
    if (!window) {
        logger_.log(VeskLogLevel::warning,
                    prefix + QStringLiteral("setPosition failed — no AX window, bundleID=") + bundleID);
        return false;
    }
    const Point origin = accessibilityFrame(cocoaFrame).origin();
    if (!isFinite(origin)) {
        logger_.log(VeskLogLevel::error,
                    prefix + QStringLiteral("setPosition failed — could not create AXValue, bundleID=") + bundleID);
        return false;
    }
    const AXError result = accessibility_.setAttributeValue(*window, AXName::position, toQPointF(origin));
    if (result != AXError::success) {
        logger_.log(
            VeskLogLevel::warning,
            prefix + QStringLiteral("setPosition failed — bundleID=%1, result=%2").arg(bundleID, codeText(result)));
        return false;
    }
    return true;
}

// Returns false only when the application is not running. After that it returns true even if
// activation, the frontmost write, the window writes or the raise action fail; only the raise
// action's result is looked at, and only for a debug note.
bool SystemAXWindowManager::raise(const QString& bundleID)
{
    const auto application = runningApplication(bundleID);
    if (!application) {
        logger_.log(VeskLogLevel::warning,
                    prefix + QStringLiteral("raise failed — app not running, bundleID=") + bundleID);
        return false;
    }
    // Unhides and activates the application with all its windows, then marks it frontmost, before
    // the main window is chosen.
    application->unhide();
    application->activate(platform::ActivateAllWindows);
    const AXElement element = applicationElement(*application);
    accessibility_.setAttributeValue(element, AXName::frontmost, true);
    // The main window is made both main and focused before the raise action, so focus follows the
    // raised window; with no window, the application-level steps alone stand.
    if (const auto window = mainWindowElement(bundleID)) {
        const QVariant windowValue = QVariant::fromValue(*window);
        accessibility_.setAttributeValue(element, AXName::mainWindow, windowValue);
        accessibility_.setAttributeValue(element, AXName::focusedWindow, windowValue);
        const AXError result = accessibility_.performAction(*window, AXName::raiseAction);
        if (result != AXError::success)
            logger_.log(VeskLogLevel::debug,
                        prefix + QStringLiteral("AX raise returned %1 — bundleID=%2").arg(codeText(result), bundleID));
    }
    return true;
}

// A missing application counts as done and returns true. No readable windows returns false.
// Otherwise every window is tried, and one success is enough for true.
bool SystemAXWindowManager::setMinimized(const QString& bundleID, bool minimized)
{
    const auto application = runningApplication(bundleID);
    if (!application)
        return true;
    const std::vector<AXElement> windows = axWindows(applicationElement(*application));
    if (windows.empty()) {
        logger_.log(VeskLogLevel::warning, prefix
                                               + QStringLiteral("setMinimized failed — no AX windows, bundleID=%1, "
                                                                "minimized=%2")
                                                     .arg(bundleID, boolText(minimized)));
        return false;
    }
    int successes = 0;
    std::vector<AXError> failures;
    for (const AXElement& window : windows) {
        const AXError result = accessibility_.setAttributeValue(window, AXName::minimized, minimized);
        if (result == AXError::success)
            ++successes;
        else
            failures.push_back(result);
    }
    if (successes == 0) {
        logger_.log(VeskLogLevel::debug,
                    prefix
                        + QStringLiteral("setMinimized failed — bundleID=%1, minimized=%2, failures=%3")
                              .arg(bundleID, boolText(minimized), codesText(failures)));
        // When no window accepted the change, minimising falls back to hiding the whole
        // application and returns hide's result; unminimising has no fallback and returns false.
        return minimized && application->hide();
    }
    logger_.log(VeskLogLevel::debug,
                prefix
                    + QStringLiteral("setMinimized completed — bundleID=%1, minimized=%2, success=%3, failures=%4")
                          .arg(bundleID, boolText(minimized), QString::number(successes), codesText(failures)));
    return true;
}

// A missing application gives default counts. Total counts every window element; minimised counts
// only windows whose attribute reads as a boolean true, so unreadable windows add to the total
// only.
AXWindowManaging::WindowCounts SystemAXWindowManager::minimizedWindowCounts(const QString& bundleID)
{
    const auto application = runningApplication(bundleID);
    if (!application)
        return {};
    const std::vector<AXElement> windows = axWindows(applicationElement(*application));
    WindowCounts counts;
    counts.total = int(windows.size());
    for (const AXElement& window : windows) {
        QVariant value;
        if (accessibility_.copyAttributeValue(window, AXName::minimized, &value) == AXError::success
            && value.typeId() == QMetaType::Bool && value.toBool())
            ++counts.minimized;
    }
    return counts;
}

// A missing application counts as hidden. The accessibility hidden attribute is tried first; on
// any error the running application's own hide is used and its result returned.
bool SystemAXWindowManager::hide(const QString& bundleID)
{
    const auto application = runningApplication(bundleID);
    if (!application)
        return true;
    const AXError result = accessibility_.setAttributeValue(applicationElement(*application), AXName::hidden, true);
    if (result == AXError::success)
        return true;
    logger_.log(VeskLogLevel::debug,
                prefix
                    + QStringLiteral("AX hide returned %1, falling back to NSRunningApplication.hide — bundleID=%2")
                          .arg(codeText(result), bundleID));
    return application->hide();
}

// Returns the first window in list order whose frame contains the point. Windows without a
// readable frame are skipped. The point must be in top-left coordinates, as the frames are.
std::optional<AXElement> SystemAXWindowManager::windowAtPoint(const AXElement& application, Point quartzPoint) const
{
    for (const AXElement& window : axWindows(application)) {
        const auto frame = windowFrame(window);
        if (frame && frame->contains(quartzPoint))
            return window;
    }
    return std::nullopt;
}

// A missing application counts as closed. With a point, the window under it is chosen; without
// one, or when no window contains it, the main window is used. False only when no window is found
// or the close press fails.
bool SystemAXWindowManager::closeWindow(const QString& bundleID, std::optional<Point> quartzPoint)
{
    const auto application = runningApplication(bundleID);
    if (!application)
        return true;
    std::optional<AXElement> window;
    if (quartzPoint)
        window = windowAtPoint(applicationElement(*application), *quartzPoint);
    // Taken before the fallback assignment, so the log can tell a window hit by the point from the
    // main-window fallback.
    const bool matched = window.has_value();
    if (!matched)
        window = mainWindowElement(bundleID);
    logger_.log(VeskLogLevel::debug,
                prefix
                    + QStringLiteral("close targeting window at point — bundleID=%1, point=%2, matchedWindow=%3, "
                                     "fallback=%4")
                          .arg(bundleID, quartzPoint ? toString(*quartzPoint) : QStringLiteral("nil"),
                               boolText(matched), boolText(!matched)));
    if (!window) {
        logger_.log(VeskLogLevel::warning,
                    prefix + QStringLiteral("close failed — no AX window, bundleID=") + bundleID);
        return false;
    }
    return pressCloseControl(bundleID, *window);
}

// Presses the window's close button when it has one; if that press fails, false is returned
// without trying anything else. Only a window without a readable close button gets the cancel
// action instead.
bool SystemAXWindowManager::pressCloseControl(const QString& bundleID, const AXElement& window)
{
    QVariant button;
    if (accessibility_.copyAttributeValue(window, AXName::closeButton, &button) == AXError::success
        && button.canConvert<AXElement>()) {
        const AXError result = accessibility_.performAction(button.value<AXElement>(), AXName::pressAction);
        if (result == AXError::success)
            return true;
        logger_.log(VeskLogLevel::warning, prefix
                                               + QStringLiteral("close button press failed — bundleID=%1, result=%2")
                                                     .arg(bundleID, codeText(result)));
        return false;
    }
    const AXError result = accessibility_.performAction(window, AXName::cancelAction);
    if (result == AXError::success)
        return true;
    logger_.log(
        VeskLogLevel::warning,
        prefix + QStringLiteral("window close action failed — bundleID=%1, result=%2").arg(bundleID, codeText(result)));
    return false;
}

// False when there is no main window, when the attribute cannot be read, or when it is not a
// boolean.
bool SystemAXWindowManager::isFullScreen(const QString& bundleID)
{
    const auto window = mainWindowElement(bundleID);
    if (!window)
        return false;
    QVariant value;
    return accessibility_.copyAttributeValue(*window, AXName::fullScreen, &value) == AXError::success
           && value.typeId() == QMetaType::Bool && value.toBool();
}

// Writes false to the main window's full-screen attribute without first checking whether it is
// full screen; success is logged at info level.
bool SystemAXWindowManager::exitFullScreen(const QString& bundleID)
{
    const auto window = mainWindowElement(bundleID);
    if (!window) {
        logger_.log(VeskLogLevel::warning,
                    prefix + QStringLiteral("exitFullScreen failed — no AX window, bundleID=") + bundleID);
        return false;
    }
    const AXError result = accessibility_.setAttributeValue(*window, AXName::fullScreen, false);
    if (result != AXError::success) {
        logger_.log(
            VeskLogLevel::warning,
            prefix + QStringLiteral("exitFullScreen failed — bundleID=%1, result=%2").arg(bundleID, codeText(result)));
        return false;
    }
    logger_.log(VeskLogLevel::info, prefix + QStringLiteral("exited native fullscreen — bundleID=") + bundleID);
    return true;
}

} // namespace vesk
