// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted/ScriptedControlInput.h"

#include "platform/InputEvent.h"
#include "platform/VirtualKeyCodes.h"
#include "platform/simulated/DesktopEventSystem.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "ui/TextItemsProviding.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariant>
#include <QWindow>

namespace vesk {

namespace {

bool shows(const QWidget& widget, const QString& text)
{
    for (const char* property : {"text", "placeholderText"}) {
        const QVariant value = widget.property(property);
        if (value.typeId() == QMetaType::QString && value.toString() == text)
            return true;
    }
    return widget.toolTip() == text || widget.accessibleName() == text;
}

// The last match in drawing order: a parent before its children, earlier
// siblings before later ones.
void findShowing(QWidget& widget, const QString& text, ScriptedControlInput::Target& found)
{
    // An invisible widget hides its whole subtree, so its children are not searched either; the
    // search keeps going through the rest of the tree.
    if (!widget.isVisible())
        return;
    // Every later match overwrites `found`, so the result is the last match in drawing order. Here
    // a widget's own match is replaced by a match in its items or its descendants.
    if (shows(widget, text))
        found = {&widget, QRectF(widget.rect())};
    // Items a view draws itself are checked after the view's own texts, so a matching row wins
    // over the view. Its rect is in the view's local coordinates, which clickText takes as the
    // point to click.
    if (const auto* items = dynamic_cast<const TextItemsProviding*>(&widget)) {
        for (const auto& [itemText, rect] : items->textItems()) {
            if (itemText == text)
                found = {&widget, rect};
        }
    }
    // Child widgets that are windows, such as popups and dialogs, are skipped here. They are
    // searched as top-level widgets of their own in windowsFrontToBack.
    for (QObject* child : widget.children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (childWidget && !childWidget->isWindow())
            findShowing(*childWidget, text, found);
    }
}

void sendMouse(QWidget& widget, QEvent::Type type, const QPointF& local, Qt::MouseButton button)
{
    // The press carries the pressed button as held. The release carries no held buttons, as after
    // a real release.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, local, widget.mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The desktop's buttons: 0 left, 1 right, 2 the others.
Qt::MouseButton qtButton(int button)
{
    // Any value other than 0 or 1, such as 2 or 5, gives the middle button.
    return button == 0 ? Qt::LeftButton : button == 1 ? Qt::RightButton : Qt::MiddleButton;
}

// The key Qt names for a typed character, for the desktop's key code.
int qtKeyOf(QChar character)
{
    if (character == ' ')
        return Qt::Key_Space;
    // The character is upper-cased first, so 'a' and 'A' both give Qt::Key_A. The shift state
    // travels separately as a modifier. Space is handled before this line and does not go through
    // the key sequence.
    return QKeySequence(QString(character.toUpper()))[0].key();
}

} // namespace

std::vector<QWidget*> ScriptedControlInput::windowsFrontToBack() const
{
    std::vector<QWidget*> listed;
    for (const platform::DesktopWindow* window : desktop_.windowsOf(desktop_.ownPID())) {
        // A window that is not on screen gets no handle, so it matches no top-level widget and is
        // not put in `listed`.
        QWindow* handle = desktop_.isOnScreen(*window) ? desktop_.ownWindowHandle(window->number) : nullptr;
        for (QWidget* topLevel : QApplication::topLevelWidgets()) {
            if (handle && topLevel->windowHandle() == handle)
                listed.push_back(topLevel);
        }
    }
    std::vector<QWidget*> windows;
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
        // Visible top-level widgets that match no listed window, such as popups and sheets, go
        // into the front group.
        if (topLevel->isVisible() && std::find(listed.begin(), listed.end(), topLevel) == listed.end())
            windows.push_back(topLevel);
    }
    // Unlisted windows come before the listed ones, so an open popup is searched before the window
    // it covers.
    windows.insert(windows.end(), listed.begin(), listed.end());
    return windows;
}

ScriptedControlInput::Target ScriptedControlInput::frontMostControl(const QString& text) const
{
    // Windows are searched in turn and the first one with any match wins. A match further back is
    // never chosen over it.
    for (QWidget* window : windowsFrontToBack()) {
        Target found;
        findShowing(*window, text, found);
        if (found.widget)
            return found;
    }
    return {};
}

QJsonObject ScriptedControlInput::clickText(const QString& text)
{
    const Target target = frontMostControl(text);
    QWidget* control = target.widget;
    if (!control)
        return {{"text", text}, {"error", QStringLiteral("no visible control of Vesk shows \"%1\"").arg(text)}};
    const QPointF local = target.rect.center();
    const QPointF global = control->mapToGlobal(local);
    QWidget* window = control->window();
    const auto listedWindow = [&]() -> std::optional<platform::WindowNumber> {
        for (const platform::DesktopWindow* listed : desktop_.windowsOf(desktop_.ownPID())) {
            if (desktop_.ownWindowHandle(listed->number) == window->windowHandle())
                return listed->number;
        }
        return std::nullopt;
    }();
    QJsonObject result{{"text", text},
                       {"x", global.x()},
                       {"y", global.y()},
                       {"control", QString::fromUtf8(control->metaObject()->className())},
                       {"enabled", control->isEnabled()}};
    // A window of ours the desktop lists gets the click only where the
    // desktop's taps and stacking send it. One it does not list (a popup)
    // cannot be routed there: it gets the click directly.
    bool reachesVesk = true;
    if (listedWindow) {
        // The desktop's pointer is moved to the click point, converted with cocoaPoint, before the
        // click, so its location agrees with where the click lands.
        desktop_.setMouseLocation(desktop_.cocoaPoint(global));
        const platform::EventOutcome outcome = desktop_.events().click(global, 0);
        // The click counts as reaching Vesk only if it was delivered to the very window that holds
        // the control. If a tap swallows it, or another window stacked above takes it, the Qt
        // events are not sent.
        reachesVesk = outcome.delivered && outcome.targetWindow == listedWindow;
        result["swallowed"] = outcome.swallowedByTap.has_value() || outcome.swallowedByMonitor;
    } else {
        result["unlistedWindow"] = true;
    }
    result["delivered"] = reachesVesk;
    // Only listed windows are activated; a popup gets the press and release without activation.
    if (reachesVesk)
        pressAndRelease(*control, local, Qt::LeftButton, listedWindow.has_value());
    return result;
}

std::optional<QString> ScriptedControlInput::deliverClick(const platform::EventOutcome& outcome, const QPointF& global,
                                                          int button)
{
    // No widget gets the click if it was not delivered, went to another process, or hit no window.
    if (!outcome.delivered || outcome.targetPID != desktop_.ownPID() || !outcome.targetWindow)
        return std::nullopt;
    QWindow* handle = desktop_.ownWindowHandle(*outcome.targetWindow);
    QWidget* window = nullptr;
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
        if (handle && topLevel->windowHandle() == handle)
            window = topLevel;
    }
    if (!window)
        return std::nullopt;
    // childAt gives the deepest child under the point. Where there is none, the top-level window
    // itself takes the click.
    QWidget* child = window->childAt(window->mapFromGlobal(global).toPoint());
    QWidget& control = child ? *child : *window;
    const QString controlClass = QString::fromUtf8(control.metaObject()->className());
    pressAndRelease(control, control.mapFromGlobal(global), qtButton(button), true);
    return controlClass;
}

