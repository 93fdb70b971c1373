// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/RealInputRouter.h"

#include "platform/VirtualKeyCodes.h"
#include "platform/simulated/DesktopEventSystem.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace vesk::platform {

namespace {

// Moves become drags while a button is held, left before right, any other button giving
// otherMouseDragged; e.g. left and middle held gives leftMouseDragged. Anything that is not a
// press counts as a release.
int mouseEventType(const QMouseEvent& event)
{
    if (event.type() == QEvent::MouseMove) {
        if (event.buttons() & Qt::LeftButton)
            return EventType::leftMouseDragged;
        if (event.buttons() & Qt::RightButton)
            return EventType::rightMouseDragged;
        return event.buttons() == Qt::NoButton ? EventType::mouseMoved : EventType::otherMouseDragged;
    }
    const bool down = event.type() == QEvent::MouseButtonPress;
    if (event.button() == Qt::LeftButton)
        return down ? EventType::leftMouseDown : EventType::leftMouseUp;
    if (event.button() == Qt::RightButton)
        return down ? EventType::rightMouseDown : EventType::rightMouseUp;
    return down ? EventType::otherMouseDown : EventType::otherMouseUp;
}

// The platform's button number: 0 left, 1 right, 2 middle, then the others.
int buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 0;
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    default:
        // Qt's further buttons are single bits, and bit n (from 3 up) keeps n as its number, e.g.
        // bit 5 gives 5; anything else, NoButton included, falls back to 2.
        for (int number = 3; number < 32; ++number) {
            if (button == Qt::MouseButton(1u << number))
                return number;
        }
        return 2;
    }
}

} // namespace

// The callbacks are called on every routed event, so whatever they capture must outlive the
// router.
RealInputRouter::RealInputRouter(SimulatedDesktop& desktop, std::function<QWindow*(const QPointF&)> desktopWindowAt,
                                 std::function<bool(const QWindow*)> isDesktopWindow)
    : desktop_(desktop)
    , desktopWindowAt_(std::move(desktopWindowAt))
    , isDesktopWindow_(std::move(isDesktopWindow))
{
}

// Returning true keeps the event from the watched window; false lets Qt deliver it as usual.
bool RealInputRouter::eventFilter(QObject* watched, QEvent* event)
{
    // Events this router hands on itself, and events inside widgets, which
    // their window has already passed on.
    if (forwarding_ || !watched->isWindowType())
        return false;
    // isWindowType has been checked above, which is what makes this cast valid.
    auto* window = static_cast<QWindow*>(watched);
    if (!routes(window))
        return false;
    // Only mouse, wheel, shortcut-override and key events are routed; every other event type
    // passes.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return handleMouse(window, static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        return handleWheel(window, static_cast<QWheelEvent*>(event));
    case QEvent::ShortcutOverride:
        return handleShortcutOverride(static_cast<QKeyEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return handleKey(window, static_cast<QKeyEvent*>(event));
    default:
        return false;
    }
}

bool RealInputRouter::routes(const QWindow* window) const
{
    // A Vesk window is routed only while the desktop has a window number for that QWindow.
    return isDesktopWindow_(window) || desktop_.ownWindowNumber(window).has_value();
}

bool RealInputRouter::handleMouse(QWindow* receiver, QMouseEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Qt's second press of a double click: it goes where the press went.
        if (!grab_ || !grab_->window)
            return true;
        // With no window recorded by the press, the double click is dropped; on the press's window
        // it passes, and on any other window it is re-sent there.
        return grab_->window == receiver ? false : forwardMouse(grab_->window, event);
    }
    // Moves are posted with button -1; presses and releases with the platform button number.
    const bool buttonEvent = event->type() != QEvent::MouseMove;
    InputEvent posted = InputEvent::mouse(mouseEventType(*event), event->globalPosition(),
                                          buttonEvent ? buttonNumber(event->button()) : -1);
    posted.flags = EventFlag::fromQtModifiers(event->modifiers());
    // Posting runs the model's taps and monitors and picks the target before Qt delivers anything.
    const EventOutcome outcome = desktop_.events().post(posted);

    if (event->type() == QEvent::MouseButtonPress)
        return handlePress(receiver, event, outcome);
    // A plain move reaches the real window only when the model sent it to that same Vesk window; a
    // move over a Vesk window the model covers is swallowed.
    if (posted.type == EventType::mouseMoved)
        return !(outcome.delivered && ownHandle(outcome) == receiver);

    // The rest of a click or a drag goes where its press went.
    const QPointer<QWindow> target = grab_ ? grab_->window : nullptr;
    // The grab ends only when no button stays held; releasing one of two buttons keeps it.
    if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton)
        grab_.reset();
    // Swallowed when the model did not deliver it, or when the press went to another application
    // or was swallowed.
    if (!outcome.delivered || !target)
        return true;
    return target == receiver ? false : forwardMouse(target, event);
}

