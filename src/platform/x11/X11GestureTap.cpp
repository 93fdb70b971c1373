// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11GestureTap.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"

#include <xcb/xinput.h>

#include <array>

namespace vesk::platform {

namespace {

// XIAnyModifier: one passive grab per kind covers every modifier state.
constexpr std::uint32_t anyModifier = XCB_INPUT_MODIFIER_MASK_ANY;
// The event-mask bits of the gesture events: pinch begin, update, end (27..29)
// and swipe begin, update, end (30..32), over two mask words.
constexpr std::array<std::uint32_t, 2> pinchMask{(1u << XCB_INPUT_GESTURE_PINCH_BEGIN)
                                                     | (1u << XCB_INPUT_GESTURE_PINCH_UPDATE)
                                                     | (1u << XCB_INPUT_GESTURE_PINCH_END),
                                                 0};
// SWIPE_END is 32, past the first 32-bit word, so it becomes bit 0 of the second word.
constexpr std::array<std::uint32_t, 2> swipeMask{(1u << XCB_INPUT_GESTURE_SWIPE_BEGIN)
                                                     | (1u << XCB_INPUT_GESTURE_SWIPE_UPDATE),
                                                 1u << (XCB_INPUT_GESTURE_SWIPE_END - 32)};

// This pairs a passive-grab type with the event mask that grab selects. mask refers to the static
// arrays above.
struct GestureKind {
    std::uint8_t grabType;
    const std::array<std::uint32_t, 2>& mask;
};
// grab and ungrab walk this table, so pinch and swipe are always requested or released together.
constexpr std::array<GestureKind, 2> gestureKinds{GestureKind{XCB_INPUT_GRAB_TYPE_GESTURE_PINCH_BEGIN, pinchMask},
                                                  GestureKind{XCB_INPUT_GRAB_TYPE_GESTURE_SWIPE_BEGIN, swipeMask}};

// The phases of a gesture stream, as the chain's taps read them.
constexpr std::int64_t phaseBegan = 1;
// The phases are distinct bits (1, 2, 4, 8), written to gesturePhase as they are.
constexpr std::int64_t phaseChanged = 2;
constexpr std::int64_t phaseEnded = 4;
constexpr std::int64_t phaseCancelled = 8;

// Fixed point 16.16: for example, 0x00018000 is 98304 / 65536 = 1.5.
double fromFixed(xcb_input_fp1616_t value)
{
    return double(value) / 65536.0;
}

} // namespace

std::optional<X11GestureTap::Version> X11GestureTap::serverVersion(const X11Connection& connection)
{
    const X11Extensions::Extension& xinput = connection.extensions().xinput;
    // A version of 0.0 means the server granted none, and it counts the same as a missing
    // extension.
    if (!xinput.present || (xinput.major == 0 && xinput.minor == 0))
        return std::nullopt;
    return Version{xinput.major, xinput.minor};
}

bool X11GestureTap::reportsGestures(const std::optional<Version>& version)
{
    // For example, 2.3 gives false, while 2.4 and 3.0 give true.
    return version && (version->major > 2 || (version->major == 2 && version->minor >= 4));
}

std::uint64_t X11GestureTap::deliveredMask()
{
    // Only magnify (pinch) and swipe events ever come from this part.
    return eventMaskBit(EventType::magnify) | eventMaskBit(EventType::swipe);
}

std::uint64_t X11GestureTap::acceptedMask()
{
    // The other trackpad types and systemDefined are accepted so that taps asking for them are not
    // refused, even though nothing delivers them.
    std::uint64_t mask = deliveredMask() | eventMaskBit(EventType::systemDefined);
    for (int type : {EventType::rotate, EventType::beginGesture, EventType::endGesture, EventType::gesture,
                     EventType::smartMagnify, EventType::quickLook, EventType::pressure, EventType::directTouch})
        mask |= eventMaskBit(type);
    return mask;
}

X11GestureTap::X11GestureTap(X11Connection& connection, std::optional<Version> serverVersion, Pass pass,
                             TopLeftFromRoot topLeftFromRoot)
    : connection_(connection)
    , version_(serverVersion)
    , pass_(std::move(pass))
    , topLeftFromRoot_(std::move(topLeftFromRoot))
{
    // Below 2.4, no handler is installed and opcode_ stays empty, so grabFor only logs.
    if (!reportsGestures(version_))
        return;
    // The major opcode identifies XInput's generic events in handleEvent.
    if (const X11Extensions::Extension& xinput = connection_.extensions().xinput; xinput.present)
        opcode_ = xinput.majorOpcode;
    // The returned id is kept so that the destructor can remove the handler. 0 means none was
    // added.
    handler_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { handleEvent(event); });
}

