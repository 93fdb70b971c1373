// SPDX-License-Identifier: GPL-3.0-or-later
#include "SetupModelScene.h"

#include "platform/simulated/DesktopWorkspace.h"
#include "setup/PermissionBannerCard.h"
#include "setup/PermissionBannerView.h"
#include "ui/TextLabel.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>

namespace vesk::test {
namespace {

class PermissionBannerViewTest : public SetupModelScene {
protected:
    // Sets both simulated permissions and then makes the model re-read them, so the banner, which
    // follows the model, shows the new pair. The "test" string only labels the refresh.
    void grant(bool inputMonitoring, bool accessibility)
    {
        desktop.setInputMonitoringGranted(inputMonitoring);
        desktop.setAccessibilityTrusted(accessibility);
        model->refreshInputMonitoringPermission("test");
        model->refreshAccessibilityPermission("test");
    }
};

TEST(PermissionBannerTexts, NameWhatIsMissing)
{
    // Each row gives a permission pair with the expected title, the start of the message and the
    // button label. With both permissions granted, the title and message are expected to be empty.
    struct Case {
        bool inputMonitoring;
        bool accessibility;
        QString title;
        QString messageStart;
        QString button;
    };
    const std::vector<Case> cases{
        {true, true, "", "", "Berechtigung erteilen"},
        {true, false, "Bedienungshilfen erforderlich", "VESK braucht Bedienungshilfen für Minimieren",
         "Berechtigung erteilen"},
        {false, true, "Eingabeüberwachung erforderlich",
         "VESK braucht Eingabeüberwachung für Fensterbuttons, Klick-Blocking und den Notausgang.",
         "Berechtigung erteilen"},
        {false, false, "Eingabeüberwachung und Bedienungshilfen erforderlich",
         "VESK braucht Eingabeüberwachung für Fensterbuttons und Bedienungshilfen", "Berechtigungen erteilen"},
    };
    for (const Case& testCase : cases) {
        const auto texts = PermissionBannerView::texts(testCase.inputMonitoring, testCase.accessibility);
        EXPECT_EQ(texts.title, testCase.title);
        // Emptiness is checked on its own because left(0) of any message is empty, and that alone
        // would match an empty expected start.
        EXPECT_EQ(texts.message.isEmpty(), testCase.messageStart.isEmpty());
        EXPECT_EQ(texts.message.left(testCase.messageStart.size()), testCase.messageStart);
        EXPECT_EQ(texts.requestButton, testCase.button);
    }
    // The table checks only how the message begins, so the accessibility-only message is also
    // checked at its end.
    EXPECT_TRUE(
        PermissionBannerView::texts(true, false).message.endsWith("mit Plus neu hinzufügen und VESK neu starten."));
}

TEST_F(PermissionBannerViewTest, FollowsThePermissionsAndRendersEachMissingState)
{
    model->handleAppear();
    QWidget card;
    card.setAttribute(Qt::WA_StyledBackground);
    card.setStyleSheet("background: rgb(15, 15, 18);");
    card.resize(360, 180);
    // The banner is placed in a PermissionBannerCard inside the plain card widget, whose dark
    // styled background is what the saved images show behind the banner.
    auto* banner = new PermissionBannerView(*model, {});
    auto* frame = new PermissionBannerCard(banner, &card);
    // The gallery directory is created first so that each save() in the loop can succeed.
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    const std::vector<std::tuple<bool, bool, QString, QString>> states{
        {false, false, "Eingabeüberwachung und Bedienungshilfen erforderlich", "neither"},
        {true, false, "Bedienungshilfen erforderlich", "accessibility-missing"},
        {false, true, "Eingabeüberwachung erforderlich", "input-monitoring-missing"},
    };
    // Each state goes through the model, and the button label is compared with texts() for the
    // same pair, so the live view and the static table must agree.
    for (const auto& [inputMonitoring, accessibility, title, name] : states) {
        grant(inputMonitoring, accessibility);
        EXPECT_EQ(banner->title()->text(), title);
        EXPECT_EQ(banner->requestButton()->text(),
                  PermissionBannerView::texts(inputMonitoring, accessibility).requestButton);
        const int width = 320;
        // The frame is laid out 320 wide at the height it asks for at that width. The card then
        // grows to the frame's bottom plus a margin, so each image fits the banner whatever the
        // message length.
        frame->setGeometry(20, 10, width, frame->heightForWidth(width));
        card.resize(360, frame->geometry().bottom() + 9);
        card.show();
        // Pending events are processed so layout has run before the two button widths are compared
        // and the card is grabbed.
        QCoreApplication::processEvents();
        EXPECT_EQ(banner->requestButton()->width(), banner->relaunchButton()->width()) << "equal shares";
        EXPECT_TRUE(card.grab().save(QStringLiteral(VESK_GALLERY_DIR "/permission-banner-%1.png").arg(name)));
    }
}

TEST_F(PermissionBannerViewTest, TheButtonsAskForPermissionsAndRelaunch)
{
    model->handleAppear();
    grant(false, false);
    PermissionBannerView banner(*model);
    // With both permissions missing, one press prompts only for Accessibility and does not request
    // Input Monitoring.
    banner.requestButton()->click();
    EXPECT_EQ(desktop.accessibilityPromptCount(), 1);
    EXPECT_EQ(desktop.inputMonitoringRequestCount(), 0) << "one permission per press, Accessibility first";

    // Once Accessibility is granted and refreshed, the banner switches to the Input Monitoring
    // case, and the next press requests that permission once.
    desktop.setAccessibilityTrusted(true);
    model->refreshAccessibilityPermission("test");
    EXPECT_EQ(banner.title()->text(), "Eingabeüberwachung erforderlich");
    banner.requestButton()->click();
    EXPECT_EQ(desktop.inputMonitoringRequestCount(), 1);

    // The relaunch is measured as one more workspace open request than before the click, not as an
    // absolute count.
    const size_t requests = desktop.workspace().openRequests().size();
    banner.relaunchButton()->click();
    EXPECT_EQ(desktop.workspace().openRequests().size(), requests + 1);
}

} // namespace
} // namespace vesk::test
