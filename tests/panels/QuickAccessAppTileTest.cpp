// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelsFixture.h"

#include "panels/QuickAccessAppTile.h"
#include "ui/Gradient.h"
#include "ui/VeskTheme.h"

#include <QEnterEvent>

namespace vesk::test {
namespace {

using Visibility = AllowedAppVisibility;

// Builds one tile for the Mail entry of installedApps() and counts how often each of its two
// actions fires.
class QuickAccessAppTileTest : public PanelsFixture {
protected:
    // Each call replaces the previous tile, which destroys it. The first action counts restores
    // and the second counts removes, and the counters persist across tiles.
    QuickAccessAppTile& makeTile(Visibility visibility, bool canRemove)
    {
        const InstalledApp mail = installedApps()[1];
        tile = std::make_unique<QuickAccessAppTile>(QuickAccessAppDisplay{mail.id, mail.name, mail.icon, visibility},
                                                    canRemove,
                                                    QuickAccessAppTile::Actions{[this] { ++restores; },
                                                                                [this] { ++removes; }},
                                                    scheduler, scheduler, Localizer());
        // A width of 64 with the hinted height gives a fixed cell, so a click at the bottom-left
        // corner lands inside the tile.
        tile->resize(64, tile->sizeHint().height());
        tile->show();
        return *tile;
    }

    // Hover is driven by sending enter and leave events straight to the tile, with no real cursor
    // involved.
    void hover(bool inside)
    {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(tile.get(), &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(tile.get(), &leave);
        }
    }

    // The tile's corner where the remove button stands, as drawn now.
    QImage removeButtonCorner() const
    {
        // Intersecting with the tile's rect keeps the grab within the widget if the button rect
        // reaches past an edge.
        return tile->grab(tile->removeButtonRect().toAlignedRect().intersected(tile->rect())).toImage();
    }

    std::unique_ptr<QuickAccessAppTile> tile;
    int restores = 0;
    int removes = 0;
};

// Each state is checked for its dot colour, its accessible name and whether a click restores. Only
// visible apps keep the bare name and ignore the click.
TEST_F(QuickAccessAppTileTest, DotTooltipAndClickFollowTheVisibility)
{
    struct Case {
        Visibility visibility;
        QColor dot;
        QString tooltip;
        int restores;
    };
    const VeskTheme& theme = VeskTheme::shared();
    const std::vector<Case> cases = {
        {Visibility::visible, rgb(52, 199, 89), "Mail", 0},
        {Visibility::occluded, theme.accent, "Mail öffnen", 1},
        {Visibility::minimized, rgb(255, 189, 46), "Mail öffnen", 1},
        {Visibility::onOtherSpace, rgb(100, 210, 255), "Mail ist auf einem anderen Schreibtisch", 1},
        {Visibility::notRunning, theme.textDim, "Mail öffnen", 1},
    };
    for (const Case& c : cases) {
        // The counter lives in the fixture, so it is reset before each case's fresh tile.
        restores = 0;
        QuickAccessAppTile& shown = makeTile(c.visibility, false);
        EXPECT_EQ(QuickAccessAppTile::dotColor(c.visibility), c.dot);
        EXPECT_EQ(shown.accessibleName(), c.tooltip);
        // Anywhere on the cell, the empty corner too.
        click(&shown, QPoint(1, shown.height() - 1));
        EXPECT_EQ(restores, c.restores) << c.tooltip.toStdString();
    }
}

TEST_F(QuickAccessAppTileTest, TheRemoveButtonShowsOnlyWhileHoveredAndOnlyWhenAllowed)
{
    QuickAccessAppTile& locked = makeTile(Visibility::visible, false);
    hover(true);
    EXPECT_FALSE(locked.isRemoveButtonShown());
    click(&locked, locked.removeButtonRect().center().toPoint());
    EXPECT_EQ(removes, 0);

    // A removable tile that is not hovered hides the button, so a click at the button's spot falls
    // through to the tile's restore action.
    QuickAccessAppTile& removable = makeTile(Visibility::occluded, true);
    EXPECT_FALSE(removable.isRemoveButtonShown());
    click(&removable, removable.removeButtonRect().center().toPoint());
    EXPECT_EQ(removes, 0) << "not hovered: the click restores";
    EXPECT_EQ(restores, 1);

    hover(true);
    EXPECT_TRUE(removable.isRemoveButtonShown());
    click(&removable, removable.removeButtonRect().center().toPoint());
    EXPECT_EQ(removes, 1);
    EXPECT_EQ(restores, 1) << "the remove button does not restore too";

    hover(false);
    EXPECT_FALSE(removable.isRemoveButtonShown());
}

// Each image comparison samples the fade. At 0.06 s the corner differs from both ends, at 0.12 s
// it has settled, and a further second changes nothing, so the fade runs 0.12 s each way.
TEST_F(QuickAccessAppTileTest, TheRemoveButtonFadesInAndOutOverTwelveHundredthsOfASecond)
{
    makeTile(Visibility::occluded, true);
    const QImage without = removeButtonCorner();

    hover(true);
    // No time has passed since the enter event, so the corner still looks as it did unhovered.
    EXPECT_EQ(removeButtonCorner(), without) << "the fade starts from nothing";
    scheduler.advance(0.06);
    const QImage halfway = removeButtonCorner();
    EXPECT_NE(halfway, without);
    scheduler.advance(0.06);
    const QImage with = removeButtonCorner();
    EXPECT_NE(with, halfway) << "the fade goes on after half its time";
    scheduler.advance(1.0);
    EXPECT_EQ(removeButtonCorner(), with) << "and is over after 0.12 s";

    hover(false);
    scheduler.advance(0.06);
    // Halfway through fading out, the corner matches neither the full button nor the empty corner.
    EXPECT_NE(removeButtonCorner(), with);
    EXPECT_NE(removeButtonCorner(), without);
    scheduler.advance(0.06);
    EXPECT_EQ(removeButtonCorner(), without);
}

} // namespace
} // namespace vesk::test
