// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopAccessibility.h"

#include "DesktopAccessibilityScene.h"
#include "platform/OwnWindowSpec.h"
#include "platform/WindowLevel.h"

using namespace vesk;
using namespace vesk::platform;
using vesk::platform::testing::DesktopAccessibilityScene;

namespace {

// What the simulated desktop answers the accessibility API in its own way:
// Spaces, click-through windows, injected refusals and the trust prompt.
class DesktopAccessibilityTest : public DesktopAccessibilityScene {
protected:
    // Tests the simulated DesktopAccessibility: backend() reaches the desktop's backend object so
    // refusals can be injected, alongside ax() from the shared scene.
    DesktopAccessibility& backend() { return desktop->accessibilityBackend(); }
};

TEST_F(DesktopAccessibilityTest, WindowsOnAnotherSpaceAreNotAccessibilityWindows)
{
    const ProcessID editor = pidOf("com.example.editor");
    WindowSpec elsewhere = window("other.txt", QRectF(50, 50, 400, 300));
    // The window goes on the second Space, which switchToSpace below selects through
    // displays()[0].spaceIDs[1]; until then only the first window is listed.
    elsewhere.space = 1;
    desktop->addWindow(editor, elsewhere);
    EXPECT_EQ(read(app("com.example.editor"), AXName::windows).toList().size(), 1);
    desktop->switchToSpace(desktop->displays()[0].spaceIDs[1]);
    const QVariantList windows = read(app("com.example.editor"), AXName::windows).toList();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(read(windows[0].value<AXElement>(), AXName::title).toString(), "other.txt");
}

TEST_F(DesktopAccessibilityTest, AnInjectedRefusalAnswersAfterTheGivenSuccessesUntilCleared)
{
    const AXElement window = windowElement("com.example.editor");
    // The trailing 1 lets one position setting through before the refusal starts; the hidden
    // refusal below has no count, so it refuses from the first call.
    backend().refuseSetting(window, AXName::position, AXError::cannotComplete, 1);
    backend().refuseSetting(app("com.example.editor"), AXName::hidden, AXError::failure);

    EXPECT_EQ(ax().setAttributeValue(window, AXName::position, QPointF(10, 20)), AXError::success);
    // Size is a different attribute and is not refused, so the window ends at the first position
    // with the new size, as checked two lines down.
    EXPECT_EQ(ax().setAttributeValue(window, AXName::size, QSizeF(300, 200)), AXError::success);
    EXPECT_EQ(ax().setAttributeValue(window, AXName::position, QPointF(30, 40)), AXError::cannotComplete);
    EXPECT_EQ(desktop->window(window.window)->bounds, QRectF(10, 20, 300, 200));
    EXPECT_EQ(ax().setAttributeValue(app("com.example.editor"), AXName::hidden, true), AXError::failure);
    // Refusals belong to the element they were set on, so the browser application still hides.
    EXPECT_EQ(ax().setAttributeValue(app("com.example.browser"), AXName::hidden, true), AXError::success);

    backend().clearRefusals();
    // Once the refusals are cleared, the position that was refused before is set.
    EXPECT_EQ(ax().setAttributeValue(window, AXName::position, QPointF(30, 40)), AXError::success);
}

TEST_F(DesktopAccessibilityTest, HitTestGoesThroughWindowsThatLetClicksThrough)
{
    OwnWindowSpec overlay;
    // It sits above the shielding level and covers the whole 1440 by 900 screen, so it lies over
    // the browser.
    overlay.level = shieldingWindowLevel() + 1;
    overlay.frame = QRectF(0, 0, 1440, 900);
    overlay.ignoresMouseEvents = true;
    desktop->addOwnWindow(overlay);
    const AXElement browser = windowElement("com.example.browser");
    // The close button's frame follows from the window bounds alone, and the point tested is its
    // center.
    const QRectF closeFrame =
        DesktopAccessibility::buttonFrame(AXElement::Kind::closeButton, desktop->window(browser.window)->bounds);
    AXElement found;
    ASSERT_EQ(ax().copyElementAtPosition(app("com.example.browser"), closeFrame.center(), &found), AXError::success);
    EXPECT_EQ(found.kind, AXElement::Kind::closeButton);

    // A window of Vesk's that takes clicks hides what lies behind it.
    overlay.ignoresMouseEvents = false;
    // The overlay is added again, this time taking clicks, and the hit test over the browser now
    // finds nothing.
    desktop->addOwnWindow(overlay);
    EXPECT_EQ(ax().copyElementAtPosition(app("com.example.browser"), closeFrame.center(), &found), AXError::noValue);
}

TEST_F(DesktopAccessibilityTest, TrustPromptIsCountedAndMayGrant)
{
    desktop->setAccessibilityTrusted(false);
    // Asking without a prompt leaves the count at zero; asking with one is counted even when trust
    // is refused.
    EXPECT_FALSE(ax().isProcessTrustedWithOptions(false));
    EXPECT_EQ(desktop->accessibilityPromptCount(), 0);
    EXPECT_FALSE(ax().isProcessTrustedWithOptions(true));
    EXPECT_EQ(desktop->accessibilityPromptCount(), 1);
    desktop->setGrantsPermissionsOnRequest(true);
    // With grants on request, the prompting call itself grants trust, and the trust stays
    // afterwards.
    EXPECT_TRUE(ax().isProcessTrustedWithOptions(true));
    EXPECT_TRUE(ax().isProcessTrusted());
}

} // namespace
