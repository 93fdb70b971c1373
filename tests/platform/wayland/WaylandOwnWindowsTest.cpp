// SPDX-License-Identifier: GPL-3.0-or-later
// Vesk's panels, registered as the overlay's panels register, under each
// compositor: the overlay's black panel is drawn by the layer shell with the
// hole the overlay cuts, two panels at two levels show above it in the order
// of their levels whichever was shown first, a button takes a click, the panel made
// key takes typing, a click on the black leaves them above it, and hiding
// and removing take them off the screen and out of the list, which is front
// to back.
#include "WaylandTestCompositor.h"

#include "overlay/OverlayPanel.h"
#include "overlay/PanelWindow.h"
#include "platform/WindowLevel.h"
#include "platform/wayland/LayerShellOverlay.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandOwnWindows.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace vesk;
using namespace vesk::platform;

namespace {

constexpr QRgb lowColour = qRgb(0x20, 0x60, 0xc0);
constexpr QRgb highColour = qRgb(0xc0, 0x80, 0x20);
constexpr QRgb clientColour = qRgb(0x20, 0xa0, 0x60);

bool waitUntil(const std::function<bool()>& condition)
{
    return WaylandTestCompositor::waitUntil(condition);
}

QRect rectOfColour(const QImage& image, QRgb colour)
{
    return WaylandTestCompositor::rectOfColour(image, colour);
}

class OneScreen final : public ScreenProviding {
public:
    std::vector<ScreenInfo> screens() const override { return {screen()}; }
    std::optional<ScreenInfo> mainScreen() const override { return screen(); }
    std::optional<QRectF> displayBounds(quint32) const override { return std::nullopt; }

private:
    static ScreenInfo screen()
    {
        ScreenInfo info;
        info.displayID = 1;
        info.frame = info.visibleFrame = QRectF(0, 0, 1280, 720);
        info.name = QStringLiteral("HEADLESS-1");
        return info;
    }
};

// A panel filled with its colour, with a button and a field in its left part.
struct Panel {
    PanelWindow window;
    QPushButton* button = new QPushButton(QStringLiteral("Block"));
    QLineEdit* field = new QLineEdit;
    int clicks = 0;

    Panel(int level, QRgb colour, const Rect& cocoaFrame, const ScreenProviding& screens,
          OwnWindowRegistering& registry)
        : window(configuration(level), cocoaFrame, screens, &registry)
    {
        auto* view = new QWidget;
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, QColor(colour));
        view->setPalette(palette);
        view->setAutoFillBackground(true);
        button->setParent(view);
        field->setParent(view);
        button->setGeometry(20, 20, 100, 40);
        field->setGeometry(20, 80, 150, 30);
        window.setContentView(view);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }

    static PanelWindow::Configuration configuration(int level)
    {
        PanelWindow::Configuration configuration;
        configuration.title = QStringLiteral("Panel");
        configuration.level = level;
        configuration.canBecomeKey = true;
        configuration.opaque = true;
        return configuration;
    }

    QPoint centreOf(const QWidget* child) const { return child->mapTo(&window, child->rect().center()) + window.pos(); }
};

class WaylandOwnWindowsTest : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(GetParam());
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
    }

    // The rules measured for each compositor.
    WaylandOwnWindows::StackingRules rules() const
    {
        return {.laterSurfacesGoBelow = GetParam() == WaylandCompositor::sway_1_7,
                .clickRaisesTheBlack = GetParam() == WaylandCompositor::kwin_5_27};
    }

    bool start()
    {
        if (!compositor_.start(GetParam())) {
            ADD_FAILURE() << compositor_.error().toStdString();
            return false;
        }
        connection_ = WaylandConnection::open(compositor_.waylandSocket());
        return connection_ && waitUntil([&] { return connection_->isReady(); });
    }

    // One screenshot shows each colour exactly at its place (nowhere: a null place).
    bool shows(const std::vector<std::pair<QRgb, QRect>>& places)
    {
        QString last;
        const bool shown = waitUntil([&] {
            const QImage screen = compositor_.screenshot();
            last.clear();
            bool all = true;
            for (const auto& [colour, place] : places) {
                const QRect found = rectOfColour(screen, colour);
                last +=
                    QStringLiteral(" %1,%2 %3x%4").arg(found.x()).arg(found.y()).arg(found.width()).arg(found.height());
                all = all && found == place;
            }
            return all;
        });
        if (!shown)
            ADD_FAILURE() << "shown at" << last.toStdString();
        return shown;
    }

    bool roundTrip()
    {
        bool done = false;
        connection_->sync([&] { done = true; });
        return waitUntil([&] { return done; });
    }

    WaylandTestCompositor compositor_;
    std::unique_ptr<WaylandConnection> connection_;
};

