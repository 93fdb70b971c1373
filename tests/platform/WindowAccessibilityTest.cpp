// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowAccessibility.h"

#include "platform/simulated/DesktopAccessibility.h"
#include "platform/simulated/DesktopAccessibilityScene.h"

#include <QSizeF>

using namespace vesk;
using namespace vesk::platform;
using vesk::platform::testing::DesktopAccessibilityScene;

namespace {

// The accessibility API's core, over the simulated desktop.
using WindowAccessibilityTest = DesktopAccessibilityScene;

// Setting minimized takes the window off the on-screen list but keeps it in the full list and
// among the app's accessibility windows.
TEST_F(WindowAccessibilityTest, MinimisingThroughAccessibilityLeavesTheOnScreenListOnly)
{
    const AXElement editorWindow = windowElement("com.example.editor");
    EXPECT_EQ(ax().setAttributeValue(editorWindow, AXName::minimized, true), AXError::success);
    EXPECT_FALSE(listed(editorWindow.window, onScreen));
    EXPECT_TRUE(listed(editorWindow.window, allWindows));
    // Still an accessibility window, now read as minimised.
    const QVariantList windows = read(app("com.example.editor"), AXName::windows).toList();
    // The editor has exactly one window in this scene, so the list holds just that window.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].value<AXElement>(), editorWindow);
    EXPECT_TRUE(read(editorWindow, AXName::minimized).toBool());

    // Un-minimising restores the window to the on-screen list and puts it in front, where the
    // first title is the editor's "notes.txt".
    EXPECT_EQ(ax().setAttributeValue(editorWindow, AXName::minimized, false), AXError::success);
    EXPECT_TRUE(listed(editorWindow.window, onScreen));
    EXPECT_EQ(listedTitles(onScreen).value(0), "notes.txt"); // comes back in front
}

// position is the window's top-left corner. Setting position and then size gives bounds (1500, 40,
// 1000, 700), which the desktop counts as lying on display 1.
TEST_F(WindowAccessibilityTest, PositionAndSizeMoveTheWindowInTopLeftCoordinates)
{
    const AXElement browser = windowElement("com.example.browser");
    EXPECT_EQ(read(browser, AXName::position).toPointF(), QPointF(300, 200));
    EXPECT_EQ(read(browser, AXName::size).toSizeF(), QSizeF(800, 500));
    EXPECT_EQ(ax().setAttributeValue(browser, AXName::position, QPointF(1500, 40)), AXError::success);
    EXPECT_EQ(ax().setAttributeValue(browser, AXName::size, QSizeF(1000, 700)), AXError::success);
    EXPECT_EQ(desktop->window(browser.window)->bounds, QRectF(1500, 40, 1000, 700));
    EXPECT_EQ(desktop->displayIndexOfWindow(*desktop->window(browser.window)), 1);
}

// One attempt to set an attribute: an optional step that changes the desktop first, the attribute
// and value to set, and the code expected back.
struct ErrorCase {
    const char* name;
    // Receives the desktop and the editor's process ID. A null step leaves the scene as it is.
    std::function<void(SimulatedDesktop&, ProcessID)> arrange;
    QString attribute;
    QVariant value;
    AXError expected;
};

// Joins the scene fixture with a parameter, so every ErrorCase runs against a fresh scene.
class WindowAccessibilityErrorTest : public WindowAccessibilityTest,
                                     public ::testing::WithParamInterface<ErrorCase> { };

TEST_P(WindowAccessibilityErrorTest, SettingAnAttributeAnswersThePlatformsCode)
{
    const ErrorCase& c = GetParam();
    const ProcessID editor = pidOf("com.example.editor");
    const AXElement element = windowElement("com.example.editor");
    // The bounds are read before arrange, because a terminated process takes its window away.
    const QRectF before = desktop->window(element.window)->bounds;
    if (c.arrange)
        c.arrange(*desktop, editor);
    EXPECT_EQ(ax().setAttributeValue(element, c.attribute, c.value), c.expected);
    // A refused set must leave the bounds as they were. The check is skipped when the window is
    // gone, as after forceTerminate.
    if (c.expected != AXError::success && desktop->window(element.window)) {
        EXPECT_EQ(desktop->window(element.window)->bounds, before);
    }
}

// The cases map failures to codes: untrusted accessibility gives apiDisabled, a terminated process
// invalidUIElement, and an unresponsive one cannotComplete. A string where a point is needed gives
// illegalArgument, and the read-only title or an unknown attribute gives attributeUnsupported.
INSTANTIATE_TEST_SUITE_P(
    Codes, WindowAccessibilityErrorTest,
    ::testing::Values(ErrorCase{"untrusted", [](SimulatedDesktop& d, ProcessID) { d.setAccessibilityTrusted(false); },
                                AXName::position, QPointF(1, 1), AXError::apiDisabled},
                      ErrorCase{"terminated", [](SimulatedDesktop& d, ProcessID pid) { d.forceTerminate(pid); },
                                AXName::position, QPointF(1, 1), AXError::invalidUIElement},
                      ErrorCase{"hung",
                                [](SimulatedDesktop& d, ProcessID pid) { d.setAccessibilityResponsive(pid, false); },
                                AXName::position, QPointF(1, 1), AXError::cannotComplete},
                      ErrorCase{"wrongType", nullptr, AXName::position, QString("10,10"), AXError::illegalArgument},
                      ErrorCase{"readOnly", nullptr, AXName::title, QString("x"), AXError::attributeUnsupported},
                      ErrorCase{"unknown", nullptr, "AXNoSuchThing", true, AXError::attributeUnsupported},
                      ErrorCase{"success", nullptr, AXName::position, QPointF(5, 5), AXError::success}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A window whose accessibilityWritable is false refuses minimising with cannotComplete and stays
// on screen. Its close button can still be read, but pressing it is refused the same way.
TEST_F(WindowAccessibilityTest, RefusingWindowKeepsItsStateAndSaysCannotComplete)
{
    WindowSpec locked = window("locked", QRectF(10, 400, 300, 200));
    locked.accessibilityWritable = false;
    const ProcessID editor = pidOf("com.example.editor");
    const AXElement element{AXElement::Kind::window, editor, desktop->addWindow(editor, locked)};
    EXPECT_EQ(ax().setAttributeValue(element, AXName::minimized, true), AXError::cannotComplete);
    EXPECT_TRUE(listed(element.window, onScreen));
    QVariant close;
    ASSERT_EQ(ax().copyAttributeValue(element, AXName::closeButton, &close), AXError::success);
    EXPECT_EQ(ax().performAction(close.value<AXElement>(), AXName::pressAction), AXError::cannotComplete);
}

// A hit test at the centre of each title-bar button's frame must find that button. The button must
// have the window as its parent, the expected subrole, and a frame equal to buttonFrame; the zoom
// button's subrole is the full-screen one.
TEST_F(WindowAccessibilityTest, TitleBarButtonsAreFoundUnderThePointAndPressed)
{
    const AXElement browser = windowElement("com.example.browser");
    const QRectF bounds = desktop->window(browser.window)->bounds;
    const AXElement application = app("com.example.browser");

    struct Hit {
        AXElement::Kind kind;
        QString subrole;
    };
    for (const Hit& hit :
         {Hit{AXElement::Kind::closeButton, "AXCloseButton"}, Hit{AXElement::Kind::minimizeButton, "AXMinimizeButton"},
          Hit{AXElement::Kind::zoomButton, "AXFullScreenButton"}}) {
        // buttonFrame derives a button's rectangle from the window's bounds, the same frame the
        // simulated hit test answers to.
        const QRectF frame = DesktopAccessibility::buttonFrame(hit.kind, bounds);
        AXElement found;
        ASSERT_EQ(ax().copyElementAtPosition(application, frame.center(), &found), AXError::success);
        EXPECT_EQ(found.kind, hit.kind);
        EXPECT_EQ(read(found, AXName::subrole).toString(), hit.subrole);
        EXPECT_EQ(read(found, AXName::parent).value<AXElement>(), browser);
        EXPECT_EQ(QRectF(read(found, AXName::position).toPointF(), read(found, AXName::size).toSizeF()), frame);
    }
    // Content of the window: the window itself; the editor's window behind: no element of the editor.
    AXElement found;
    // (600, 500) lies inside the browser's (300, 200, 800, 500) bounds but off its buttons, so the
    // hit is the window element itself.
    ASSERT_EQ(ax().copyElementAtPosition(application, QPointF(600, 500), &found), AXError::success);
    EXPECT_EQ(found, browser);
    EXPECT_EQ(ax().copyElementAtPosition(app("com.example.editor"), QPointF(400, 300), &found), AXError::noValue);

    QVariant zoom;
    ASSERT_EQ(ax().copyAttributeValue(browser, AXName::zoomButton, &zoom), AXError::success);
    // Pressing zoom makes the window full screen at (0, 0, 1440, 900). Setting fullScreen back to
    // false restores the bounds read at the start.
    EXPECT_EQ(ax().performAction(zoom.value<AXElement>(), AXName::pressAction), AXError::success);
    EXPECT_TRUE(read(browser, AXName::fullScreen).toBool());
    EXPECT_EQ(desktop->window(browser.window)->bounds, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(ax().setAttributeValue(browser, AXName::fullScreen, false), AXError::success);
    EXPECT_EQ(desktop->window(browser.window)->bounds, bounds);

    QVariant close;
    ASSERT_EQ(ax().copyAttributeValue(browser, AXName::closeButton, &close), AXError::success);
    // Pressing close removes the window, so a second press on the same button element gives
    // invalidUIElement.
    EXPECT_EQ(ax().performAction(close.value<AXElement>(), AXName::pressAction), AXError::success);
    EXPECT_FALSE(desktop->window(browser.window));
    EXPECT_EQ(ax().performAction(close.value<AXElement>(), AXName::pressAction), AXError::invalidUIElement);
}

TEST_F(WindowAccessibilityTest, ApplicationAttributesRaiseHideAndFocus)
{
    const ProcessID editor = pidOf("com.example.editor");
    const AXElement application = app("com.example.editor");
    const AXElement first = windowElement("com.example.editor");
    const WindowNumber second = desktop->addWindow(editor, window("second.txt", QRectF(10, 10, 300, 300)));
    // Before any change, the window added last reads as the app's main window.
    EXPECT_EQ(read(application, AXName::mainWindow).value<AXElement>().window, second);

    // Setting mainWindow to the first window also moves focus there and marks that window as main.
    EXPECT_EQ(ax().setAttributeValue(application, AXName::mainWindow, QVariant::fromValue(first)), AXError::success);
    EXPECT_EQ(read(application, AXName::focusedWindow).value<AXElement>(), first);
    EXPECT_TRUE(read(first, AXName::main).toBool());

    EXPECT_EQ(ax().setAttributeValue(application, AXName::frontmost, true), AXError::success);
    EXPECT_EQ(desktop->frontmostPID(), editor);
    EXPECT_TRUE(read(application, AXName::frontmost).toBool());

    desktop->raiseWindow(firstWindowOf("com.example.browser"));
    // The browser is raised first, so the raise action must bring the editor's window back in
    // front. An action the window lacks gives actionUnsupported.
    EXPECT_EQ(ax().performAction(first, AXName::raiseAction), AXError::success);
    EXPECT_EQ(listedTitles(onScreen).value(0), "notes.txt");
    EXPECT_EQ(ax().performAction(first, "AXShowMenu"), AXError::actionUnsupported);

    // Hiding the app through its attribute marks the app hidden and takes its windows off screen.
    EXPECT_EQ(ax().setAttributeValue(application, AXName::hidden, true), AXError::success);
    EXPECT_TRUE(desktop->application(editor)->hidden);
    EXPECT_FALSE(listed(first.window, onScreen));
}

} // namespace
