// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted/ScriptedRun.h"

#include "app/AppDelegate.h"
#include "app/InstanceLock.h"
#include "app/SessionManagerComposition.h"
#include "app/VeskApp.h"
#include "core/FileIO.h"
#include "core/MainThread.h"
#include "core/ManualScheduler.h"
#include "logging/VeskLogFileStore.h"
#include "platform/VirtualKeyCodes.h"
#include "platform/simulated/DesktopCommandRunner.h"
#include "platform/simulated/DesktopEventSystem.h"
#include "platform/simulated/DesktopScenarioLoader.h"
#include "platform/simulated/DesktopScreenCapturer.h"
#include "platform/simulated/DesktopWorkspace.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "scripted/RunDirectory.h"
#include "scripted/RunMemoryFolders.h"
#include "scripted/RunReportWriter.h"
#include "scripted/ScriptedControlInput.h"
#include "scripted/VirtualTimeDriver.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "session/SessionManager.h"
#include "settings/VeskDefaultsStore.h"
#include "store/GoalRule.h"
#include "store/ModelContainer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace vesk {

namespace {

// The run whose timeline receives the log messages.
std::atomic<ScriptedRun*> gActiveRun{nullptr};

// Maps a Qt message type to the level word stored in log entries. Critical and fatal messages, and
// any type the switch does not name, fall through to "error".
QString levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("debug");
    case QtInfoMsg:
        return QStringLiteral("info");
    case QtWarningMsg:
        return QStringLiteral("warning");
    case QtCriticalMsg:
    case QtFatalMsg:
        break;
    }
    return QStringLiteral("error");
}

// A step outcome carrying only an "error" key. execute() looks for that key to copy the message
// into the run's error list as well as into the step's timeline entry.
QJsonObject errorOutcome(const QString& message)
{
    return QJsonObject{{"error", message}};
}

// Gives nullopt both when the desktop knows no application with this pid and when the application
// it finds has no bundle identifier.
std::optional<QString> bundleIdentifierOf(const platform::SimulatedDesktop& desktop, platform::ProcessID pid)
{
    const platform::DesktopApplication* application = desktop.application(pid);
    return application ? application->bundleIdentifier : std::nullopt;
}

// An empty optional becomes a JSON null rather than an absent key, so entries keep the same shape
// either way.
QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

} // namespace

ScriptedRun::ScriptedRun(ScriptedRunOptions options) : options_(std::move(options))
{
    // An explicit run directory wins. Otherwise the folder is derived from the report path, so two
    // reports in one folder get separate run folders.
    runDirectory_ = options_.runDirectory.isEmpty() ? defaultRunDirectory(options_.reportPath) : options_.runDirectory;
}

// Uses the report's base name without its last suffix, next to the report. For example,
// "out/report.json" gives "<absolute out>/report-run", and "out/a.b.json" gives "<absolute
// out>/a.b-run".
QString ScriptedRun::defaultRunDirectory(const QString& reportPath)
{
    const QFileInfo report(reportPath);
    return report.absoluteDir().filePath(report.completeBaseName() + "-run");
}

// Tears down in the same order as run() does; after a normal run(), both closes find nothing left
// to do. The message handler is restored only if this object is still the active run, so
// destroying an unused run leaves another run's logging alone.
ScriptedRun::~ScriptedRun()
{
    closeApplication();
    if (const std::optional<QString> notMoved = closeMemoryFolders())
        qWarning().noquote() << "The scripted run's files stay in memory:" << *notMoved;
    if (gActiveRun.load() == this) {
        qInstallMessageHandler(previousMessageHandler_);
        gActiveRun = nullptr;
    }
}

void ScriptedRun::closeApplication()
{
    // The application goes before the desktop it runs on, and both before
    // the log messages stop going to this run; then its log rows are written out.
    const bool ranApplication = app_ != nullptr;
    // Cleared first so that log entries recorded while the application and desktop shut down no
    // longer ask the time driver to settle.
    timeForEntries_ = nullptr;
    controls_.reset();
    app_.reset();
    desktop_.reset();
    // The log store is drained only when an application was created, because only then can it hold
    // rows of this run.
    if (ranApplication)
        VeskLogFileStore::shared().drain();
}

std::optional<QString> ScriptedRun::closeMemoryFolders()
{
    // Without memory folders (a relaunch, or a run that never reached prepareRunDirectory()) there
    // is nothing to move.
    if (!memoryFolders_)
        return std::nullopt;
    // The description of what could not be moved is returned to the caller. The folders object is
    // dropped whether the move worked or not, so a second call returns nullopt.
    const std::optional<QString> notMoved = memoryFolders_->moveIntoRunFolder();
    memoryFolders_.reset();
    return notMoved;
}

