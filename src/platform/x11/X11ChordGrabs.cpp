// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11ChordGrabs.h"

#include "platform/x11/X11ChordKeymap.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeyChord.h"
#include "platform/x11/X11Reply.h"

#include <algorithm>
#include <utility>

namespace vesk::platform {

namespace {

const std::vector<X11KeyChord>& chords()
{
    return X11KeyChord::all();
}

} // namespace

X11ChordGrabs::X11ChordGrabs(X11Connection& connection, const X11ChordKeymap& keymap)
    : connection_(connection)
    , keymap_(keymap)
    , states_(chords().size(), GrabState::released)
    , grabs_(chords().size())
    , unanswered_(chords().size(), false)
{
}

void X11ChordGrabs::grabForTaps(const std::vector<EventTapID>& swallowingKeyTaps,
                                const std::vector<bool>& alwaysSwallowed)
{
    const std::set<EventTapID> taps(swallowingKeyTaps.begin(), swallowingKeyTaps.end());
    regrabForNewAnswers(alwaysSwallowed);
    if (taps.empty()) {
        if (!keyTaps_.empty())
            releaseAll();
        keyTaps_.clear();
        return;
    }
    bool added = false;
    bool removed = false;
    for (EventTapID tap : taps)
        added = added || !keyTaps_.contains(tap);
    for (EventTapID tap : keyTaps_)
        removed = removed || !taps.contains(tap);
    keyTaps_ = taps;
    if (removed)
        giveBackBorrowed();
    if (added) {
        restartRetries();
        grabAll(true);
    }
}

// Grabbing what this client holds already replaces the grab, so no chord passes meanwhile.
void X11ChordGrabs::regrabForNewAnswers(const std::vector<bool>& alwaysSwallowed)
{
    for (std::size_t index = 0; index < chords().size(); ++index) {
        if (unanswered_[index] == alwaysSwallowed[index])
            continue;
        unanswered_[index] = alwaysSwallowed[index];
        if (!isHeld(index))
            continue;
        grabs_[index].clear();
        if (grab(index) != GrabResult::taken)
            states_[index] = GrabState::refused;
    }
}

void X11ChordGrabs::retryRefused()
{
    if (keyTaps_.empty()
        || std::none_of(states_.begin(), states_.end(), [](GrabState state) { return state == GrabState::refused; }))
        return;
    if (!isRetryDue())
        return;
    ++refusedGrabRetries_;
    grabAll(false);
    connection_.flush();
}

// The asks 1, 2, 4, 8 and 16 try again, then every 16th.
bool X11ChordGrabs::isRetryDue()
{
    ++retryAsks_;
    if (retryAsks_ < nextRetryAsk_)
        return false;
    nextRetryAsk_ = retryAsks_ + std::min(retryAsks_, retryBackOffLimit);
    return true;
}

void X11ChordGrabs::restartRetries()
{
    retryAsks_ = 0;
    nextRetryAsk_ = 0;
}

void X11ChordGrabs::grabAll(bool includingGivenBack)
{
    for (std::size_t index = 0; index < chords().size(); ++index) {
        GrabState& state = states_[index];
        const bool retry = state == GrabState::refused || (includingGivenBack && state == GrabState::givenBack);
        if (state != GrabState::released && !retry)
            continue;
        const QString chord = QString::fromLatin1(chords()[index].name);
        switch (grab(index)) {
        case GrabResult::taken:
            state = retry ? GrabState::borrowed : GrabState::held;
            break;
        case GrabResult::refused:
            state = GrabState::refused;
            passLog_.log(logger_, VeskLogLevel::warning,
                         QStringLiteral("%1 is held by another client — it passes").arg(chord), chord);
            break;
        case GrabResult::impossible:
            // Tried again when the keymap changes.
            passLog_.log(logger_, VeskLogLevel::warning,
                         QStringLiteral("%1 cannot be grabbed: this keyboard has no such key or modifier — it passes")
                             .arg(chord),
                         chord);
            break;
        }
    }
}

X11ChordGrabs::GrabResult X11ChordGrabs::grab(std::size_t index)
{
    const X11KeyChord& chord = chords()[index];
    const std::vector<xcb_keycode_t> keycodes = keymap_.keycodesOf(chord);
    const std::optional<std::uint16_t> modifiers = keymap_.modifierBitsOf(chord);
    if (keycodes.empty() || !modifiers)
        return GrabResult::impossible;
    xcb_connection_t* c = connection_.xcb();
    const std::uint8_t keyboardMode = unanswered_[index] ? XCB_GRAB_MODE_ASYNC : XCB_GRAB_MODE_SYNC;
    std::vector<xcb_void_cookie_t> cookies;
    std::vector<Grab>& grabs = grabs_[index];
    for (xcb_keycode_t keycode : keycodes) {
        for (std::uint16_t locks : keymap_.modifiers().lockCombinations()) {
            const Grab grab{keycode, std::uint16_t(*modifiers | locks)};
            cookies.push_back(xcb_grab_key_checked(c, 0, connection_.root(), grab.modifiers, grab.keycode,
                                                   XCB_GRAB_MODE_ASYNC, keyboardMode));
            grabs.push_back(grab);
        }
    }
    bool refused = false;
    for (xcb_void_cookie_t cookie : cookies)
        refused = X11Reply<xcb_generic_error_t>(xcb_request_check(c, cookie)) != nullptr || refused;
    if (refused)
        ungrab(index); // the variants that were not refused
    return refused ? GrabResult::refused : GrabResult::taken;
}

void X11ChordGrabs::ungrab(std::size_t index)
{
    for (const Grab& grab : grabs_[index])
        xcb_ungrab_key(connection_.xcb(), grab.keycode, connection_.root(), grab.modifiers);
    grabs_[index].clear();
}

bool X11ChordGrabs::isHeld(std::size_t index) const
{
    return states_[index] == GrabState::held || states_[index] == GrabState::borrowed;
}

void X11ChordGrabs::releaseAll()
{
    for (std::size_t index = 0; index < chords().size(); ++index) {
        ungrab(index);
        states_[index] = GrabState::released;
    }
}

// The keys and modifiers of the chords held may have moved: they are grabbed
// anew where they are now, each keeping what it was (held, or borrowed from
// another client), and the chords this keyboard could not make are tried.
// The new grabs come before the old go (grabbing what this client holds
// already just renews it), so that no chord passes in between.
void X11ChordGrabs::regrabForNewMapping()
{
    restartRetries();
    std::vector<std::vector<Grab>> previous = std::exchange(grabs_, std::vector<std::vector<Grab>>(chords().size()));
    for (std::size_t index = 0; index < chords().size(); ++index) {
        if (!isHeld(index))
            continue;
        switch (grab(index)) {
        case GrabResult::taken:
            break;
        case GrabResult::refused:
            states_[index] = GrabState::refused;
            break;
        case GrabResult::impossible:
            states_[index] = GrabState::released;
            break;
        }
    }
    for (const std::vector<Grab>& grabs : previous) {
        for (const Grab& old : grabs) {
            if (!isGrab(old))
                xcb_ungrab_key(connection_.xcb(), old.keycode, connection_.root(), old.modifiers);
        }
    }
    if (!keyTaps_.empty())
        grabAll(false);
    connection_.flush();
}

bool X11ChordGrabs::isGrab(const Grab& grab) const
{
    return std::any_of(grabs_.begin(), grabs_.end(), [&grab](const std::vector<Grab>& grabs) {
        return std::any_of(grabs.begin(), grabs.end(), [&grab](const Grab& held) {
            return held.keycode == grab.keycode && held.modifiers == grab.modifiers;
        });
    });
}

void X11ChordGrabs::giveBackBorrowed()
{
    for (std::size_t index = 0; index < chords().size(); ++index) {
        if (states_[index] != GrabState::borrowed)
            continue;
        ungrab(index);
        states_[index] = GrabState::givenBack;
    }
}

std::optional<std::size_t> X11ChordGrabs::chordFor(xcb_keycode_t keycode, std::uint16_t state) const
{
    const std::uint16_t held = state & keymap_.modifiers().chordMask();
    for (std::size_t index = 0; index < chords().size(); ++index) {
        if (keymap_.modifierBitsOf(chords()[index]) != held)
            continue;
        const std::vector<Grab>& grabs = grabs_[index];
        if (std::any_of(grabs.begin(), grabs.end(), [keycode](const Grab& grab) { return grab.keycode == keycode; }))
            return index;
    }
    return std::nullopt;
}

QStringList X11ChordGrabs::grabbedChords() const
{
    QStringList names;
    for (std::size_t index = 0; index < chords().size(); ++index) {
        if (isHeld(index))
            names << QLatin1String(chords()[index].name);
    }
    return names;
}

} // namespace vesk::platform