X11GestureTap::~X11GestureTap()
{
    // Grabs are released before the handler goes, and ungrab does nothing when no grab is held.
    ungrab();
    if (handler_)
        connection_.removeEventHandler(handler_);
}

void X11GestureTap::grabFor(std::uint64_t swallowingMask)
{
    // When the wanted state matches the current one, nothing is sent, so repeated calls with the
    // same mask cost no requests.
    const bool wanted = (swallowingMask & deliveredMask()) != 0;
    if (wanted == grabbing_)
        return;
    if (!wanted) {
        ungrab();
        return;
    }
    // grabbing_ stays false here, so every later call with a wanted mask comes back to this check,
    // but the warning is written only once.
    if (!reportsGestures(version_) || !opcode_) {
        unsupportedLog_.log(logger_, VeskLogLevel::warning,
                            QStringLiteral(
                                "The X server reports no gestures (XInput %1, gestures need 2.4) — gestures are "
                                "not blocked")
                                .arg(version_ ? QStringLiteral("%1.%2").arg(version_->major).arg(version_->minor)
                                              : QStringLiteral("missing")));
        return;
    }
    // When grab fails, grabbing_ stays false, and the next grabFor that wants gestures tries
    // again.
    grabbing_ = grab();
}

// Both kinds at once or neither: a gesture half taken would block pinches
// and leave swipes to whoever holds them.
bool X11GestureTap::grab()
{
    xcb_connection_t* c = connection_.xcb();
    bool taken = true;
    // refused records a missing reply (an X error) and only chooses the log text. taken also needs
    // an empty list of failed modifiers.
    bool refused = false;
    for (const GestureKind& kind : gestureKinds) {
        const X11Reply<xcb_input_xi_passive_grab_device_reply_t> reply(xcb_input_xi_passive_grab_device_reply(
            c,
            xcb_input_xi_passive_grab_device(c, XCB_CURRENT_TIME, connection_.root(), XCB_NONE, 0,
                                             XCB_INPUT_DEVICE_ALL_MASTER, 1, std::uint16_t(kind.mask.size()),
                                             kind.grabType, XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                             0, kind.mask.data(), &anyModifier),
            nullptr));
        // The reply lists the modifier combinations that could not be grabbed.
        refused = refused || !reply;
        taken = taken && reply && xcb_input_xi_passive_grab_device_modifiers_length(reply.get()) == 0;
    }
    // Both kinds are released even when one grab succeeded, keeping the all-or-neither rule.
    if (!taken) {
        for (const GestureKind& kind : gestureKinds)
            xcb_input_xi_passive_ungrab_device(c, connection_.root(), 0, XCB_INPUT_DEVICE_ALL_MASTER, 1, kind.grabType,
                                               &anyModifier);
        // The ungrab requests expect no reply and would stay in xcb's buffer until a flush.
        connection_.flush();
        heldElsewhereLog_.log(
            logger_, VeskLogLevel::warning,
            refused
                ? QStringLiteral("The X server refused the gesture grabs — gestures are not blocked")
                : QStringLiteral("Another client holds the gestures at the root window — gestures are not blocked"));
        return false;
    }
    // The device count only shapes the log line, and the grab stands even when it is 0.
    const int devices = gestureDeviceCount();
    const QString takenText =
        QStringLiteral("Gestures taken at the root window (XInput %1.%2)").arg(version_->major).arg(version_->minor);
    grabLog_.log(logger_, VeskLogLevel::info,
                 devices > 0 ? takenText + QStringLiteral("; devices that report gestures: %1").arg(devices)
                             : takenText
                                   + QStringLiteral(", but no device reports gestures now — none to block "
                                                    "until one does"));
    return true;
}