// Builds the terminal summary purely from report_. If run() failed before a report was written,
// report_ is empty, so the time reads 0, sessions 0, and every list reads "none".
QString ScriptedRun::summary() const
{
    QStringList lines;
    lines << QStringLiteral("Scripted run ended at %1 s of virtual time; report: %2")
                 .arg(report_.value("endedAt").toDouble())
                 .arg(QFileInfo(options_.reportPath).absoluteFilePath());
    const QJsonArray sessions = report_.value("sessions").toArray();
    lines << QStringLiteral("Sessions: %1").arg(sessions.size());
    for (const QJsonValue& value : sessions) {
        const QJsonObject session = value.toObject();
        QStringList apps;
        // A session's allowed apps are joined in the order the report stores them.
        for (const QJsonValue& app : session.value("allowedAppBundleIDs").toArray())
            apps << app.toString();
        lines << QStringLiteral("  %1 s with %2, %3")
                     .arg(session.value("durationSeconds").toInt())
                     .arg(apps.join(", "))
                     .arg(session.value("isActive").toBool()
                              ? QStringLiteral("still active")
                              : QStringLiteral("ended: ") + session.value("endReason").toString());
    }
    const QJsonObject screenshots = report_.value("screenshots").toObject();
    lines << (screenshots.isEmpty() ? QStringLiteral("Screenshots: none") : QStringLiteral("Screenshots:"));
    for (auto it = screenshots.constBegin(); it != screenshots.constEnd(); ++it) {
        QStringList paths;
        for (const QJsonValue& path : it.value().toArray())
            paths << path.toString();
        lines << QStringLiteral("  %1: %2").arg(it.key(), paths.join(", "));
    }
    lines << QStringLiteral("Log file: %1").arg(report_.value("logFile").toString());
    QStringList endpoints;
    const QJsonObject used = report_.value("endpoints").toObject();
    // Only endpoints whose JSON value is a string are listed; any other value under a service name
    // is skipped.
    for (auto it = used.constBegin(); it != used.constEnd(); ++it) {
        if (it.value().isString())
            endpoints << QStringLiteral("%1 %2").arg(it.key(), it.value().toString());
    }
    lines << QStringLiteral("Network endpoints: %1")
                 .arg(endpoints.isEmpty() ? QStringLiteral("none") : endpoints.join(", "));
    const QJsonArray errors = report_.value("errors").toArray();
    lines << (errors.isEmpty() ? QStringLiteral("Errors: none") : QStringLiteral("Errors:"));
    for (const QJsonValue& error : errors)
        lines << QStringLiteral("  ") + error.toString();
    return lines.join('\n');
}

// Merges per service: the address the script names wins, and the environment's fills in only where
// the script left that service empty. For example, a script naming only reports keeps its reports
// address and takes analytics and the update feed from the environment.
ServiceEndpoints ScriptedRun::endpointsFor(const RunScript& script)
{
    const ServiceEndpoints named = script.endpoints();
    const ServiceEndpoints environment = ServiceEndpoints::namedByEnvironment();
    return {named.analytics ? named.analytics : environment.analytics,
            named.reports ? named.reports : environment.reports,
            named.updateFeed ? named.updateFeed : environment.updateFeed};
}

// Return codes: invalidInput for a bad scenario, script or uninstalled app; failed for directory,
// store, report-writing or data failures or logged errors; succeeded otherwise. On every
// non-success path, error_ holds the reason.
int ScriptedRun::run()
{
    const platform::ScenarioLoadResult scenario = options_.desktopPath.isEmpty()
                                                      ? platform::DesktopScenarioLoader::loadDefault()
                                                      : platform::DesktopScenarioLoader::loadFile(options_.desktopPath);
    if (!scenario.ok()) {
        error_ = QStringLiteral("desktop scenario: ") + scenario.error;
        return invalidInput;
    }
    const RunScript::ParseResult script = RunScript::loadFile(options_.scriptPath);
    if (!script.ok()) {
        error_ = QStringLiteral("script: ") + script.error;
        return invalidInput;
    }
    endpoints_ = endpointsFor(*script.script);
    if (const int status = prepare(*scenario.scenario, *script.script); status != succeeded)
        return status;

    bool terminated = false;
    // Steps run in script order. Time is first moved to each step's scheduled moment; if an
    // earlier step already ran past it, execute() notes the step's "scheduledAt".
    for (const ScriptStep& step : script.script->steps()) {
        time_->advanceTo(step.at);
        execute(step);
        terminated = app_->isTerminated();
        // A step that ended the application (quit of itself, terminate, a handled SIGTERM) stops
        // the script; the remaining steps are not run.
        if (terminated)
            break;
    }
    // A script that never ended the application gets an implicit termination, so the report always
    // describes a closed application.
    if (!terminated)
        terminate(true);

    // The report is built while the application and desktop still exist, because it reads their
    // state.
    report_ = buildReport();
    closeApplication();
    if (const std::optional<QString> notMoved = closeMemoryFolders())
        recordDataFailure(QStringLiteral("moving the run's files into the run folder: ") + *notMoved);
    // What the application logged while it closed counts too.
    report_["errors"] = allErrors();
    tellTerminalRepeats();
    QString writeError;
    // When the report cannot be written, report_ is cleared so summary() does not describe a
    // report that does not exist.
    if (!RunReportWriter::write(report_, options_.reportPath, &writeError)) {
        report_ = {};
        error_ = writeError;
        return failed;
    }
    // Data failures and logged errors fail the run only after the report is on disk, so the report
    // that lists them is still written.
    if (dataFailures_ > 0) {
        error_ = QStringLiteral("%1 writes or reads of the run's data failed; the report lists them under \"errors\"")
                     .arg(dataFailures_);
        return failed;
    }
    std::lock_guard lock(loggedMutex_);
    if (!loggedErrors_.empty()) {
        error_ = QStringLiteral("the application logged %1 errors; the report lists them under \"errors\"")
                     .arg(loggedErrors_.size());
        return failed;
    }
    return succeeded;
}

