// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceClaim.h"
#include "app/RuntimeDirectory.h"
#include "app/TerminationSignalHandler.h"
#include "app/VeskApp.h"
#include "core/QtScheduler.h"
#include "core/TextFormat.h"
#include "core/UserDefaults.h"
#include "logging/VeskLogFileStore.h"
#include "logging/VeskLogger.h"
#include "logging/VeskSystemLog.h"
#include "platform/x11/X11DisplayProbe.h"
#include "platform/simulated/DesktopScenarioLoader.h"
#include "platform/simulated/RealDisplayPresenter.h"
#include "platform/simulated/ScenarioOnDisplays.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "platform/desktop/DesktopChoice.h"
#include "platform/x11/DisplayCompositing.h"
#include "platform/x11/X11Desktop.h"
#include "platform/desktop/RealDesktop.h"
#include "platform/gnome/GnomeShellExtension.h"
#include "platform/kwin/KWinScripting.h"
#include "scripted/ScriptedRun.h"
#include "session/SerialQueueSessionTimerFactory.h"
#include "session/SessionManager.h"
#include "store/MakeModelContainer.h"
#include "store/ModelContainer.h"
#include "ui/ApplicationLook.h"
#include "ui/Localizer.h"
#include "update/OwnFolderInstallation.h"

#include <QApplication>
#include <QDBusConnection>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// "--name" or "--name=value" among the arguments.
bool hasArgument(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, std::strlen(name)) == 0)
            return true;
    }
    return false;
}

void printError(const QString& message)
{
    std::fprintf(stderr, "vesk: %s\n", message.toLocal8Bit().constData());
}

// Whether Vesk's GNOME Shell extension is at work, asked before Qt starts
// on a connection of the probe's own, which goes with it.
bool gnomeShellServesVesk()
{
    const QString name = QStringLiteral("vesk-gnome-shell-probe");
    bool serves = false;
    {
        const vesk::platform::GnomeShellExtension extension(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, name));
        serves = extension.state() == vesk::platform::GnomeShellExtensionState::ready;
    }
    QDBusConnection::disconnectFromBus(name);
    return serves;
}

// --help and --version: the answer is text, no display is needed for it.
bool asksOnlyForText(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

// The offscreen platform (no display) and the minimal one draw into memory only.
bool windowsShowOnADisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

// Started from a menu, the user sees no terminal: with a display, a start
// that fails says so in a dialog too.
void showStartFailure(const QString& message)
{
    if (windowsShowOnADisplay())
        QMessageBox::critical(nullptr, QStringLiteral("Vesk"), message);
}

// Standard output may be a pipe that is already closed (`vesk … | head -1`):
// the run's outcome is in its report and its exit status, so a summary that
// cannot be written is only noted.
void printSummary(const QString& summary)
{
    if (std::printf("%s\n", summary.toLocal8Bit().constData()) < 0 || std::fflush(stdout) != 0)
        printError(QStringLiteral("could not write the summary to standard output: ")
                   + QString::fromLocal8Bit(std::strerror(errno)));
}

struct ScriptedOptions {
    QCommandLineOption desktop;
    QCommandLineOption script;
    QCommandLineOption report;
    QCommandLineOption runDirectory;
    QCommandLineOption relaunch;
    QCommandLineOption killAt;
};

int runAndSummarise(vesk::ScriptedRunOptions options)
{
    vesk::ScriptedRun run(std::move(options));
    const int status = run.run();
    if (run.wroteReport())
        printSummary(run.summary());
    if (status != vesk::ScriptedRun::succeeded)
        printError(run.error());
    return status;
}

// Without a display and without arguments: the bundled demo, headless, in a
// new folder that is kept for its report and screenshots. It uses neither the
// user's data folder nor any service on the network.
int runDemo()
{
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("vesk-demo-XXXXXX")));
    if (!folder.isValid()) {
        printError(QStringLiteral("cannot make a folder for the demo: ") + folder.errorString());
        return vesk::ScriptedRun::failed;
    }
    folder.setAutoRemove(false);
    printSummary(QStringLiteral("No display: running the bundled demo headless (output in %1).").arg(folder.path()));
    return runAndSummarise(
        {QString(), QStringLiteral(":/demo/session-60s.json"), folder.filePath("report.json"), QString()});
}