void X11GestureTap::ungrab()
{
    if (!grabbing_)
        return;
    // The flag is cleared before the requests go out, and the ungrabs are not checked for errors.
    grabbing_ = false;
    for (const GestureKind& kind : gestureKinds)
        xcb_input_xi_passive_ungrab_device(connection_.xcb(), connection_.root(), 0, XCB_INPUT_DEVICE_ALL_MASTER, 1,
                                           kind.grabType, &anyModifier);
    connection_.flush();
}

// Touchpads whose driver reports gestures carry a gesture class.
int X11GestureTap::gestureDeviceCount() const
{
    xcb_connection_t* c = connection_.xcb();
    const X11Reply<xcb_input_xi_query_device_reply_t> reply(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    // A failed query counts as zero devices, which only changes the grab log's text.
    if (!reply)
        return 0;
    int count = 0;
    for (auto devices = xcb_input_xi_query_device_infos_iterator(reply.get()); devices.rem;
         xcb_input_xi_device_info_next(&devices)) {
        for (auto classes = xcb_input_xi_device_info_classes_iterator(devices.data); classes.rem;
             xcb_input_device_class_next(&classes)) {
            if (classes.data->type == XCB_INPUT_DEVICE_CLASS_TYPE_GESTURE) {
                ++count;
                // A device with several gesture classes is counted once.
                break;
            }
        }
    }
    return count;
}

bool X11GestureTap::handleEvent(const xcb_generic_event_t& event)
{
    // Masking with 0x7f drops the bit the server sets on events sent by SendEvent. Without an
    // opcode, no event can be recognised as XInput's.
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC || !opcode_)
        return false;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    // The gesture events are consecutive (27..32), so one range test keeps only pinch and swipe
    // events.
    if (generic.extension != *opcode_ || generic.event_type < XCB_INPUT_GESTURE_PINCH_BEGIN
        || generic.event_type > XCB_INPUT_GESTURE_SWIPE_END)
        return false;
    // Pinch events come first (27..29), so anything up to PINCH_END is a pinch.
    const bool pinch = generic.event_type <= XCB_INPUT_GESTURE_PINCH_END;
    // Pinch and swipe events share their first fields up to the flags' place.
    const auto& swipe = reinterpret_cast<const xcb_input_gesture_swipe_begin_event_t&>(event);
    const std::uint32_t flags =
        pinch ? reinterpret_cast<const xcb_input_gesture_pinch_begin_event_t&>(event).flags : swipe.flags;
    const std::uint32_t cancelledFlag =
        pinch ? std::uint32_t(XCB_INPUT_GESTURE_PINCH_EVENT_FLAGS_GESTURE_PINCH_CANCELLED)
              : std::uint32_t(XCB_INPUT_GESTURE_SWIPE_EVENT_FLAGS_GESTURE_SWIPE_CANCELLED);
    const bool cancelled = flags & cancelledFlag;
    // For example, swipe update 31 gives (31 − 27) % 3 = 1, changed. Pinch end 29 gives 2, which
    // becomes ended, or cancelled when the flag is set.
    const int step = (generic.event_type - XCB_INPUT_GESTURE_PINCH_BEGIN) % 3;
    const std::int64_t phase = step == 0   ? phaseBegan
                               : step == 1 ? phaseChanged
                               : cancelled ? phaseCancelled
                                           : phaseEnded;

    InputEvent gesture = InputEvent::gesture(pinch ? EventType::magnify : EventType::swipe);
    gesture.integerFields[EventField::gesturePhase] = phase;
    // The root position is read through the swipe layout for both kinds, relying on the shared
    // leading fields.
    const QPointF rootPoint(fromFixed(swipe.root_x), fromFixed(swipe.root_y));
    // Without a mapping, the root pixel position is used as it is.
    gesture.location = topLeftFromRoot_ ? topLeftFromRoot_(rootPoint) : rootPoint;
    // A returned event means no tap swallowed it. It still cannot reach its window, so it is
    // dropped, and this is said once.
    if (pass_ && pass_(gesture))
        passLog_.log(logger_, VeskLogLevel::info,
                     QStringLiteral("A gesture the taps let pass cannot be handed on to its window on X11; it ends "
                                    "here"));
    // True for every gesture event, whether it was swallowed, passed, or there was no pass_ at
    // all.
    return true;
}

} // namespace vesk::platform
