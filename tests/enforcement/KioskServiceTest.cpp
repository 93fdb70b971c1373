// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/KioskService.h"

#include "LogCapture.h"
#include "platform/PresentationOptionsControlling.h"
#include "platform/simulated/DesktopEventSystem.h"
#include "platform/simulated/DesktopTestScene.h"

using namespace vesk;

namespace {

class KioskServiceTest : public platform::testing::DesktopTestScene {
protected:
    // Only lines logged under the KioskService category are compared, so messages from other
    // categories don't disturb the expected list.
    QStringList kioskLog() const { return logs.messages(QStringLiteral("KioskService")); }

    test::LogCapture logs;
};

TEST_F(KioskServiceTest, ASessionSetsTheKioskOptionsAndTheStopClearsThemAll)
{
    // Options from before the session are not brought back.
    desktop->setPresentationOptions(platform::PresentationAutoHideMenuBar | platform::PresentationDisableForceQuit);
    KioskService kiosk(*desktop);
    kiosk.activate();
    // 314 is hideDock (2) + hideMenuBar (8) + disableAppleMenu (16) + disableProcessSwitching (32)
    // + disableHideApplication (256), the set the log names. The earlier autoHideMenuBar and
    // disableForceQuit are replaced, not merged.
    EXPECT_EQ(desktop->presentationOptions(), 314);
    // A second activate is idempotent: it logs again but sets the same options.
    kiosk.activate();
    EXPECT_EQ(desktop->presentationOptions(), 314);
    kiosk.deactivate();
    EXPECT_EQ(desktop->presentationOptions(), 0);
    EXPECT_EQ(kioskLog(),
              (QStringList{"Activating kiosk mode (current options: [autoHideMenuBar, disableForceQuit])",
                           "Kiosk mode activated — options: [hideDock, hideMenuBar, disableAppleMenu, "
                           "disableProcessSwitching, disableHideApplication]",
                           "Activating kiosk mode (current options: [hideDock, hideMenuBar, disableAppleMenu, "
                           "disableProcessSwitching, disableHideApplication])",
                           "Kiosk mode activated — options: [hideDock, hideMenuBar, disableAppleMenu, "
                           "disableProcessSwitching, disableHideApplication]",
                           "Kiosk mode deactivated — presentationOptions reset to default []"}));
}

TEST_F(KioskServiceTest, WhileVeskIsInFrontTheDockMenuBarAppSwitchingAndHidingAreGone)
{
    const platform::ProcessID vesk = desktop->ownPID();
    desktop->activate(vesk, 0);
    ASSERT_EQ(desktop->frontmostPID(), vesk);
    KioskService kiosk(*desktop);
    kiosk.activate();

    EXPECT_FALSE(desktop->isDockShown());
    EXPECT_FALSE(desktop->isMenuBarShown());
    // With process switching disabled, a command key press sent through the event system leaves
    // Vesk frontmost.
    desktop->events().keyPress(48, platform::EventFlag::command);
    EXPECT_EQ(desktop->frontmostPID(), vesk);
    // hide returns false while disableHideApplication is set, and true once deactivate has cleared
    // it.
    EXPECT_FALSE(desktop->hide(vesk));

    kiosk.deactivate();
    EXPECT_TRUE(desktop->isDockShown());
    EXPECT_TRUE(desktop->isMenuBarShown());
    EXPECT_TRUE(desktop->hide(vesk));
}

TEST(KioskServiceOptionsTextTest, NamesEveryOption)
{
    EXPECT_EQ(KioskService::optionsText(0), "[]");
    // Names follow bit order from 1 up to 256, so 511 sets all nine bits.
    EXPECT_EQ(KioskService::optionsText(511),
              "[autoHideDock, hideDock, autoHideMenuBar, hideMenuBar, disableAppleMenu, disableProcessSwitching, "
              "disableForceQuit, disableSessionTermination, disableHideApplication]");
    // A bit outside the known set is printed as rawValue with its number, after the named ones.
    EXPECT_EQ(KioskService::optionsText(2 | 1024), "[hideDock, rawValue(1024)]");
}

} // namespace
