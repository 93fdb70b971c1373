// SPDX-License-Identifier: GPL-3.0-or-later
// A Vesk process for the system-settings tests: the application as the program
// composes it (VeskApp) on the default simulated desktop, in virtual time,
// except that its system-settings commands go to the desktop's settings through
// the runner the X11 desktop builds (its GSettings tool over this process's
// environment, this process's XDG_CURRENT_DESKTOP and session bus: xfconf on
// XFCE).
//
//   vesk_gsettings_session FOLDER
//
// When VESK_GSETTINGS_CALLS names a file, each call of the GSettings tool is
// written there as a line, and the process kills itself with SIGKILL at moment
// VESK_GSETTINGS_KILL_AT (counted from 0: moment 2n is just before call n,
// 2n + 1 just after it, when what it wrote is stored).
//
// It keeps its store, user defaults and log in FOLDER, launches (the launch
// recovery runs) and says "launched"; then it takes one command a line on
// standard input and answers each:
//   start      starts a ten-minute session that allows the text editor ("started")
//   stop       stops it as the user does ("stopped")
//   terminate  asks the application to terminate, as the quit command does; the process ends
// The end of standard input terminates too. SIGTERM and the other termination
// signals end it through the application's own handler.

#include "StandardInputLine.h"
#include "analytics/NoopAnalyticsService.h"
#include "app/VeskApp.h"
#include "core/ManualScheduler.h"
#include "logging/VeskLogFileStore.h"
#include "platform/desktopsettings/DesktopSettingsCommandRunner.h"
#include "platform/desktopsettings/GSettingsTool.h"
#include "platform/simulated/DesktopScenarioLoader.h"
#include "platform/simulated/DesktopWorkspace.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "platform/xdg/XdgEnvironment.h"
#include "scripted/VirtualTimeDriver.h"
#include "session/SchedulerSessionTimerFactory.h"
#include "session/SessionManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <unistd.h>

namespace {

using namespace vesk;

const QString editor = QStringLiteral("org.example.TextEditor");

// The simulated desktop's parts, with system-settings commands of another runner.
platform::PlatformInterfaces withCommandRunner(const platform::PlatformInterfaces& p,
                                               platform::CommandRunning& commandRunner)
{
    return {p.windowList,
            p.screens,
            p.screenChanges,
            p.workspace,
            p.files,
            p.bundles,
            p.accessibility,
            p.eventTaps,
            p.defaultsDomains,
            commandRunner,
            p.ownWindows,
            p.presentationOptions,
            p.ownApplication,
            p.pointer,
            p.permissions,
            p.reduceMotion,
            p.screenCapture,
            p.diagnosticPayloads,
            p.systemInfo,
            p.applicationActivity,
            p.storeTransactions};
}

// The X11 desktop's GSettings tool, each call counted, with the moment of its
// own end.
class CountedGSettingsTool final : public platform::GSettingsTool {
public:
    CountedGSettingsTool(const QString& callsFile, std::optional<int> killAt) : calls_(callsFile), killAt_(killAt)
    {
        calls_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }

    std::optional<QStringList> listSchemas() override
    {
        return counted(QStringLiteral("list-schemas"), [this] { return GSettingsTool::listSchemas(); });
    }
    std::optional<QStringList> listKeys(const QString& schema) override
    {
        return counted(QStringLiteral("list-keys ") + schema, [&] { return GSettingsTool::listKeys(schema); });
    }
    std::optional<std::map<QString, QString>> values(const QString& schema) override
    {
        return counted(QStringLiteral("list-recursively ") + schema, [&] { return GSettingsTool::values(schema); });
    }
    std::optional<std::map<QString, QString>> defaultValues(const QString& schema) override
    {
        return counted(QStringLiteral("defaults ") + schema, [&] { return GSettingsTool::defaultValues(schema); });
    }
    Result get(const platform::GSettingsKey& key) override
    {
        return counted(QStringLiteral("get ") + key.text(), [&] { return GSettingsTool::get(key); });
    }
    Result set(const platform::GSettingsKey& key, const QString& value) override
    {
        return counted(QStringLiteral("set %1 %2").arg(key.text(), value),
                       [&] { return GSettingsTool::set(key, value); });
    }
    Result reset(const platform::GSettingsKey& key) override
    {
        return counted(QStringLiteral("reset ") + key.text(), [&] { return GSettingsTool::reset(key); });
    }
    Result run(const QStringList& arguments) override
    {
        return counted(arguments.join(u' '), [&] { return GSettingsTool::run(arguments); });
    }

private:
    template <typename Call>
    std::invoke_result_t<Call> counted(const QString& call, Call carryOut)
    {
        const int index = count_++;
        calls_.write((call + QLatin1Char('\n')).toUtf8());
        reach(2 * index);
        auto result = carryOut();
        reach(2 * index + 1);
        return result;
    }