// A fresh run every time, unless it is a relaunch: an earlier run's store
// and settings would change what this one does. Only a folder a run made is
// emptied, and only while no other run uses it.
bool ScriptedRun::prepareRunDirectory()
{
    // claim() returns a refusal message when the folder may not be used as a run folder.
    if (auto refused = RunDirectory::claim(runDirectory_)) {
        error_ = *refused;
        return false;
    }
    QString lockError;
    instanceLock_ = InstanceLock::acquire(runDirectory_, 0, &lockError);
    // Holding the instance lock keeps a second run from using this folder; the same lock is handed
    // to the application later.
    if (!instanceLock_) {
        error_ = lockError;
        return false;
    }
    if (!options_.relaunch) {
        // The script and desktop scenario paths are passed to clear() so the inputs survive when
        // they sit inside the run folder.
        if (auto notRemoved = RunDirectory::clear(runDirectory_, {options_.scriptPath, options_.desktopPath})) {
            error_ = *notRemoved;
            return false;
        }
    }
    // The settings and the log files are synchronised to the disk at every
    // change; they stay in memory until the run ends (a relaunch goes on with
    // the folders it finds).
    QStringList frequentlyWritten{QStringLiteral("defaults")};
    // Log files go next to the run unless told otherwise.
    if (qEnvironmentVariableIsEmpty("VESK_LOGS_DIR")) {
        // Setting the variable here, before the application exists, makes the log store write into
        // the run folder. Only then are the logs counted as a frequently written folder to keep in
        // memory.
        qputenv("VESK_LOGS_DIR", QDir(runDirectory_).filePath(QStringLiteral("logs")).toUtf8());
        frequentlyWritten << QStringLiteral("logs");
    }
    // A relaunch links no memory folders and so moves nothing at the end; it writes straight into
    // the folders it finds.
    if (!options_.relaunch)
        memoryFolders_ = RunMemoryFolders::linkInto(runDirectory_, frequentlyWritten);
    return true;
}

// Counts every command the simulated command runner reports, starting at 0, and kills the whole
// process when the count equals the moment. Moment 0 kills at the first command and moment 2 at
// the third; no teardown or report follows.
void ScriptedRun::killAtCommandMoment(int moment)
{
    desktop_->commandRunner().setCommandObserver([moment, count = 0](const QStringList&, bool) mutable {
        if (count++ == moment)
            ::kill(::getpid(), SIGKILL);
    });
}

int ScriptedRun::prepare(const platform::DesktopScenario& scenario, const RunScript& script)
{
    if (!prepareRunDirectory())
        return failed;
    const QDir run(runDirectory_);

    // Installed before the desktop and the application are built, so what they log from their
    // first line reaches this run's timeline and error count.
    previousMessageHandler_ = qInstallMessageHandler(handleMessage);
    gActiveRun = this;

    // Virtual time starts at the wall clock's current second.
    QDateTime start = QDateTime::currentDateTimeUtc();
    // Drops the sub-second part while keeping the date, so virtual time starts on a whole second;
    // 12:03:07.850 becomes 12:03:07.
    start.setTime(QTime(start.time().hour(), start.time().minute(), start.time().second()));
    scheduler_ = std::make_unique<ManualScheduler>(start);
    // The desktop keeps its files under "desktop" in the run folder; its settings file lives there
    // too.
    desktop_ = std::make_unique<platform::SimulatedDesktop>(*scheduler_, run.filePath("desktop"));
    // The system's settings outlive a killed run, as on a machine.
    desktop_->keepDefaultsDomainsIn(
        QDir(run.filePath("desktop")).filePath(QString::fromUtf8(platform::SimulatedDesktop::defaultsDomainsFileName)));
    // The kill hook is installed before the scenario is applied and the application is launched,
    // so commands from those stages are counted as well.
    if (options_.killAtCommandMoment)
        killAtCommandMoment(*options_.killAtCommandMoment);
    const QString scenarioError = desktop_->applyScenario(scenario);
    if (!scenarioError.isEmpty()) {
        error_ = QStringLiteral("desktop scenario: ") + scenarioError;
        return invalidInput;
    }
    // Which applications are installed is known once the desktop stands.
    if (const std::optional<QString> notInstalled = script.uninstalledApplication([this](const QString& bundleID) {
            return desktop_->workspace().urlForApplication(bundleID).has_value();
        })) {
        error_ = QStringLiteral("script: ") + *notInstalled;
        return invalidInput;
    }
    time_ = std::make_unique<VirtualTimeDriver>(*scheduler_, *desktop_);
    controls_ = std::make_unique<ScriptedControlInput>(*desktop_);
    // From here on, record() may ask the time driver to settle; closeApplication() clears this
    // pointer again before teardown.
    timeForEntries_ = time_.get();

    // Set by the store-failure callback passed in the environment while VeskApp is being
    // constructed, and checked right after construction.
    bool storeFailed = false;
    VeskAppEnvironment environment{desktop_->interfaces(),
                                   *scheduler_,
                                   *scheduler_,
                                   std::make_shared<SchedulerSessionTimerFactory>(*scheduler_),
                                   run.filePath(ModelContainer::storeFileName),
                                   run.filePath("defaults"),
                                   [&](int) { storeFailed = true; }};
    environment.instanceLock = instanceLock_;
    environment.analyticsCacheFilePath = run.filePath("caches/telemetrysignalcache");
    environment.desktopDirectory = run.filePath("Desktop");
    environment.endpoints = endpoints_;
    environment.analyticsTestMode = true;
    // Write failures the application reports become data failures, which make run() return failed
    // even though the report is written.
    environment.writeFailed = [this](const QString& failure) { recordDataFailure(failure); };
    app_ = std::make_unique<VeskApp>(std::move(environment));
    // Either a store failure signalled during construction or an application that is not ready
    // ends the run before launch.
    if (storeFailed || !app_->isReady()) {
        error_ = QStringLiteral("the session store in %1 could not be opened").arg(runDirectory_);
        return failed;
    }
    // The fault injector is set after the store opened, so opening itself is not affected by the
    // injected faults.
    if (options_.storeFaults)
        app_->modelContainer().mainContext().setFaultInjector(options_.storeFaults);
    if (script.language())
        app_->defaultsStore().setLanguage(*script.language());
    // Observers are connected before launch, so state changes made during launch appear in the
    // timeline.
    observeApplication();
    app_->launch();
    // Settling after launch lets start-up work scheduled on virtual time run before the first
    // step.
    time_->settle();
    return succeeded;
}

