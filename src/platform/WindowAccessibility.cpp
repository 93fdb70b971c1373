// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowAccessibility.h"

#include "platform/AccessibilityBackend.h"

namespace vesk::platform {

namespace {

// The three element kinds of a window's title-bar buttons. Elements of these kinds carry their
// window's number and must have a non-empty frame to pass check().
bool isButton(AXElement::Kind kind)
{
    return kind == AXElement::Kind::closeButton || kind == AXElement::Kind::minimizeButton
           || kind == AXElement::Kind::zoomButton;
}

// Wraps an element in a QVariant so that attribute values can return elements, either alone or in
// a list.
QVariant elementValue(const AXElement& element)
{
    return QVariant::fromValue(element);
}

// Window elements carry the owning process and the window number. Application elements use window
// 0 instead.
AXElement windowElement(ProcessID pid, WindowNumber window)
{
    return AXElement{AXElement::Kind::window, pid, window};
}

// Maps a button attribute to its element kind. The zoom and full-screen button attributes both
// give the zoom kind, and any other attribute gives none.
std::optional<AXElement::Kind> buttonKind(const QString& attribute)
{
    if (attribute == AXName::closeButton)
        return AXElement::Kind::closeButton;
    if (attribute == AXName::minimizeButton)
        return AXElement::Kind::minimizeButton;
    if (attribute == AXName::zoomButton || attribute == AXName::fullScreenButton)
        return AXElement::Kind::zoomButton;
    return std::nullopt;
}

// Turns a backend's success flag into an error code: false becomes cannotComplete.
AXError result(bool done)
{
    return done ? AXError::success : AXError::cannotComplete;
}

} // namespace

bool WindowAccessibility::isProcessTrusted() const
{
    return backend_.isTrusted();
}

// Prompts only when asked to and not yet trusted, and then returns the prompt's answer. An already
// trusted process is never prompted.
bool WindowAccessibility::isProcessTrustedWithOptions(bool prompt)
{
    if (prompt && !backend_.isTrusted())
        return backend_.promptForTrust();
    return backend_.isTrusted();
}

AXElement WindowAccessibility::createApplication(ProcessID pid) const
{
    return AXElement{AXElement::Kind::application, pid, 0};
}

// Every public call passes this first. Without trust every element gives apiDisabled. Applications
// are judged by their process status, windows and buttons by their window's status. Buttons also
// fail with invalidUIElement when the backend gives their frame as empty.
AXError WindowAccessibility::check(const AXElement& element) const
{
    if (!backend_.isTrusted())
        return AXError::apiDisabled;
    if (element.kind == AXElement::Kind::application)
        return backend_.applicationStatus(element.pid);
    if (const AXError error = backend_.windowStatus(element.pid, element.window); error != AXError::success)
        return error;
    if (isButton(element.kind) && backend_.buttonFrame(element.window, element.kind).isEmpty())
        return AXError::invalidUIElement;
    return AXError::success;
}

AXError WindowAccessibility::copyAttributeValue(const AXElement& element, const QString& attribute,
                                                QVariant* value) const
{
    // The value is built in a local and copied out only on success, so a failed read leaves *value
    // as it was. With a null value pointer the read still runs and its code is returned.
    if (const AXError error = check(element); error != AXError::success)
        return error;
    QVariant result;
    AXError error = AXError::attributeUnsupported;
    // Kinds other than application and window go to the button reader.
    if (element.kind == AXElement::Kind::application)
        error = copyApplicationAttribute(element, attribute, &result);
    else if (element.kind == AXElement::Kind::window)
        error = copyWindowAttribute(element, attribute, &result);
    else
        error = copyButtonAttribute(element, attribute, &result);
    if (error == AXError::success && value)
        *value = result;
    return error;
}

AXError WindowAccessibility::copyApplicationAttribute(const AXElement& element, const QString& attribute,
                                                      QVariant* value) const
{
    // The role is fixed. The title and the main window may have no value. The window list is built
    // afresh on each read and may be empty.
    if (attribute == AXName::role) {
        *value = QStringLiteral("AXApplication");
    } else if (attribute == AXName::title) {
        const std::optional<QString> title = backend_.applicationTitle(element.pid);
        if (!title)
            return AXError::noValue;
        *value = *title;
    } else if (attribute == AXName::windows) {
        QVariantList list;
        for (WindowNumber window : backend_.windows(element.pid))
            list.append(elementValue(windowElement(element.pid, window)));
        *value = list;
    } else if (attribute == AXName::mainWindow || attribute == AXName::focusedWindow) {
        // The focused window reads the same as the main window.
        const std::optional<WindowNumber> main = backend_.mainWindow(element.pid);
        if (!main)
            return AXError::noValue;
        *value = elementValue(windowElement(element.pid, *main));
    } else if (attribute == AXName::frontmost) {
        *value = backend_.isFrontmost(element.pid);
    } else if (attribute == AXName::hidden) {
        *value = backend_.isHidden(element.pid);
    } else {
        return AXError::attributeUnsupported;
    }
    return AXError::success;
}

AXError WindowAccessibility::copyWindowAttribute(const AXElement& element, const QString& attribute,
                                                 QVariant* value) const
{
    // The window is read once from the backend, and every attribute below comes from that one
    // record. Main and focused are computed by comparing the window with the process's main
    // window.
    const AccessibleWindow window = backend_.window(element.window);
    // A window with a title bar reads as a standard window, one without as a floating window.
    // Position and size are the top-left corner and the size of the backend's frame.
    if (attribute == AXName::role) {
        *value = QStringLiteral("AXWindow");
    } else if (attribute == AXName::subrole) {
        *value = window.hasTitleBar ? QStringLiteral("AXStandardWindow") : QStringLiteral("AXFloatingWindow");
    } else if (attribute == AXName::title) {
        *value = window.title;
    } else if (attribute == AXName::parent) {
        *value = elementValue(createApplication(element.pid));
    } else if (attribute == AXName::position) {
        *value = window.frame.topLeft();
    } else if (attribute == AXName::size) {
        *value = window.frame.size();
    } else if (attribute == AXName::minimized) {
        *value = window.minimized;
    } else if (attribute == AXName::fullScreen) {
        *value = window.fullScreen;
    } else if (attribute == AXName::main || attribute == AXName::focused) {
        *value = backend_.mainWindow(element.pid) == element.window;
    } else if (const auto kind = buttonKind(attribute)) {
        // A button attribute gives an element only when the backend reports a non-empty frame for
        // it. This matches what check() demands of that element later.
        if (backend_.buttonFrame(element.window, *kind).isEmpty())
            return AXError::noValue;
        // A full-screen button request returns an element of the zoom kind, and the backend is
        // told so.
        if (attribute == AXName::fullScreenButton)
            backend_.noteStandIn(AccessibilityBackend::StandIn::zoomButtonForFullScreenButton);
        *value = elementValue(AXElement{*kind, element.pid, element.window});
    } else {
        return AXError::attributeUnsupported;
    }
    return AXError::success;
}

AXError WindowAccessibility::copyButtonAttribute(const AXElement& element, const QString& attribute,
                                                 QVariant* value) const
{
    // The frame is read before the attribute is known, but only position and size use it. The
    // subrole of the zoom kind comes from the backend; the other two kinds use their button
    // attribute names.
    const QRectF frame = backend_.buttonFrame(element.window, element.kind);
    if (attribute == AXName::role) {
        *value = QStringLiteral("AXButton");
    } else if (attribute == AXName::subrole) {
        *value = element.kind == AXElement::Kind::closeButton      ? AXName::closeButton
                 : element.kind == AXElement::Kind::minimizeButton ? AXName::minimizeButton
                                                                   : backend_.zoomButtonSubrole();
    } else if (attribute == AXName::title) {
        // Buttons never have a title.
        return AXError::noValue;
    } else if (attribute == AXName::parent) {
        *value = elementValue(windowElement(element.pid, element.window));
    } else if (attribute == AXName::position) {
        backend_.noteStandIn(AccessibilityBackend::StandIn::buttonPlacement);
        *value = frame.topLeft();
    } else if (attribute == AXName::size) {
        *value = frame.size();
    } else {
        return AXError::attributeUnsupported;
    }
    return AXError::success;
}

AXError WindowAccessibility::setAttributeValue(const AXElement& element, const QString& attribute,
                                               const QVariant& value)
{
    if (const AXError error = check(element); error != AXError::success)
        return error;
    // After the common check, the backend may refuse a write for this element and attribute. Its
    // error is returned unchanged and nothing is written.
    if (const std::optional<AXError> refusal = backend_.refusal(element, attribute))
        return *refusal;
    if (element.kind == AXElement::Kind::application)
        return setApplicationAttribute(element, attribute, value);
    if (element.kind == AXElement::Kind::window)
        return setWindowAttribute(element, attribute, value);
    // Buttons have no settable attributes, so every write to one is unsupported.
    return AXError::attributeUnsupported;
}

AXError WindowAccessibility::setApplicationAttribute(const AXElement& element, const QString& attribute,
                                                     const QVariant& value)
{
    if (attribute == AXName::frontmost || attribute == AXName::hidden) {
        // Only a real bool is accepted. A value that would convert, such as an int, gives
        // illegalArgument.
        if (value.typeId() != QMetaType::Bool)
            return AXError::illegalArgument;
        if (attribute == AXName::hidden)
            return result(backend_.setHidden(element.pid, value.toBool()));
        // Setting frontmost to false succeeds and does nothing; only true activates the process.
        return value.toBool() ? result(backend_.activate(element.pid)) : AXError::success;
    }
    if (attribute == AXName::mainWindow || attribute == AXName::focusedWindow) {
        if (!value.canConvert<AXElement>())
            return AXError::illegalArgument;
        const AXElement target = value.value<AXElement>();
        // The target must be a window element of this same process whose window status is success.
        // A window of another process, or a button element, gives illegalArgument.
        if (target.kind != AXElement::Kind::window || target.pid != element.pid
            || backend_.windowStatus(target.pid, target.window) != AXError::success)
            return AXError::illegalArgument;
        return result(backend_.makeMain(element.pid, target.window));
    }
    return AXError::attributeUnsupported;
}

AXError WindowAccessibility::setWindowAttribute(const AXElement& element, const QString& attribute,
                                                const QVariant& value)
{
    // Unknown attributes are rejected before writability is tested. An unsupported attribute on an
    // unwritable window therefore reports attributeUnsupported, not cannotComplete.
    const bool settable = attribute == AXName::position || attribute == AXName::size || attribute == AXName::minimized
                          || attribute == AXName::fullScreen || attribute == AXName::main
                          || attribute == AXName::focused;
    if (!settable)
        return AXError::attributeUnsupported;
    // A window that the backend marks unwritable refuses every supported write.
    if (!backend_.window(element.window).writable)
        return AXError::cannotComplete;

    if (attribute == AXName::position) {
        if (value.typeId() != QMetaType::QPointF)
            return AXError::illegalArgument;
        // Position and size are written separately, with the other half passed as none. The
        // backend's own error code is returned as it is, not through result().
        return backend_.setFrame(element.window, value.toPointF(), std::nullopt);
    }
    if (attribute == AXName::size) {
        if (value.typeId() != QMetaType::QSizeF)
            return AXError::illegalArgument;
        return backend_.setFrame(element.window, std::nullopt, value.toSizeF());
    }
    // The four remaining attributes need an exact bool.
    if (value.typeId() != QMetaType::Bool)
        return AXError::illegalArgument;
    const bool flag = value.toBool();
    if (attribute == AXName::minimized)
        return result(backend_.setMinimized(element.window, flag));
    if (attribute == AXName::fullScreen)
        return result(backend_.setFullScreen(element.window, flag));
    // For main and focused, true makes the window main; false succeeds without doing anything.
    return flag ? result(backend_.makeMain(element.pid, element.window)) : AXError::success;
}

AXError WindowAccessibility::performAction(const AXElement& element, const QString& action)
{
    if (const AXError error = check(element); error != AXError::success)
        return error;
    // Windows take raise and cancel, and buttons take only press. Applications and any other
    // action give actionUnsupported.
    if (element.kind == AXElement::Kind::window)
        return performWindowAction(element, action);
    if (isButton(element.kind) && action == AXName::pressAction)
        return pressButton(element);
    return AXError::actionUnsupported;
}

AXError WindowAccessibility::performWindowAction(const AXElement& element, const QString& action)
{
    // Raise works even on an unwritable window, while cancel and button presses need a writable
    // one.
    if (action == AXName::raiseAction)
        return result(backend_.raise(element.window));
    if (action == AXName::cancelAction) {
        if (!backend_.window(element.window).writable)
            return AXError::cannotComplete;
        return result(backend_.cancel(element.window));
    }
    return AXError::actionUnsupported;
}

AXError WindowAccessibility::pressButton(const AXElement& button)
{
    if (!backend_.window(button.window).writable)
        return AXError::cannotComplete;
    return result(backend_.pressButton(button.window, button.kind));
}

AXError WindowAccessibility::copyElementAtPosition(const AXElement& application, const QPointF& point,
                                                   AXElement* element) const
{
    // The element is checked before its kind. Without trust the answer is apiDisabled even when a
    // non-application element is passed; after that, the kind must be application.
    if (const AXError error = check(application); error != AXError::success)
        return error;
    if (application.kind != AXElement::Kind::application)
        return AXError::illegalArgument;
    const std::optional<WindowNumber> window = backend_.windowAt(application.pid, point);
    // When the backend finds no window of the process under the point, *element is left untouched.
    if (!window)
        return AXError::noValue;
    // Buttons are tried in close, minimize, zoom order, and the first non-empty frame that
    // contains the point wins. A point on the window but off its buttons gives the window element.
    for (auto kind : {AXElement::Kind::closeButton, AXElement::Kind::minimizeButton, AXElement::Kind::zoomButton}) {
        const QRectF frame = backend_.buttonFrame(*window, kind);
        if (!frame.isEmpty() && frame.contains(point)) {
            backend_.noteStandIn(AccessibilityBackend::StandIn::buttonPlacement);
            *element = AXElement{kind, application.pid, *window};
            return AXError::success;
        }
    }
    *element = windowElement(application.pid, *window);
    return AXError::success;
}

} // namespace vesk::platform
