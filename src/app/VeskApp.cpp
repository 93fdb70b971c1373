// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VeskApp.h"

#include "analytics/AnalyticsEvent.h"
#include "analytics/TelemetryAnalyticsService.h"
#include "analytics/client/LiveSystemFacts.h"
#include "app/AboutWindow.h"
#include "app/AppDelegate.h"
#include "app/InstanceLock.h"
#include "app/MainWindow.h"
#include "app/OwnWindowListing.h"
#include "app/PrivacyPolicy.h"
#include "app/SessionManagerComposition.h"
#include "app/SessionManagerSessionStarting.h"
#include "app/SessionSetupView.h"
#include "app/SettingsWindow.h"
#include "core/AppVersion.h"
#include "core/TextFormat.h"
#include "core/UserDefaults.h"
#include "feedback/BugReportEndpoint.h"
#include "feedback/CrashDiagnosticsService.h"
#include "feedback/WorkerBugReportSender.h"
#include "logging/VeskLogFileStore.h"
#include "panels/SessionUIController.h"
#include "platform/DiagnosticPayloadProviding.h"
#include "platform/OwnApplicationControlling.h"
#include "platform/PermissionsProviding.h"
#include "platform/Workspace.h"
#include "session/SessionManager.h"
#include "settings/VeskDefaultsStore.h"
#include "setup/QtAudioPlayerFactory.h"
#include "setup/SessionSetupServices.h"
#include "store/ModelContainer.h"
#include "store/SqliteFocusSessionStore.h"
#include "ui/Localizer.h"
#include "ui/ReducedMotion.h"
#include "update/FeedUpdater.h"
#include "update/SoftwareUpdateOverlay.h"
#include "update/SoftwareUpdateService.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>

#include <cstdio>
#include <utility>

namespace vesk {

namespace {

// The application launched in this process. When the X server goes away Qt
// says so and ends the process with exit(), past all that the termination
// runs: what needs no display is done as it says so, while all still lives.
VeskApp* launchedApplication = nullptr;
// The message handler that was installed before this one, or null when Qt's default handler was in
// place; every message is passed on to it, so installing this watcher keeps the earlier logging
// working.
QtMessageHandler nextMessageHandler = nullptr;

// Only a warning whose text begins with the broken-connection prefix counts. std::exchange clears
// launchedApplication before the call, so a second such warning, or a message logged while the
// destructor runs, finds null and does not end the application again.
void watchForALostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"))) {
        if (VeskApp* application = std::exchange(launchedApplication, nullptr))
            application->endWithoutTermination();
    }
    // Every message is forwarded, the matched one included, and the matched one only after the
    // application's ending work has run.
    if (nextMessageHandler)
        nextMessageHandler(type, context, message);
}

// Installing the handler a second time would make nextMessageHandler point at watchForALostDisplay
// itself, and each message would then recurse forever. The function-local static is initialised
// exactly once, so repeated launches install it only once.
void watchOnceForALostDisplay()
{
    [[maybe_unused]] static const bool watching = [] {
        nextMessageHandler = qInstallMessageHandler(watchForALostDisplay);
        return true;
    }();
}

} // namespace

// The steps run in a fixed order because each one dereferences what an earlier one built. If the
// lock or the store fails, the constructor returns with ready_ still false. The destructor then
// leaves alone the platform handlers that were never set, and isReady tells the caller that the
// exit callback returned.
VeskApp::VeskApp(VeskAppEnvironment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment))
{
    // The bundle dictionary is set first: makeTelemetryAnalyticsService reads
    // mainBundleInfoDictionary further down.
    nameOwnBundle();
    // The update service is built on first use; the delegate once the
    // objects it reaches exist.
    prepareUpdates();
    // Without its store the application cannot run; another instance on the
    // same store keeps it to itself.
    if (!takeInstanceLock() || !openModelContainer())
        return;
    // standardDefaults_ must exist here. Both composeSessionManager and openSettingsStore
    // dereference it.
    openStandardDefaults();
    composeSessionManager();
    openSettingsStore();
    setUpAnalytics();
    setUpCrashDiagnostics();
    // The delegate takes services of the composition. handleOwnTermination follows it because both
    // of its handlers call into delegate_.
    createDelegate();
    handleOwnTermination();
    buildScenes();
    // The channel opens last. A later start that reaches bringMainWindowForward then finds the
    // composition and the windows built.
    openInstanceChannel();
    // Set only when every step has run; the destructor reads it.
    ready_ = true;
}