    void reach(int moment) const
    {
        if (killAt_ == moment)
            ::kill(::getpid(), SIGKILL);
    }

    QFile calls_;
    std::optional<int> killAt_;
    int count_ = 0;
};

std::unique_ptr<platform::GSettingsTool> gsettingsTool()
{
    if (!qEnvironmentVariableIsSet("VESK_GSETTINGS_CALLS"))
        return std::make_unique<platform::GSettingsTool>();
    bool numbered = false;
    const int killAt = qEnvironmentVariableIntValue("VESK_GSETTINGS_KILL_AT", &numbered);
    return std::make_unique<CountedGSettingsTool>(qEnvironmentVariable("VESK_GSETTINGS_CALLS"),
                                                  numbered ? std::optional<int>(killAt) : std::nullopt);
}

void say(const char* answer)
{
    std::printf("%s\n", answer);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vesk_gsettings_session FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    qputenv("VESK_LOGS_DIR", folder.filePath(QStringLiteral("logs")).toLocal8Bit());
    VeskLogFileStore::shared();

    ManualScheduler scheduler;
    platform::SimulatedDesktop desktop(scheduler, folder.filePath(QStringLiteral("desktop")));
    const platform::ScenarioLoadResult scenario = platform::DesktopScenarioLoader::loadDefault();
    if (!scenario.ok() || !desktop.applyScenario(*scenario.scenario).isEmpty()) {
        std::fprintf(stderr, "the default desktop scenario does not load\n");
        return 1;
    }
    VirtualTimeDriver time(scheduler, desktop);
    const QString currentDesktop = platform::XdgEnvironment::fromProcess().currentDesktops.join(u':');
    platform::DesktopSettingsCommandRunner settings(
        std::make_unique<platform::GSettingsCommandRunner>(gsettingsTool(), currentDesktop),
        QDBusConnection::sessionBus(), currentDesktop, {});

    VeskAppEnvironment environment{withCommandRunner(desktop.interfaces(), settings),
                                   scheduler,
                                   scheduler,
                                   std::make_shared<SchedulerSessionTimerFactory>(scheduler),
                                   folder.filePath(QStringLiteral("VeskData.store")),
                                   folder.filePath(QStringLiteral("defaults")),
                                   [](int status) { std::exit(status); }};
    environment.endpoints = ServiceEndpoints{};
    environment.makeAnalyticsService = [](VeskDefaultsStore&) { return std::make_shared<NoopAnalyticsService>(); };
    environment.desktopDirectory = folder.filePath(QStringLiteral("Desktop"));
    VeskApp vesk(std::move(environment));
    QObject::connect(&vesk, &VeskApp::terminated, &app, &QApplication::quit, Qt::QueuedConnection);
    // As the program does on the X11 desktop.
    QObject::connect(&vesk.sessionManager(), &SessionManager::isSessionActiveChanged, &vesk, [&vesk, &settings] {
        if (vesk.sessionManager().isSessionActive())
            settings.gsettings().forgetInstalledSchemas();
    });
    vesk.launch();
    time.settle();
    say("launched");

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&] {
        // A session's start turns the event loop: the next command waits for this one's answer.
        commands.setEnabled(false);
        const std::optional<std::string> command = vesk::test::readLine();
        SessionManager& manager = vesk.sessionManager();
        if (command == "start") {
            const std::optional<QUrl> url = desktop.workspace().urlForApplication(editor);
            manager.startSession(600, {editor}, {{editor, url.value_or(QUrl())}}, std::nullopt, false, 3);
            time.advance(6.0);
            say(manager.isSessionActive() ? "started" : "not started");
            commands.setEnabled(true);
        } else if (command == "stop") {
            manager.stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen);
            time.settle();
            say(manager.isSessionActive() ? "not stopped" : "stopped");
            commands.setEnabled(true);
        } else {
            vesk.requestTermination();
        }
    });
    const int status = app.exec();
    VeskLogFileStore::shared().drain();
    return status;
}
