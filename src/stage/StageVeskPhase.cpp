// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskPhase.h"

namespace vesk {

namespace {

// Points between neighbouring cells; each layout's width and height lose one gap.
constexpr double slotGap = 12;

} // namespace

QString toRaw(StageVeskPhase phase)
{
    switch (phase) {
    case StageVeskPhase::focus:
        return QStringLiteral("focus");
    case StageVeskPhase::split:
        return QStringLiteral("split");
    case StageVeskPhase::tri:
        return QStringLiteral("tri");
    case StageVeskPhase::quad:
        return QStringLiteral("quad");
    case StageVeskPhase::freestyle:
        return QStringLiteral("freestyle");
    }
    // Reached only for a value outside the enumerators; gives an empty string.
    return {};
}

int numericValue(StageVeskPhase phase)
{
    // The enumerator values equal the slot counts, so this number doubles as the count.
    return static_cast<int>(phase);
}

std::optional<StageVeskPhase> stageVeskPhaseFromNumber(qint64 number)
{
    // A linear search over the enumerators; 0 or 6 gives none.
    for (StageVeskPhase phase : allCases<StageVeskPhase>()) {
        if (numericValue(phase) == number)
            return phase;
    }
    return std::nullopt;
}

std::optional<int> slotCount(StageVeskPhase phase)
{
    if (phase == StageVeskPhase::freestyle)
        return std::nullopt;
    // focus gives 1, quad gives 4.
    return numericValue(phase);
}

QString phaseLabel(StageVeskPhase phase)
{
    switch (phase) {
    case StageVeskPhase::focus:
        return QStringLiteral("Fokus");
    case StageVeskPhase::split:
        return QStringLiteral("Split");
    case StageVeskPhase::tri:
        return QStringLiteral("Tri");
    case StageVeskPhase::quad:
        return QStringLiteral("Quad");
    case StageVeskPhase::freestyle:
        return QStringLiteral("Freestyle");
    }
    return {};
}

Rect slotFrame(StageVeskPhase phase, int slot, const Rect& area)
{
    const double width = area.width - slotGap;
    const double height = area.height - slotGap;
    switch (phase) {
    case StageVeskPhase::focus:
    case StageVeskPhase::freestyle:
        return area;
    case StageVeskPhase::split: {
        const double columnWidth = width * 0.5;
        // In a 1000 pt wide area each column is 494 pt and slot 1 starts at minX + 506.
        return {area.minX() + (columnWidth + slotGap) * slot, area.minY(), columnWidth, area.height};
    }
    case StageVeskPhase::tri: {
        // Two thirds of the width less one gap: 988 gives a left column of 658.67 pt spanning the
        // full height.
        const double leftWidth = (width + width) / 3;
        if (slot == 0)
            return {area.minX(), area.minY(), leftWidth, area.height};
        const double paneHeight = height * 0.5;
        // The right column is 329.33 pt wide; with 800 pt height each pane is 394 pt, slot 1 at
        // minY, slot 2 at minY + 406.
        return {leftWidth + area.minX() + slotGap, area.minY() + (paneHeight + slotGap) * (slot - 1), width - leftWidth,
                paneHeight};
    }
    case StageVeskPhase::quad: {
        const double cellWidth = width * 0.5;
        const double cellHeight = height * 0.5;
        const int column = slot % 2;
        // Slots fill rows left to right starting at minY: slot 0 bottom left, slot 3 top right.
        const int row = slot / 2;
        return {area.minX() + (cellWidth + slotGap) * column, area.minY() + (cellHeight + slotGap) * row, cellWidth,
                cellHeight};
    }
    }
    return area;
}

} // namespace vesk