// The running application's bundle, as the version texts read it.
void VeskApp::nameOwnBundle()
{
    // Version and build are optional. Each key is inserted only when its value is present, so the
    // dictionary may be empty.
    const platform::OwnApplicationSpec& own = environment_.platform.ownApplication.ownApplication();
    QVariantMap bundleInfo;
    if (own.version)
        bundleInfo.insert(QStringLiteral("CFBundleShortVersionString"), *own.version);
    if (own.build)
        bundleInfo.insert(QStringLiteral("CFBundleVersion"), *own.build);
    setMainBundleInfoDictionary(bundleInfo);
    VeskLogger::setMainBundleIdentifier(own.bundleIdentifier);
}

void VeskApp::prepareUpdates()
{
    // A factory from the environment wins. Only without one does the default lambda, which
    // captures this, lead to makeFeedUpdater.
    makeUpdater_ = environment_.makeUpdater;
    // Whether ownFolder_ holds a value decides three things: the own-folder install path in
    // makeFeedUpdater and installUpdate, and the note in updateSourceNote. Without an executable
    // path it stays empty.
    if (environment_.executablePath)
        ownFolder_ = OwnFolderInstallation::of(*environment_.executablePath);
    if (!makeUpdater_)
        makeUpdater_ = [this](platform::UpdateUserDriver& driver) { return makeFeedUpdater(driver); };
}

bool VeskApp::openModelContainer()
{
    // makeModelContainer gets the exit and start-failure callbacks so it can report and end the
    // start itself. A null container means failure, and the constructor stops.
    modelContainer_ = makeModelContainer(environment_.storePath, environment_.exit, environment_.showStartFailure);
    if (!modelContainer_)
        return false;
    // The handler is installed only when a report callback was given. The init-capture copies the
    // std::function, so the handler holds its own copy.
    if (environment_.writeFailed) {
        modelContainer_->mainContext().setSaveFailureHandler(
            [report = environment_.writeFailed](const StoreError& error) {
                report(QStringLiteral("the session store could not save: ") + error.description);
            });
    }
    return true;
}

// The standard user defaults: the settings and the backups of the system
// settings a session changes.
void VeskApp::openStandardDefaults()
{
    // The suite lives under the environment's defaults root, so a test can point it at a folder of
    // its own.
    standardDefaults_ = std::make_unique<UserDefaults>(QString::fromUtf8(UserDefaults::standardSuiteName),
                                                       environment_.defaultsRootDirectory);
    // Same pattern as the store: only with a report callback, each failure text prefixed with what
    // failed.
    if (environment_.writeFailed) {
        standardDefaults_->setWriteFailureHandler([report = environment_.writeFailed](const QString& failure) {
            report(QStringLiteral("the settings could not be saved: ") + failure);
        });
    }
}

// The session manager with all its services, over the store of the
// container's main context.
void VeskApp::composeSessionManager()
{
    composition_ =
        std::make_unique<SessionManagerComposition>(environment_.scheduler, environment_.clock, environment_.platform,
                                                    *standardDefaults_, environment_.timerFactory,
                                                    environment_.desktopDirectory);
    // The endpoint text is empty when no reports endpoint is configured.
    composition_->setBugReportEndpoint(reportsEndpointText());
    // The kept-ends file sits beside the store file. The shared pointer is also kept in
    // sessionStore_ so writeKeptSessionEnds can reach the store at the end of the process.
    sessionStore_ = std::make_shared<SqliteFocusSessionStore>(modelContainer_->mainContext(),
                                                              KeptSessionEnds::pathBeside(modelContainer_->path()));
    sessionManager().setSessionStore(sessionStore_);
    sessionManagerLogger_.log(VeskLogLevel::info, QStringLiteral("Configured session persistence store"));
}

// The settings store over the standard user defaults.
void VeskApp::openSettingsStore()
{
    defaultsStore_ = std::make_unique<VeskDefaultsStore>(*standardDefaults_);
    // Reduced motion is built from the platform's reduce-motion source and the settings store, so
    // it needs defaultsStore_ first.
    reducedMotion_ = std::make_unique<ReducedMotion>(environment_.platform.reduceMotion, *defaultsStore_);
}

