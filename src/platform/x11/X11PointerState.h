// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PointerStateProviding.h"

#include <QObject>
#include <QPoint>
#include <QPointF>

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace vesk::platform {

class X11Connection;

// The pointer as the X server has it, wherever it is (Qt sees it only over
// its own windows). The buttons are followed from the server's raw button
// events (XInput 2), which no grab holds back, so asking for them sends
// nothing to the server; a server without them is asked as for the location.
// The location is asked for ahead: each ask queues a QueryPointer, which goes
// out with the rest of the event loop's turn (the overlay's new shape, say),
// and takes the answer of the one before when it has arrived, so that asked
// every frame it is at most a frame old. An ask after a pause waits a little
// for a fresh answer, never long; only the very first ask waits for its
// answer. Main thread only.
class X11PointerState final : public QObject, public PointerStateProviding {
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;

    // `bottomLeftFromRoot` turns a point of the root window into the bottom-left system;
    // `now` tells how old an answer is.
    X11PointerState(X11Connection& connection, std::function<QPointF(QPoint rootPoint)> bottomLeftFromRoot,
                    std::function<Clock::time_point()> now = &Clock::now);
    ~X11PointerState() override;

    X11PointerState(const X11PointerState&) = delete;
    X11PointerState& operator=(const X11PointerState&) = delete;

    QPointF mouseLocation() const override;
    bool isMouseButtonDown(int button) const override;
    // Tells the buttons' changes only when it follows the raw events.
    QMetaObject::Connection observeButtonChanges(QObject* receiver, std::function<void()> handler) const override;

    // Whether the state's button mask holds the button (0 left, 1 right, 2 centre).
    static bool isButtonInMask(std::uint16_t mask, int button);
    // Whether the buttons come from raw events (no request per ask).
    bool followsRawButtons() const { return xinputOpcode_ != 0; }

signals:
    // The left, right or centre button went down or up.
    void buttonsChanged();

private:
    void followRawButtons();
    void handleEvent(const xcb_generic_event_t& event);
    std::uint16_t rawButtonMask() const;
    void update() const;
    void queryNow() const;
    void askAhead() const;
    // Takes the pending answer when it has come; false while it has not.
    bool takeAnswer() const;
    void take(const xcb_query_pointer_reply_t& reply) const;

    X11Connection& connection_;
    std::function<QPointF(QPoint)> bottomLeftFromRoot_;
    std::function<Clock::time_point()> now_;
    std::uint8_t xinputOpcode_ = 0;
    int handlerID_ = 0;
    // The buttons down per device as its raw events tell (both a slave and
    // its master may report the same press), and those down before the
    // first raw event, which any release of theirs clears.
    std::map<std::uint16_t, std::uint16_t> rawButtonsByDevice_;
    std::uint16_t buttonsDownAtStart_ = 0;
    mutable std::optional<unsigned int> pending_;
    mutable Clock::time_point pendingSentAt_;
    // When the question behind the location known now was sent.
    mutable Clock::time_point answerAskedAt_;
    mutable bool known_ = false;
    mutable QPoint root_;
    mutable std::uint16_t mask_ = 0;
};

} // namespace vesk::platform
