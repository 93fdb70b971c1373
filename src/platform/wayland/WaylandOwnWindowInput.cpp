// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandOwnWindowInput.h"

#include "platform/wayland/WaylandOwnWindowSurface.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <utility>

namespace vesk::platform {

namespace {

// Every listener here gets `this` as its data pointer, and the timer connection binds to it too.
// The object must outlive the pointer and keyboard it holds.
WaylandOwnWindowInput* self(void* data)
{
    return static_cast<WaylandOwnWindowInput*>(data);
}

QPointF pointFrom(wl_fixed_t x, wl_fixed_t y)
{
    return QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
}

// Buttons outside these five map to NoButton; pointerButton drops them without sending anything.
Qt::MouseButton mouseButton(uint32_t button)
{
    switch (button) {
    case BTN_LEFT:
        return Qt::LeftButton;
    case BTN_RIGHT:
        return Qt::RightButton;
    case BTN_MIDDLE:
        return Qt::MiddleButton;
    case BTN_SIDE:
        return Qt::BackButton;
    case BTN_EXTRA:
        return Qt::ForwardButton;
    default:
        return Qt::NoButton;
    }
}

// Qt's key for a keysym: the keys that type no character by name, the
// others by their character (a letter by its capital).
int qtKey(xkb_keysym_t sym)
{
    static const std::pair<xkb_keysym_t, int> named[] = {
        {XKB_KEY_Escape, Qt::Key_Escape},
        {XKB_KEY_Tab, Qt::Key_Tab},
        {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab},
        {XKB_KEY_BackSpace, Qt::Key_Backspace},
        {XKB_KEY_Return, Qt::Key_Return},
        {XKB_KEY_KP_Enter, Qt::Key_Enter},
        {XKB_KEY_Insert, Qt::Key_Insert},
        {XKB_KEY_Delete, Qt::Key_Delete},
        {XKB_KEY_KP_Delete, Qt::Key_Delete},
        {XKB_KEY_Pause, Qt::Key_Pause},
        {XKB_KEY_Print, Qt::Key_Print},
        {XKB_KEY_Home, Qt::Key_Home},
        {XKB_KEY_End, Qt::Key_End},
        {XKB_KEY_Left, Qt::Key_Left},
        {XKB_KEY_Up, Qt::Key_Up},
        {XKB_KEY_Right, Qt::Key_Right},
        {XKB_KEY_Down, Qt::Key_Down},
        {XKB_KEY_Page_Up, Qt::Key_PageUp},
        {XKB_KEY_Page_Down, Qt::Key_PageDown},
        {XKB_KEY_Shift_L, Qt::Key_Shift},
        {XKB_KEY_Shift_R, Qt::Key_Shift},
        {XKB_KEY_Control_L, Qt::Key_Control},
        {XKB_KEY_Control_R, Qt::Key_Control},
        {XKB_KEY_Alt_L, Qt::Key_Alt},
        {XKB_KEY_Alt_R, Qt::Key_Alt},
        {XKB_KEY_ISO_Level3_Shift, Qt::Key_AltGr},
        {XKB_KEY_Super_L, Qt::Key_Meta},
        {XKB_KEY_Super_R, Qt::Key_Meta},
        {XKB_KEY_Caps_Lock, Qt::Key_CapsLock},
        {XKB_KEY_Num_Lock, Qt::Key_NumLock},
        {XKB_KEY_Menu, Qt::Key_Menu},
    };
    // This is a linear search of a small table; the first match wins.
    for (const auto& [keysym, key] : named) {
        if (keysym == sym)
            return key;
    }
    // F-keys are consecutive in both xkb and Qt, so F5 gives Qt::Key_F1 + 4.
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24)
        return Qt::Key_F1 + int(sym - XKB_KEY_F1);
    // Keysyms that produce no character give 0, and are reported as Key_unknown.
    const uint32_t character = xkb_keysym_to_utf32(sym);
    if (character == 0)
        return Qt::Key_unknown;
    // Qt's codes for Latin letters are their capitals' code points: 'a' (0x61) gives 0x41, which
    // is Qt::Key_A.
    return QChar::toUpper(char32_t(character));
}

} // namespace