void VeskApp::createDelegate()
{
    // The delegate holds references into the composition and the standard defaults. delegate_ is
    // declared after both, so it is destroyed before them. Its last dependency drains the shared
    // log file store whenever the delegate calls it.
    delegate_ = std::make_unique<AppDelegate>(AppDelegate::Dependencies{
        sessionManager(),
        composition_->desktopIsolation(),
        composition_->dockMissionControlFallback(),
        composition_->screenshotThumbnailSuppression(),
        *standardDefaults_,
        environment_.platform.presentationOptions,
        environment_.platform.ownApplication,
        environment_.clock,
        [] { VeskLogFileStore::shared().drain(); },
    });
    // Closing the main window leaves the application running.
    QGuiApplication::setQuitOnLastWindowClosed(delegate_->applicationShouldTerminateAfterLastWindowClosed());
}

void VeskApp::handleOwnTermination()
{
    platform::OwnApplicationControlling& ownApplication = environment_.platform.ownApplication;
    // The first handler answers whether termination may go on. The second runs in this order: the
    // delegate's will-terminate, then the last write of kept session ends, then the pending update
    // install. That install sets terminating_, so it cannot request a new termination.
    ownApplication.setTerminationHandlers([this] { return delegate_->applicationShouldTerminate(); },
                                          [this] {
                                              delegate_->applicationWillTerminate();
                                              writeKeptSessionEnds();
                                              installUpdateAtTermination();
                                          });
    // Runs once the platform reports the process terminated. A relaunch happens only when
    // installUpdate set relaunchProgram_, and terminated is emitted after it.
    ownApplication.observeOwnTermination(this, [this] {
        relaunchIntoInstalledUpdate();
        emit terminated();
    });
}

// Clearing launchedApplication keeps the message handler from calling into a destroyed object.
// Resetting the channel first means no later start reaches bringMainWindowForward during teardown.
VeskApp::~VeskApp()
{
    if (launchedApplication == this)
        launchedApplication = nullptr;
    instanceChannel_.reset();
    if (updateService_) {
        // The update service is destroyed later, with the members. Its handlers are emptied here,
        // before the windows the can-check handler touches go.
        updateService_->setCanCheckForUpdatesChangedHandler({});
        updateService_->setUpdateWaitingChangedHandler({});
    }
    // Only a ready application set these platform handlers, so only then are they cleared.
    if (ready_) {
        environment_.platform.ownApplication.setTerminationHandlers({}, {});
        environment_.platform.diagnosticPayloads.subscribeToDiagnosticPayloads({});
    }
    // Explicit order: both listings, then the about and settings windows, and the main window
    // last.
    aboutListing_.reset();
    settingsListing_.reset();
    aboutWindow_.reset();
    settingsWindow_.reset();
    mainWindow_.reset();
}

QString VeskApp::dataFolder() const
{
    // The data folder is the directory that holds the store file. The lock and the channel both
    // key on it, so two starts with the same store path meet there.
    return QFileInfo(environment_.storePath).absolutePath();
}

// Another instance on the same data folder keeps it: this one hands over to
// it (which shows its main window) or, when it does not answer, is refused.
bool VeskApp::takeInstanceLock()
{
    // A lock the caller took already is used as it is, with no claim.
    instanceLock_ = environment_.instanceLock;
    if (instanceLock_)
        return true;
    // The claim waits up to instanceLockWaitSeconds for a holder to end. It asks the running
    // instance through askRunningInstance, or through the folder's channel when that is empty.
    InstanceClaim claim =
        InstanceClaim::make(dataFolder(), environment_.instanceLockWaitSeconds, environment_.askRunningInstance);
    const VeskLogger logger(QStringLiteral("VeskApp"));
    switch (claim.outcome) {
    case InstanceClaim::Outcome::locked:
        instanceLock_ = std::move(claim.lock);
        return true;
    case InstanceClaim::Outcome::handedOver:
        // Handed over: the message goes to the log and to standard output, and the start ends with
        // status 0.
        logger.log(VeskLogLevel::info, claim.message);
        std::printf("%s\n", claim.message.toUtf8().constData());
        // The stream is flushed so the line is out before the exit callback runs, whatever that
        // callback does.
        std::fflush(stdout);
        environment_.exit(0);
        // False is returned in case the exit callback returns, as it may in a test; the
        // constructor then stops.
        return false;
    case InstanceClaim::Outcome::refused:
        // Refused falls out of the switch into the error path below. The message is logged as an
        // error and goes to standard error, the optional start-failure display shows it, and the
        // exit status is 1.
        break;
    }
    logger.log(VeskLogLevel::error, claim.message);
    std::fprintf(stderr, "%s\n", claim.message.toUtf8().constData());
    std::fflush(stderr);
    if (environment_.showStartFailure)
        environment_.showStartFailure(claim.message);
    environment_.exit(1);
    return false;
}