// The counter decides the exit status; the text goes to the report's errors. Callers must not also
// increment dataFailures_, or the failure is counted twice.
void ScriptedRun::recordDataFailure(const QString& failure)
{
    ++dataFailures_;
    errors_.append(failure);
}

void ScriptedRun::observeApplication()
{
    // Each signal is connected with the emitting object as context, so the connection ends when
    // that object is destroyed, and closeApplication() destroys them before the run stops
    // recording.
    SessionManager& manager = app_->sessionManager();
    auto session = [this](const QString& event, QJsonValue value) {
        record({{"kind", "session"}, {"event", event}, {"value", value}});
    };
    QObject::connect(&manager, &SessionManager::isStartingSessionChanged, &manager,
                     [session, &manager] { session("isStartingSession", manager.isStartingSession()); });
    QObject::connect(&manager, &SessionManager::isSessionActiveChanged, &manager,
                     [session, &manager] { session("isSessionActive", manager.isSessionActive()); });
    QObject::connect(&manager, &SessionManager::isHardcoreSessionChanged, &manager,
                     [session, &manager] { session("isHardcoreSession", manager.isHardcoreSession()); });
    QObject::connect(&manager, &SessionManager::pendingReflectionChanged, &manager, [session, &manager] {
        const auto& reflection = manager.pendingReflection();
        // A pending reflection is recorded as its end reason, and the lack of one as null.
        session("pendingReflection", reflection ? QJsonValue(toRaw(reflection->endReason)) : QJsonValue());
    });
    QObject::connect(&manager, &SessionManager::pendingAppLaunchPromptChanged, &manager, [session, &manager] {
        const auto& prompt = manager.pendingAppLaunchPrompt();
        session("pendingAppLaunchPrompt", prompt ? QJsonValue(prompt->bundleID) : QJsonValue());
    });

    platform::SimulatedDesktop& desktop = *desktop_;
    // Desktop events carry the pid and the bundle identifier looked up at the time of the event,
    // or null when none is known.
    auto application = [this, &desktop](const QString& event, platform::ProcessID pid) {
        record({{"kind", "desktop"},
                {"event", event},
                {"pid", pid},
                {"bundleID", optionalText(bundleIdentifierOf(desktop, pid))}});
    };
    using Desktop = platform::SimulatedDesktop;
    QObject::connect(&desktop, &Desktop::applicationLaunched, &desktop,
                     [application](platform::ProcessID pid) { application("applicationLaunched", pid); });
    QObject::connect(&desktop, &Desktop::applicationTerminated, &desktop,
                     [application](platform::ProcessID pid) { application("applicationTerminated", pid); });
    QObject::connect(&desktop, &Desktop::applicationHidden, &desktop,
                     [application](platform::ProcessID pid) { application("applicationHidden", pid); });
    QObject::connect(&desktop, &Desktop::applicationUnhidden, &desktop,
                     [application](platform::ProcessID pid) { application("applicationUnhidden", pid); });
    QObject::connect(&desktop, &Desktop::activeSpaceChanged, &desktop, [this] {
        record({{"kind", "desktop"}, {"event", "activeSpaceChanged"}});
    });
    QObject::connect(&desktop, &Desktop::presentationOptionsChanged, &desktop, [this](int options) {
        record({{"kind", "desktop"}, {"event", "presentationOptions"}, {"value", options}});
    });
}