// What the window system does with a click that reaches one of our widgets.
void ScriptedControlInput::pressAndRelease(QWidget& control, const QPointF& local, Qt::MouseButton button,
                                           bool activatesWindow)
{
    QWidget* window = control.window();
    // As a real click outside an open popup does, it closes the popup first.
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup != window)
        popup->close();
    if (activatesWindow)
        window->activateWindow();
    // Remembered so that focusedField can fall back to this window's focus widget.
    lastWindow_ = window;
    // The QPointer becomes null if the press deletes the control, and that guards the release.
    QPointer<QWidget> pressed(&control);
    sendMouse(control, QEvent::MouseButtonPress, local, button);
    // The press may have closed the control (a popup that ends with its choice).
    if (pressed)
        sendMouse(*pressed, QEvent::MouseButtonRelease, local, button);
}

QWidget* ScriptedControlInput::focusedField() const
{
    // An open popup takes the keyboard, as Qt routes keys to it.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget();
    if (QWidget* focused = QApplication::focusWidget())
        return focused;
    return lastWindow_ ? lastWindow_->focusWidget() : nullptr;
}

QJsonObject ScriptedControlInput::type(const QString& text)
{
    QWidget* field = focusedField();
    if (!field)
        return {{"text", text}, {"error", QStringLiteral("no field of Vesk has the keyboard focus")}};
    // Typing stops at the first character after the field has been deleted. The remaining
    // characters count as not reached.
    QPointer<QWidget> target(field);
    int typed = 0;
    for (const QChar character : text) {
        if (!target)
            break;
        const int key = qtKeyOf(character);
        // An upper-case character adds Shift: "Ab" sends Key_A with Shift, then Key_B with no
        // modifier.
        const Qt::KeyboardModifiers modifiers = character.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        // Keys the desktop's keyboard has go through its taps like any key.
        if (const auto keyCode = platform::virtualKeyCode(key)) {
            const std::uint64_t flags = character.isUpper() ? platform::EventFlag::shift : 0;
            const platform::EventOutcome outcome = desktop_.events().keyPress(*keyCode, flags);
            if (!outcome.delivered || outcome.targetPID != desktop_.ownPID())
                continue;
        }
        // The event text is the original character, so the field inserts its real case rather than
        // the upper-cased key.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(character));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(character));
        // The press may have deleted the field, so the release is sent only while it still exists.
        if (target)
            QApplication::sendEvent(target, &release);
        ++typed;
    }
    QJsonObject result{{"text", text},
                       {"field", QString::fromUtf8(field->metaObject()->className())},
                       {"typed", typed}};
    // The length counts UTF-16 units, as the loop does. Example: "abc" with one key swallowed
    // gives typed 2 and the error "1 of 3 keys did not reach Vesk".
    if (typed < text.size())
        result["error"] = QStringLiteral("%1 of %2 keys did not reach Vesk").arg(text.size() - typed).arg(text.size());
    return result;
}

} // namespace vesk
