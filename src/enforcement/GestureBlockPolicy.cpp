// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/GestureBlockPolicy.h"

namespace vesk {

const std::set<int>& GestureBlockPolicy::gestureEventTypes()
{
    // Each set is a function-local static, built on the first call and shared by every later
    // caller.
    static const std::set<int> types{18, 19, 20, 29, 30, 31, 32, 33, 34, 37};
    return types;
}

const std::set<int>& GestureBlockPolicy::dockSwipeEventTypes()
{
    // Both of these types are also in the gesture set, so for them the focus rule applies when the
    // swipe rules do not.
    static const std::set<int> types{29, 30};
    return types;
}

const std::set<int>& GestureBlockPolicy::blockedSystemDefinedSubtypes()
{
    static const std::set<int> subtypes{16, 17};
    return subtypes;
}

// The tests run in a fixed order and the first match wins. Example: type 29 with hidType 23 and
// allowedFocused true is blocked by the first test. The same event with no hidType, no active
// swipe and allowedFocused true reaches the gesture test and passes.
GestureBlockPolicy::Action GestureBlockPolicy::shouldBlock(int eventType, std::optional<int> hidType,
                                                           std::optional<int> subtype, bool allowedFocused,
                                                           bool dockSwipeActive)
{
    if (hidType == dockSwipeHIDType)
        return Action::block;
    if (dockSwipeActive && dockSwipeEventTypes().count(eventType))
        return Action::block;
    // A subtype is required here. A type-14 event without one falls through and passes, because 14
    // is not in the gesture set.
    if (eventType == systemDefinedEventType && subtype && blockedSystemDefinedSubtypes().count(*subtype))
        return Action::block;
    if (gestureEventTypes().count(eventType))
        return allowedFocused ? Action::pass : Action::block;
    return Action::pass;
}

QString toRaw(GestureBlockPolicy::Action action)
{
    return action == GestureBlockPolicy::Action::block ? QStringLiteral("block") : QStringLiteral("pass");
}

} // namespace vesk