void ScriptedRun::execute(const ScriptStep& step)
{
    // The step's time is read before it runs, so "at" is when it began even though settle() may
    // move time on.
    const double startedAt = time_->now();
    QJsonObject outcome = performStep(step);
    time_->settle();

    QJsonObject entry{{"kind", "step"}, {"index", step.index}, {"do", toRaw(step.action)}};
    // "scheduledAt" appears only for a late step. For example, a step scheduled at 5 s that starts
    // at 7 s because an earlier "advance" ran to 7 s gets at=7 and scheduledAt=5.
    if (step.at < startedAt)
        entry["scheduledAt"] = step.at;
    entry["at"] = startedAt;
    // Outcome keys are copied over the base keys, so a failing step carries its "error" next to
    // its index and action.
    for (auto it = outcome.constBegin(); it != outcome.constEnd(); ++it)
        entry[it.key()] = it.value();
    // Session state is read after settling, so it shows the effect of the step.
    entry["isSessionActive"] = app_->sessionManager().isSessionActive();
    entry["remainingSeconds"] = app_->sessionManager().remainingSeconds();
    if (outcome.contains("error"))
        errors_.append(QStringLiteral("steps[%1] (%2): %3")
                           .arg(step.index)
                           .arg(toRaw(step.action), outcome.value("error").toString()));
    // Entries that the step caused were already appended through record(), so the step's own entry
    // comes after them although its "at" is earlier. The mutex is needed because log messages may
    // append from other threads.
    std::lock_guard lock(timelineMutex_);
    timeline_.append(entry);
}

QJsonObject ScriptedRun::performStep(const ScriptStep& step)
{
    using Action = ScriptStep::Action;
    switch (step.action) {
    case Action::startSession: {
        // The set removes repeated bundle identifiers. Only installed apps get a URL, so an
        // uninstalled one is passed without a URL, while the outcome lists the apps as the script
        // gave them.
        std::set<QString> apps(step.apps.begin(), step.apps.end());
        std::map<QString, QUrl> urls;
        for (const QString& bundleID : apps) {
            if (const auto url = desktop_->workspace().urlForApplication(bundleID))
                urls.emplace(bundleID, *url);
        }
        app_->sessionManager().startSession(step.durationSeconds, apps, urls, goalRule(step.goal), step.hardcore,
                                            step.setupSeconds);
        return {{"apps", QJsonArray::fromStringList(step.apps)},
                {"durationSeconds", step.durationSeconds},
                {"hardcore", step.hardcore}};
    }
    case Action::click:
    case Action::key:
        return clickOrKey(step);
    case Action::clickText:
        return controls_->clickText(step.text);
    case Action::type:
        return controls_->type(step.text);
    case Action::launch:
        return launch(step);
    case Action::quit:
        return quit(step);
    case Action::minimize:
    case Action::move:
        return changeMainWindow(step);
    case Action::switchSpace:
        return switchSpace(step);
    case Action::screenshot:
        return screenshot(step);
    case Action::advance:
        time_->advance(step.seconds);
        return {{"seconds", step.seconds}};
    case Action::sigterm:
        return sigterm();
    case Action::terminate:
        terminate(false);
        // A terminate step reports whether the application actually reached the terminated state;
        // run() then stops the script on that same state.
        return {{"terminated", app_->isTerminated()}};
    }
    // Reached only for an action value the switch does not name; such a step records no outcome
    // keys.
    return {};
}

QJsonObject ScriptedRun::clickOrKey(const ScriptStep& step)
{
    platform::DesktopEventSystem& events = desktop_->events();
    QJsonObject result;
    platform::EventOutcome outcome;
    if (step.action == ScriptStep::Action::click) {
        // The mouse is moved to the point (converted by cocoaPoint) before the click, so
        // hover-dependent state matches a real click.
        desktop_->setMouseLocation(desktop_->cocoaPoint(step.point));
        outcome = events.click(step.point, step.button);
        result = {{"x", step.point.x()}, {"y", step.point.y()}, {"button", step.button}};
        // The click is also offered to the scripted control input, which names the control it
        // reached, if any.
        if (const auto control = controls_->deliverClick(outcome, step.point, step.button))
            result["control"] = *control;
    } else {
        outcome = events.keyPress(step.keyCode, step.modifierFlags);
        result = {{"chord", step.chord}};
        deliverKeyToOwnWindow(outcome, step);
    }
    result["delivered"] = outcome.delivered;
    // An event counts as swallowed when an event tap or a monitor consumed it.
    result["swallowed"] = outcome.swallowedByTap.has_value() || outcome.swallowedByMonitor;
    if (outcome.targetPID)
        result["targetBundleID"] = optionalText(bundleIdentifierOf(*desktop_, *outcome.targetPID));
    // The window number is stored as qint64 because QJsonValue has no constructor for it.
    if (outcome.targetWindow)
        result["targetWindow"] = qint64(*outcome.targetWindow);
    return result;
}

