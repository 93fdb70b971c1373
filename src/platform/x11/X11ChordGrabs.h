// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/EventTapChain.h"

#include <QStringList>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace vesk::platform {

class X11ChordKeymap;
class X11Connection;

// The passive grabs of the chords (`X11KeyChord::all()`) on the root window,
// with every combination of the locks the keyboard has (CapsLock, NumLock,
// ScrollLock), while some key tap can swallow. A chord the taps swallow
// whatever the moment is grabbed so that the keyboard goes on at once (its
// press and release come to Vesk, whenever it reads them): a stopped or busy
// Vesk holds no key back for it. Any other chord waits for the taps' answer,
// with the keyboard frozen, so that a chord they pass can go on to its window.
//
// A chord another client holds (a window manager binds some itself) is logged
// once and passes, and so is one this keyboard cannot make. Chords refused
// are tried again when a key tap comes and on `retryRefused` (the services'
// health checks ask every 2 s), since the session switches the window
// manager's bindings off only after its first key tap is in: at first on
// every ask, then on fewer and fewer, down to one in `retryBackOffLimit`
// (each try is a round trip per chord and lock), afresh once a tap comes or
// the keymap changes. A chord taken only after the window manager let go of
// it is given back as soon as a key tap goes: the session is ending, and the
// window manager takes it again when its settings come back.
class X11ChordGrabs {
public:
    static constexpr int retryBackOffLimit = 16;

    X11ChordGrabs(X11Connection& connection, const X11ChordKeymap& keymap);
    X11ChordGrabs(const X11ChordGrabs&) = delete;
    X11ChordGrabs& operator=(const X11ChordGrabs&) = delete;

    // Grabs the chords while there are such taps, releases them when there are
    // none, and gives back the borrowed ones when a tap goes; a flag per chord
    // tells whether the taps swallow it whatever the moment.
    void grabForTaps(const std::vector<EventTapID>& swallowingKeyTaps, const std::vector<bool>& alwaysSwallowed);
    // Tries the chords another client held again, while grabbing, when a try is due.
    void retryRefused();
    // Grabs the chords held where the keymap now puts them.
    void regrabForNewMapping();
    void releaseAll();

    // The chord whose grab takes this key with these modifier bits.
    std::optional<std::size_t> chordFor(xcb_keycode_t keycode, std::uint16_t state) const;
    // The chords held now, by name.
    QStringList grabbedChords() const;
    // How many times the refused chords have been tried again.
    int refusedGrabRetries() const { return refusedGrabRetries_; }

private:
    enum class GrabState { released, held, refused, borrowed, givenBack };
    enum class GrabResult { taken, refused, impossible };
    // One passive grab: a key with some modifier bits.
    struct Grab {
        xcb_keycode_t keycode;
        std::uint16_t modifiers;
    };

    void grabAll(bool includingGivenBack);
    // The held chords whose grab is no longer of the kind their flag asks for, grabbed anew.
    void regrabForNewAnswers(const std::vector<bool>& alwaysSwallowed);
    GrabResult grab(std::size_t chord);
    void ungrab(std::size_t chord);
    void giveBackBorrowed();
    bool isHeld(std::size_t chord) const;
    // Whether a chord holds this grab now.
    bool isGrab(const Grab& grab) const;
    bool isRetryDue();
    void restartRetries();

    X11Connection& connection_;
    const X11ChordKeymap& keymap_;
    std::set<EventTapID> keyTaps_;
    std::vector<GrabState> states_;
    // What each chord holds now, to let go of exactly that.
    std::vector<std::vector<Grab>> grabs_;
    // Whether each chord is (or is to be) grabbed to go on at once, unanswered.
    std::vector<bool> unanswered_;
    // Asks to try the refused chords again since the retries (re)started,
    // and the ask at which the next try is due.
    int retryAsks_ = 0;
    int nextRetryAsk_ = 0;
    int refusedGrabRetries_ = 0;
    // A row per chord.
    VeskLogOnce passLog_;
    // The key tap's rows.
    VeskLogger logger_{QStringLiteral("X11KeyTap")};
};

} // namespace vesk::platform
