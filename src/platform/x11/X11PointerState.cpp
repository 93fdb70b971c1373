// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11PointerState.h"

#include "platform/x11/X11Reply.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RawEvents.h"

#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include <thread>

namespace vesk::platform {

namespace {

// An answer asked for longer ago than this is no longer the pointer of this frame.
constexpr std::chrono::milliseconds freshAnswer{50};
// How long an ask after a pause waits for a fresh answer at most.
constexpr std::chrono::milliseconds longestWait{20};

// The state-mask bit of an X button (1 left, 2 centre, 3 right); 0 for the others.
std::uint16_t maskOfButton(std::uint32_t button)
{
    switch (button) {
    case 1:
        return XCB_KEY_BUT_MASK_BUTTON_1;
    case 2:
        return XCB_KEY_BUT_MASK_BUTTON_2;
    case 3:
        return XCB_KEY_BUT_MASK_BUTTON_3;
    default:
        return 0;
    }
}

} // namespace

X11PointerState::X11PointerState(X11Connection& connection, std::function<QPointF(QPoint rootPoint)> bottomLeftFromRoot,
                                 std::function<Clock::time_point()> now)
    : connection_(connection)
    , bottomLeftFromRoot_(std::move(bottomLeftFromRoot))
    , now_(std::move(now))
{
    followRawButtons();
}

X11PointerState::~X11PointerState()
{
    if (handlerID_)
        connection_.removeEventHandler(handlerID_);
    // The answer still on its way is xcb's to drop once it comes.
    if (pending_)
        xcb_discard_reply(connection_.xcb(), *pending_);
}

// Raw button events of every device on the root window. Selected for all
// devices, not all master devices: the keyboard's taps select raw keys for
// the master devices on this same connection, and a selection replaces the
// one made for the same devices before.
void X11PointerState::followRawButtons()
{
    const X11Extensions::Extension& xinput = connection_.extensions().xinput;
    if (!sendsRawEvents(xinput))
        return;
    const X11RawEventMask mask(XCB_INPUT_DEVICE_ALL, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
                                                          | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE);
    if (!connection_.check(xcb_input_xi_select_events_checked(connection_.xcb(), connection_.root(), 1, &mask.head),
                           QStringLiteral("selecting the raw button events")))
        return;
    xinputOpcode_ = xinput.majorOpcode;
    handlerID_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { handleEvent(event); });
    // What is down already: asked once, after the selection, so that no press falls in between.
    queryNow();
    buttonsDownAtStart_ = mask_ & (XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3);
}

void X11PointerState::handleEvent(const xcb_generic_event_t& event)
{
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
        return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != xinputOpcode_)
        return;
    if (generic.event_type != XCB_INPUT_RAW_BUTTON_PRESS && generic.event_type != XCB_INPUT_RAW_BUTTON_RELEASE)
        return;
    const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
    const std::uint16_t button = maskOfButton(raw.detail);
    if (!button)
        return;
    const std::uint16_t before = rawButtonMask();
    if (generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
        rawButtonsByDevice_[raw.deviceid] |= button;
        // A press starts what asks for the pointer every frame (a drag):
        // the answer is on its way before the first frame asks.
        if (!pending_)
            askAhead();
    } else {
        buttonsDownAtStart_ &= std::uint16_t(~button);
        if (const auto device = rawButtonsByDevice_.find(raw.deviceid); device != rawButtonsByDevice_.end())
            device->second &= std::uint16_t(~button);
    }
    if (rawButtonMask() != before)
        emit buttonsChanged();
}

QMetaObject::Connection X11PointerState::observeButtonChanges(QObject* receiver, std::function<void()> handler) const
{
    if (!followsRawButtons())
        return {};
    return connect(this, &X11PointerState::buttonsChanged, receiver, std::move(handler));
}

std::uint16_t X11PointerState::rawButtonMask() const
{
    std::uint16_t mask = buttonsDownAtStart_;
    for (const auto& [device, buttons] : rawButtonsByDevice_)
        mask |= buttons;
    return mask;
}

QPointF X11PointerState::mouseLocation() const
{
    update();
    return bottomLeftFromRoot_(root_);
}

bool X11PointerState::isMouseButtonDown(int button) const
{
    if (followsRawButtons())
        return isButtonInMask(rawButtonMask(), button);
    update();
    return isButtonInMask(mask_, button);
}

bool X11PointerState::isButtonInMask(std::uint16_t mask, int button)
{
    switch (button) {
    case 0:
        return mask & XCB_KEY_BUT_MASK_BUTTON_1;
    case 1:
        return mask & XCB_KEY_BUT_MASK_BUTTON_3;
    case 2:
        return mask & XCB_KEY_BUT_MASK_BUTTON_2;
    default:
        // Buttons 4 and 5 are the wheel's clicks; further buttons have no state bit.
        return false;
    }
}

void X11PointerState::update() const
{
    if (!known_) {
        queryNow();
        return;
    }
    if (pending_)
        takeAnswer();
    if (!pending_)
        askAhead();
    if (now_() - answerAskedAt_ <= freshAnswer)
        return;
    // The answer known tells where the pointer was a while ago (nobody asked
    // since): a fresh one is waited for, but only briefly, so that a server
    // busy with another client never holds Vesk up.
    xcb_flush(connection_.xcb());
    const Clock::time_point giveUp = now_() + longestWait;
    while (pending_ && !takeAnswer() && now_() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!pending_)
        askAhead();
}

void X11PointerState::askAhead() const
{
    // Not flushed: the connection sends it when the turn ends, in one write
    // with whatever else the frame asked of the server.
    pending_ = xcb_query_pointer(connection_.xcb(), connection_.root()).sequence;
    pendingSentAt_ = now_();
}

bool X11PointerState::takeAnswer() const
{
    void* answer = nullptr;
    xcb_generic_error_t* failure = nullptr;
    if (!xcb_poll_for_reply(connection_.xcb(), *pending_, &answer, &failure))
        return false;
    const X11Reply<xcb_query_pointer_reply_t> reply(static_cast<xcb_query_pointer_reply_t*>(answer));
    const X11Reply<xcb_generic_error_t> error(failure);
    if (reply) {
        take(*reply);
        answerAskedAt_ = pendingSentAt_;
    }
    pending_.reset();
    return true;
}

void X11PointerState::queryNow() const
{
    xcb_connection_t* xcb = connection_.xcb();
    answerAskedAt_ = now_();
    if (const X11Reply<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, connection_.root()), nullptr));
        reply)
        take(*reply);
}

void X11PointerState::take(const xcb_query_pointer_reply_t& reply) const
{
    known_ = true;
    root_ = QPoint(reply.root_x, reply.root_y);
    mask_ = reply.mask;
}

} // namespace vesk::platform
