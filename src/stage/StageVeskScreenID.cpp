// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskScreenID.h"

#include <algorithm>

namespace vesk {

namespace {

double overlapArea(const Rect& a, const Rect& b)
{
    const Rect common = a.intersected(b);
    // Rects that do not intersect count as 0 overlap.
    return common.isNull() ? 0 : common.width * common.height;
}

std::optional<platform::ScreenInfo> mainOrFirstScreen(const platform::ScreenProviding& screens)
{
    // The main screen when there is one, else the first listed screen. None only without any
    // screen.
    if (auto main = screens.mainScreen())
        return main;
    const auto all = screens.screens();
    if (all.empty())
        return std::nullopt;
    return all.front();
}

} // namespace

StageVeskScreenID StageVeskScreenID::of(const platform::ScreenInfo& screen)
{
    // A screen without a display number maps to 0, the same value as the default identifier.
    return StageVeskScreenID{screen.displayID.value_or(0)};
}

std::vector<StageVeskScreenID> StageVeskScreenID::allScreenIDs(const platform::ScreenProviding& screens)
{
    std::vector<StageVeskScreenID> ids;
    for (const platform::ScreenInfo& screen : screens.screens())
        ids.push_back(of(screen));
    return ids;
}

std::optional<StageVeskScreenID> StageVeskScreenID::forPoint(const platform::ScreenProviding& screens, Point cocoaPoint)
{
    for (const platform::ScreenInfo& screen : screens.screens()) {
        if (rectFromQRectF(screen.frame).contains(cocoaPoint))
            return of(screen);
    }
    return std::nullopt;
}

StageVeskScreenID StageVeskScreenID::forRect(const platform::ScreenProviding& screens, const Rect& cocoaRect)
{
    const auto all = screens.screens();
    if (all.empty())
        return {};
    // The first screen is the starting candidate. Because the comparison is strict, an equal
    // overlap never replaces an earlier screen.
    const platform::ScreenInfo* best = &all.front();
    double bestOverlap = overlapArea(rectFromQRectF(best->frame), cocoaRect);
    for (const platform::ScreenInfo& screen : all) {
        const double overlap = overlapArea(rectFromQRectF(screen.frame), cocoaRect);
        if (overlap > bestOverlap) {
            best = &screen;
            bestOverlap = overlap;
        }
    }
    // When no screen overlaps, the first screen is still the candidate with 0 overlap. This test
    // rejects it so the fallbacks below apply.
    if (rectFromQRectF(best->frame).intersects(cocoaRect))
        return of(*best);
    // The centre point is a second chance. A rect lying wholly off every screen falls through to
    // the main screen.
    if (auto holder = forPoint(screens, {cocoaRect.midX(), cocoaRect.midY()}))
        return *holder;
    return mainScreenID(screens);
}

StageVeskScreenID StageVeskScreenID::mainScreenID(const platform::ScreenProviding& screens)
{
    const auto main = mainOrFirstScreen(screens);
    return main ? of(*main) : StageVeskScreenID{};
}

std::optional<platform::ScreenInfo> StageVeskScreenID::screen(const platform::ScreenProviding& screens,
                                                              std::optional<StageVeskScreenID> id)
{
    // Without an identifier, this is the main screen, else the first.
    if (!id)
        return mainOrFirstScreen(screens);
    for (const platform::ScreenInfo& candidate : screens.screens()) {
        if (of(candidate) == *id)
            return candidate;
    }
    // An identifier that matches no current screen gives none, not the main screen.
    return std::nullopt;
}

Rect StageVeskScreenID::defaultWindowFrame(const platform::ScreenProviding& screens,
                                           std::optional<StageVeskScreenID> id)
{
    // An unknown identifier falls back here to the main screen, else the first.
    auto found = screen(screens, id);
    if (!found)
        found = mainOrFirstScreen(screens);
    // Without any screen, a fixed area is returned.
    if (!found)
        return {220, 80, 1064, 664};
    const Rect frame = rectFromQRectF(found->frame);
    // Example: a 1440 × 900 frame at the origin gives (190, 80, 1220, 740). An 800 × 600 frame
    // gives width max(580, 640) = 640 and height max(440, 420) = 440.
    return {frame.minX() + 190, frame.minY() + 80, std::max(frame.width - 220, 640.0),
            std::max(frame.height - 160, 420.0)};
}

} // namespace vesk