const wl_pointer_listener WaylandOwnWindowInput::pointerListener = {
    .enter = [](void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x,
                wl_fixed_t y) { self(data)->pointerEntered(surface, pointFrom(x, y)); },
    .leave = [](void* data, wl_pointer*, uint32_t, wl_surface*) { self(data)->pointerLeft(); },
    .motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x,
                 wl_fixed_t y) { self(data)->pointerMoved(pointFrom(x, y)); },
    .button = [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                 uint32_t state) { self(data)->pointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED); },
    .axis = [](void* data, wl_pointer*, uint32_t, uint32_t axis,
               wl_fixed_t value) { self(data)->pointerAxis(axis, wl_fixed_to_double(value)); },
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {},
};

const wl_keyboard_listener WaylandOwnWindowInput::keyboardListener = {
    .keymap =
        [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
            // A keymap in any other format is skipped, so the old keymap, if any, stays.
            if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
                self(data)->takeKeymap(fd, size);
            // The descriptor is closed in every case; takeKeymap only maps it for the duration of
            // its own call.
            close(fd);
        },
    .enter = [](void* data, wl_keyboard*, uint32_t, wl_surface* surface,
                wl_array*) { self(data)->keyboardEntered(surface); },
    .leave = [](void* data, wl_keyboard*, uint32_t, wl_surface*) { self(data)->keyboardLeft(); },
    .key = [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t code,
              uint32_t state) { self(data)->key(code, state == WL_KEYBOARD_KEY_STATE_PRESSED); },
    .modifiers = [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                    uint32_t group) { self(data)->updateModifiers(depressed, latched, locked, group); },
    .repeat_info =
        [](void* data, wl_keyboard*, int32_t rate, int32_t delay) {
            WaylandOwnWindowInput* input = self(data);
            // The rate is keys per second, converted to milliseconds per repeat: 25 gives 40 ms. A
            // rate of 0 gives an interval of 0, which key() treats as no repeat.
            input->repeatInterval_ = rate > 0 ? 1000 / rate : 0;
            input->repeatDelay_ = delay;
        },
};

WaylandOwnWindowInput::WaylandOwnWindowInput(wl_seat* seat)
    : seat_(seat)
    , xkbContext_(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
    // The timer is single-shot: repeatKey restarts it each time, so the first wait can use the
    // delay and later ones the interval.
    repeat_.setSingleShot(true);
    connect(&repeat_, &QTimer::timeout, this, &WaylandOwnWindowInput::repeatKey);
}

WaylandOwnWindowInput::~WaylandOwnWindowInput()
{
    // The keyboard is released before the context is unreferenced, since releaseKeyboard drops the
    // keymap and state made from it.
    releasePointer();
    releaseKeyboard();
    xkb_context_unref(xkbContext_);
}

void WaylandOwnWindowInput::takeCapabilities(uint32_t capabilities)
{
    // Taking the pointer only when none is held keeps a repeated capabilities event from creating
    // a second object and listener.
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &pointerListener, this);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_POINTER)) {
        releasePointer();
    }
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &keyboardListener, this);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) {
        releaseKeyboard();
    }
}

void WaylandOwnWindowInput::releasePointer()
{
    if (!pointer_)
        return;
    // Release needs a new enough object version; older ones can only be destroyed on the client
    // side.
    if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer_);
    else
        wl_pointer_destroy(pointer_);
    pointer_ = nullptr;
    // Without a pointer object, no leave event will come, so the widget is forgotten here.
    pointerWidget_ = nullptr;
}

void WaylandOwnWindowInput::releaseKeyboard()
{
    if (keyboard_) {
        if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(keyboard_);
        else
            wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
    }
    // The repeat is stopped and the focus widget is dropped, even when no keyboard object was
    // held. The keymap and state go too, and takeKeymap builds them again from the next keymap
    // event.
    keyboardLeft();
    xkb_state_unref(xkbState_);
    xkb_keymap_unref(keymap_);
    xkbState_ = nullptr;
    keymap_ = nullptr;
}

