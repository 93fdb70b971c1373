// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>

struct wl_keyboard;
struct wl_keyboard_listener;
struct wl_pointer;
struct wl_pointer_listener;
struct wl_seat;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace vesk::platform {

// A seat's pointer and keyboard where they are on a surface of one of Vesk's
// own windows (WaylandOwnWindowSurface), handed to its widget as the Qt events
// a shown window would get: the pointer's enter, moves, buttons, wheel and
// leave at the point in the widget, and the keys with the text and modifiers
// the compositor's keymap gives them, repeated as the compositor says while
// held. Keys go to the widget's focus widget; a click gives focus as Qt's
// focus policies say. Input on any other surface is left alone.
class WaylandOwnWindowInput final : public QObject {
    Q_OBJECT
public:
    // Releases the pointer and keyboard it took, not the seat.
    explicit WaylandOwnWindowInput(wl_seat* seat);
    ~WaylandOwnWindowInput() override;

    // Takes the seat's pointer and keyboard as the seat gains them.
    void takeCapabilities(uint32_t capabilities);

private:
    static const wl_pointer_listener pointerListener;
    static const wl_keyboard_listener keyboardListener;

    void releasePointer();
    void releaseKeyboard();

    void pointerEntered(wl_surface* surface, QPointF point);
    void pointerLeft();
    void pointerMoved(QPointF point);
    void pointerButton(uint32_t button, bool pressed);
    void pointerAxis(uint32_t axis, double value);
    void sendMouse(QEvent::Type type, Qt::MouseButton button);
    void followWidgetUnderPointer();

    void takeKeymap(int fd, uint32_t size);
    void updateModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    void keyboardEntered(wl_surface* surface);
    void keyboardLeft();
    void key(uint32_t code, bool pressed);
    void sendKey(QEvent::Type type, uint32_t xkbCode, bool autoRepeat);
    void repeatKey();

    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;

    QPointer<QWidget> pointerWidget_;
    QPointF pointerPoint_;
    Qt::MouseButtons buttons_;

    xkb_context* xkbContext_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* xkbState_ = nullptr;
    QPointer<QWidget> keyboardWidget_;
    Qt::KeyboardModifiers modifiers_;
    QTimer repeat_;
    uint32_t repeatCode_ = 0;
    int repeatInterval_ = 40;
    int repeatDelay_ = 400;
};

} // namespace vesk::platform
