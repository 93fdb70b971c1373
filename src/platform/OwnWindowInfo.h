// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Identifiers.h"
#include "platform/OwnWindowSpec.h"
#include "platform/ScreenProviding.h"

#include <QRectF>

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

} // namespace vesk::platform