int runScripted(const QCommandLineParser& parser, const ScriptedOptions& options)
{
    if (!parser.isSet(options.report)) {
        printError(QStringLiteral("--script needs --report REPORT.json"));
        return vesk::ScriptedRun::invalidInput;
    }
    std::optional<int> killAt;
    if (parser.isSet(options.killAt)) {
        bool valid = false;
        killAt = parser.value(options.killAt).toInt(&valid);
        if (!valid || *killAt < 0) {
            printError(QStringLiteral("--kill-at takes a moment, counted from 0, not \"%1\"")
                           .arg(parser.value(options.killAt)));
            return vesk::ScriptedRun::invalidInput;
        }
    }
    vesk::ScriptedRunOptions runOptions{parser.value(options.desktop), parser.value(options.script),
                                        parser.value(options.report), parser.value(options.runDirectory)};
    runOptions.relaunch = parser.isSet(options.relaunch);
    runOptions.killAtCommandMoment = killAt;
    return runAndSummarise(std::move(runOptions));
}

// The simulated desktop as the About window names it.
const char* const simulatedDesktopName = QT_TRANSLATE_NOOP("AboutWindow", "Simulierter Desktop");

// The simulated desktop of the scenario asked for (else the default one),
// shown on the display when there is one.
struct SimulatedOnDisplay {
    SimulatedOnDisplay(vesk::Scheduler& scheduler, const QString& root) : desktop(scheduler, root) { }
    vesk::platform::SimulatedDesktop desktop;
    std::unique_ptr<vesk::platform::RealDisplayPresenter> presenter;
};

std::unique_ptr<SimulatedOnDisplay> buildSimulatedDesktop(const QCommandLineParser& parser,
                                                          const QCommandLineOption& desktopOption,
                                                          vesk::Scheduler& scheduler, const QString& root,
                                                          const QString& storePath, QString& error)
{
    const vesk::platform::ScenarioLoadResult scenario =
        parser.isSet(desktopOption) ? vesk::platform::DesktopScenarioLoader::loadFile(parser.value(desktopOption))
                                    : vesk::platform::DesktopScenarioLoader::loadDefault();
    if (!scenario.ok()) {
        error = scenario.error;
        return nullptr;
    }
    // On a display the default desktop takes the machine's screens; a scenario
    // that was asked for keeps its own displays.
    const bool onRealDisplay = vesk::platform::RealDisplayPresenter::isAvailable();
    const vesk::platform::DesktopScenario desktopScenario =
        onRealDisplay && !parser.isSet(desktopOption)
            ? vesk::platform::scenarioOnDisplays(*scenario.scenario,
                                                 vesk::platform::SimulatedDesktop::qtScreenDisplays())
            : *scenario.scenario;

    // The applications' bundles are built from the scenario at every start;
    // the defaults domains are the machine's settings and outlive the process,
    // so that a launch after a crash puts back what the crashed one changed.
    auto simulated = std::make_unique<SimulatedOnDisplay>(scheduler, root);
    simulated->desktop.keepDefaultsDomainsIn(
        QDir(QFileInfo(storePath).absolutePath())
            .filePath(QStringLiteral("desktop/")
                      + QString::fromUtf8(vesk::platform::SimulatedDesktop::defaultsDomainsFileName)));
    if (error = simulated->desktop.applyScenario(desktopScenario); !error.isEmpty())
        return nullptr;
    // Before the application's windows, so that they open above it.
    if (onRealDisplay)
        simulated->presenter = std::make_unique<vesk::platform::RealDisplayPresenter>(simulated->desktop);
    return simulated;
}

