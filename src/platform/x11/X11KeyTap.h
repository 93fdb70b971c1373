#pragma once

#include "logging/VeskLogger.h"
#include "platform/EventTapChain.h"
#include "platform/x11/X11KeyChord.h"
#include "platform/x11/X11KeyboardMap.h"

#include <QObject>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace vesk::platform {

class X11Connection;

// The keyboard part of the event taps on X11. X11 has no global key tap, so
// the desktop's own chords for switching applications, desktops and the
// overview, the emergency chord and the force-quit chords (`X11KeyChord`)
// are grabbed on the root window (a synchronous passive grab each, with every
// combination of the locks the keyboard has: CapsLock, NumLock, ScrollLock)
// for as long as an enabled tap that can swallow asks for key-downs. A
// grabbed press is put to the tap chain in the services' terms (the chord
// that does that job there); passed, it is replayed to where it was going,
// untouched; swallowed, it is dropped, and its release with it.
//
// The modifier bits of Alt, Super and the locks come from the server's
// modifier map, the keys from its keymap (the key above Tab by its place).
// When either changes (a layout switched with setxkbmap, xmodmap), the
// chords held are grabbed anew where they are now.
//
// A chord another client holds (a window manager binds some itself) is logged
// once and passes, and so is one this keyboard cannot make. Chords refused
// are tried again when a key tap comes and on `retryRefusedGrabs` (the
// services' health checks ask every 2 s), since the session switches the
// window manager's bindings off only after its first key tap is in: at first
// on every ask, then on fewer and fewer, down to one in `retryBackOffLimit`
// (each try is a round trip per chord and lock), afresh once a tap comes or
// the keymap changes. A chord
// taken only after the window manager let go of it is given back as soon as
// a key tap goes: the session is ending, and the window manager takes it
// again when its settings come back.
//
// Monitors: global ones see key-downs that go to other applications (XInput 2
// raw key events on the root; a grabbed chord only once the taps passed it),
// local ones key-downs that go to Vesk (an event filter on the application,
// which may swallow them). Main thread only.
class X11KeyTap final : public QObject {
public:
    // The event kinds a key tap may ask for (only key-downs ever come).
    static constexpr std::uint64_t kinds =
        eventMaskBit(EventType::keyDown) | eventMaskBit(EventType::keyUp) | eventMaskBit(EventType::flagsChanged);

    // `keysGoToVesk` tells whether a key pressed now goes to one of Vesk's windows.
    X11KeyTap(X11Connection& connection, EventTapChain& chain, std::function<bool()> keysGoToVesk);
    ~X11KeyTap() override;
    X11KeyTap(const X11KeyTap&) = delete;
    X11KeyTap& operator=(const X11KeyTap&) = delete;

    // Takes or releases grabs, raw events and the application filter for
    // what the chain's taps and monitors now ask for.
    void follow();
    // Tries the chords another client held again, while grabbing, when a try is due.
    void retryRefusedGrabs();
    static constexpr int retryBackOffLimit = 16;
    // How many times the refused chords have been tried again.
    int refusedGrabRetries() const { return refusedGrabRetries_; }

    // The chords held now, by name.
    QStringList grabbedChords() const;

    // Which bits Alt, Super and the locks are on this keyboard now.
    const X11Modifiers& modifiers() const { return keyboard_.modifiers(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class GrabState { released, held, refused, borrowed, givenBack };
    enum class GrabResult { taken, refused, impossible };
    // One passive grab: a key with some modifier bits.
    struct Grab {
        xcb_keycode_t keycode;
        std::uint16_t modifiers;
    };

    void handle(const xcb_generic_event_t& event);
    void handleGrabbedPress(const xcb_key_press_event_t& press);
    void handleRawKey(const xcb_input_raw_key_press_event_t& raw);
    void passToGlobalMonitors(xcb_keycode_t keycode, std::uint16_t modifiers);
    bool isHeld(std::size_t chord) const;

    void watchKeymapChanges();
    bool isKeymapChange(const xcb_generic_event_t& event) const;
    void followKeyTaps();
    void grabAll(bool includingGivenBack);
    GrabResult grab(std::size_t chord);
    void ungrab(std::size_t chord);
    void releaseAll();
    void giveBackBorrowed();
    void regrabForNewMapping();
    bool isRetryDue();
    void restartRetries();
    // Whether a chord holds this grab now.
    bool isGrab(const Grab& grab) const;
    void logOnce(std::size_t chord, const QString& message);
    void followGlobalMonitors();
    void followLocalMonitors();
    void selectRawKeys(bool select);

    std::vector<xcb_keycode_t> keycodesOf(const X11KeyChord& chord) const;
    std::optional<std::uint16_t> modifierBitsOf(const X11KeyChord& chord) const;
    std::optional<std::size_t> chordFor(xcb_keycode_t keycode, std::uint16_t state) const;
    // The chord modifiers (Shift, Control, Alt, Super) the key sets.
    std::uint16_t chordModifiersOf(xcb_keycode_t keycode) const;

    X11Connection& connection_;
    EventTapChain& chain_;
    std::function<bool()> keysGoToVesk_;
    int handlerID_ = 0;
    std::uint8_t xinputOpcode_ = 0;
    // The first event code of XKB, when this connection hears its keymap changes.
    std::optional<std::uint8_t> xkbEventBase_;
    bool keymapChanged_ = false;
    X11KeyboardMap keyboard_;

    std::set<EventTapID> keyTaps_;
    std::vector<GrabState> states_;
    // What each chord holds now, to let go of exactly that.
    std::vector<std::vector<Grab>> grabs_;
    std::set<std::size_t> chordsLogged_;
    // Asks to try the refused chords again since the retries (re)started,
    // and the ask at which the next try is due.
    int retryAsks_ = 0;
    int nextRetryAsk_ = 0;
    int refusedGrabRetries_ = 0;
    // The key of a swallowed press while its grab lasts (until its release).
    std::optional<xcb_keycode_t> swallowedKey_;

    // The chord modifiers held: from raw key events, and from the key events
    // a grab of ours brings (while it holds the keyboard no raw events come).
    std::uint16_t rawModifiers_ = 0;
    bool rawKeysSelected_ = false;
    bool filterInstalled_ = false;

    VeskLogger logger_{QStringLiteral("X11KeyTap")};
};

} // namespace vesk::platform
