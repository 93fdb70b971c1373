// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SpaceBlockerPolicy.h"

#include "platform/InputEvent.h"
#include "platform/VirtualKeyCodes.h"

namespace vesk {

namespace {

using platform::EventFlag::command;
using platform::EventFlag::control;
using platform::EventFlag::option;
using platform::EventFlag::shift;

namespace KeyCode = platform::KeyCode;

bool isArrowKey(std::int64_t keyCode)
{
    // Counts every code from leftArrow to upArrow inclusive as an arrow, so it relies on the arrow
    // codes forming one unbroken run.
    return keyCode >= KeyCode::leftArrow && keyCode <= KeyCode::upArrow;
}

bool isScreenshotDigit(std::int64_t keyCode)
{
    return keyCode == KeyCode::digit3 || keyCode == KeyCode::digit4 || keyCode == KeyCode::digit5;
}

} // namespace

bool SpaceBlockerPolicy::hasExactly(std::uint64_t flags, std::uint64_t modifiers)
{
    // Only bits inside modifierMask count, and they must equal the set exactly; for example
    // command alone, or command+shift+option, both fail hasExactly(flags, command | shift).
    return (flags & modifierMask) == modifiers;
}

bool SpaceBlockerPolicy::isScreenshotShortcut(std::int64_t keyCode, std::uint64_t flags)
{
    return isScreenshotDigit(keyCode) && hasExactly(flags, command | shift);
}

SpaceBlockerPolicy::Action SpaceBlockerPolicy::shouldBlock(std::int64_t keyCode, std::uint64_t flags, bool hardcore)
{
    // The checks run top down and the first match decides, so their order matters.
    const auto blockIf = [](bool condition) { return condition ? Action::block : Action::pass; };
    // Command+Shift+Escape is settled here in both modes, blocked only when hardcore.
    if (keyCode == KeyCode::escape && hasExactly(flags, command | shift))
        return blockIf(hardcore);
    // Command+Shift with 3, 4 or 5 always passes, ahead of every blocking rule below.
    if (isScreenshotShortcut(keyCode, flags))
        return Action::pass;
    if (keyCode == KeyCode::escape && hardcore && hasExactly(flags, command | option))
        return Action::block;
    if (keyCode == KeyCode::space)
        return blockIf(hasExactly(flags, command) || hasExactly(flags, command | option));
    if (isArrowKey(keyCode))
        return blockIf(hasExactly(flags, control));
    // F3 is blocked only when none of the four modifiers is held; flag bits outside those four do
    // not matter.
    if (keyCode == KeyCode::f3)
        return blockIf((flags & (command | option | control | shift)) == 0);
    if (keyCode == KeyCode::grave)
        return blockIf(hasExactly(flags, command));
    if (keyCode == KeyCode::tab)
        return blockIf(hasExactly(flags, command) || hasExactly(flags, command | shift));
    return Action::pass;
}

QString toRaw(SpaceBlockerPolicy::Action action)
{
    // Any action other than block maps to "pass".
    return action == SpaceBlockerPolicy::Action::block ? QStringLiteral("block") : QStringLiteral("pass");
}

} // namespace vesk