// Later starts reach this instance over the channel while it holds the lock.
void VeskApp::openInstanceChannel()
{
    // The callback answers each later start. A failure to listen is logged only as a warning, and
    // start-up goes on.
    instanceChannel_ = std::make_unique<InstanceChannel>(dataFolder(), [this] { return bringMainWindowForward(); });
    if (QString error; !instanceChannel_->listen(&error))
        VeskLogger(QStringLiteral("VeskApp")).log(VeskLogLevel::warning, error);
}

// Steps 8 to 10: the analytics service goes to the session manager, and the
// launch signal goes out through the service itself.
void VeskApp::setUpAnalytics()
{
    // A factory from the environment gets the settings store; otherwise the telemetry service is
    // built.
    analytics_ = environment_.makeAnalyticsService ? environment_.makeAnalyticsService(*defaultsStore_)
                                                   : makeTelemetryAnalyticsService();
    sessionManager().setAnalytics(analytics_);
    sessionManagerLogger_.log(VeskLogLevel::info, QStringLiteral("Configured analytics tracking"));
    // The launch event records whether accessibility is trusted at this moment of start-up.
    analytics_->track(
        AnalyticsEvent(AnalyticsEvent::AppLaunched{environment_.platform.permissions.isAccessibilityTrusted()}));
}

// The analytics client starts with the first event the user allows, over
// the application's queue, clock and platform.
std::shared_ptr<AnalyticsTracking> VeskApp::makeTelemetryAnalyticsService()
{
    const platform::PlatformInterfaces& platform = environment_.platform;
    // The system facts read mainBundleInfoDictionary, which nameOwnBundle set in the constructor.
    telemetry::ClientHost host{
        environment_.scheduler,
        environment_.clock,
        std::make_shared<telemetry::LiveSystemFacts>(platform.systemInfo, platform.screens, platform.defaultsDomains,
                                                     mainBundleInfoDictionary()),
        platform.applicationActivity,
        platform.storeTransactions,
        environment_.defaultsRootDirectory,
        environment_.analyticsCacheFilePath,
    };
    // The test-mode flag travels with the client initializer, so every signal the client sends
    // carries it.
    return std::make_shared<TelemetryAnalyticsService>(
        *defaultsStore_, TelemetryAnalyticsService::configuredAppID(),
        TelemetryAnalyticsService::clientInitializer(std::move(host), environment_.endpoints.analytics,
                                                     environment_.analyticsTestMode),
        TelemetryAnalyticsService::clientSignalSender());
}

// Steps 11 to 14: crash diagnostics with their own sender, reporting only
// while the user allows analytics (read each time they ask), subscribed to
// the system's diagnostic payloads for the application's life.
void VeskApp::setUpCrashDiagnostics()
{
    // network_ is created here and dereferenced later by bugReportServices. buildScenes must
    // therefore come after this step.
    network_ = std::make_unique<QNetworkAccessManager>();
    std::shared_ptr<BugReportSending> sender =
        std::make_shared<WorkerBugReportSender>(reportsEndpointText(), *network_, environment_.scheduler);
    // The lambda reads the setting on each call, so a changed analytics choice applies to the next
    // report.
    std::function<bool()> isEnabled = [defaults = defaultsStore_.get()] { return defaults->analyticsEnabled(); };
    // The default service gets the scheduler, the clock, the screens and the system temp folder.
    crashDiagnostics_ = environment_.makeCrashDiagnosticsService
                            ? environment_.makeCrashDiagnosticsService(std::move(sender), std::move(isEnabled))
                            : std::make_shared<CrashDiagnosticsService>(
                                std::move(sender), std::move(isEnabled),
                                CrashDiagnosticsService::Environment{environment_.scheduler, environment_.clock,
                                                                     environment_.platform.screens, QDir::tempPath()});

    // Payloads arrive on the system's thread; one that comes after the
    // application is gone reaches nothing.
    std::weak_ptr<DiagnosticPayloadSubscribing> subscriber = crashDiagnostics_;
    environment_.platform.diagnosticPayloads.subscribeToDiagnosticPayloads(
        [subscriber](const std::vector<QByteArray>& payloads) {
            if (const auto diagnostics = subscriber.lock())
                diagnostics->didReceive(payloads);
        });
    crashDiagnosticsLogger_.log(VeskLogLevel::info, QStringLiteral("Registered as MetricKit subscriber"));
}