namespace {

// Translates the desktop's event flags into Qt modifiers: shift to Shift, control to Control,
// command to Meta, option to Alt. Any other flag is ignored.
Qt::KeyboardModifiers qtModifiers(std::uint64_t flags)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, flags & platform::EventFlag::shift);
    modifiers.setFlag(Qt::ControlModifier, flags & platform::EventFlag::control);
    modifiers.setFlag(Qt::MetaModifier, flags & platform::EventFlag::command);
    modifiers.setFlag(Qt::AltModifier, flags & platform::EventFlag::option);
    return modifiers;
}

} // namespace

// A key the desktop gave one of our windows reaches its widgets, as the
// window system would hand it over: pressed and released.
void ScriptedRun::deliverKeyToOwnWindow(const platform::EventOutcome& outcome, const ScriptStep& step)
{
    // Keys that were not delivered, that went to another process, or that have no target window
    // are left to the desktop alone.
    if (!outcome.delivered || outcome.targetPID != desktop_->ownPID() || !outcome.targetWindow)
        return;
    QWindow* window = desktop_->ownWindowHandle(*outcome.targetWindow);
    const std::optional<int> key = platform::qtKeyForVirtualKeyCode(step.keyCode);
    // A window the desktop does not map to a QWindow, or a virtual key code with no Qt key, is
    // skipped without any error in the outcome.
    if (!window || !key)
        return;
    const Qt::KeyboardModifiers modifiers = qtModifiers(step.modifierFlags);
    QKeyEvent press(QEvent::KeyPress, *key, modifiers);
    // sendEvent() delivers synchronously, so the widgets have handled both press and release
    // before the step settles.
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, *key, modifiers);
    QCoreApplication::sendEvent(window, &release);
}

QJsonObject ScriptedRun::launch(const ScriptStep& step)
{
    const auto url = desktop_->workspace().urlForApplication(step.bundleID);
    // Fails the step, without a launch attempt, when the bundle identifier has no installed
    // application.
    if (!url)
        return errorOutcome(
            QStringLiteral("no application with the bundle identifier %1 is installed").arg(step.bundleID));
    // Opens with a default configuration and an empty last argument; the launch completes on the
    // desktop's own time, which the following settle() lets run.
    desktop_->workspace().openApplication(*url, platform::OpenConfiguration{}, {});
    return {{"bundleID", step.bundleID}};
}

QJsonObject ScriptedRun::quit(const ScriptStep& step)
{
    const platform::DesktopApplication* application = desktop_->runningApplication(step.bundleID);
    if (!application)
        return errorOutcome(QStringLiteral("%1 is not running").arg(step.bundleID));
    // "requested" reports whether the desktop accepted the termination request; the application
    // may quit later, which the timeline shows as applicationTerminated.
    const bool requested = desktop_->terminate(application->pid);
    return {{"bundleID", step.bundleID}, {"requested", requested}};
}

QJsonObject ScriptedRun::changeMainWindow(const ScriptStep& step)
{
    const platform::DesktopApplication* application = desktop_->runningApplication(step.bundleID);
    if (!application)
        return errorOutcome(QStringLiteral("%1 is not running").arg(step.bundleID));
    const auto number = desktop_->mainWindow(application->pid);
    // No window is reported when the application has no main window or the number names no window.
    const platform::DesktopWindow* window = number ? desktop_->window(*number) : nullptr;
    if (!window)
        return errorOutcome(QStringLiteral("%1 has no window").arg(step.bundleID));
    QJsonObject result{{"bundleID", step.bundleID}, {"window", qint64(*number)}};
    if (step.action == ScriptStep::Action::minimize) {
        desktop_->setWindowMinimized(*number, true);
        return result;
    }
    // A move keeps the window's current size unless the step gives one. For example, an 800×600
    // window moved with width 1000 and no height becomes 1000×600 at the step's point.
    const QRectF bounds(step.point, QSizeF(step.width.value_or(window->bounds.width()),
                                           step.height.value_or(window->bounds.height())));
    desktop_->setWindowBounds(*number, bounds);
    result["bounds"] = QJsonArray{bounds.x(), bounds.y(), bounds.width(), bounds.height()};
    return result;
}

QJsonObject ScriptedRun::switchSpace(const ScriptStep& step)
{
    const auto& displays = desktop_->displays();
    // Checks the display index against the number of displays, so that display 2 on a desktop with
    // two displays fails with "(the desktop has 2)".
    if (step.display >= static_cast<int>(displays.size()))
        return errorOutcome(
            QStringLiteral("there is no display %1 (the desktop has %2)").arg(step.display).arg(displays.size()));
    const platform::DesktopDisplay& display = displays.at(static_cast<size_t>(step.display));
    bool switched = false;
    // A given space index selects that space's ID on the display. Without one, the step moves by
    // spaceStep from the current space, and "switched" says whether the desktop moved.
    if (step.space) {
        if (*step.space >= static_cast<int>(display.spaceIDs.size()))
            return errorOutcome(QStringLiteral("display %1 has no Space %2 (it has %3)")
                                    .arg(step.display)
                                    .arg(*step.space)
                                    .arg(display.spaceIDs.size()));
        switched = desktop_->switchToSpace(display.spaceIDs.at(static_cast<size_t>(*step.space)));
    } else {
        switched = desktop_->switchToAdjacentSpace(step.display, step.spaceStep);
    }
    return {{"display", step.display},
            {"switched", switched},
            {"activeSpaceID", desktop_->activeSpaceID(step.display)}};
}

