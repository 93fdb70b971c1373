// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwayWindowControl.h"
#include "platform/sway/SwayFixture.h"

using namespace vesk::platform;

using SwayWindowControlTest = SwayFixture;

namespace {

const QRect floatingFrame(200, 150, 400, 300);

// A window put somewhere before it is hidden, and where it must come back.
struct Case {
    QString appId;
    QString setUp;
    std::function<bool(const SwayWindow&)> isBack;
};

bool isTiledOn(const SwayWindow& window, const char* workspace)
{
    return !window.inScratchpad && window.workspace == workspace && !window.floating && window.marks.isEmpty();
}

} // namespace

// Hidden windows go to the scratchpad; shown again (by this process, or by
// the next one from the marks sway kept) each is back on its workspace (a
// name with spaces and quotes too), tiled or floating as it was, a floating
// one at its frame.
TEST_P(SwayWindowControlTest, HiddenWindowsComeBackWhereTheyWere)
{
    const std::vector<Case> cases{
        {"tiled-on-1", {}, [](const SwayWindow& w) { return isTiledOn(w, "1"); }},
        {"tiled-elsewhere", R"(move container to workspace 'mail: "in" box')",
         [](const SwayWindow& w) { return isTiledOn(w, R"(mail: "in" box)"); }},
        {"floating-on-1", QStringLiteral("floating enable, resize set 400 300, move absolute position 200 150"),
         [](const SwayWindow& w) {
             return !w.inScratchpad && w.workspace == "1" && w.floating && w.frame == floatingFrame;
         }},
    };
    SwayWindowControl control(ipc_);
    std::vector<qint64> ids;
    for (const Case& each : cases) {
        const SwayWindow* window = openWindow(each.appId);
        ASSERT_TRUE(window) << each.appId.toStdString();
        ids.push_back(window->id);
        if (!each.setUp.isEmpty()) {
            ASSERT_TRUE(ipc_.runCommand(QStringLiteral("[con_id=%1] %2").arg(window->id).arg(each.setUp)));
        }
    }
    const SwayWindow* staying = openWindow(QStringLiteral("staying"));
    ASSERT_TRUE(staying);
    const qint64 stayingId = staying->id;
    ASSERT_TRUE(waitUntil(ids[2], cases[2].isBack));
    ASSERT_TRUE(windows_.refresh());

    for (qint64 id : ids)
        ASSERT_TRUE(control.hideProcess(windows_.window(id)->pid, windows_.windows()));
    for (qint64 id : ids)
        EXPECT_TRUE(waitUntil(id, [](const SwayWindow& w) { return w.inScratchpad && !w.visible; }));
    EXPECT_FALSE(windows_.window(stayingId)->inScratchpad);

    // The first comes back from this process; the others from the next one's view of sway.
    ASSERT_TRUE(control.showProcess(windows_.window(ids[0])->pid, windows_.windows()));
    SwayIpc nextIpc;
    ASSERT_TRUE(nextIpc.open(sway_.swaySocket()));
    SwayWindowList nextWindows(nextIpc);
    ASSERT_TRUE(nextWindows.start());
    ASSERT_TRUE(SwayWindowControl(nextIpc).showHiddenWindows(nextWindows.windows()));

    for (size_t index = 0; index < cases.size(); ++index)
        EXPECT_TRUE(waitUntil(ids[index], cases[index].isBack)) << cases[index].appId.toStdString();
}

// A window given the focus has it.
TEST_P(SwayWindowControlTest, FocusesAWindow)
{
    const SwayWindow* first = openWindow(QStringLiteral("first"));
    ASSERT_TRUE(first);
    const qint64 firstId = first->id;
    ASSERT_TRUE(openWindow(QStringLiteral("second")));
    ASSERT_TRUE(waitUntil(firstId, [](const SwayWindow& w) { return !w.focused; }));

    ASSERT_TRUE(SwayWindowControl(ipc_).focus(firstId));
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows_.window(firstId)->focused; }, 10000));
}

INSTANTIATE_FOR_EVERY_SWAY(SwayWindowControlTest);
