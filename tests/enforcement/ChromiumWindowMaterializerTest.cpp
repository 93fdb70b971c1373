// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/ChromiumWindowMaterializer.h"
#include "LogCapture.h"
#include "enforcement/SystemWorkspace.h"
#include "platform/simulated/DesktopTestScene.h"
#include "platform/simulated/DesktopWorkspace.h"

using namespace vesk;
using namespace vesk::platform;

namespace {

// Identifiers are matched exactly: the first test shows that the lowercase spelling is
// unsupported.
const QString chromeID = QStringLiteral("com.google.Chrome");

// A Chromium-family browser that runs with one window, and one that cannot
// start, next to the scene's own browser of another family.
class ChromiumWindowMaterializerTest : public platform::testing::DesktopTestScene {
protected:
    // Chrome already runs with a Docs window, and a new launch gets its window after 0.3 s. Brave
    // fails every launch with the given error.
    void SetUp() override
    {
        DesktopScenario scenario = twoDisplayScenario();
        BundleSpec chrome = bundle("/Applications/Chrome.app", chromeID, "Chrome");
        chrome.launch.windowDelay = 0.3;
        chrome.launch.windows = {window("New Tab", QRectF(300, 120, 900, 600))};
        BundleSpec brave = bundle("/Applications/Brave.app", "com.brave.Browser", "Brave");
        brave.launch.launchError = QStringLiteral("The application is damaged.");
        scenario.bundles.insert(scenario.bundles.end(), {chrome, brave});
        ApplicationSpec running;
        running.bundleIdentifier = chromeID;
        running.windows = {window("Docs", QRectF(100, 100, 800, 500))};
        scenario.applications.push_back(running);
        build(scenario);
        // The materializer opens applications through a SystemWorkspace over the simulated
        // workspace, so each open it asks for shows up in openRequests.
        materializer.emplace(std::make_shared<SystemWorkspace>(desktop->workspace()));
    }

    std::optional<QUrl> urlOf(const QString& bundleID) { return desktop->workspace().urlForApplication(bundleID); }
    // Every open request the workspace has received, in order.
    const std::vector<OpenRequest>& requests() { return desktop->workspace().openRequests(); }

    std::optional<ChromiumWindowMaterializer> materializer;
    test::LogCapture logs;
};

TEST_F(ChromiumWindowMaterializerTest, OtherApplicationsAreUnsupportedAndAMissingLocationFailsWithoutARequest)
{
    // These identifiers are unsupported whatever URL comes with them, and the case of an
    // identifier counts.
    for (const QString id : {"com.example.browser", "org.mozilla.firefox", "com.google.chrome"})
        EXPECT_EQ(materializer->materialize(id, urlOf("com.example.browser"), "reveal"),
                  WindowMaterializationOutcome::unsupported())
            << id.toStdString();
    EXPECT_TRUE(logs.contains("Materialization unsupported — bundleID=org.mozilla.firefox, reason=reveal"));

    // A supported browser without a URL fails before any open request is made.
    EXPECT_EQ(materializer->materialize(chromeID, std::nullopt, "reveal"),
              WindowMaterializationOutcome::failed("missing app URL"));
    EXPECT_TRUE(
        logs.contains("Materialization failed — bundleID=com.google.Chrome, reason=reveal, error=missing app URL"));
    EXPECT_TRUE(requests().empty());
}

TEST_F(ChromiumWindowMaterializerTest, ARunningBrowserIsOpenedAgainForANewBlankWindow)
{
    // Six bundle identifiers are supported by default.
    EXPECT_EQ(materializer->supportedBundleIDs().size(), 6u);
    const QUrl url = urlOf(chromeID).value();
    // The outcome is "requested" as soon as the open is asked for; the open itself completes
    // later.
    EXPECT_EQ(materializer->materialize(chromeID, url, "recovery:sessionStart"),
              WindowMaterializationOutcome::requested());
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].applicationURL, url);
    EXPECT_TRUE(requests()[0].configuration.activates);
    EXPECT_TRUE(requests()[0].configuration.createsNewApplicationInstance);
    // A new instance is requested, with arguments asking the browser for a new blank window.
    EXPECT_EQ(requests()[0].configuration.arguments, (QStringList{"--new-window", "about:blank"}));
    EXPECT_TRUE(logs.contains(QStringLiteral("Materialization requested — bundleID=com.google.Chrome, "
                                             "reason=recovery:sessionStart, appURL=%1, strategy=chromiumNewWindow")
                                  .arg(url.path())));

    // One second covers Chrome's 0.3 s window delay before the completion handlers run.
    scheduler.advance(1);
    desktop->workspace().waitForCompletions();
    // The open adds one window to the running Chrome process, which owns both afterwards.
    EXPECT_EQ(desktop->windowsOf(pidOf(chromeID)).size(), 2u) << "one more window, no second process";
    EXPECT_TRUE(logs.contains("Materialization openApplication completed — bundleID=com.google.Chrome, "
                              "reason=recovery:sessionStart"));
}

TEST_F(ChromiumWindowMaterializerTest, AFailedOpenIsOnlyLoggedAsAnError)
{
    // The launch error does not change the outcome, because "requested" is returned before the
    // open fails.
    EXPECT_EQ(materializer->materialize("com.brave.Browser", urlOf("com.brave.Browser"), "reveal"),
              WindowMaterializationOutcome::requested());
    desktop->workspace().waitForCompletions();
    const auto entries = logs.entries();
    const auto failure = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.message.startsWith("Materialization openApplication failed");
    });
    ASSERT_NE(failure, entries.end());
    // The failure surfaces only as this critical-level log line.
    EXPECT_EQ(failure->type, QtCriticalMsg);
    EXPECT_EQ(failure->message, "Materialization openApplication failed — bundleID=com.brave.Browser, reason=reveal, "
                                "error=The application is damaged.");
}


// A desktop that knows its browsers by desktop file says which ones are
// supported; the bundle identifiers then count for nothing.
TEST_F(ChromiumWindowMaterializerTest, ADesktopThatKnowsItsBrowsersSaysWhichOnesAreSupported)
{
    // With a predicate, the predicate alone decides support and replaces the default identifiers.
    ChromiumWindowMaterializer desktopBrowsers(std::make_shared<SystemWorkspace>(desktop->workspace()),
                                               [](const QString& id) { return id == QStringLiteral("firefox-esr"); });
    // The URL belongs to Chrome, yet the request goes out, since firefox-esr passes the predicate.
    EXPECT_EQ(desktopBrowsers.materialize("firefox-esr", urlOf(chromeID), "reveal"),
              WindowMaterializationOutcome::requested());
    EXPECT_EQ(desktopBrowsers.materialize(chromeID, urlOf(chromeID), "reveal"),
              WindowMaterializationOutcome::unsupported());
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].configuration.arguments, (QStringList{"--new-window", "about:blank"}));
}

} // namespace