QJsonObject ScriptedRun::screenshot(const ScriptStep& step)
{
    // All screenshots share one folder in the run directory; mkpath() succeeds when it already
    // exists.
    const QDir directory(QDir(runDirectory_).filePath("screenshots"));
    if (!QDir().mkpath(directory.path()))
        return errorOutcome(QStringLiteral("cannot create %1").arg(directory.path()));
    const std::vector<QImage> images = platform::DesktopScreenCapturer(*desktop_).captureAll();
    QJsonArray paths;
    for (size_t index = 0; index < images.size(); ++index) {
        // One file per display, named after the step and the display index: name "a" on two
        // displays gives "a-display0.png" and "a-display1.png". A repeated name overwrites both
        // the files and the earlier entry in screenshots_.
        const QString path = directory.absoluteFilePath(QStringLiteral("%1-display%2.png").arg(step.name).arg(index));
        // Encoded first and written whole, so a file that is listed is a whole image.
        QByteArray png;
        QBuffer buffer(&png);
        std::optional<QString> failure;
        if (!buffer.open(QIODevice::WriteOnly) || !images[index].save(&buffer, "PNG"))
            failure = QStringLiteral("cannot encode %1").arg(path);
        else
            failure = writeFileAtomically(path, png);
        if (failure) {
            // Counted here directly rather than with recordDataFailure(), because the error
            // outcome is added to the error list by execute(). A failure stops at that display:
            // earlier files stay on disk, but screenshots_ does not list them.
            ++dataFailures_;
            return errorOutcome(*failure);
        }
        paths.append(path);
    }
    screenshots_[step.name] = paths;
    return {{"name", step.name}, {"paths", paths}};
}

