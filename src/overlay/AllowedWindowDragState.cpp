// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/AllowedWindowDragState.h"

namespace vesk {

const AllowedWindowDragState& AllowedWindowDragState::idle()
{
    // Built once on the first call, and every caller shares this default-valued instance.
    static const AllowedWindowDragState value;
    return value;
}

} // namespace vesk