SessionManager& VeskApp::sessionManager() const
{
    // Dereferences composition_. Calling it before composeSessionManager has run is invalid.
    return composition_->manager();
}

void VeskApp::launch()
{
    // The window shows before the delegate's did-finish-launching.
    mainWindow_->show();
    delegate_->applicationDidFinishLaunching();
    // The lost-display watch starts only from launch on. Before it, a broken X connection does not
    // reach endWithoutTermination.
    launchedApplication = this;
    watchOnceForALostDisplay();
    // This version has started: the one it replaced, if any, can go.
    if (ownFolder_)
        ownFolder_->removeOtherVersions();
}

void VeskApp::requestTermination()
{
    // Only a request: the delegate's should-terminate handler may still put the termination off.
    environment_.platform.ownApplication.requestOwnTermination();
}

bool VeskApp::isTerminated() const
{
    return environment_.platform.ownApplication.isOwnApplicationTerminated();
}

SoftwareUpdateService& VeskApp::updateService()
{
    // The first call comes from buildScenes, through the settings window's services. The source
    // note is read once, when the service is built.
    if (!updateService_)
        updateService_ = std::make_unique<SoftwareUpdateService>(makeUpdater_, updateSourceNote());
    return *updateService_;
}

std::unique_ptr<platform::FrameworkUpdater> VeskApp::makeFeedUpdater(platform::UpdateUserDriver& driver)
{
    platform::OwnApplicationControlling& own = environment_.platform.ownApplication;
    // The current build falls back to "0" when the platform gives none. An empty download
    // directory in the environment means the updater's default one.
    FeedUpdater::Configuration configuration{environment_.endpoints.updateFeed,
                                             own.ownApplication().build.value_or(QStringLiteral("0")),
                                             environment_.updateDownloadDirectory.isEmpty()
                                                 ? FeedUpdater::defaultDownloadDirectory()
                                                 : environment_.updateDownloadDirectory,
                                             environment_.updatePublicKey};
    // An update that did not start was taken back before this start: told in the update panel.
    if (ownFolder_) {
        // The version is taken, so a later call finds none; an empty string means there is none to
        // tell.
        configuration.versionThatDidNotStart = ownFolder_->takeVersionThatDidNotStart().value_or(QString());
        // Both lambdas copy *ownFolder_ through their init-captures. The unpack step, which runs
        // off the main thread, then does not touch the member.
        configuration.installCheck = [own = *ownFolder_] { return own.writableProblem(); };
        // Unpacked and checked off the main thread; installUpdate then relaunches.
        configuration.unpack = [own = *ownFolder_](const platform::UpdateFeedItem& item, const QString& archivePath,
                                                   const std::atomic<bool>& cancelled) {
            return own.install(archivePath, item.versionString, &cancelled);
        };
    }
    // Only with an executable path outside a folder of its own is an unavailable reason given,
    // chosen by the path's origin. Without any executable path, updates go into the platform
    // bundle and no reason is set.
    if (environment_.executablePath && !ownFolder_) {
        configuration.unavailableReason =
            OwnFolderInstallation::originOf(*environment_.executablePath)
                    == OwnFolderInstallation::Origin::packageManager
                ? QStringLiteral("Vesk's files belong to the package manager, which brings its updates")
                : QStringLiteral("Vesk runs from %1, not from a folder of its own (<folder>/versions/<version>/bin): "
                                 "updates are not installed here")
                      .arg(*environment_.executablePath);
    }
    // The localizer lambda reads the interface locale on each call, so the update panel follows a
    // language switch.
    auto updater = std::make_unique<FeedUpdater>(
        std::move(configuration), driver, environment_.scheduler,
        [this](const platform::UpdateFeedItem& item, const QString& archivePath) {
            return installUpdate(item, archivePath);
        },
        [this] { return Localizer(defaultsStore_->interfaceLocale()); });
    // The updater passes to the caller, and the raw pointer is kept for
    // installUpdateAtTermination. When the environment supplies its own factory, this function is
    // never called and the pointer stays null.
    feedUpdater_ = updater.get();
    return updater;
}

