// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EventTapChain.h"
#include "platform/x11/X11ChordGrabs.h"
#include "platform/x11/X11ChordKeymap.h"
#include "platform/x11/X11LocalKeyMonitor.h"
#include "platform/x11/X11RawKeyMonitor.h"

#include <QObject>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace vesk::platform {

class X11Connection;

// The keyboard part of the event taps on X11. X11 has no global key tap, so
// the desktop's own chords for switching applications, desktops and the
// overview, the emergency chord and the force-quit chords (`X11KeyChord`)
// are grabbed on the root window (`X11ChordGrabs`) for as long as an enabled
// tap that can swallow asks for key-downs. A grabbed press is put to the tap
// chain in the services' terms (the chord that does that job there); passed,
// it is replayed to where it was going, untouched; swallowed, it is dropped,
// and its release with it. A chord the taps swallow whatever the moment is
// dropped by its grab alone, and the keyboard goes on meanwhile: the taps
// hear it when Vesk gets to it. When the keymap or the modifier map changes
// (`X11ChordKeymap`), the chords held are grabbed anew where they are now.
//
// Monitors: global ones see key-downs that go to other applications
// (`X11RawKeyMonitor`; a grabbed chord only once the taps passed it), local
// ones key-downs that go to Vesk (`X11LocalKeyMonitor`, which may swallow
// them). Main thread only.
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
    void takeWhatTheChainAsksFor();
    // Tries the chords another client held again, while grabbing, when a try is due.
    void retryRefusedGrabs() { grabs_.retryRefused(); }

    const X11ChordGrabs& grabs() const { return grabs_; }
    // Which bits Alt, Super and the locks are on this keyboard now.
    const X11Modifiers& modifiers() const { return keymap_.modifiers(); }

private:
    void handle(const xcb_generic_event_t& event);
    void handleGrabbedPress(const xcb_key_press_event_t& press);
    void handleGrabbedRelease(const xcb_key_release_event_t& release);
    void handleRawKeyDown(const X11RawKeyMonitor::KeyDown& key);
    void regrabIfKeymapChanged();

    X11Connection& connection_;
    EventTapChain& chain_;
    std::function<bool()> keysGoToVesk_;
    X11ChordKeymap keymap_;
    X11ChordGrabs grabs_;
    X11RawKeyMonitor rawKeys_;
    X11LocalKeyMonitor localKeys_;
    int handlerID_ = 0;
    bool keymapChanged_ = false;
    // The key of a swallowed press while its grab lasts (until its release).
    std::optional<xcb_keycode_t> swallowedKey_;
};

} // namespace vesk::platform