// What GSettings has installed is asked again as each session starts (the
// session's state changes before its services switch anything): a tool that
// failed once, at login say, does not leave the desktop's settings alone for good.
void askAgainWhatGSettingsHasAtEachSessionStart(vesk::VeskApp& vesk, vesk::platform::GSettingsCommandRunner& runner)
{
    QObject::connect(&vesk.sessionManager(), &vesk::SessionManager::isSessionActiveChanged, &vesk, [&vesk, &runner] {
        if (vesk.sessionManager().isSessionActive())
            runner.forgetInstalledSchemas();
    });
}

// The seconds of --quit-after, none when it is not given; false when its
// value is no number of seconds.
bool readQuitAfter(const QCommandLineParser& parser, const QCommandLineOption& quitAfter,
                   std::optional<double>& seconds)
{
    if (!parser.isSet(quitAfter))
        return true;
    bool valid = false;
    seconds = parser.value(quitAfter).toDouble(&valid);
    if (valid && *seconds >= 0)
        return true;
    printError(QStringLiteral("--quit-after takes a number of seconds, not \"%1\"").arg(parser.value(quitAfter)));
    return false;
}

// The status to end with when this start does not get the data folder.
std::optional<int> claimDataFolder(vesk::InstanceClaim& claim, const QString& storePath, const vesk::VeskLogger& logger)
{
    claim = vesk::InstanceClaim::make(QFileInfo(storePath).absolutePath(), vesk::InstanceLock::relaunchWaitSeconds);
    if (claim.outcome == vesk::InstanceClaim::Outcome::handedOver) {
        logger.log(vesk::VeskLogLevel::info, claim.message);
        printSummary(claim.message);
        return 0;
    }
    if (claim.outcome == vesk::InstanceClaim::Outcome::refused) {
        logger.log(vesk::VeskLogLevel::error, claim.message);
        printError(claim.message);
        showStartFailure(claim.message);
        return 1;
    }
    return std::nullopt;
}

// An update installed into Vesk's own folder starts on trial from the
// version it replaces, which lets go of the data folder for it: switched
// in once its main window is up, else removed, and this start goes on.
// The status to end with when the update has started, or when this start
// then does not get the data folder back.
std::optional<int> startInstalledUpdate(vesk::InstanceClaim& claim, const QString& storePath,
                                        const vesk::VeskLogger& logger)
{
    const std::optional<vesk::OwnFolderInstallation> own =
        vesk::OwnFolderInstallation::of(QCoreApplication::applicationFilePath());
    if (!own || own->pendingVersion().isEmpty())
        return std::nullopt;
    claim.lock.reset();
    const vesk::OwnFolderInstallation::StartTrial trial =
        own->startPendingVersion(QCoreApplication::arguments().mid(1));
    if (trial.outcome == vesk::OwnFolderInstallation::StartTrial::Outcome::started) {
        logger.log(trial.problem.isEmpty() ? vesk::VeskLogLevel::info : vesk::VeskLogLevel::error,
                   QStringLiteral("The installed update has started — version=%1%2")
                       .arg(trial.version,
                            trial.problem.isEmpty() ? QString() : QStringLiteral(" — ") + trial.problem));
        return 0;
    }
    logger.log(vesk::VeskLogLevel::error,
               QStringLiteral("The installed update did not start and was removed — version=%1 reason=%2")
                   .arg(trial.version, trial.problem));
    return claimDataFolder(claim, storePath, logger);
}