void WaylandOwnWindowInput::pointerEntered(wl_surface* surface, QPointF point)
{
    // widgetOf returns null for any surface that is not one of Vesk's own. Events for such
    // surfaces then stop at the checks below.
    pointerWidget_ = WaylandOwnWindowSurface::widgetOf(surface);
    pointerPoint_ = point;
    // No button is taken to be held on entry. followWidgetUnderPointer relies on this to work with
    // no button down.
    buttons_ = {};
    if (!pointerWidget_ || !pointerWidget_->windowHandle())
        return;
    // Each widget's global point is its top-left plus the surface-local point, since the surface
    // covers the widget exactly.
    const QPointF global = pointerWidget_->geometry().topLeft() + point;
    QEnterEvent enter(point, point, global);
    QCoreApplication::sendEvent(pointerWidget_->windowHandle(), &enter);
    // A move right after the enter gives the widget the pointer's place, so it can hover at once,
    // before the first motion event.
    sendMouse(QEvent::MouseMove, Qt::NoButton);
}

void WaylandOwnWindowInput::pointerLeft()
{
    if (pointerWidget_ && pointerWidget_->windowHandle()) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(pointerWidget_->windowHandle(), &leave);
    }
    pointerWidget_ = nullptr;
}

void WaylandOwnWindowInput::pointerMoved(QPointF point)
{
    pointerPoint_ = point;
    sendMouse(QEvent::MouseMove, Qt::NoButton);
    followWidgetUnderPointer();
}

void WaylandOwnWindowInput::pointerButton(uint32_t code, bool pressed)
{
    const Qt::MouseButton button = mouseButton(code);
    if (button == Qt::NoButton)
        return;
    // The flag is set before sending, so a press event already counts its own button among
    // `buttons_`, and a release no longer does.
    buttons_.setFlag(button, pressed);
    sendMouse(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, button);
    // This runs after the release too: once the last button is up, hover tracking resumes.
    followWidgetUnderPointer();
}

// Qt takes a widget that is not shown on screen for one embedded elsewhere
// and, once a button was pressed on it, leaves the hover to the embedder: it
// tells no widget any more that the pointer moved onto it. With no button
// held, the window is left and entered anew at the pointer's place whenever
// the widget there does not know it has the pointer.
void WaylandOwnWindowInput::followWidgetUnderPointer()
{
    if (!pointerWidget_ || !pointerWidget_->windowHandle() || buttons_ != Qt::NoButton)
        return;
    // childAt takes a whole-pixel point, so the fractional pointer position is rounded here.
    const QWidget* child = pointerWidget_->childAt(pointerPoint_.toPoint());
    if ((child ? child : pointerWidget_.data())->underMouse())
        return;
    QWindow* window = pointerWidget_->windowHandle();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    const QPointF global = pointerWidget_->geometry().topLeft() + pointerPoint_;
    QEnterEvent enter(pointerPoint_, pointerPoint_, global);
    QCoreApplication::sendEvent(window, &enter);
}

void WaylandOwnWindowInput::pointerAxis(uint32_t axis, double value)
{
    if (!pointerWidget_ || !pointerWidget_->windowHandle())
        return;
    // Ten units a notch of a wheel; Qt counts 120 eighths of a degree.
    const int angle = int(-value * 12);
    // The wheel's value has the opposite sign of Qt's delta. For example, one notch down is +10,
    // which gives an angle of −120.
    const QPoint angleDelta = axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? QPoint(0, angle) : QPoint(angle, 0);
    const QPointF global = pointerWidget_->geometry().topLeft() + pointerPoint_;
    QWheelEvent wheel(pointerPoint_, global, QPoint(), angleDelta, buttons_, modifiers_, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pointerWidget_->windowHandle(), &wheel);
}

void WaylandOwnWindowInput::sendMouse(QEvent::Type type, Qt::MouseButton button)
{
    if (!pointerWidget_ || !pointerWidget_->windowHandle())
        return;
    const QPointF global = pointerWidget_->geometry().topLeft() + pointerPoint_;
    // The local and window positions are the same point, because the widget fills its window.
    QMouseEvent event(type, pointerPoint_, pointerPoint_, global, button, buttons_, modifiers_);
    QCoreApplication::sendEvent(pointerWidget_->windowHandle(), &event);
}