QJsonObject ScriptedRun::sigterm()
{
    // The count before the signal lets the loop tell whether this signal was handled, not an
    // earlier one.
    const int before = app_->delegate().handledSigtermCount();
    ::raise(SIGTERM);
    // The handler has written to the self-pipe; the notifier runs on a turn of the event loop.
    for (int turn = 0; turn < 100 && app_->delegate().handledSigtermCount() == before; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const bool handled = app_->delegate().handledSigtermCount() > before;
    // Presentation options are captured because the handler's effect on them is what the step
    // checks.
    QJsonObject result{{"handled", handled}, {"presentationOptions", desktop_->presentationOptions()}};
    if (!handled)
        result["error"] = QStringLiteral("the SIGTERM notice did not reach the main thread");
    return result;
}

void ScriptedRun::terminate(bool implicit)
{
    // An implicit termination is recorded by itself with no index, since no script step asked for
    // it.
    if (implicit)
        record({{"kind", "step"}, {"do", "terminate"}, {"implicit", true}});
    app_->requestTermination();
    // settle() lets termination work scheduled on virtual time finish before the caller reads
    // isTerminated().
    time_->settle();
}

QJsonObject ScriptedRun::buildReport()
{
    QJsonObject report;
    // The sessions as the store holds them, read afresh from the file: what
    // the application kept only in memory (a save that failed) is not there.
    StoreResult<std::unique_ptr<ModelContainer>> stored = ModelContainer::open(app_->modelContainer().path());
    // A failure to open the store and a failure to read the sessions both become one data failure.
    // When the store cannot be opened, the report has no "sessions" key.
    QString storeError = stored ? QString() : stored.error().description;
    if (stored)
        report["sessions"] = RunReportWriter::sessions(stored.value()->mainContext(), &storeError);
    if (!storeError.isEmpty())
        recordDataFailure(QStringLiteral("reading the session store: ") + storeError);
    report["settings"] = RunReportWriter::settings(app_->defaultsStore());
    report["defaults"] = RunReportWriter::defaults(*desktop_, app_->standardDefaults());
    report["presentationOptions"] = desktop_->presentationOptions();
    report["windows"] = RunReportWriter::windows(*desktop_);
    report["runningApplications"] = RunReportWriter::runningApplications(*desktop_);
    report["logFile"] = VeskLogFileStore::shared().currentLogURL().toLocalFile();
    report["screenshots"] = screenshots_;
    report["terminated"] = app_->isTerminated();
    report["endedAt"] = time_->now();
    report["runDirectory"] = runDirectory_;
    report["endpoints"] = endpoints_.toJson();
    // This error list is provisional; run() replaces it after the application has closed.
    report["errors"] = allErrors();
    // Locked because log messages from other threads may still append while the timeline is
    // copied.
    std::lock_guard lock(timelineMutex_);
    report["timeline"] = timeline_;
    return report;
}

void ScriptedRun::record(QJsonObject entry)
{
    // Any "at" the caller put in the entry is overwritten with the timeline time.
    entry["at"] = timelineTime();
    {
        std::lock_guard lock(timelineMutex_);
        timeline_.append(entry);
    }
    // Asking the driver to settle makes it run work that the recorded change scheduled. After
    // closeApplication() the pointer is null and nothing is requested.
    if (VirtualTimeDriver* time = timeForEntries_.load())
        time->requestSettle();
}

double ScriptedRun::timelineTime() const
{
    // Other threads see the time the main thread last read.
    if (!isMainThread() || !scheduler_)
        return lastMainThreadTime_.load();
    const double now = scheduler_->uptime();
    lastMainThreadTime_.store(now);
    return now;
}

void ScriptedRun::noteLoggedError(const QString& text)
{
    std::lock_guard lock(loggedMutex_);
    // Repeated identical texts are counted instead of listed again, keeping the order of first
    // appearance. The search is linear over the distinct texts.
    const auto known = std::find_if(loggedErrors_.begin(), loggedErrors_.end(),
                                    [&](const std::pair<QString, int>& error) { return error.first == text; });
    if (known != loggedErrors_.end())
        ++known->second;
    else
        loggedErrors_.emplace_back(text, 1);
}

QJsonArray ScriptedRun::allErrors() const
{
    // The run's own errors come first, then the logged ones, each once with its count. For
    // example, one text logged three times becomes "text (3 times)".
    QJsonArray errors = errors_;
    std::lock_guard lock(loggedMutex_);
    for (const auto& [text, count] : loggedErrors_)
        errors.append(count == 1 ? text : QStringLiteral("%1 (%2 times)").arg(text).arg(count));
    return errors;
}

bool ScriptedRun::isFirstOnTerminal(QtMsgType type, const QString& category, const QString& message)
{
    std::lock_guard lock(loggedMutex_);
    const QByteArray categoryName = category.toUtf8();
    // A line counts as the same only when its type, category and message all match; each later
    // match adds to its repeat count and is kept off the terminal.
    for (TerminalLine& line : terminalLines_) {
        if (line.type == type && line.category == categoryName && line.message == message) {
            ++line.repeats;
            return false;
        }
    }
    terminalLines_.push_back({type, categoryName, message});
    return true;
}

void ScriptedRun::tellTerminalRepeats()
{
    std::vector<TerminalLine> lines;
    {
        std::lock_guard lock(loggedMutex_);
        // The list is taken out under the lock and emptied, so a second call reports nothing more.
        lines = std::exchange(terminalLines_, {});
    }
    // Without an earlier handler there is no terminal output to add the repeats to.
    if (!previousMessageHandler_)
        return;
    for (const TerminalLine& line : lines) {
        if (line.repeats == 0)
            continue;
        // The rebuilt context carries only the category; file, line and function are empty.
        const QMessageLogContext context(nullptr, 0, nullptr, line.category.constData());
        const QString again =
            line.repeats == 1 ? QStringLiteral("once more") : QStringLiteral("%1 more times").arg(line.repeats);
        // Repeats are reported once at the end. For example, a line seen three times was printed
        // once and is followed by "... (came 2 more times)".
        previousMessageHandler_(line.type, context, QStringLiteral("%1 (came %2)").arg(line.message, again));
    }
}

void ScriptedRun::handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Without an active run the message is dropped, not forwarded. The destructor restores the
    // previous handler before clearing the active run.
    ScriptedRun* run = gActiveRun.load();
    if (!run)
        return;
    // Messages without a category are filed under "default", for the terminal check as well.
    const QString category = QString::fromUtf8(context.category ? context.category : "default");
    // Only categories that map to an application component are recorded in the timeline.
    const std::optional<QString> component = VeskLogger::componentOfCategory(category);
    if (component)
        run->record({{"kind", "log"}, {"component", *component}, {"level", levelText(type)}, {"message", message}});
    // An error the application logged is a failure of the run, the log
    // file's own (a row the disk refused) included.
    const bool isError = type == QtCriticalMsg || type == QtFatalMsg;
    if (isError && component)
        run->noteLoggedError(*component + QStringLiteral(": ") + message);
    else if (isError && message.startsWith(QLatin1String("[VeskLogFileStore]")))
        run->noteLoggedError(message);
    // The log file keeps every row; the terminal shows only what needs
    // attention, once. The headless platform's notes on window operations it
    // does not have (raising a window, say) are expected in a headless run.
    const bool headlessPlatformNote = message.startsWith(QLatin1String("This plugin does not support"));
    // Debug and info messages, the headless platform's notes and repeats of a line already shown
    // stay off the terminal; isFirstOnTerminal() is called last, so only lines that pass the other
    // checks are counted.
    if (type != QtDebugMsg && type != QtInfoMsg && !headlessPlatformNote && run->previousMessageHandler_
        && run->isFirstOnTerminal(type, category, message))
        run->previousMessageHandler_(type, context, message);
}

} // namespace vesk
