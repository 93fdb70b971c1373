// SPDX-License-Identifier: GPL-3.0-or-later
// One of Vesk's own windows above the black under each compositor: it shows
// over the overlay where an ordinary window stays covered, shows each change
// of its content, takes a click and typing, stays above the black when the
// black is clicked, lets clicks through when it ignores the pointer, follows
// a move (to another output too) and a resize, and goes when hidden.
#include "WaylandTestCompositor.h"

#include "platform/wayland/LayerShellOverlay.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandOwnWindowSurface.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace vesk::platform;

namespace {

constexpr QRgb clientColour = qRgb(0x20, 0xa0, 0x60);
constexpr QRgb panelColour = qRgb(0x20, 0x60, 0xc0);
constexpr QRgb markerColour = qRgb(0xc0, 0x80, 0x20);
constexpr QRgb changedMarkerColour = qRgb(0xa0, 0x20, 0xa0);
constexpr QRgb secondMarkerColour = qRgb(0x60, 0xc0, 0xc0);

void paintWith(QWidget& widget, QRgb colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(colour));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// A panel as Vesk's are: a frame of its colour around two markers whose
// colours change, a button, a field and a text box.
struct Panel {
    QWidget window;
    QWidget* marker = new QWidget(&window);
    QWidget* secondMarker = new QWidget(&window);
    QPushButton* button = new QPushButton(QStringLiteral("Block"), &window);
    QLineEdit* field = new QLineEdit(&window);
    QPlainTextEdit* text = new QPlainTextEdit(&window);
    int clicks = 0;

    Panel()
    {
        window.setWindowFlag(Qt::FramelessWindowHint);
        paintWith(window, panelColour);
        paintWith(*marker, markerColour);
        marker->setGeometry(10, 10, 40, 40);
        paintWith(*secondMarker, secondMarkerColour);
        secondMarker->setGeometry(10, 60, 40, 40);
        button->setGeometry(60, 10, 120, 40);
        field->setGeometry(60, 70, 200, 30);
        text->setGeometry(60, 110, 200, 60);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.setGeometry(200, 150, 320, 180);
    }
};

class WaylandOwnWindowSurfaceTest : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(GetParam());
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
    }

    bool start(const WaylandTestCompositor::Layout& layout = {})
    {
        if (!compositor_.start(GetParam(), layout)) {
            ADD_FAILURE() << compositor_.error().toStdString();
            return false;
        }
        connection_ = WaylandConnection::open(compositor_.waylandSocket());
        return connection_ && WaylandTestCompositor::waitUntil([&] { return connection_->isReady(); });
    }

    // The surface of the panel's window, above the black as the compositor requires.
    std::unique_ptr<WaylandOwnWindowSurface> showAboveTheBlack(Panel& panel, LayerShellOverlay& overlay)
    {
        auto surface = std::make_unique<WaylandOwnWindowSurface>(*connection_, panel.window);
        if (GetParam() == WaylandCompositor::sway_1_7)
            QObject::connect(surface.get(), &WaylandOwnWindowSurface::shown, &overlay,
                             &LayerShellOverlay::sinkBelowLaterSurfaces);
        if (GetParam() == WaylandCompositor::kwin_5_27)
            QObject::connect(&overlay, &LayerShellOverlay::clickSwallowed, surface.get(),
                             &WaylandOwnWindowSurface::raise);
        panel.window.show();
        return surface;
    }

    // The compositor has handled every request sent so far: what a click or a
    // key sent next meets is what they asked for.
    bool roundTrip()
    {
        bool done = false;
        connection_->sync([&] { done = true; });
        return WaylandTestCompositor::waitUntil([&] { return done; });
    }

    // Once the compositor shows them.
    bool setHoles(LayerShellOverlay& overlay, const std::vector<QRect>& holes)
    {
        bool shown = false;
        const auto connection = QObject::connect(&overlay, &LayerShellOverlay::holesShown, [&] { shown = true; });
        overlay.setHoles(holes);
        const bool wasShown = WaylandTestCompositor::waitUntil([&] { return shown; });
        QObject::disconnect(connection);
        return wasShown;
    }

    // Qt repaints what changed and the surface draws it, without a word from
    // the compositor in between.
    static void drawPendingChanges()
    {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents();
    }

    // The screenshot shows the colour exactly there (nowhere: a null place).
    bool showsAt(QRgb colour, const QRect& place)
    {
        return WaylandTestCompositor::waitUntil(
            [&] { return WaylandTestCompositor::rectOfColour(compositor_.screenshot(), colour) == place; });
    }

    WaylandTestCompositor compositor_;
    std::unique_ptr<WaylandConnection> connection_;
};

