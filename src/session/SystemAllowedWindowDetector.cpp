// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SystemAllowedWindowDetector.h"

#include "overlay/DisplayGeometry.h"
#include "overlay/WindowClassification.h"

namespace vesk {

namespace {

// Without a usable display the classification still runs, over one wide strip
// as tall as the first screen.
DisplayGeometry standByGeometry(const platform::ScreenProviding& screens)
{
    // With no screens the height is 0 and the strip is flat. Otherwise it is as tall as the first
    // screen and spans x from -100000 to 100000. The same rect serves as both frames of the one
    // display.
    const auto all = screens.screens();
    const double height = all.empty() ? 0 : all.front().frame.height();
    const Rect strip{-100000, 0, 200000, height};
    return DisplayGeometry({DisplayGeometry::DisplayFrame{strip, strip}});
}

} // namespace

SystemAllowedWindowDetector::SystemAllowedWindowDetector(const WindowSnapshotReader& reader,
                                                         const platform::ScreenProviding& screens, QString veskBundleID)
    : reader_(reader)
    , screens_(screens)
    , veskBundleID_(std::move(veskBundleID))
{
}

AllowedWindowDetecting::Result
SystemAllowedWindowDetector::detectAllowedWindows(const std::set<QString>& allowedBundleIDs) const
{
    Result result;
    // An empty allowlist gives an empty result without reading the window list.
    if (allowedBundleIDs.empty())
        return result;
    const auto snapshots = reader_.copyOnScreenWindowSnapshots();
    const DisplayGeometry geometry = DisplayGeometry::current(screens_).value_or(standByGeometry(screens_));
    const WindowClassification classification =
        classifyWindowSnapshots(snapshots, allowedBundleIDs, veskBundleID_, geometry);
    // Visible means the classification left at least one fragment of the app. Covered means it has
    // allowed window rects but no fragment. For example, rects for A and B with fragments only
    // from A give visible {A} and covered {B}.
    for (const auto& fragment : classification.fragments)
        result.visible.insert(fragment.bundleID);
    for (const auto& [bundleID, rects] : classification.allowedWindowRectsByBundleID) {
        if (!result.visible.contains(bundleID))
            result.covered.insert(bundleID);
    }
    return result;
}

} // namespace vesk
