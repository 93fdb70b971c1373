// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandSessionScene.h"

#include "feedback/BugReportView.h"
#include "panels/StageVeskSettingsControlView.h"
#include "panels/StageVeskTopControlView.h"
#include "stage/StageVeskPhase.h"
#include "stage/StageVeskScreenID.h"
#include "stage/StageVeskService.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vesk::platform::testing {
namespace {

class WaylandSessionRun : public WaylandSessionScene {
protected:
    // The first shown widget of that class (inside `within`, anywhere
    // without it) that `matches`; none while none shows.
    template <typename Widget>
    static Widget* shown(const std::function<bool(const Widget&)>& matches = {}, const QWidget* within = nullptr)
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* found = qobject_cast<Widget*>(widget);
            if (found && found->isVisible() && (!within || within->isAncestorOf(found))
                && (!matches || matches(*found)))
                return found;
        }
        return nullptr;
    }
    // The top bar of the session's stage, once it shows.
    static StageVeskTopControlView* topBar() { return shown<StageVeskTopControlView>(); }

    // The frame (top-left) the stage gives the program's window in the layout `phase`.
    QRect slotOf(const QString& id, StageVeskPhase phase)
    {
        StageVeskService& stage = app->composition().stage();
        const StageVeskAppState* state = stage.state().app(id);
        if (!state || !state->slot)
            return {};
        const Rect slot = slotFrame(phase, *state->slot,
                                    StageVeskScreenID::defaultWindowFrame(desktop->screens(), stage.anchorScreenID()));
        const double outputHeight = QGuiApplication::primaryScreen()->geometry().height();
        return QRectF(slot.x, outputHeight - slot.y - slot.height, slot.width, slot.height).toAlignedRect();
    }

    static bool nearlyEqual(const QRect& a, const QRect& b)
    {
        return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1
               && std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
    }

    // The black pixels of the screenshot outside the windows' frames.
    static int blackOutside(const QImage& shot, const std::vector<QRect>& windows)
    {
        int black = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const bool inAWindow = std::any_of(windows.begin(), windows.end(),
                                                   [&](const QRect& frame) { return frame.contains(x, y); });
                black += !inAWindow && (shot.pixel(x, y) & 0xffffff) == 0;
            }
        }
        return black;
    }

    // Whether more than a tenth of what the screenshot `before` showed in
    // `rect` outside `cover` (its non-black pixels) is black in `shot`.
    static bool blackenedBeside(const QImage& before, const QImage& shot, const QRect& rect, const QRect& cover)
    {
        const QRect inside = rect & shot.rect() & before.rect();
        int shown = 0;
        int blackened = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (cover.contains(x, y) || (before.pixel(x, y) & 0xffffff) == 0)
                    continue;
                ++shown;
                blackened += (shot.pixel(x, y) & 0xffffff) == 0;
            }
        }
        return 10 * blackened > shown;
    }

    // Whether most pixels of the rectangle are as they were in `before`.
    static bool mostlyAsBefore(const QImage& shot, const QImage& before, const QRect& rect)
    {
        const QRect inside = rect & shot.rect() & before.rect();
        qint64 same = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                same += shot.pixel(x, y) == before.pixel(x, y);
        }
        return 2 * same > qint64(inside.width()) * inside.height();
    }

    // The presses the program's test client logged.
    QStringList pressesOf(const QString& id) const
    {
        QStringList presses;
        for (const QByteArray& line : logged(id).split('\n')) {
            if (line.contains("button"))
                presses << QString::fromUtf8(line);
        }
        return presses;
    }
};