bool RealInputRouter::handlePress(QWindow* receiver, QMouseEvent* event, const EventOutcome& outcome)
{
    // Each press starts a new grab with a null window, so moves after a press that went elsewhere
    // no longer reach the earlier target.
    grab_ = Grab{};
    if (!outcome.delivered)
        return true;
    if (outcome.targetPID != desktop_.ownPID()) {
        // Another application took the click (the event system has brought it
        // forward); the keys typed next go to it.
        if (QWindow* desktopWindow = desktopWindowAt_(event->globalPosition()))
            desktopWindow->requestActivate();
        return true;
    }
    QWindow* target = ownHandle(outcome);
    if (!target)
        return true;
    grab_->window = target;
    const DesktopWindow* listed = desktop_.window(*outcome.targetWindow);
    // Only windows the model lets become key are activated, and only when the focus is elsewhere.
    if (listed && listed->canBecomeKey && target != QGuiApplication::focusWindow())
        target->requestActivate();
    // On the same window Qt delivers the original event; otherwise the press landed on a desktop
    // window drawing this Vesk window.
    if (target == receiver)
        return false;
    // A window of ours that the desktop drew because others covered it.
    target->raise();
    return forwardMouse(target, event);
}

bool RealInputRouter::handleWheel(QWindow* receiver, QWheelEvent* event)
{
    // Wheel events carry no button number and set no grab.
    InputEvent posted = InputEvent::mouse(EventType::scrollWheel, event->globalPosition());
    posted.flags = EventFlag::fromQtModifiers(event->modifiers());
    const EventOutcome outcome = desktop_.events().post(posted);
    return !(outcome.delivered && ownHandle(outcome) == receiver);
}

bool RealInputRouter::handleShortcutOverride(QKeyEvent* event)
{
    // A key press asks its window first whether it is a shortcut; the model
    // decides here, before any shortcut fires, and the press that follows
    // goes the same way.
    const bool passes = postKey(event);
    // Kept with key and timestamp, so the KeyPress that follows for the same key reuses this
    // answer instead of posting the key a second time.
    lastKey_ = KeyDecision{event->key(), event->timestamp(), passes};
    if (passes)
        return false;
    // The override is accepted and filtered, so the key counts as handled here rather than
    // reaching the window as a shortcut.
    event->accept();
    return true;
}

bool RealInputRouter::handleKey(QWindow* receiver, QKeyEvent* event)
{
    bool passes = false;
    // Only a press with the same key and timestamp reuses the decision; a release, or a press with
    // no override before it, is posted afresh.
    const bool decided = event->type() == QEvent::KeyPress && lastKey_ && lastKey_->key == event->key()
                         && lastKey_->timestamp == event->timestamp();
    if (decided)
        passes = lastKey_->passes;
    else
        passes = postKey(event);
    // Cleared after every key event, so a decision is used at most once.
    lastKey_.reset();
    if (!passes)
        return true;
    // Keys on Vesk's own windows go on to them as normal Qt events.
    if (!isDesktopWindow_(receiver))
        return false;
    // Vesk is in front in the model while a desktop window has the keyboard.
    if (QWindow* keyWindow = veskKeyWindow())
        return forward(keyWindow, event);
    return true;
}

bool RealInputRouter::postKey(QKeyEvent* event)
{
    const auto keyCode = virtualKeyCode(event->key());
    if (!keyCode) {
        // Keys without a code on the platform's keyboard (modifiers alone,
        // letters of other layouts) go to the application in front.
        return desktop_.frontmostPID() == desktop_.ownPID();
    }
    const int type = event->type() == QEvent::KeyRelease ? EventType::keyUp : EventType::keyDown;
    const EventOutcome outcome =
        desktop_.events().post(InputEvent::key(type, *keyCode, EventFlag::fromQtModifiers(event->modifiers())));
    // A key passes only when the model delivered it and its target is Vesk's process.
    return outcome.delivered && outcome.targetPID == desktop_.ownPID();
}

QWindow* RealInputRouter::ownHandle(const EventOutcome& outcome) const
{
    // Null for other applications' targets or when the outcome names no window.
    if (outcome.targetPID != desktop_.ownPID() || !outcome.targetWindow)
        return nullptr;
    return desktop_.ownWindowHandle(*outcome.targetWindow);
}

QWindow* RealInputRouter::veskKeyWindow() const
{
    // Takes the first of Vesk's windows, in the order windowsOf lists them, that can become key,
    // is on screen and has a real handle.
    for (const DesktopWindow* window : desktop_.windowsOf(desktop_.ownPID())) {
        if (window->canBecomeKey && desktop_.isOnScreen(*window)) {
            if (QWindow* handle = desktop_.ownWindowHandle(window->number))
                return handle;
        }
    }
    return nullptr;
}

bool RealInputRouter::forward(QWindow* target, QEvent* event)
{
    // The flag makes eventFilter let the re-sent event through without posting it to the model
    // again; sendEvent delivers synchronously, so the flag covers just this delivery.
    forwarding_ = true;
    QCoreApplication::sendEvent(target, event);
    forwarding_ = false;
    // Always true, so the caller swallows the original event that the copy replaced.
    return true;
}

bool RealInputRouter::forwardMouse(QWindow* target, QMouseEvent* event)
{
    // The copy takes the target's local position for both its local and window positions and keeps
    // the model's global position, button, buttons and modifiers.
    const QPointF local = target->mapFromGlobal(event->globalPosition());
    QMouseEvent moved(event->type(), local, local, event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    return forward(target, &moved);
}

} // namespace vesk::platform
