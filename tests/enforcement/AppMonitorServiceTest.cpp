// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/AppMonitorService.h"
#include "LogCapture.h"
#include "QtPrinters.h"
#include "platform/simulated/DesktopTestScene.h"
#include "platform/simulated/DesktopWorkspace.h"

using namespace vesk;
using namespace vesk::platform;

namespace {

const QString editorID = QStringLiteral("com.example.editor");
const QString browserID = QStringLiteral("com.example.browser");
const QString chatID = QStringLiteral("com.example.chat");
const QString menuID = QStringLiteral("com.example.menu");
const QString agentID = QStringLiteral("com.example.agent");

// The editor (allowed in every test) and the browser (in front) run with a
// menu-bar helper (accessory) and a background agent (prohibited); the chat
// application and a second helper are installed but not running. Virtual time.
class AppMonitorServiceTest : public platform::testing::DesktopTestScene {
protected:
    // Chat and the second helper are bundles that can be opened but are not started, while the
    // menu helper and the agent are added as running applications. build() must come before the
    // monitor is made, since the monitor takes the built desktop's workspace.
    void SetUp() override
    {
        DesktopScenario scenario = twoDisplayScenario();
        BundleSpec chat = bundle("/Applications/Chat.app", chatID, "Chat");
        chat.launch.windows = {window("Chat", QRectF(200, 150, 700, 600))};
        BundleSpec helper = bundle("/Applications/Helper.app", "com.example.helper", "Helper");
        helper.launch.activationPolicy = ActivationPolicy::accessory;
        scenario.bundles.insert(scenario.bundles.end(), {chat, helper});
        ApplicationSpec menu;
        menu.bundleIdentifier = menuID;
        menu.activationPolicy = ActivationPolicy::accessory;
        ApplicationSpec agent;
        agent.bundleIdentifier = agentID;
        agent.activationPolicy = ActivationPolicy::prohibited;
        scenario.applications.insert(scenario.applications.end(), {menu, agent});
        build(scenario);

        // The last argument is the bundle identifier the monitor treats as its own; the first test
        // checks that this application is never hidden.
        monitor.emplace(scheduler, scheduler, desktop->workspace(), QStringLiteral("com.vesk.app"));
        // Each hide the monitor reports through this handler is recorded. Sweeps report none, so
        // only launches and applications coming forward land here.
        monitor->setDisallowedAppHiddenHandler([this](const QString& id) { hiddenReports.append(id); });
        // Decision requests are kept as two parallel lists, names and processes, so a test can
        // check which process a request belongs to.
        monitor->setAppLaunchNeedingDecisionHandler([this](const QString& id, ProcessID pid) {
            decisionRequests.append(id);
            decisionProcesses.push_back(pid);
        });
    }

    // Reads the hidden flag of the running application with that identifier, so the application
    // must be running when this is called.
    bool isHidden(const QString& bundleID) const { return desktop->runningApplication(bundleID)->hidden; }
    void launch(const QString& bundleID)
    {
        // Opens the bundle with default options; value() presumes the bundle is installed. The 0.2
        // s advance lets the launch and its notifications arrive before the test looks.
        desktop->workspace().openApplication(desktop->workspace().urlForApplication(bundleID).value(),
                                             OpenConfiguration{}, nullptr);
        scheduler.advance(0.2);
    }
    // Starts one more process of a running application; its process.
    ProcessID launchAnotherInstance(const QString& bundleID)
    {
        // Records every running process first, so the one started below can be told apart by its
        // new identifier.
        std::set<ProcessID> before;
        for (const auto& application : desktop->workspace().runningApplications())
            before.insert(application->processIdentifier());
        OpenConfiguration configuration;
        // Asks for a separate process even though the application already runs.
        configuration.createsNewApplicationInstance = true;
        desktop->workspace().openApplication(desktop->workspace().urlForApplication(bundleID).value(), configuration,
                                             nullptr);
        scheduler.advance(0.2);
        for (const auto& application : desktop->workspace().runningApplications()) {
            if (!before.contains(application->processIdentifier()))
                return application->processIdentifier();
        }
        // No new process appeared; callers assert against 0.
        return 0;
    }
    // Brings an application forward and lets the notification arrive.
    void bringForward(const QString& bundleID)
    {
        // runPending delivers the notification without moving virtual time, so click windows and
        // throttling are not affected.
        desktop->activate(pidOf(bundleID), 0);
        scheduler.runPending();
    }
    QStringList logLines() const { return logs.messages("AppMonitorService"); }