TEST_P(WaylandOwnWindowSurfaceTest, ShowsAboveTheBlackTakesClicksAndTypingAndFollowsTheWidget)
{
    ASSERT_TRUE(start());
    QTemporaryDir logFolder;
    const QString clientLog = logFolder.filePath(QStringLiteral("client.log"));
    ASSERT_NE(compositor_.startClient(
                  {QStringLiteral("--color"), QStringLiteral("20a060"), QStringLiteral("--log"), clientLog}),
              0);
    QRect client;
    ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] {
        return !(client = WaylandTestCompositor::rectOfColour(compositor_.screenshot(), clientColour)).isEmpty();
    }));
    LayerShellOverlay overlay(*connection_);
    Panel panel;
    const auto surface = showAboveTheBlack(panel, overlay);
    surface->setTakesKeyboard(true);

    EXPECT_TRUE(showsAt(panelColour, panel.window.geometry())) << "the panel never showed whole";
    EXPECT_TRUE(showsAt(clientColour, QRect())) << "the black does not cover the window";
    const QRect marker = panel.marker->geometry().translated(panel.window.pos());
    EXPECT_TRUE(showsAt(markerColour, marker));

    // A second change drawn at once, while the compositor still holds the
    // buffer of the first: both show.
    paintWith(*panel.marker, changedMarkerColour);
    drawPendingChanges();
    paintWith(*panel.secondMarker, changedMarkerColour);
    drawPendingChanges();
    const QRect secondMarker = panel.secondMarker->geometry().translated(panel.window.pos());
    QImage bothChanges;
    ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] {
        bothChanges = compositor_.screenshot();
        return WaylandTestCompositor::rectOfColour(bothChanges, secondMarkerColour).isNull();
    })) << "the second change never showed";
    EXPECT_EQ(WaylandTestCompositor::rectOfColour(bothChanges, changedMarkerColour), marker.united(secondMarker))
        << "the second change was drawn over an older frame";

    ASSERT_TRUE(compositor_.click(panel.window.pos() + panel.button->geometry().center()));
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return panel.clicks == 1; }))
        << "the click never reached the button";

    ASSERT_TRUE(compositor_.click(panel.window.pos() + panel.field->geometry().center()));
    ASSERT_TRUE(compositor_.typeText(QStringLiteral("Vesk 4!")));
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return panel.field->text() == QStringLiteral("Vesk 4!"); }))
        << "typed: " << panel.field->text().toStdString();
    ASSERT_TRUE(compositor_.click(panel.window.pos() + panel.text->geometry().center()));
    ASSERT_TRUE(compositor_.typeText(QStringLiteral("it hid")));
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return panel.text->toPlainText() == QStringLiteral("it hid"); }))
        << "typed: " << panel.text->toPlainText().toStdString();
    // Each frame draws only what changed, over the last frame: never an older one.
    EXPECT_TRUE(showsAt(changedMarkerColour, marker.united(secondMarker))) << "an older frame came back";
    EXPECT_TRUE(showsAt(markerColour, QRect()));

    // The keyboard goes back to a window in a hole when it is clicked; sway
    // 1.7 keeps it on the panel until the panel stops taking it.
    const QRect hole(client.center() - QPoint(40, 40), QSize(80, 80));
    ASSERT_TRUE(setHoles(overlay, {hole}));
    if (GetParam() == WaylandCompositor::sway_1_7)
        surface->setTakesKeyboard(false);
    ASSERT_TRUE(roundTrip());
    ASSERT_TRUE(compositor_.click(hole.center()));
    ASSERT_TRUE(compositor_.typeText(QStringLiteral("q")));
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] {
        QFile log(clientLog);
        return log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).split('\n').contains("key q");
    })) << "the window in the hole never got the key";
    ASSERT_TRUE(setHoles(overlay, {}));

    int swallowed = 0;
    QObject::connect(&overlay, &LayerShellOverlay::clickSwallowed, [&] { ++swallowed; });
    ASSERT_TRUE(compositor_.click(QPoint(50, 50)));
    ASSERT_TRUE(WaylandTestCompositor::waitUntil([&] { return swallowed == 1; }));
    EXPECT_TRUE(showsAt(panelColour, panel.window.geometry())) << "a click on the black put it over the panel";
    surface->setIgnoresPointer(true);
    ASSERT_TRUE(roundTrip());
    ASSERT_TRUE(compositor_.click(panel.window.pos() + panel.button->geometry().center()));
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] { return swallowed == 2; }))
        << "the click did not go through to the black";
    EXPECT_EQ(panel.clicks, 1);

    panel.window.move(700, 400);
    EXPECT_TRUE(showsAt(panelColour, panel.window.geometry())) << "the panel did not follow the move";
    panel.window.resize(360, 200);
    EXPECT_TRUE(showsAt(panelColour, panel.window.geometry())) << "the panel did not take its new size";

    panel.window.hide();
    EXPECT_TRUE(showsAt(panelColour, QRect())) << "the panel stayed on screen when hidden";
    EXPECT_TRUE(showsAt(clientColour, QRect()));
}

TEST_P(WaylandOwnWindowSurfaceTest, MovesToTheOutputItsWidgetMovesTo)
{
    ASSERT_TRUE(start({{QSize(800, 600), QSize(800, 600)}, {}}));
    LayerShellOverlay overlay(*connection_);
    Panel panel;
    const auto surface = showAboveTheBlack(panel, overlay);
    ASSERT_TRUE(showsAt(panelColour, panel.window.geometry()));

    panel.window.move(1000, 300);
    EXPECT_TRUE(showsAt(panelColour, panel.window.geometry())) << "the panel did not come to the other output";
}

INSTANTIATE_TEST_SUITE_P(EveryCompositor, WaylandOwnWindowSurfaceTest,
                         ::testing::ValuesIn(WaylandTestCompositor::everyCompositor()),
                         [](const auto& test) { return WaylandTestCompositor::name(test.param).toStdString(); });

} // namespace