TEST_P(WaylandOwnWindowsTest, KeepsPanelsAboveTheBlackByLevelAndUsable)
{
    ASSERT_TRUE(start());
    ASSERT_NE(compositor_.startClient({QStringLiteral("--color"), QStringLiteral("20a060")}), 0);
    // Where it settles: KWin 6 shows a window coming with an animation.
    QRect client;
    ASSERT_TRUE(waitUntil([&] {
        const QRect previous = std::exchange(client, rectOfColour(compositor_.screenshot(), clientColour));
        return !client.isEmpty() && client == previous;
    }));
    OneScreen screens;
    WaylandOwnWindows registry(*connection_, screens, rules());
    EXPECT_TRUE(registry.keepsPanelsUnmanaged());

    // The black with a hole over the window's top-left part, in the overlay's bottom-left rects.
    OverlayPanel black(screens.screens().front(), Rect{0, 0, 1280, 720}, screens, &registry);
    const QRect hole(client.topLeft(), QSize(60, 40));
    black.setPassthroughRects({Rect{double(hole.x()), double(720 - hole.y() - hole.height()), 60, 40}});
    black.showOnScreen();
    ASSERT_NE(registry.overlay(), nullptr);
    EXPECT_TRUE(shows({{clientColour, hole}})) << "the black does not show the window in its hole alone";

    // Bottom-left frames on a 720 high screen: the high panel overlaps the low one's right part.
    Panel high(WindowLevel::screenSaver, highColour, Rect{400, 370, 300, 200}, screens, registry);
    Panel low(WindowLevel::status, lowColour, Rect{200, 370, 300, 200}, screens, registry);
    high.window.orderFrontRegardless();
    ASSERT_TRUE(shows({{highColour, high.window.geometry()}}));
    low.window.orderFrontRegardless();
    const QRect lowUncovered = low.window.geometry().adjusted(0, 0, -100, 0);
    const std::vector<std::pair<QRgb, QRect>> inOrderOfLevels{{highColour, high.window.geometry()},
                                                              {lowColour, lowUncovered}};
    EXPECT_TRUE(shows(inOrderOfLevels)) << "the panels are not above the black in the order of their levels";

    std::vector<OwnWindowInfo> listed = registry.ownWindows();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].number, black.windowNumber());
    EXPECT_EQ(listed[1].number, high.window.windowNumber());
    EXPECT_EQ(listed[2].number, low.window.windowNumber());
    EXPECT_TRUE(listed[1].visible && listed[2].visible);
    EXPECT_EQ(listed[2].frame, QRectF(200, 370, 300, 200));
    EXPECT_EQ(listed[2].displayIndex, 0);

    // Made key without a click, then the other by a click, as a panel that
    // can become key takes the keyboard when clicked.
    bool inOrder = false;
    QObject::connect(&registry, &WaylandOwnWindows::panelsInOrder, [&] { inOrder = true; });
    high.field->setFocus();
    high.window.makeKeyAndOrderFront();
    EXPECT_EQ(registry.keyOwnWindow(), high.window.windowNumber());
    ASSERT_TRUE(waitUntil([&] { return inOrder; }));
    ASSERT_TRUE(roundTrip());
    ASSERT_TRUE(compositor_.typeText(QStringLiteral("Vesk 4!")));
    EXPECT_TRUE(waitUntil([&] { return high.field->text() == QStringLiteral("Vesk 4!"); }))
        << "typed: " << high.field->text().toStdString();

    inOrder = false;
    ASSERT_TRUE(compositor_.click(low.centreOf(low.button)));
    EXPECT_TRUE(waitUntil([&] { return low.clicks == 1; })) << "the click never reached the button";
    EXPECT_EQ(registry.keyOwnWindow(), low.window.windowNumber());
    ASSERT_TRUE(waitUntil([&] { return inOrder; }));
    ASSERT_TRUE(roundTrip());
    EXPECT_TRUE(shows(inOrderOfLevels)) << "the key panel came over the higher level";
    low.field->setFocus();
    ASSERT_TRUE(roundTrip());
    ASSERT_TRUE(compositor_.typeText(QStringLiteral("it hid")));
    EXPECT_TRUE(waitUntil([&] { return low.field->text() == QStringLiteral("it hid"); }))
        << "typed: " << low.field->text().toStdString();
    EXPECT_EQ(high.field->text(), QStringLiteral("Vesk 4!"));

    int swallowed = 0;
    QObject::connect(registry.overlay(), &LayerShellOverlay::clickSwallowed, [&] { ++swallowed; });
    ASSERT_TRUE(compositor_.click(QPoint(1000, 600)));
    ASSERT_TRUE(waitUntil([&] { return swallowed == 1; }));
    ASSERT_TRUE(roundTrip());
    EXPECT_TRUE(shows(inOrderOfLevels)) << "a click on the black put it over the panels";

    high.window.orderOut();
    EXPECT_TRUE(shows({{highColour, QRect()}, {lowColour, low.window.geometry()}})) << "the hidden panel stayed";
    listed = registry.ownWindows();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_FALSE(listed[1].visible);

    low.window.orderOutAndUnlist();
    EXPECT_TRUE(shows({{lowColour, QRect()}})) << "the removed panel stayed on screen";
    EXPECT_EQ(registry.ownWindows().size(), 2u);
    EXPECT_EQ(registry.keyOwnWindow(), std::nullopt);

    black.orderOut();
    EXPECT_EQ(registry.overlay(), nullptr);
    EXPECT_TRUE(shows({{clientColour, client}})) << "the black stayed when the overlay went";
}

INSTANTIATE_TEST_SUITE_P(EveryCompositor, WaylandOwnWindowsTest,
                         ::testing::ValuesIn(WaylandTestCompositor::everyCompositor()),
                         [](const auto& test) { return WaylandTestCompositor::name(test.param).toStdString(); });

} // namespace