void VeskApp::endWithoutTermination()
{
    // terminating_ is also set by installUpdateAtTermination. So once the regular termination has
    // reached its install step, a lost display afterwards does not run the delegate's ending
    // again.
    if (terminating_)
        return;
    terminating_ = true;
    delegate_->applicationEndsWithoutTermination();
    writeKeptSessionEnds();
}

void VeskApp::writeKeptSessionEnds()
{
    // With no store, or no ends held back, there is nothing to write.
    if (!sessionStore_ || !sessionStore_->hasKeptEnds())
        return;
    // A failed last write is only logged; nothing else is tried.
    if (const StoreResult<> written = sessionStore_->writeKeptEnds(); !written)
        sessionManagerLogger_.log(VeskLogLevel::error, QStringLiteral("Failed to persist kept session ends: ")
                                                           + written.error().description);
}

void VeskApp::installUpdateAtTermination()
{
    // Set before the install, so installUpdate, if it is reached from here, returns right after
    // installing. It then records no relaunch program and requests no termination.
    terminating_ = true;
    if (feedUpdater_)
        feedUpdater_->installPendingUpdate();
}

// The verified archive goes into Vesk's own folder (or the simulated
// desktop's bundle), and Vesk relaunches through its ordinary termination,
// which the delegate may still put off while a session runs.
bool VeskApp::installUpdate(const platform::UpdateFeedItem& item, const QString& archivePath)
{
    platform::OwnApplicationControlling& own = environment_.platform.ownApplication;
    // In the own folder the archive is already unpacked by the configuration's unpack step, so
    // only a log line is written here.
    if (ownFolder_) {
        // The updater's unpack step has put it in place (OwnFolderInstallation::install).
        Q_UNUSED(archivePath);
        updateLogger_.log(VeskLogLevel::info,
                          QStringLiteral("Update installed — version=%1 program=%2")
                              .arg(item.versionString, ownFolder_->executableOf(item.versionString)));
    } else {
        // Without an own folder, the update goes into the platform's own-application bundle.
        own.installOwnBundleUpdate(item.displayVersionString, item.versionString);
    }
    // Installed as Vesk quits: the next start runs it.
    if (terminating_)
        return true;
    // This version starts again and starts the installed one on trial
    // (OwnFolderInstallation::startPendingVersion), which becomes current
    // once its main window is up.
    if (ownFolder_)
        relaunchProgram_ = ownFolder_->executableOf(ownFolder_->runningVersion());
    // The request is posted to the scheduler, so installUpdate returns to the updater first. The
    // reference captured is the platform object held in environment_.
    environment_.scheduler.async([&own] { own.requestOwnTermination(); });
    return true;
}

void VeskApp::relaunchIntoInstalledUpdate()
{
    // Set only by installUpdate on its relaunch path.
    if (!relaunchProgram_)
        return;
    // The detached process outlives this one and gets this start's arguments. Success or failure
    // is only logged.
    const bool started = QProcess::startDetached(*relaunchProgram_, environment_.arguments);
    updateLogger_.log(started ? VeskLogLevel::info : VeskLogLevel::error,
                      QStringLiteral("Relaunch into the installed update — program=%1 started=%2")
                          .arg(*relaunchProgram_, boolText(started)));
}

const char* VeskApp::updateSourceNote() const
{
    // No note when there is no executable path (bundle updates) or when Vesk installs into its own
    // folder. Otherwise the note is chosen by the path's origin and returned untranslated.
    if (!environment_.executablePath || ownFolder_)
        return nullptr;
    if (OwnFolderInstallation::originOf(*environment_.executablePath) == OwnFolderInstallation::Origin::packageManager)
        return QT_TRANSLATE_NOOP("SettingsView", "Updates kommen über die Paketverwaltung.");
    return QT_TRANSLATE_NOOP("SettingsView", "Diese Installation wird nicht von VESK aktualisiert.");
}

SoftwareUpdateOverlay* VeskApp::updateOverlay() const
{
    // Null until buildSetupScreen has made the setup view.
    return setupView_ ? setupView_->updateOverlay() : nullptr;
}

void VeskApp::checkForUpdatesCommand()
{
    // Goes through updateService(), so the service is built if it does not exist yet.
    updateService().checkForUpdates();
}

void VeskApp::showSettings()
{
    settingsWindow_->show();
    settingsWindow_->raise();
}

void VeskApp::showAbout()
{
    // Without the callback the About window keeps whatever name it had.
    if (environment_.windowManagerName)
        aboutWindow_->setWindowManagerName(environment_.windowManagerName());
    aboutWindow_->show();
    aboutWindow_->raise();
}

