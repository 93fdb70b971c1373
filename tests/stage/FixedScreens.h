// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ScreenProviding.h"

#include <optional>
#include <vector>

namespace vesk {

// Screens as a plain list: what the stage's pure lookups read.
class FixedScreens final : public platform::ScreenProviding {
public:
    // Returned by copy from screens(); add() appends in call order, so the first screen added is
    // front().
    std::vector<platform::ScreenInfo> list;
    std::optional<platform::ScreenInfo> main;

    // The visible frame is set equal to the frame, so no inset of any kind is modelled; the id may
    // be nullopt.
    void add(std::optional<quint32> id, QRectF frame)
    {
        platform::ScreenInfo screen;
        screen.displayID = id;
        screen.frame = frame;
        screen.visibleFrame = frame;
        list.push_back(screen);
    }
    std::vector<platform::ScreenInfo> screens() const override { return list; }
    std::optional<platform::ScreenInfo> mainScreen() const override { return main; }
    // Answers nullopt for every id, so callers get no bounds from this provider.
    std::optional<QRectF> displayBounds(quint32) const override { return std::nullopt; }
};

} // namespace vesk