    // The monitor is held in an optional because it can only be built after build() has made the
    // workspace.
    std::optional<AppMonitorService> monitor;
    QStringList hiddenReports;
    QStringList decisionRequests;
    std::vector<ProcessID> decisionProcesses;
    test::LogCapture logs;
};

TEST_F(AppMonitorServiceTest, ActivationHidesRegularAndAccessoryAppsButNeverAllowedOwnOrBackgroundOnes)
{
    // The menu-bar helper is made to refuse hiding, to show how a failed hide is logged and
    // counted.
    desktop->setRefusesHide(pidOf(menuID), true);
    monitor->activate({editorID});

    EXPECT_TRUE(isHidden(browserID));
    // Finder is a regular application that is not allowed, so it is hidden like the browser.
    EXPECT_TRUE(isHidden("com.apple.finder"));
    EXPECT_FALSE(isHidden(menuID)) << "it refused";
    EXPECT_FALSE(isHidden(editorID));
    EXPECT_FALSE(isHidden(agentID));
    // The Dock and our own application stay visible although neither is on the allowlist.
    EXPECT_FALSE(isHidden("com.apple.dock"));
    EXPECT_FALSE(isHidden("com.vesk.app"));
    EXPECT_TRUE(logLines().contains("AppMonitor activated — 1 apps allowed, runningAtActivation=7"));
    EXPECT_TRUE(
        logLines().contains("Hiding running app: com.example.menu, policy=1, reason=activation, success=false"));
    // 3 = the browser, Finder and the menu helper, whose hide was tried and failed.
    EXPECT_TRUE(logLines().contains("Hidden 3 disallowed apps — reason=activation")) << "a failed hide counts too";
    EXPECT_TRUE(hiddenReports.isEmpty()) << "sweeps report nothing";
    EXPECT_TRUE(decisionRequests.isEmpty());
}

// A window manager that cannot hide fails every sweep: that is said when it
// first fails, again only after a hide of the application worked in between.
TEST_F(AppMonitorServiceTest, AHideThatKeepsFailingIsLoggedOnceUntilItWorks)
{
    const QString failed = "Hiding running app: com.example.menu, policy=1, reason=periodic, success=false";
    const QString worked = "Hiding running app: com.example.menu, policy=1, reason=periodic, success=true";
    desktop->setRefusesHide(pidOf(menuID), true);
    monitor->activate({editorID});
    logs.clear();

    // Five one-second sweeps each try the same three applications. The menu's repeated failure
    // stays silent, while the browser's hide is logged every time.
    scheduler.advance(5.0);
    EXPECT_EQ(logLines().filter("Hidden 3 disallowed apps — reason=periodic").size(), 5) << "every sweep tries";
    EXPECT_EQ(logLines().filter("Hiding running app: com.example.menu").size(), 0) << "said at activation already";
    EXPECT_EQ(logLines().filter("Hiding running app: com.example.browser").size(), 5);

    // With the refusal lifted, the next sweep's success is logged once, and that success re-arms
    // the failure message.
    desktop->setRefusesHide(pidOf(menuID), false);
    scheduler.advance(1.0);
    EXPECT_EQ(logLines().filter(worked).size(), 1);
    // Unhiding and refusing again makes the following three sweeps fail; only the first of them is
    // logged.
    desktop->unhide(pidOf(menuID));
    desktop->setRefusesHide(pidOf(menuID), true);
    scheduler.advance(3.0);
    EXPECT_EQ(logLines().filter(failed).size(), 1) << "failing again is said again, once";

    // Deactivating forgets which failures were already reported.
    monitor->deactivate();
    logs.clear();
    monitor->activate({editorID});
    EXPECT_TRUE(
        logLines().contains("Hiding running app: com.example.menu, policy=1, reason=activation, success=false"))
        << "a new session says it anew";
}

TEST_F(AppMonitorServiceTest, AnEmptyAllowlistHidesEveryVisibleApplicationButOurs)
{
    // With nothing allowed, even the editor is hidden; the background agent and our own process
    // stay untouched.
    monitor->activate({});
    EXPECT_TRUE(isHidden(editorID));
    EXPECT_TRUE(isHidden(browserID));
    EXPECT_TRUE(isHidden(menuID));
    EXPECT_FALSE(isHidden(agentID));
    EXPECT_FALSE(desktop->application(desktop->ownPID())->hidden);
}

TEST_F(AppMonitorServiceTest, SweepsEverySecondAndThrottlesOtherRequestsForEightTenths)
{
    monitor->activate({editorID});
    // Undoes the activation's hide so the first periodic sweep, one second later, has something to
    // do.
    desktop->unhide(pidOf(browserID));
    scheduler.advance(1.0);
    EXPECT_TRUE(isHidden(browserID)) << "the periodic sweep";
    EXPECT_TRUE(logLines().contains("Enforcing AppMonitor allowlist — reason=periodic"));

    // At t = 1.5 s it is 500 ms since the periodic sweep, below the 800 ms limit, so the request
    // is skipped. A periodic sweep therefore counts as the last sweep for throttling.
    scheduler.advance(0.5);
    monitor->enforceAllowlist("allowedAppRecovery:sessionStart");
    EXPECT_TRUE(logLines().contains(
        "enforceAllowlist skipped — throttled, reason=allowedAppRecovery:sessionStart, msSinceLast=500"));
    // At t = 1.8 s exactly 800 ms have passed since the periodic sweep, which is enough for the
    // request to run.
    scheduler.advance(0.3);
    monitor->enforceAllowlist("allowedAppRecovery:sessionStart");
    EXPECT_TRUE(logLines().contains("Enforcing AppMonitor allowlist — reason=allowedAppRecovery:sessionStart"));

    logs.clear();
    // At t = 2.0 s the periodic sweep runs although only 200 ms have passed since the requested
    // one.
    scheduler.advance(0.2);
    EXPECT_TRUE(logLines().contains("Enforcing AppMonitor allowlist — reason=periodic")) << "never throttled";
    // This request comes 0 ms after the periodic sweep at t = 2.0 s, so it is skipped.
    monitor->enforceAllowlist("again");
    EXPECT_TRUE(logLines().contains("enforceAllowlist skipped — throttled, reason=again, msSinceLast=0"));
}

TEST_F(AppMonitorServiceTest, TheFirstRequestedSweepIsNeverThrottledAndActivationDoesNotCountAsOne)
{
    monitor->activate({editorID});
    // Right after activate, which did sweep, a request still runs: the activation sweep does not
    // start the throttle.
    monitor->enforceAllowlist("first");
    EXPECT_TRUE(logLines().contains("Enforcing AppMonitor allowlist — reason=first"));
    // This update comes 0 ms after the requested sweep yet sweeps at once. 2 = Finder and the menu
    // helper, now that the browser is allowed.
    monitor->updateAllowlist({editorID, browserID});
    EXPECT_TRUE(logLines().contains("AppMonitor allowlist updated — 2 apps allowed"));
    EXPECT_TRUE(logLines().contains("Hidden 2 disallowed apps — reason=allowlistUpdate")) << "not throttled";
}

TEST_F(AppMonitorServiceTest, WhileInactiveItOnlyStoresTheAllowlistAndLogs)
{
    // While inactive, a requested sweep is only logged.
    monitor->enforceAllowlist("allowedAppRecovery:x");
    EXPECT_EQ(logLines(), QStringList{"Ignoring enforceAllowlist while inactive — reason=allowedAppRecovery:x"});
    // The allowlist is stored, but nothing is hidden until activation.
    monitor->updateAllowlist({editorID});
    EXPECT_EQ(monitor->allowedBundleIDs(), std::set<QString>{editorID});
    EXPECT_FALSE(isHidden(browserID));

    monitor->activate({editorID});
    // deactivate clears the stored allowlist.
    monitor->deactivate();
    EXPECT_EQ(monitor->allowedBundleIDs(), std::set<QString>{});
    desktop->unhide(pidOf(browserID));
    // After deactivate, neither an application coming forward nor three seconds of time lead to a
    // sweep, a log line or a report.
    bringForward(browserID);
    logs.clear();
    scheduler.advance(3);
    EXPECT_FALSE(isHidden(browserID)) << "no observer and no timer after deactivate";
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_TRUE(hiddenReports.isEmpty());
}

TEST_F(AppMonitorServiceTest, ALaunchIsHiddenAndAsksForADecisionOnceUntilTheCoreClearsIt)
{
    monitor->activate({editorID});
    // Chat is a regular application that is not allowed and was not running at activation. It is
    // hidden at once, and a decision is asked for along with its process.
    launch(chatID);
    EXPECT_TRUE(isHidden(chatID));
    EXPECT_EQ(decisionRequests, QStringList{chatID});
    EXPECT_EQ(decisionProcesses, std::vector<ProcessID>{pidOf(chatID)}) << "the launched process comes with it";
    // Chat is reported twice: once for its launch and once when it comes forward.
    EXPECT_EQ(hiddenReports, (QStringList{chatID, chatID})) << "launch and activation";
    EXPECT_TRUE(logLines().contains("App launch: com.example.chat — NOT allowed, hiding, success=true"));
    // msSinceLastClick is -1 while no click has been recorded.
    EXPECT_TRUE(logLines().contains("App needs Vesk decision — bundleID=com.example.chat, event=launch, "
                                    "runningAtActivation=false, msSinceLastClick=-1, prompting user"));

    // A second launch before the core answers: hidden again, no new request.
    desktop->forceTerminate(pidOf(chatID));
    // While chat's decision is pending, a relaunch and its coming forward are hidden but ask
    // nothing, and the pending set holds chat only once.
    launch(chatID);
    bringForward(chatID);
    EXPECT_TRUE(isHidden(chatID));
    EXPECT_EQ(decisionRequests, QStringList{chatID});
    EXPECT_EQ(monitor->pendingDecisionBundleIDs(), std::set<QString>{chatID});

    // Answered: coming forward again only hides it; a new process asks again.
    monitor->removePendingDecision(chatID);
    // After the answer, the same process coming forward is hidden without a new request.
    bringForward(chatID);
    EXPECT_TRUE(isHidden(chatID));
    EXPECT_EQ(decisionRequests, QStringList{chatID});
    // Only a fresh process after the answer asks again, with its own process identifier.
    desktop->forceTerminate(pidOf(chatID));
    launch(chatID);
    EXPECT_EQ(decisionRequests, (QStringList{chatID, chatID}));
    EXPECT_EQ(decisionProcesses.back(), pidOf(chatID));
}

// An application that ran when the monitor was switched on: a new process of
// it asks only within 3 s of a click. Its running process coming forward (a
// new window of it, say) never asks, click or not: a block would end the
// user's earlier windows with it.
TEST_F(AppMonitorServiceTest, AnAppRunningAtActivationAsksOnlyForANewProcessWithinThreeSecondsOfAClick)
{
    monitor->activate({editorID});
    // The browser's process at activation, kept to tell it apart from later instances.
    const ProcessID earlier = pidOf(browserID);
    // A click at this instant: bringForward does not advance time, so the browser comes forward 0
    // ms after the click.
    monitor->setLastUserClickAt(scheduler.now());
    bringForward(browserID);
    // The browser is hidden all the same; only the decision is withheld, because this process ran
    // before activation.
    EXPECT_TRUE(isHidden(browserID));
    EXPECT_TRUE(decisionRequests.isEmpty()) << "an activation right after a click";
    EXPECT_TRUE(logLines().contains(QStringLiteral("Launch decision not needed — bundleID=com.example.browser, "
                                                   "event=activate, pid=%1: the process ran before")
                                        .arg(earlier)));

    // With no click recorded, a new browser process is hidden without asking and is logged with
    // msSinceLastClick -1.
    monitor->setLastUserClickAt(std::nullopt);
    ASSERT_NE(launchAnotherInstance(browserID), 0);
    EXPECT_TRUE(decisionRequests.isEmpty());
    EXPECT_TRUE(logLines().contains("Launch decision suppressed — bundleID=com.example.browser, "
                                    "reason=ranAtActivation+noRecentClick, runningAtActivation=true, "
                                    "msSinceLastClick=-1"));

    // The click lies 5 s, plus the 0.2 s launch wait, before the launch. That is outside the 3 s
    // window, so the request is suppressed a second time.
    monitor->setLastUserClickAt(scheduler.now());
    scheduler.advance(5);
    ASSERT_NE(launchAnotherInstance(browserID), 0);
    EXPECT_TRUE(decisionRequests.isEmpty());
    EXPECT_EQ(logs.count("reason=ranAtActivation+noRecentClick"), 2);

    // 2.5 s plus the launch wait stays inside the 3 s window, so this new process asks, and the
    // request carries its own process.
    monitor->setLastUserClickAt(scheduler.now());
    scheduler.advance(2.5);
    const ProcessID launched = launchAnotherInstance(browserID);
    EXPECT_EQ(decisionRequests, QStringList{browserID});
    EXPECT_EQ(decisionProcesses, std::vector<ProcessID>{launched});
    EXPECT_NE(launched, earlier);
    EXPECT_TRUE(logs.contains("App needs Vesk decision — bundleID=com.example.browser, event=launch, "
                              "runningAtActivation=true, msSinceLastClick=2"));
}

TEST_F(AppMonitorServiceTest, AccessoryLaunchesAreHiddenWithoutAskingAndAllowedAppsAreNeverTouched)
{
    monitor->activate({editorID});
    // The helper has the accessory policy: it is hidden on launch and when it comes forward, but
    // never asked about.
    launch("com.example.helper");
    EXPECT_TRUE(isHidden("com.example.helper"));
    EXPECT_EQ(hiddenReports, (QStringList{"com.example.helper", "com.example.helper"})) << "launch and activation";
    EXPECT_TRUE(decisionRequests.isEmpty());

    // Bringing the allowed editor forward, followed by two seconds of sweeps, leaves it visible
    // and adds no report.
    bringForward(editorID);
    scheduler.advance(2);
    EXPECT_FALSE(isHidden(editorID));
    EXPECT_TRUE(logLines().contains("App activate: com.example.editor — allowed"));
    EXPECT_EQ(hiddenReports.size(), 2);
}

TEST_F(AppMonitorServiceTest, WithoutADecisionHandlerNothingBecomesPending)
{
    // An empty handler means nothing can receive the request, so the launch is hidden without
    // being recorded as pending.
    monitor->setAppLaunchNeedingDecisionHandler({});
    monitor->activate({editorID});
    launch(chatID);
    EXPECT_TRUE(isHidden(chatID));
    EXPECT_TRUE(monitor->pendingDecisionBundleIDs().empty());
}

} // namespace