InstanceChannel::Answer VeskApp::bringMainWindowForward()
{
    const VeskLogger logger(QStringLiteral("VeskApp"));
    // The checks run in a fixed order: terminating, then no display, then an active session. Each
    // case gives the asking start its own answer, and only when all three pass is the window
    // shown.
    if (isTerminated()) {
        logger.log(VeskLogLevel::info, QStringLiteral("Another start asked for the main window while terminating"));
        return InstanceChannel::Answer::ending;
    }
    if (!environment_.windowsOnDisplay) {
        logger.log(VeskLogLevel::info,
                   QStringLiteral("Another start asked for the main window, which is on no display"));
        return InstanceChannel::Answer::noWindow;
    }
    if (sessionManager().isSessionActive()) {
        logger.log(VeskLogLevel::info, QStringLiteral("Another start asked for the main window during a session"));
        return InstanceChannel::Answer::inSession;
    }
    // Shown through the UI controller, which holds the main window, rather than directly.
    composition_->uiController().showMainWindow();
    logger.log(VeskLogLevel::info, QStringLiteral("Main window brought to the front for another start"));
    return InstanceChannel::Answer::shown;
}

void VeskApp::buildScenes()
{
    mainWindow_ = std::make_unique<MainWindow>(environment_.platform.screens, environment_.platform.ownWindows);
    // The controller gets the window before the setup screen goes into it.
    composition_->uiController().setMainWindow(mainWindow_.get());
    // Building the settings window's services is the first call of updateService(), so the update
    // service is built here.
    settingsWindow_ = std::make_unique<SettingsWindow>(
        SettingsView::Services{*defaultsStore_, updateService(), bugReportServices(), privacyPolicyURL()});
    aboutWindow_ = std::make_unique<AboutWindow>(environment_.desktopName);
    // Each listing registers its window with the desktop's window list. The destructor resets them
    // before their windows.
    settingsListing_ = std::make_unique<OwnWindowListing>(*settingsWindow_, environment_.platform.screens,
                                                          environment_.platform.ownWindows);
    aboutListing_ = std::make_unique<OwnWindowListing>(*aboutWindow_, environment_.platform.screens,
                                                       environment_.platform.ownWindows);
    // Both open where the main window first stands: in the middle of the main display.
    for (QWidget* window : std::initializer_list<QWidget*>{settingsWindow_.get(), aboutWindow_.get()}) {
        // The window's current size is used, so the rectangle is centred for the size the window
        // has at this point.
        window->move(
            OwnWindowListing::centredOnMainScreen(environment_.platform.screens, window->size()).topLeft().toPoint());
    }
    // Built once: the setup screen that a language switch replaces reads them until it goes.
    sessionStarting_ = std::make_unique<SessionManagerSessionStarting>(sessionManager());
    // The default factory is used only when the environment gives none.
    audioPlayers_ = environment_.audioPlayers ? environment_.audioPlayers : std::make_shared<QtAudioPlayerFactory>();
    buildSetupScreen();

    QAction* checkForUpdates = mainWindow_->checkForUpdatesAction();
    // The action starts in the service's current state. The handler then follows each change, and
    // its QPointers skip an action or window that is already deleted.
    checkForUpdates->setEnabled(updateService().canCheckForUpdates());
    updateService().setCanCheckForUpdatesChangedHandler(
        [command = QPointer<QAction>(checkForUpdates),
         settings = QPointer<SettingsWindow>(settingsWindow_.get())](bool canCheck) {
            if (command)
                command->setEnabled(canCheck);
            if (settings)
                settings->view().refreshUpdateButton();
        });
    connect(mainWindow_->aboutAction(), &QAction::triggered, this, &VeskApp::showAbout);
    connect(checkForUpdates, &QAction::triggered, this, &VeskApp::checkForUpdatesCommand);
    connect(mainWindow_->settingsAction(), &QAction::triggered, this, &VeskApp::showSettings);
    connect(mainWindow_->quitAction(), &QAction::triggered, this, &VeskApp::requestTermination);

    // The update preferences reach the service each time the main window shows its content.
    // Afterwards each changed setting is pushed on its own.
    connect(mainWindow_.get(), &MainWindow::contentShown, this, &VeskApp::applyUpdatePreferences);
    connect(defaultsStore_.get(), &VeskDefaultsStore::autoCheckForUpdatesChanged, this,
            [this] { updateService().setAutomaticallyChecksForUpdates(defaultsStore_->autoCheckForUpdates()); });
    connect(defaultsStore_.get(), &VeskDefaultsStore::autoInstallUpdatesChanged, this,
            [this] { updateService().setAutomaticallyDownloadsUpdates(defaultsStore_->autoInstallUpdates()); });
    // A language switch rebuilds the setup screen and relabels the windows.
    connect(defaultsStore_.get(), &VeskDefaultsStore::languageChanged, this, &VeskApp::relabelWindows);
    // Runs last, once the setup screen exists in the main window.
    applyLocale();
}