// Decided once the instance is this one's: the real desktop where the
// display's window manager or the Wayland compositor can be worked with,
// else none (the simulated one). `notice` takes the choice's notice for the
// setup screen (untranslated); the log and the terminal have it in English.
vesk::platform::RealDesktop chooseRealDesktop(const QCommandLineParser& parser, const QCommandLineOption& desktopOption,
                                              const QCommandLineOption& simulatedOption, const vesk::VeskLogger& logger,
                                              QString& notice)
{
    using vesk::platform::DesktopChoice;
    std::unique_ptr<vesk::platform::X11Desktop> x11;
    DesktopChoice choice = DesktopChoice::choose(
        {parser.isSet(desktopOption), parser.isSet(simulatedOption), QGuiApplication::platformName(),
         qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_SESSION_TYPE"),
         [&x11] {
             x11 = vesk::platform::X11Desktop::create(QCoreApplication::applicationName());
             return x11 != nullptr;
         },
         qEnvironmentVariable("SWAYSOCK"),
         [] { return vesk::platform::KWinScripting(QDBusConnection::sessionBus()).isKWinRunning(); },
         [] { return vesk::platform::GnomeShellExtension(QDBusConnection::sessionBus()).state(); }});
    vesk::platform::RealDesktop desktop = vesk::platform::RealDesktop::open(choice, std::move(x11));
    logger.log(vesk::VeskLogLevel::info,
               QStringLiteral("Desktop chosen — desktop=%1 reason=%2").arg(desktop.logName(), choice.reason));
    notice = choice.notice;
    if (!notice.isEmpty()) {
        const QString english =
            vesk::Localizer(QLocale(QLocale::English)).translate("DesktopNoticeLine", notice.toUtf8().constData());
        logger.log(vesk::VeskLogLevel::warning, english);
        printError(english);
    }
    return desktop;
}

// The simulated desktop with its files in a new folder; none, and the error
// said, when the scenario cannot be built.
std::unique_ptr<SimulatedOnDisplay> buildSimulatedDesktopIn(std::optional<QTemporaryDir>& desktopRoot,
                                                            const QCommandLineParser& parser,
                                                            const QCommandLineOption& desktopOption,
                                                            vesk::Scheduler& scheduler, const QString& storePath)
{
    QString error;
    desktopRoot.emplace();
    std::unique_ptr<SimulatedOnDisplay> simulated =
        buildSimulatedDesktop(parser, desktopOption, scheduler, desktopRoot->path(), storePath, error);
    if (!simulated)
        printError(QStringLiteral("desktop scenario: ") + error);
    return simulated;
}

// What the application runs on, whichever the desktop. The simulated
// desktop's files are removed on the way out, which std::exit would
// otherwise skip.
vesk::VeskAppEnvironment applicationEnvironment(const vesk::platform::PlatformInterfaces& platform,
                                                vesk::Scheduler& scheduler, vesk::Clock& clock,
                                                const QString& storePath, std::optional<QTemporaryDir>& desktopRoot,
                                                vesk::InstanceClaim& claim)
{
    vesk::VeskAppEnvironment environment{platform,
                                         scheduler,
                                         clock,
                                         std::make_shared<vesk::SerialQueueSessionTimerFactory>(),
                                         storePath,
                                         vesk::UserDefaults::defaultRootDirectory(),
                                         [&desktopRoot](int status) {
                                             vesk::VeskLogFileStore::shared().drain();
                                             if (desktopRoot)
                                                 desktopRoot->remove();
                                             std::exit(status);
                                         }};
    environment.instanceLock = std::move(claim.lock);
    environment.showStartFailure = showStartFailure;
    environment.windowsOnDisplay = windowsShowOnADisplay();
    return environment;
}

// On the real desktop updates go where Vesk's program is installed.
void fillInRealDesktop(vesk::VeskAppEnvironment& environment, const vesk::platform::RealDesktop& desktop)
{
    environment.executablePath = QCoreApplication::applicationFilePath();
    environment.arguments = QCoreApplication::arguments().mid(1);
    environment.desktopName = QString::fromUtf8(desktop.desktopName());
    environment.windowManagerName = desktop.windowManagerName();
}

// The simulated desktop shown on an X server: the bars draw their shadows
// as that server's compositing manager allows.
void fillInSimulatedDesktop(vesk::VeskAppEnvironment& environment)
{
    environment.desktopName = QString::fromUtf8(simulatedDesktopName);
    environment.platform.displayComposites = vesk::platform::displayComposites;
}