TEST_F(WaylandSessionRun, KeepsOnlyTheAllowedWindowsInSightAndTheEmergencyHotkeyGivesTheDesktopBack)
{
    SessionManager& session = app->sessionManager();
    ASSERT_NO_FATAL_FAILURE(startTheSession(QStringLiteral("wayland-session-setup")));
    EXPECT_EQ(session.currentAllowlist(), (std::set<QString>{waylandEditorID, waylandNotesID}));

    // The session launches the two allowed programs from their entries and hides the chat.
    ASSERT_NO_FATAL_FAILURE(waitForTheAllowedWindows());

    // Every output is black but for the allowed windows, each in its hole,
    // and Vesk's bars above the black.
    expectOnlyTheAllowedWindowsShow(QStringLiteral("wayland-session-started"));

    // A real click on the top bar's "2" puts the stage in the split layout:
    // the compositor places each allowed window in its slot's frame of the
    // output's stage area (once the stage has seen both windows).
    StageVeskService& stage = app->composition().stage();
    ASSERT_TRUE(runUntil([&] {
        const StageVeskAppState* editorState = stage.state().app(waylandEditorID);
        const StageVeskAppState* notesState = stage.state().app(waylandNotesID);
        return editorState && editorState->position && notesState && notesState->position && topBar();
    })) << "the stage has not seen both windows, or its top bar does not show";
    const FilledButton* split = topBar()->modeButton(StageVeskPhase::split);
    ASSERT_TRUE(clickOnPanel(split, split->rect().center())) << "the top bar's \"2\" is not in sight";
    ASSERT_TRUE(runUntil([&] { return stage.state().phase(stage.anchorScreenID()) == StageVeskPhase::split; }))
        << "the click on the top bar's \"2\" did not reach it";
    for (const QString& id : {waylandEditorID, waylandNotesID}) {
        const bool placed = runUntil([&] {
            const std::optional<CompositorWindow> window = windowOf(id);
            return window && nearlyEqual(window->frame, slotOf(id, StageVeskPhase::split));
        });
        EXPECT_TRUE(placed) << id.toStdString() << " in " << rectString(windowOf(id).value_or(CompositorWindow{}).frame)
                            << ", its slot " << rectString(slotOf(id, StageVeskPhase::split));
    }

    // The screen as the stage placed the windows.
    expectOnlyTheAllowedWindowsShow(QStringLiteral("wayland-session"));

    // A click on the black where no window lies is swallowed, and so are
    // clicks on the edge of the editor that its hole leaves black: near the
    // frame's edge, and on the first row below what the editor shows, exact
    // to the pixel of the compositor's screenshot. One inside the editor and
    // one on the last row it shows reach it, and it alone.
    std::vector<QPoint> swallowed;
    ASSERT_TRUE(blackShows());
    QObject::connect(&desktop->ownSurfaces(), &OwnSurfaces::clickSwallowed,
                     [&swallowed](QPointF point, quint32) { swallowed.push_back(point.toPoint()); });
    const QRect editorFrame = windowOf(waylandEditorID)->frame;
    const QRect editorShows = WaylandTestCompositor::rectOfColour(screenshot(), waylandEditorColour);
    ASSERT_FALSE(editorShows.isEmpty()) << "the editor does not show";
    const QPoint clear = clearOfTheWindows();
    ASSERT_FALSE(clear.isNull()) << "no place clear of the windows";
    const QPoint nearTheFrame(editorFrame.center().x(), editorFrame.bottom() - 1);
    const QPoint belowWhatShows(editorFrame.center().x(), editorShows.bottom() + 1);
    const QPoint lastRowShown(editorFrame.center().x(), editorShows.bottom());
    for (const QPoint& point : {clear, nearTheFrame, belowWhatShows, editorFrame.center(), lastRowShown})
        ASSERT_TRUE(click(point));
    ASSERT_TRUE(runUntil([&] { return pressesOf(waylandEditorID).size() >= 2; })) << "a click in the editor is lost";
    // The client's coordinates of the centre: QRect's centre rounds down.
    const QPoint centreInTheEditor(editorFrame.width() / 2 - (editorFrame.width() + 1) % 2,
                                   editorFrame.height() / 2 - (editorFrame.height() + 1) % 2);
    const QPoint lastRowInTheEditor = centreInTheEditor + QPoint(0, lastRowShown.y() - editorFrame.center().y());
    EXPECT_EQ(pressesOf(waylandEditorID),
              (QStringList{QStringLiteral("button 1 %1 %2").arg(centreInTheEditor.x()).arg(centreInTheEditor.y()),
                           QStringLiteral("button 1 %1 %2").arg(lastRowInTheEditor.x()).arg(lastRowInTheEditor.y())}))
        << "the editor shows in " << rectString(editorShows) << ", its frame " << rectString(editorFrame);
    EXPECT_EQ(pressesOf(waylandNotesID), QStringList{});
    EXPECT_EQ(pressesOf(waylandChatID), QStringList{});
    EXPECT_TRUE(runUntil([&] {
        return swallowed == std::vector<QPoint>{clear, nearTheFrame, belowWhatShows};
    })) << "the black took clicks at ["
        <<
        [&] {
            std::string points;
            for (const QPoint& point : swallowed)
                points += " " + rectString(QRect(point, QSize(1, 1)));
            return points;
        }()
        << " ] for " << rectString(QRect(clear, QSize(1, 1))) << ", " << rectString(QRect(nearTheFrame, QSize(1, 1)))
        << " and " << rectString(QRect(belowWhatShows, QSize(1, 1))) << "; the editor shows in "
        << rectString(editorShows) << "; " << listText();
    EXPECT_TRUE(session.isSessionActive());

    // Real clicks on the control bar's settings button and then on the
    // settings' "Bug melden" open the bug-report panel above the black; a
    // click into its text field and the user's typing fill it, and its
    // "Abbrechen" closes it. The settings show in their frame, to its first
    // and last row, and leave Vesk's bars beside them in sight, their
    // shadow over the bars, not the black.
    const auto named = [](const QString& name) {
        return
            [name](const QAbstractButton& button) { return button.text() == name || button.accessibleName() == name; };
    };
    const FilledButton* settings = shown<FilledButton>(named(QStringLiteral("Einstellungen")));
    ASSERT_TRUE(settings) << "the control bar's settings button does not show";
    const QImage beforeTheSettings = screenshot();
    const std::vector<QRect> barsBeforeTheSettings = veskPanels();
    ASSERT_TRUE(clickOnPanel(settings, settings->rect().center())) << "the settings button is not in sight";
    ASSERT_TRUE(runUntil([&] { return shown<StageVeskSettingsControlView>(); })) << "the settings do not open";
    std::string settingsShown = "the settings are no panel of Vesk's";
    EXPECT_TRUE(runUntil([&] {
        const std::vector<QRect> panels = veskPanels();
        const auto opened = std::find_if(panels.begin(), panels.end(), [&](const QRect& panel) {
            return std::find(barsBeforeTheSettings.begin(), barsBeforeTheSettings.end(), panel)
                   == barsBeforeTheSettings.end();
        });
        if (opened == panels.end())
            return false;
        const QImage shot = screenshot();
        // The panel's edge line on its frame's first and last row (its body is black over the black).
        const QRect topRow(opened->topLeft(), QSize(opened->width(), 1));
        const QRect bottomRow(opened->bottomLeft(), QSize(opened->width(), 1));
        settingsShown.clear();
        if (mostlyAsBefore(shot, beforeTheSettings, topRow) || mostlyAsBefore(shot, beforeTheSettings, bottomRow))
            settingsShown += " the settings do not show in their frame " + rectString(*opened) + ";";
        for (const QRect& bar : barsBeforeTheSettings) {
            if (blackenedBeside(beforeTheSettings, shot, bar, *opened))
                settingsShown += " the bar at " + rectString(bar) + " turned black beside the settings at "
                                 + rectString(*opened) + ";";
        }
        return settingsShown.empty();
    })) << settingsShown;
    const FilledButton* bugReport =
        shown<FilledButton>(named(QStringLiteral("Bug melden")), shown<StageVeskSettingsControlView>());
    ASSERT_TRUE(bugReport);
    ASSERT_TRUE(clickOnPanel(bugReport, bugReport->rect().center()))
        << "\"Bug melden\" at " << rectString(QRect(onTheOutput(bugReport, bugReport->rect().center()), QSize(1, 1)))
        << " does not have the pointer; " << listText();
    ASSERT_TRUE(runUntil([&] { return shown<BugReportView>(); })) << "the click on \"Bug melden\" did not reach it";
    QPlainTextEdit* details = shown<QPlainTextEdit>({}, shown<BugReportView>());
    ASSERT_TRUE(details);
    ASSERT_NE(details->window()->focusWidget(), details);
    ASSERT_TRUE(clickOnPanel(details, details->rect().center())) << "the report's text field is not in sight";
    ASSERT_TRUE(runUntil([&] { return details->window()->focusWidget() == details; }))
        << "the click did not put the text field in focus";
    ASSERT_TRUE(typeText(QStringLiteral("Fenster weg")));
    EXPECT_TRUE(runUntil([&] { return details->toPlainText() == QStringLiteral("Fenster weg"); }))
        << "the text field holds \"" << details->toPlainText().toStdString() << "\"";
    const QPushButton* cancel = shown<QPushButton>(named(QStringLiteral("Abbrechen")), shown<BugReportView>());
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(clickOnPanel(cancel, cancel->rect().center())) << "the report's \"Abbrechen\" is not in sight";
    EXPECT_TRUE(runUntil([&] { return !shown<BugReportView>(); })) << "the bug-report panel stays";
    EXPECT_TRUE(session.isSessionActive());

    // The emergency hotkey, pressed as the user presses it, ends the session
    // through the compositor's binding: the black and the bars go.
    const std::vector<QRect> bars = veskPanels();
    const QImage during = screenshot();
    ASSERT_FALSE(during.isNull());
    QElapsedTimer sinceTheKey;
    sinceTheKey.start();
    ASSERT_TRUE(key(QStringLiteral("super+shift+Escape")));
    ASSERT_TRUE(runUntil([&] { return !session.isSessionActive(); })) << "the emergency hotkey did not end the session";
    sayFigure(QStringLiteral("the emergency hotkey ended the session in %1 ms").arg(sinceTheKey.elapsed()));
    EXPECT_TRUE(runUntil([&] { return !blackShows() && veskPanels().empty(); })) << "the black or a bar stays";
    // No bar shows any more where no window lies; sway shows its bare
    // background (grey) wherever no window lies, KWin black. GNOME Shell
    // shows its plain background and its own top bar again: there, a bar
    // that shows is one whose pixels are still as they were in the session.
    QImage shot;
    std::string left;
    const bool whole = runUntil([&] {
        shot = screenshot();
        left.clear();
        std::vector<QRect> windows;
        for (const CompositorWindow& window : desktop->compositor().windows().windows()) {
            if (!window.hidden)
                windows.push_back(window.frame);
        }
        for (const QRect& bar : bars) {
            const bool covered =
                std::any_of(windows.begin(), windows.end(), [&](const QRect& frame) { return frame.intersects(bar); });
            const bool shows = gnomeShell ? mostlyAsBefore(shot, during, bar) : drawsSomething(shot, bar);
            if (!covered && shows)
                left += " a bar shows at " + rectString(bar) + ";";
        }
        if (sway && blackOutside(shot, windows) > 0)
            left += " " + std::to_string(blackOutside(shot, windows)) + " black pixels outside the windows;";
        return left.empty();
    });
    keepScreenshot(shot, QStringLiteral("wayland-session-ended"));
    EXPECT_TRUE(whole) << left << " (gallery: wayland-session-ended-" << compositorName.toStdString() << ".png) "
                       << listText();
}

// The whole session under each compositor of the test beds.
class WaylandSessionEndToEndTest : public ::testing::TestWithParam<WaylandCompositor> { };

TEST_P(WaylandSessionEndToEndTest, RunsASessionOfTheApplicationOnTheCompositor)
{
    runSessionOnTheCompositor(GetParam(), QStringLiteral("WaylandSessionRun.*"));
}

INSTANTIATE_TEST_SUITE_P(EveryCompositor, WaylandSessionEndToEndTest,
                         ::testing::ValuesIn(WaylandTestCompositor::everyDesktopCompositor()), compositorTestName);

} // namespace
} // namespace vesk::platform::testing