// The main window shows the setup screen, whose start hands the choices to
// the session manager.
void VeskApp::buildSetupScreen()
{
    const platform::PlatformInterfaces& platform = environment_.platform;
    const std::optional<QString> ownBundleID = platform.ownApplication.ownApplication().bundleIdentifier;
    const std::optional<QUrl> ownBundleURL =
        ownBundleID ? platform.workspace.urlForApplication(*ownBundleID) : std::nullopt;
    SessionSetupServices services{environment_.scheduler,
                                  environment_.clock,
                                  modelContainer_->mainContext(),
                                  *defaultsStore_,
                                  *reducedMotion_,
                                  *sessionStarting_,
                                  *audioPlayers_,
                                  platform.files,
                                  platform.bundles,
                                  platform.permissions,
                                  platform.eventTaps,
                                  platform.workspace,
                                  platform.ownApplication,
                                  platform.applicationActivity,
                                  platform.systemInfo,
                                  ownBundleURL.value_or(QUrl()),
                                  [this] { showSettings(); },
                                  [this] { checkForUpdatesCommand(); },
                                  environment_.desktopNotice};
    // The localizer is fixed at build time. A language switch calls buildSetupScreen again
    // instead.
    const Localizer localizer(defaultsStore_->interfaceLocale());
    // setupView_ is replaced by the new view on each rebuild and given to the main window as
    // content below.
    setupView_ = new SessionSetupView(services, sessionManager(), &updateService(), bugReportServices(), localizer);
    // Sheets are listed at the default window level.
    setupView_->setSheetListing([this](QWidget& sheet) {
        return std::make_unique<OwnWindowListing>(sheet, environment_.platform.screens,
                                                  environment_.platform.ownWindows);
    });
    // A popup stands above the main window, as a menu does.
    setupView_->setPopoverListing([this](QWidget& popover) -> std::unique_ptr<QObject> {
        return std::make_unique<OwnWindowListing>(popover, environment_.platform.screens,
                                                  environment_.platform.ownWindows, platform::WindowLevel::popUpMenu);
    });
    mainWindow_->setContent(setupView_);
}

BugReportFormModel::Environment VeskApp::bugReportServices() const
{
    const platform::PlatformInterfaces& platform = environment_.platform;
    // Dereferences network_, so setUpCrashDiagnostics must have run before.
    return {*network_,          environment_.scheduler, environment_.clock,
            platform.workspace, platform.screens,       reportsEndpointText()};
}

QString VeskApp::reportsEndpointText() const
{
    const std::optional<QUrl>& reports = environment_.endpoints.reports;
    // The optional URL becomes its text, or an empty string when there is none.
    return reports ? reports->toString() : QString();
}

void VeskApp::applyUpdatePreferences()
{
    updateService().setAutomaticallyChecksForUpdates(defaultsStore_->autoCheckForUpdates());
    updateService().setAutomaticallyDownloadsUpdates(defaultsStore_->autoInstallUpdates());
}

void VeskApp::applyLocale()
{
    const Localizer localizer(defaultsStore_->interfaceLocale());
    // All three windows get the locale. Only the main and about windows are retranslated here.
    for (QWidget* window :
         std::initializer_list<QWidget*>{mainWindow_.get(), settingsWindow_.get(), aboutWindow_.get()})
        window->setLocale(localizer.locale());
    mainWindow_->retranslate(localizer);
    aboutWindow_->retranslate(localizer);
}

// The main window's content is built anew in the new language; the selection
// and the goal are in the store, so nothing the user chose is lost.
void VeskApp::relabelWindows()
{
    // The new setup screen is built first, so applyLocale then reaches a main window with its new
    // content.
    buildSetupScreen();
    applyLocale();
}

} // namespace vesk