// The application ends the Qt application; a quit that does not come
// through the application's own request (the session ending, say) still
// runs the delegate's termination.
void endTogether(QApplication& app, vesk::VeskApp& vesk)
{
    QObject::connect(&vesk, &vesk::VeskApp::terminated, &app, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&app, &QApplication::aboutToQuit, &vesk, [&vesk] {
        if (!vesk.isTerminated())
            vesk.requestTermination();
    });
}

void quitAfterFixedTime(vesk::VeskApp& vesk, vesk::Scheduler& scheduler, double seconds, const vesk::VeskLogger& logger)
{
    logger.log(vesk::VeskLogLevel::info,
               QStringLiteral("Quitting after a fixed time — seconds=%1").arg(vesk::doubleText(seconds)));
    scheduler.asyncAfter(seconds, [&vesk] { vesk.requestTermination(); });
}

int runInteractive(QApplication& app, const QCommandLineParser& parser, const QCommandLineOption& desktopOption,
                   const QCommandLineOption& simulatedOption, const QCommandLineOption& quitAfter)
{
    const vesk::VeskLogger logger(QStringLiteral("VeskApp"));
    std::optional<double> quitAfterSeconds;
    if (!readQuitAfter(parser, quitAfter, quitAfterSeconds))
        return 2;
    // Before the desktop shows: a start that finds another instance on the
    // same data folder hands over to it and ends.
    const QString storePath = vesk::ModelContainer::defaultStorePath();
    vesk::InstanceClaim claim;
    if (const std::optional<int> status = claimDataFolder(claim, storePath, logger))
        return *status;
    if (const std::optional<int> status = startInstalledUpdate(claim, storePath, logger))
        return *status;

    QString desktopNotice;
    vesk::platform::RealDesktop real = chooseRealDesktop(parser, desktopOption, simulatedOption, logger, desktopNotice);
    std::optional<QTemporaryDir> desktopRoot;
    vesk::QtScheduler scheduler;
    vesk::SystemClock clock;
    std::unique_ptr<SimulatedOnDisplay> simulated;
    if (!real) {
        simulated = buildSimulatedDesktopIn(desktopRoot, parser, desktopOption, scheduler, storePath);
        if (!simulated)
            return 2;
    }

    vesk::VeskAppEnvironment environment =
        applicationEnvironment(real ? real.interfaces() : simulated->desktop.interfaces(), scheduler, clock, storePath,
                               desktopRoot, claim);
    if (real)
        fillInRealDesktop(environment, real);
    else
        fillInSimulatedDesktop(environment);
    environment.desktopNotice = desktopNotice;
    vesk::VeskApp vesk(std::move(environment));
    endTogether(app, vesk);
    if (real.x11())
        askAgainWhatGSettingsHasAtEachSessionStart(vesk, real.x11()->commandRunner().gsettings());
    vesk.launch();
    // Started on trial after an update: the main window is up.
    QTimer::singleShot(0, &vesk, [] { vesk::OwnFolderInstallation::confirmStarted(); });
    if (quitAfterSeconds)
        quitAfterFixedTime(vesk, scheduler, *quitAfterSeconds, logger);

    const int status = app.exec();
    vesk::VeskLogFileStore::shared().drain();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything is written: a closed pipe on standard output or error
    // must not end the process before it has put the system back.
    vesk::TerminationSignalHandler::ignoreBrokenPipes();
    // Before Qt looks for it; a fallback that cannot be used leaves Qt's warning.
    vesk::provideRuntimeDirectory();
    // A scripted run is always headless; without any display, run offscreen
    // instead of failing to connect to one.
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const bool scripted = hasArgument(argc, argv, "--script");
    const bool demo = noDisplay && argc == 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (noDisplay || scripted || asksOnlyForText(argc, argv)))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // In a session of sway, KDE Plasma or GNOME (Vesk's extension serving)
    // on Wayland the session runs on the compositor itself, and Qt draws
    // Vesk's windows there.
    else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasArgument(argc, argv, "--simulated")
             && !hasArgument(argc, argv, "--desktop")
             && vesk::platform::DesktopChoice::drawsOnWayland(qEnvironmentVariable("WAYLAND_DISPLAY"),
                                                              qEnvironmentVariable("SWAYSOCK"),
                                                              qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                                              gnomeShellServesVesk))
        qputenv("QT_QPA_PLATFORM", "wayland");
    // The simulated desktop shows on an X server, where windows can be
    // placed and stacked (through XWayland in a Wayland session).
    else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt ends the process with an abort when it cannot connect to the X server.
    std::optional<vesk::platform::X11DisplayProbe> displayProbe;
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb")) {
        displayProbe.emplace(qgetenv("DISPLAY"));
        if (!displayProbe->opened()) {
            printError(QStringLiteral("cannot open the display \"%1\"").arg(qEnvironmentVariable("DISPLAY")));
            return 1;
        }
    }
    // A scripted run's user reads German, the interface's source language,
    // whatever the machine's, so that a script finds the texts it names (a
    // script picks another language with its "language").
    if (scripted || demo)
        qputenv("LANGUAGE", "de");
    QApplication app(argc, argv);
    // Qt has its own connection now.
    displayProbe.reset();
    // No organisation name: the data and settings folders are ~/.local/share/Vesk and ~/.config/Vesk.
    QApplication::setApplicationName("Vesk");
    QApplication::setApplicationVersion(QStringLiteral(VESK_VERSION));
    // The installed desktop entry and icon (share/applications, share/icons);
    // a program run from its build tree, before any install, shows its own copy of the icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VESK_APP_ID));
    QGuiApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral(VESK_APP_ID), QIcon(QStringLiteral(":/icons/vesk.svg"))));
    vesk::ApplicationLook::apply(app);

    QCommandLineParser parser;
    parser.setApplicationDescription("Vesk focus sessions");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption desktop("desktop", "Run on the desktop scenario in this JSON file.", "scenario");
    const QCommandLineOption script("script", "Run headless through the steps of this JSON script.", "script");
    const QCommandLineOption report("report", "Write the scripted run's report to this JSON file.", "report");
    const QCommandLineOption runDirectory("run-dir", "Keep the scripted run's store and screenshots here.", "folder");
    // The tests of the recovery after a crash use these two; a user has no need of them.
    QCommandLineOption relaunch(
        "relaunch", "Launch the scripted run again on the run folder an earlier run left, without emptying it.");
    relaunch.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption killAt(
        "kill-at", "End the scripted run with SIGKILL at this moment of the system tools (tests of the recovery).",
        "moment");
    killAt.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption quitAfter("quit-after", "Quit after the given number of seconds.", "seconds");
    const QCommandLineOption simulated("simulated",
                                       "Run on the simulated desktop (the default scenario) also where the real "
                                       "desktop could be used.");
    parser.addOptions({desktop, script, report, runDirectory, relaunch, killAt, quitAfter, simulated});
    parser.process(app);

    // The scripted run starts its log once it has its run folder.
    if (demo)
        return runDemo();
    if (parser.isSet(script))
        return runScripted(parser, {desktop, script, report, runDirectory, relaunch, killAt});

    if (parser.isSet(report) || parser.isSet(runDirectory) || parser.isSet(relaunch) || parser.isSet(killAt)) {
        printError(QStringLiteral(
            "--report, --run-dir, --relaunch and --kill-at belong to a scripted run (--script SCRIPT.json)"));
        return vesk::ScriptedRun::invalidInput;
    }
    // Rows go to the system log and the file; the terminal keeps the errors.
    vesk::VeskSystemLog::install();
    // The first use of the store starts this launch's log file.
    vesk::VeskLogFileStore::shared();
    return runInteractive(app, parser, desktop, simulated, quitAfter);
}