void WaylandOwnWindowInput::takeKeymap(int fd, uint32_t size)
{
    // A private read-only mapping is enough: the text is only read once, and then unmapped below.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text == MAP_FAILED)
        return;
    xkb_keymap* keymap = xkb_keymap_new_from_string(xkbContext_, static_cast<const char*>(text),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    // If compiling fails, the old keymap and state stay in use.
    if (!keymap)
        return;
    xkb_state_unref(xkbState_);
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    // A new state starts with no modifiers active until the next modifiers event updates it.
    xkbState_ = xkb_state_new(keymap_);
}

void WaylandOwnWindowInput::updateModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group)
{
    // Modifier events that arrive before a keymap are dropped; nothing is kept to apply later.
    if (!xkbState_)
        return;
    // The compositor sends only the three modifier masks and the group. Latched and locked layouts
    // are passed as 0, and the group goes in as the locked layout.
    xkb_state_update_mask(xkbState_, depressed, latched, locked, 0, 0, group);
    // Only the effective state counts, so a locked or latched modifier counts as held too.
    const auto active = [this](const char* name) {
        return xkb_state_mod_name_is_active(xkbState_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    modifiers_ = {};
    modifiers_.setFlag(Qt::ShiftModifier, active(XKB_MOD_NAME_SHIFT));
    modifiers_.setFlag(Qt::ControlModifier, active(XKB_MOD_NAME_CTRL));
    modifiers_.setFlag(Qt::AltModifier, active(XKB_MOD_NAME_ALT));
    modifiers_.setFlag(Qt::MetaModifier, active(XKB_MOD_NAME_LOGO));
}

void WaylandOwnWindowInput::keyboardEntered(wl_surface* surface)
{
    // Keys are sent only to a surface of Vesk's own windows; any other surface leaves the widget
    // null, and sendKey drops the keys.
    keyboardWidget_ = WaylandOwnWindowSurface::widgetOf(surface);
}

void WaylandOwnWindowInput::keyboardLeft()
{
    // Stopping the repeat here keeps a held key from repeating into a widget that has lost the
    // keyboard.
    repeat_.stop();
    keyboardWidget_ = nullptr;
}

void WaylandOwnWindowInput::key(uint32_t code, bool pressed)
{
    // xkb numbers a key eight above the kernel's code.
    const uint32_t xkbCode = code + 8;
    if (!pressed) {
        // Releasing some other key leaves the current repeat running; only releasing the repeated
        // key stops it.
        if (repeatCode_ == xkbCode)
            repeat_.stop();
        sendKey(QEvent::KeyRelease, xkbCode, false);
        return;
    }
    sendKey(QEvent::KeyPress, xkbCode, false);
    // Pressing another key restarts the timer for that key. Only the last pressed key repeats.
    if (keymap_ && xkb_keymap_key_repeats(keymap_, xkbCode) && repeatInterval_ > 0) {
        repeatCode_ = xkbCode;
        repeat_.start(repeatDelay_);
    }
}

void WaylandOwnWindowInput::repeatKey()
{
    // Each repeat is a release followed by a press, both marked as auto-repeat, and the timer is
    // then restarted with the interval rather than the delay.
    sendKey(QEvent::KeyRelease, repeatCode_, true);
    sendKey(QEvent::KeyPress, repeatCode_, true);
    repeat_.start(repeatInterval_);
}

void WaylandOwnWindowInput::sendKey(QEvent::Type type, uint32_t xkbCode, bool autoRepeat)
{
    // A key is sent only if there is a keymap state and a widget with a window. Otherwise the key
    // is dropped.
    if (!xkbState_ || !keyboardWidget_ || !keyboardWidget_->windowHandle())
        return;
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(xkbState_, xkbCode);
    // The zeroed buffer keeps the text empty for keys that produce no characters.
    char text[16] = {};
    xkb_state_key_get_utf8(xkbState_, xkbCode, text, sizeof text);
    // The xkb code becomes the native scan code and the keysym the native virtual key, alongside
    // Qt's key and the text.
    QKeyEvent event(type, qtKey(sym), modifiers_, xkbCode, sym, 0, QString::fromUtf8(text), autoRepeat);
    QCoreApplication::sendEvent(keyboardWidget_->windowHandle(), &event);
}

} // namespace vesk::platform
