// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Identifiers.h"
#include "platform/OwnWindowSpec.h"
#include "platform/ScreenProviding.h"

#include <QRectF>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::platform {

// Vesk's own window as the application object lists it: a panel or not, and
// the display it is on.
struct OwnWindowInfo {
    WindowNumber number = 0;
    bool isPanel = false;
    bool visible = false;
    int level = 0;
    QRectF frame; // bottom-left system
    std::optional<int> displayIndex;

    bool operator==(const OwnWindowInfo&) const = default;
};

// A registered window as listed: on the display its frame overlaps most.
OwnWindowInfo ownWindowInfo(WindowNumber number, const OwnWindowSpec& spec, const std::vector<ScreenInfo>& displays);

// A registry's entry of that number; none when it has none.
template <typename Entry>
Entry* findOwnWindow(const std::vector<std::unique_ptr<Entry>>& entries, WindowNumber number)
{
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e->number == number; });
    return it == entries.end() ? nullptr : it->get();
}

// A registry's windows as listed, front to back: the higher level first, and
// within a level the one shown last (the greater `shownOrder`).
template <typename Entry>
std::vector<OwnWindowInfo> ownWindowsFrontToBack(const std::vector<std::unique_ptr<Entry>>& entries,
                                                 const std::vector<ScreenInfo>& displays)
{
    std::vector<const Entry*> frontToBack;
    for (const auto& entry : entries)
        frontToBack.push_back(entry.get());
    std::sort(frontToBack.begin(), frontToBack.end(), [](const Entry* a, const Entry* b) {
        return a->spec.level != b->spec.level ? a->spec.level > b->spec.level : a->shownOrder > b->shownOrder;
    });
    std::vector<OwnWindowInfo> result;
    for (const Entry* entry : frontToBack)
        result.push_back(ownWindowInfo(entry->number, entry->spec, displays));
    return result;
}

} // namespace vesk::platform
