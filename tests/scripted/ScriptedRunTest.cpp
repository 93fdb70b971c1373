// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted/ScriptedRun.h"

#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "QtPrinters.h"
#include "analytics/TelemetryAnalyticsService.h"
#include "analytics/client/SignalPostBody.h"
#include "core/FileIO.h"
#include "store/ModelContainer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace vesk;

namespace {

// Bundle ID of the application most sessions here allow. Per the first test's comment, its window
// on the default desktop sits at {80, 60} with the size 900 × 640.
const char* const kEditor = "org.example.TextEditor";

// Runs a script on the default scenario and reads back the report.
class ScriptedRunTest : public ::testing::Test {
protected:
    // The file write fault injector is process-wide. Without this reset, a test that sets one
    // would leave it failing writes in every later test.
    void TearDown() override { setFileWriteFaultInjector({}); }

    // Writes the script to script.json in the test's folder, replaces run_ with a fresh
    // ScriptedRun on it and runs it, so a test may call this several times. An empty desktopPath
    // leaves the scenario to ScriptedRun's default, and storeFaults is handed on for the store's
    // operations. report_ is replaced only when the run says it wrote a report, so after a refused
    // run it still holds an earlier run's report.
    int runScript(const QByteArray& script, QString desktopPath = {}, StoreFaultInjector storeFaults = {})
    {
        QFile file(directory_.filePath("script.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        // The options are positional: scenario, script, report path, run folder, store faults.
        run_ = std::make_unique<ScriptedRun>(
            ScriptedRunOptions{desktopPath, file.fileName(), reportPath(), runDirectory(), std::move(storeFaults)});
        const int status = run_->run();
        // A run that wrote no report leaves report_ as it was rather than parsing a missing file
        // into an empty object.
        if (run_->wroteReport()) {
            QFile reportFile(reportPath());
            EXPECT_TRUE(reportFile.open(QIODevice::ReadOnly));
            report_ = QJsonDocument::fromJson(reportFile.readAll()).object();
        }
        return status;
    }

    QString reportPath() const { return directory_.filePath("report.json"); }
    QString runDirectory() const { return directory_.filePath("run"); }
    // Collects the report's "errors" as plain strings; a report without that array gives an empty
    // list.
    QStringList errors() const
    {
        QStringList texts;
        for (const QJsonValue& error : report_.value("errors").toArray())
            texts.append(error.toString());
        return texts;
    }
    QJsonArray sessions() const { return report_.value("sessions").toArray(); }
    // An empty sessions array gives an empty object here, so tests assert the count before reading
    // fields.
    QJsonObject firstSession() const { return sessions().at(0).toObject(); }

    // The step entries of the timeline, by their "do".
    QJsonObject stepEntry(const QString& action) const
    {
        // Returns the first matching entry, or an empty object when there is none. Tests use the
        // empty object to show that a step never ran.
        for (const QJsonValue& entry : report_.value("timeline").toArray()) {
            if (entry.toObject().value("kind") == "step" && entry.toObject().value("do") == action)
                return entry.toObject();
        }
        return {};
    }

    // Every step entry of the timeline with that "do", in order.
    std::vector<QJsonObject> stepEntries(const QString& action) const
    {
        std::vector<QJsonObject> entries;
        // Same match as stepEntry, but keeps every hit in timeline order, for scripts that repeat
        // an action.
        for (const QJsonValue& entry : report_.value("timeline").toArray()) {
            if (entry.toObject().value("kind") == "step" && entry.toObject().value("do") == action)
                entries.push_back(entry.toObject());
        }
        return entries;
    }

    // What the stage's settings switches wrote to Vesk's defaults suite.
    QJsonValue screenFunctionOverrides() const
    {
        // Searches every domain in the report's "defaults" and returns the key's value from the
        // first domain that holds it. When no domain does, the result is an undefined value.
        for (const QJsonValue& domain : report_.value("defaults").toObject()) {
            if (domain.toObject().contains("vesk.screenFunctionOverrides"))
                return domain.toObject().value("vesk.screenFunctionOverrides");
        }
        return {};
    }

    bool isFrontmost(const QString& bundleID) const
    {
        // False both for an application that is not frontmost and for one that is not in the list
        // at all.
        for (const QJsonValue& app : report_.value("runningApplications").toArray()) {
            if (app.toObject().value("bundleID") == bundleID)
                return app.toObject().value("frontmost").toBool();
        }
        return false;
    }

    bool isRunning(const QString& bundleID) const
    {
        // Only presence in the report's running applications counts; a hidden application is
        // running too.
        for (const QJsonValue& app : report_.value("runningApplications").toArray()) {
            if (app.toObject().value("bundleID") == bundleID)
                return true;
        }
        return false;
    }

    // Each test gets a fresh temporary folder for the script, the report and the run folder,
    // removed with the fixture.
    QTemporaryDir directory_;
    std::unique_ptr<ScriptedRun> run_;
    QJsonObject report_;
};

// Runs a 60-second session with one screenshot during it and one after, then checks the stored
// session, the defaults written and the session's events on the timeline.
TEST_F(ScriptedRunTest, TheCountdownEndsTheSessionAndTheOverlayLeavesAHoleOverTheAllowedWindow)
{
    ASSERT_EQ(runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 60, "goal": "  Plan  "},
        {"at": 10, "do": "screenshot", "name": "during"},
        {"at": 65, "do": "screenshot", "name": "after"},
        {"at": 70, "do": "terminate"}]})"),
              ScriptedRun::succeeded)
        << run_->error().toStdString();

    ASSERT_EQ(sessions().size(), 1);
    EXPECT_EQ(firstSession().value("endReason"), "timerExpired");
    EXPECT_EQ(firstSession().value("isActive"), false);
    EXPECT_EQ(firstSession().value("durationSeconds"), 60);
    // The goal is stored trimmed: "  Plan  " becomes "Plan".
    EXPECT_EQ(firstSession().value("goalText"), "Plan");
    EXPECT_EQ(firstSession().value("allowedAppBundleIDs").toArray(), QJsonArray{kEditor});
    // The terminate at 70 comes after the countdown ends at 60, so the end reason is the timer's,
    // not termination's.
    EXPECT_EQ(report_.value("terminated"), true);
    // Presentation options are back to 0 once the session is over.
    EXPECT_EQ(report_.value("presentationOptions"), 0);
    EXPECT_TRUE(QFileInfo::exists(report_.value("logFile").toString()));
    EXPECT_TRUE(report_.value("errors").toArray().isEmpty());
    EXPECT_EQ(report_.value("settings").toObject().value("language"), "system");
    const QJsonObject defaults = report_.value("defaults").toObject();
    EXPECT_EQ(defaults.value("de.pelko.vesk").toObject().value("NSQuitAlwaysKeepsWindows"), false);
    EXPECT_EQ(defaults.value("com.apple.screencapture").toObject().value("show-thumbnail"), true);

    // The editor's window is at {80, 60} with the size 900 × 640 on the first display.
    const QJsonArray during = report_.value("screenshots").toObject().value("during").toArray();
    // The default scenario has two displays, hence two images.
    ASSERT_EQ(during.size(), 2) << "one image per display";
    const QImage duringImage(during.at(0).toString());
    ASSERT_FALSE(duringImage.isNull());
    // The window spans x 80 to 980 and y 60 to 700. So (500, 400) lies in the hole, while (1300,
    // 900) lies outside it, on the black overlay.
    EXPECT_NE(duringImage.pixelColor(500, 400), QColor(Qt::black)) << "the hole over the allowed window";
    EXPECT_EQ(duringImage.pixelColor(1300, 900), QColor(Qt::black)) << "the overlay outside it";
    const QImage afterImage(report_.value("screenshots").toObject().value("after").toArray().at(0).toString());
    // By 65 the session has ended at 60, so the same outside point is no longer black.
    EXPECT_NE(afterImage.pixelColor(1300, 900), QColor(Qt::black)) << "the overlay is gone after the session";

    // What the session core did, in time.
    double activeAt = -1;
    // -1 marks an event that never appeared, which the checks below then fail on.
    double endedAt = -1;
    double startLoggedAt = -1;
    for (const QJsonValue& value : report_.value("timeline").toArray()) {
        const QJsonObject entry = value.toObject();
        // The conditional picks which variable to assign: true records the start, false the end. A
        // later event of the same kind overwrites an earlier one.
        if (entry.value("kind") == "session" && entry.value("event") == "isSessionActive")
            (entry.value("value").toBool() ? activeAt : endedAt) = entry.value("at").toDouble();
        // Logger lines are listed under their component.
        if (entry.value("kind") == "log" && entry.value("component") == "SessionManager"
            && entry.value("message") == "Session started successfully")
            startLoggedAt = entry.value("at").toDouble();
    }
    // The session becomes active at virtual time 0 and ends within a second of its 60-second
    // length.
    EXPECT_EQ(activeAt, 0.0);
    EXPECT_NEAR(endedAt, 60.0, 1.0);
    EXPECT_GE(startLoggedAt, 0.0);
}

// The environment of a run started by hand: no service named anywhere.
class NoServiceNamed {
public:
    // Saves the three service variables and unsets them, so the run sees none. The destructor puts
    // the saved values back in the same order.
    NoServiceNamed()
    {
        for (const char* variable : variables)
            saved_.push_back(qgetenv(variable));
        for (const char* variable : variables)
            qunsetenv(variable);
    }
    ~NoServiceNamed()
    {
        for (std::size_t i = 0; i < std::size(variables); ++i)
            qputenv(variables[i], saved_[i]);
    }

private:
    // The order here is the order of saved_.
    static constexpr const char* variables[] = {"VESK_ANALYTICS_BASE_URL", "VESK_BUG_REPORT_ENDPOINT",
                                                "VESK_UPDATE_FEED_URL"};
    std::vector<QByteArray> saved_;
};

// Every request of the run would go through this proxy, to whatever host.
class EveryRequestThroughAProxy {
public:
    // Points Qt's application-wide proxy at a local server, so any request the run makes arrives
    // there, whatever host it names.
    EveryRequestThroughAProxy()
    {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(proxy.url().port())));
    }
    // Sets direct connections, not whatever proxy was set before.
    ~EveryRequestThroughAProxy() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }

    // As a member, the server exists before the constructor body reads its port.
    test::LocalHttpServer proxy;
};

// With no endpoints from the script or the environment, the run reaches no service over the
// network. The analytics client's signals stay in its cache, marked as test signals.
TEST_F(ScriptedRunTest, WithoutEndpointsARunReachesNoServiceAndKeepsItsTestSignalsInTheCache)
{
    // The variables are cleared before the proxy is set; destruction undoes the two in reverse
    // order.
    const NoServiceNamed noService;
    const EveryRequestThroughAProxy network;
    // The setup screen's version button (the default desktop's Vesk is 1.0.0) checks for updates.
    const int status = runScript(R"({"steps": [
        {"at": 0, "do": "clickText", "text": "1.0.0"},
        {"at": 1, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 60},
        {"at": 600, "do": "terminate"}]})");
    ASSERT_EQ(status, ScriptedRun::succeeded) << run_->error().toStdString();
    // No update feed, analytics or report host of the application's own is asked.
    EXPECT_TRUE(network.proxy.requests().empty())
        << network.proxy.requests().front().method.constData() << " " << network.proxy.requests().front().path.constData();
    // A clickText on the version button must not produce an error either.
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    // The report lists all three services, with null for each one the run was not given.
    EXPECT_EQ(report_.value("endpoints").toObject(),
              (QJsonObject{{"analytics", QJsonValue()}, {"reports", QJsonValue()}, {"updates", QJsonValue()}}));
    EXPECT_TRUE(run_->summary().contains("Network endpoints: none"));

    // Ten minutes of virtual time: the client would have sent many times.
    QFile cache(QDir(runDirectory()).filePath("caches/telemetrysignalcache"));
    // The cache is a file under the run folder, written by the analytics client during the run.
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    QStringList types;
    for (const QJsonValue& body : QJsonDocument::fromJson(cache.readAll()).array()) {
        types << body["type"].toString();
        // isTestMode is a string field, and each cached signal of this run must have it set to
        // "true".
        EXPECT_EQ(body["isTestMode"], "true") << body["type"].toString().toStdString();
    }
    for (const char* type : {"app.launched", "session.started", "session.ended"})
        EXPECT_TRUE(types.contains(type)) << type << " in " << types.join(", ").toStdString();
    for (const QJsonValue& entry : report_.value("timeline").toArray()) {
        const QJsonObject line = entry.toObject();
        // Every log line of this run must be at debug or info level.
        EXPECT_FALSE(line.value("kind") == "log" && line.value("level") != "debug" && line.value("level") != "info")
            << "nothing is wrong in this run: " << line.value("message").toString().toStdString();
    }
}

// The script names only the analytics endpoint, so that is the one service listed, and the summary
// names it with its URL.
TEST_F(ScriptedRunTest, TheScriptNamesTheServicesItReaches)
{
    const NoServiceNamed noService;
    test::LocalHttpServer server;
    const QString analytics = server.url("/").toString();
    const int status = runScript(QStringLiteral(R"({"endpoints": {"analytics": "%1"}, "steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 60},
        {"at": 90, "do": "terminate"}]})")
                                     .arg(analytics)
                                     .toUtf8());
    ASSERT_EQ(status, ScriptedRun::succeeded) << run_->error().toStdString();
    EXPECT_EQ(report_.value("endpoints").toObject(),
              (QJsonObject{{"analytics", analytics}, {"reports", QJsonValue()}, {"updates", QJsonValue()}}));
    EXPECT_TRUE(run_->summary().contains("Network endpoints: analytics " + analytics));
    // Sending is asynchronous, so the test waits for the first request before reading it.
    ASSERT_TRUE(server.waitForRequests(1));
    for (const QJsonValue& body : QJsonDocument::fromJson(server.requests().front().body).array())
        EXPECT_EQ(body["isTestMode"], "true") << body["type"].toString().toStdString();
}

// Adds one crash diagnostic to the default scenario, so the run starts with a crash report to
// send, then checks where that report goes.
TEST_F(ScriptedRunTest, CrashReportsGoOnlyToTheReportEndpointTheScriptNames)
{
    const NoServiceNamed noService;
    QFile defaultScenario(QStringLiteral(VESK_SOURCE_DIR "/scenarios/default-desktop.json"));
    ASSERT_TRUE(defaultScenario.open(QIODevice::ReadOnly));
    QJsonObject scenario = QJsonDocument::fromJson(defaultScenario.readAll()).object();
    // Only diagnosticPayloads is replaced; the rest of the default scenario stays as read.
    scenario["diagnosticPayloads"] =
        QJsonArray{QJsonObject{{"crashDiagnostics", QJsonArray{QJsonObject{{"signal", 11}}}}}};
    const QString scenarioPath = directory_.filePath("crashed-before.json");
    // writeFileAtomically returns an empty optional on success.
    ASSERT_EQ(writeFileAtomically(scenarioPath, QJsonDocument(scenario).toJson()), std::nullopt);

    // No endpoint: the report is not sent anywhere.
    ASSERT_EQ(runScript(R"({"steps": [{"at": 5, "do": "terminate"}]})", scenarioPath), ScriptedRun::succeeded)
        << run_->error().toStdString();
    // The timeline must hold the sender's message that no URL is set; any one matching entry is
    // enough.
    bool notConfigured = false;
    for (const QJsonValue& entry : report_.value("timeline").toArray())
        notConfigured |= entry.toObject().value("message") == "send: worker URL not configured";
    EXPECT_TRUE(notConfigured);

    test::LocalHttpServer server;
    // The second run names the local server as the reports endpoint.
    ASSERT_EQ(runScript(QStringLiteral(R"({"endpoints": {"reports": "%1"}, "steps": [{"at": 5, "do": "terminate"}]})")
                            .arg(server.url("/").toString())
                            .toUtf8(),
                        scenarioPath),
              ScriptedRun::succeeded)
        << run_->error().toStdString();
    ASSERT_TRUE(server.waitForRequests(1));
    // The body carries the diagnosis summary, with the one crash counted.
    EXPECT_TRUE(server.requests().front().body.contains("Automatische Diagnose: 1 Crash(es), 0 Hang(s)"));
}

// Here the analytics URL comes from the environment variable, not from the script.
TEST_F(ScriptedRunTest, TheSessionsAnalyticsSignalsReachTheAnalyticsServer)
{
    test::LocalHttpServer server;
    const QByteArray savedBaseURL = qgetenv(TelemetryAnalyticsService::baseURLVariable);
    qputenv(TelemetryAnalyticsService::baseURLVariable, server.url("/").toString().toUtf8());
    const int status = runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 60},
        {"at": 90, "do": "terminate"}]})");
    // Restored right after the run and before any ASSERT, so a failing check cannot leave the
    // variable set for later tests.
    qputenv(TelemetryAnalyticsService::baseURLVariable, savedBaseURL);
    ASSERT_EQ(status, ScriptedRun::succeeded) << run_->error().toStdString();

    std::map<QString, QJsonObject> received;
    // Re-reads every request on each poll, and a later signal of the same type overwrites the
    // earlier payload in the map. Polling stops once session.ended has arrived.
    const auto collect = [&] {
        for (const test::LocalHttpServer::Request& request : server.requests())
            for (const QJsonValue& body : QJsonDocument::fromJson(request.body).array())
                received[body["type"].toString()] = body["payload"].toObject();
        return received.contains("session.ended");
    };
    // qWaitFor keeps the event loop running for up to 5 s while the signals arrive.
    ASSERT_TRUE(QTest::qWaitFor(collect, 5000));
    ASSERT_TRUE(received.contains("app.launched"));
    ASSERT_TRUE(received.contains("session.started"));
    // A 60-second session falls into the "<15m" buckets. Payload values are strings, so the count
    // reads "1".
    EXPECT_EQ(received["session.started"].value("plannedDurationBucket"), "<15m");
    EXPECT_EQ(received["session.started"].value("allowedAppCount"), "1");
    EXPECT_EQ(received["session.ended"].value("endReason"), "timerExpired");
    EXPECT_EQ(received["session.ended"].value("actualDurationBucket"), "<15m");
}

// A 1800-second session ends at 1800 and shows the reflection card, and three answers are clicked
// by their German labels and saved. The second session, 600 seconds from 1810, ends at 2410, and
// its card is skipped at 2420.
TEST_F(ScriptedRunTest, TheReflectionCardAfterASessionSavesTheAnswersOrSkipsAndTheAnalyticsHearBoth)
{
    const int status = runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 1800,
         "goal": "Bericht gliedern"},
        {"at": 1805, "do": "screenshot", "name": "reflection-card"},
        {"at": 1806, "do": "clickText", "text": "Teilweise"},
        {"at": 1807, "do": "clickText", "text": "Nein"},
        {"at": 1808, "do": "clickText", "text": "Technisches Problem"},
        {"at": 1809, "do": "clickText", "text": "Speichern"},
        {"at": 1810, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 600},
        {"at": 2420, "do": "clickText", "text": "Später"},
        {"at": 2430, "do": "terminate"}]})");
    ASSERT_EQ(status, ScriptedRun::succeeded) << run_->error().toStdString();
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();

    ASSERT_EQ(sessions().size(), 2);
    const QJsonObject answered = sessions().at(0).toObject();
    EXPECT_EQ(answered.value("endReason"), "timerExpired");
    // The labels clicked show up as partial and no.
    EXPECT_EQ(answered.value("goalStatus"), "partial");
    EXPECT_EQ(answered.value("veskHelpful"), "no");
    EXPECT_TRUE(answered.value("goalAnsweredAt").isString());
    const QJsonObject skipped = sessions().at(1).toObject();
    // A skipped card leaves both the answer and its time null.
    EXPECT_TRUE(skipped.value("goalStatus").isNull());
    EXPECT_TRUE(skipped.value("goalAnsweredAt").isNull());
    // Each clickText must have reached a control.
    for (const QJsonObject& click : stepEntries("clickText"))
        EXPECT_TRUE(click.value("delivered").toBool()) << click.value("text").toString().toStdString();

    // What the analytics service sent, as its log says.
    QStringList sent;
    for (const QJsonValue& entry : report_.value("timeline").toArray()) {
        const QJsonObject line = entry.toObject();
        const QString message = line.value("message").toString();
        // The prefix holds an em dash, which must match the log text exactly.
        if (line.value("kind") == "log" && message.startsWith("Signal sent — name=reflection."))
            sent.append(message);
    }
    // One signal per card: answered for the first session, skipped for the second.
    ASSERT_EQ(sent.size(), 2) << sent.join('\n').toStdString();
    EXPECT_TRUE(sent[0].startsWith("Signal sent — name=reflection.answered, params=")) << sent[0].toStdString();
    for (const char* pair :
         {R"("goalStatus": "partial")", R"("veskHelpful": "no")", R"("reasonCategory": "technicalProblem")"})
        EXPECT_TRUE(sent[0].contains(QString::fromUtf8(pair))) << sent[0].toStdString();
    // A skip carries no parameters.
    EXPECT_EQ(sent[1], "Signal sent — name=reflection.skipped, params=[:]");
}

// Terminating at 30 in a 600-second session ends it with appTerminate. The allowed editor keeps
// running, and Vesk's own application is no longer among the running ones.
TEST_F(ScriptedRunTest, TerminatingDuringASessionRecordsAppTerminateAndLeavesTheAllowedAppRunning)
{
    ASSERT_EQ(runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 600},
        {"at": 30, "do": "terminate"}]})"),
              ScriptedRun::succeeded);
    ASSERT_EQ(sessions().size(), 1);
    EXPECT_EQ(firstSession().value("endReason"), "appTerminate");
    EXPECT_TRUE(isRunning(kEditor));
    EXPECT_FALSE(isRunning("com.vesk.app"));

    QFile log(report_.value("logFile").toString());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString rows = QString::fromUtf8(log.readAll());
    // The log file on disk, not only the timeline, must hold both lines.
    EXPECT_TRUE(rows.contains("applicationShouldTerminate: active session detected"));
    EXPECT_TRUE(rows.contains("reason=appTerminate"));
}

// A sigterm at 10 goes through the normal termination. Its step entry reports the signal handled,
// presentation options back at 0 and no session active.
TEST_F(ScriptedRunTest, SigtermClearsThePresentationOptionsAndEndsTheRunThroughTheNormalTermination)
{
    ASSERT_EQ(runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 60},
        {"at": 10, "do": "sigterm"},
        {"at": 20, "do": "screenshot", "name": "later"}]})"),
              ScriptedRun::succeeded);
    const QJsonObject sigterm = stepEntry("sigterm");
    EXPECT_EQ(sigterm.value("handled"), true);
    EXPECT_EQ(sigterm.value("presentationOptions"), 0);
    EXPECT_EQ(sigterm.value("isSessionActive"), false);
    // The run ends with the signal, so the screenshot at 20 never runs and no implicit terminate
    // follows.
    EXPECT_TRUE(stepEntry("screenshot").isEmpty()) << "the run ended with the signal";
    EXPECT_TRUE(stepEntry("terminate").isEmpty()) << "no second termination";
    EXPECT_EQ(report_.value("terminated"), true);
    EXPECT_EQ(firstSession().value("endReason"), "appTerminate");
    const QJsonObject defaults = report_.value("defaults").toObject();
    // The Dock's autohide value is back at false, and no backup entry of the fallback service
    // remains in Vesk's defaults.
    EXPECT_EQ(defaults.value("com.apple.dock").toObject().value("autohide"), false);
    EXPECT_FALSE(defaults.value("de.pelko.vesk").toObject().contains("DockMissionControlFallbackService.backupByKey"));
}

// durationSeconds 0 means no limit, so the session is still active when the script runs out, and
// the termination the run adds ends it.
TEST_F(ScriptedRunTest, AScriptWithoutTerminateEndsWithTheApplicationsTermination)
{
    ASSERT_EQ(runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 0}]})"),
              ScriptedRun::succeeded);
    // The termination the run adds by itself is marked implicit.
    EXPECT_EQ(stepEntry("terminate").value("implicit"), true);
    EXPECT_EQ(report_.value("terminated"), true);
    EXPECT_EQ(firstSession().value("endReason"), "appTerminate");
}

// Desktop actions change the simulated desktop. A quit of an application that is not running and a
// display that does not exist are recorded as errors, yet the run still succeeds.
TEST_F(ScriptedRunTest, DesktopStepsChangeTheDesktopAndMistakesAtRunTimeAreReportedNotFatal)
{
    ASSERT_EQ(runScript(R"({"steps": [
        {"at": 1, "do": "launch", "bundleID": "org.example.Calculator"},
        {"at": 3, "do": "minimize", "bundleID": "org.example.Calculator"},
        {"at": 4, "do": "quit", "bundleID": "org.example.Terminal"},
        {"at": 5, "do": "quit", "bundleID": "org.example.NotThere"},
        {"at": 6, "do": "switchSpace", "display": 0, "space": 1},
        {"at": 7, "do": "switchSpace", "display": 5},
        {"at": 8, "do": "click", "x": 500, "y": 400}]})"),
              ScriptedRun::succeeded);
    EXPECT_TRUE(isRunning("org.example.Calculator"));
    EXPECT_FALSE(isRunning("org.example.Terminal"));
    // Minimizing a running application succeeds, with no error field.
    EXPECT_FALSE(stepEntry("minimize").contains("error"));
    EXPECT_EQ(stepEntry("minimize").value("bundleID"), "org.example.Calculator");
    EXPECT_EQ(stepEntry("click").value("delivered"), true);

    const QJsonArray errors = report_.value("errors").toArray();
    ASSERT_EQ(errors.size(), 2);
    // Errors name steps by their file index: the quit is steps[3], and the switchSpace to display
    // 5 is steps[5].
    EXPECT_EQ(errors.at(0), "steps[3] (quit): org.example.NotThere is not running");
    EXPECT_EQ(errors.at(1), "steps[5] (switchSpace): there is no display 5 (the desktop has 2)");
}

// (1700, 300) lies beyond the editor's window, which ends at x 980, so during the session that
// click is swallowed. (400, 300) lies inside the window and reaches the editor.
TEST_F(ScriptedRunTest, DuringASessionAClickOutsideTheHoleLeavesTheFocusWhereItWas)
{
    ASSERT_EQ(runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 600},
        {"at": 5, "do": "click", "x": 1700, "y": 300, "comment": "on the terminal"},
        {"at": 6, "do": "click", "x": 400, "y": 300, "comment": "in the editor's hole"},
        {"at": 7, "do": "terminate"}]})"),
              ScriptedRun::succeeded);
    const std::vector<QJsonObject> clicks = stepEntries("click");
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].value("swallowed"), true);
    EXPECT_EQ(clicks[0].value("delivered"), false);
    EXPECT_EQ(clicks[1].value("delivered"), true);
    EXPECT_EQ(clicks[1].value("targetBundleID"), kEditor);
    // The swallowed click did not bring the terminal to the front.
    EXPECT_TRUE(isFrontmost(kEditor));
    EXPECT_FALSE(isFrontmost("org.example.Terminal"));
}

// A click low on the second display at the session's start lands on Vesk's black cover. The log
// shows the immediate black transition on both displays and the HUD giving way to the stage panel.
TEST_F(ScriptedRunTest, EnteringASessionCoversBothDisplaysInBlackAndTheStageBarsTakeOverFromTheHUD)
{
    ASSERT_EQ(runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.Calculator"], "durationSeconds": 600},
        {"at": 0, "do": "click", "x": 2000, "y": 1000, "comment": "low on the taller second display"},
        {"at": 5, "do": "terminate"}]})"),
              ScriptedRun::succeeded);
    const QJsonObject click = stepEntry("click");
    EXPECT_EQ(click.value("delivered"), true);
    // The cover is Vesk's own window, so the click counts as delivered, to com.vesk.app.
    EXPECT_EQ(click.value("targetBundleID"), "com.vesk.app") << "the black cover takes the click";

    QStringList messages;
    for (const QJsonValue& entry : report_.value("timeline").toArray()) {
        if (entry.toObject().value("kind") == "log")
            messages << entry.toObject().value("message").toString();
    }
    // The texts are matched exactly, so a change in the log wording breaks this test.
    EXPECT_TRUE(messages.contains("Entering-VESK transition shown — style=immediateBlack, panels=2"));
    EXPECT_TRUE(messages.contains("HUD panel skipped because StageVesk panel is active"));
    EXPECT_TRUE(messages.contains("Entering-VESK transition dismissed — animated=false"));
}

// The control bar's add button opens the quick access panel, and Escape closes it. An allowed-app
// recovery is then scheduled, after the close.
TEST_F(ScriptedRunTest, TheControlBarsAddButtonOpensQuickAccessAndEscapeClosesItAndAsksForARecovery)
{
    ASSERT_EQ(runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 600},
        {"at": 3, "do": "clickText", "text": "App zur Session hinzufuegen"},
        {"at": 4, "do": "key", "chord": "escape"},
        {"at": 6, "do": "terminate"}]})"),
              ScriptedRun::succeeded)
        << run_->error().toStdString();

    QStringList messages;
    for (const QJsonValue& entry : report_.value("timeline").toArray()) {
        // Only lines from the click at 3 onward are kept, so the indexes below order the events
        // that follow it.
        if (entry.toObject().value("kind") == "log" && entry.toObject().value("at").toDouble() >= 3)
            messages << entry.toObject().value("message").toString();
    }
    // Gives the first message starting with the prefix, or -1 when none does.
    const auto indexOf = [&](const QString& start) {
        for (int i = 0; i < messages.size(); ++i) {
            if (messages[i].startsWith(start))
                return i;
        }
        return -1;
    };
    const int shown = indexOf("Quick access panel shown");
    const int dismissed = indexOf("Quick access panel dismissed");
    const int recovery = indexOf("Scheduled allowed-app recovery — reason=quickAccessPanelClosed");
    // shown must be found before the order checks mean anything. A missing dismissed or recovery
    // gives -1 and fails them.
    ASSERT_GE(shown, 0) << messages.join("\n").toStdString();
    EXPECT_GT(dismissed, shown) << "Escape closes the panel";
    EXPECT_GT(recovery, dismissed) << messages.join("\n").toStdString();
}

// A disallowed application launched twice during a session is hidden each time, but only the first
// launch opens the decision prompt.
TEST_F(ScriptedRunTest, ADisallowedLaunchDuringASessionIsHiddenAndAsksForADecisionOnce)
{
    ASSERT_EQ(runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 600},
        {"at": 5, "do": "launch", "bundleID": "org.example.Calculator"},
        {"at": 8, "do": "launch", "bundleID": "org.example.Calculator", "comment": "before the prompt is answered"},
        {"at": 12, "do": "terminate"}]})"),
              ScriptedRun::succeeded)
        << run_->error().toStdString();

    std::vector<double> hiddenAt;
    std::vector<QJsonValue> prompts;
    double promptAt = -1;
    for (const QJsonValue& value : report_.value("timeline").toArray()) {
        const QJsonObject entry = value.toObject();
        // Every hide of the calculator is recorded with its time.
        if (entry.value("event") == "applicationHidden" && entry.value("bundleID") == "org.example.Calculator")
            hiddenAt.push_back(entry.value("at").toDouble());
        // The prompt property is recorded on each change: first with its bundle ID, later as null
        // when it closes.
        if (entry.value("event") == "pendingAppLaunchPrompt") {
            prompts.push_back(entry.value("value"));
            if (prompts.size() == 1)
                promptAt = entry.value("at").toDouble();
        }
    }
    ASSERT_EQ(hiddenAt.size(), 2u) << "after each launch";
    EXPECT_GE(hiddenAt[0], 5.0);
    EXPECT_GE(hiddenAt[1], 8.0);
    // Two events: the prompt opened once, for the calculator, and closed with the session, so the
    // second launch at 8 added none.
    EXPECT_EQ(prompts, (std::vector<QJsonValue>{"org.example.Calculator", QJsonValue()}))
        << "one prompt, open until the session ends";
    EXPECT_GE(promptAt, 5.0);
    // The prompt appears within a second of the first launch.
    EXPECT_LT(promptAt, 6.0);
    EXPECT_TRUE(isRunning("org.example.Calculator"));
    for (const QJsonValue& app : report_.value("runningApplications").toArray()) {
        const QJsonObject object = app.toObject();
        if (object.value("bundleID") == "org.example.TextEditor") {
            EXPECT_EQ(object.value("hidden"), false) << "the allowed application is never hidden";
        }
        if (object.value("bundleID") == "org.example.Terminal") {
            // The terminal was already running before the session and is hidden when it starts.
            EXPECT_EQ(object.value("hidden"), true) << "running before the session, hidden at its start";
        }
        if (object.value("bundleID") == "org.example.Calculator") {
            EXPECT_EQ(object.value("hidden"), true);
        }
    }

    QFile log(report_.value("logFile").toString());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString rows = QString::fromUtf8(log.readAll());
    // The decision line appears exactly once in the log file, although the calculator was launched
    // twice.
    EXPECT_EQ(rows.count("App needs Vesk decision — bundleID=org.example.Calculator, event=launch"), 1);
    EXPECT_TRUE(rows.contains("Presenting app-launch prompt — bundleID=org.example.Calculator, name=Calculator"));
}

// Command-Shift-Escape at 10 ends a normal session as an emergency exit. In a hardcore session,
// the same chord at 30 changes nothing, and the later terminate ends it.
TEST_F(ScriptedRunTest, CommandShiftEscapeEndsANormalSessionAsAnEmergencyExitButNotAHardcoreOne)
{
    ASSERT_EQ(runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 600},
        {"at": 10, "do": "key", "chord": "cmd+shift+escape"},
        {"at": 20, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 600, "hardcore": true},
        {"at": 30, "do": "key", "chord": "cmd+shift+escape"},
        {"at": 40, "do": "terminate"}]})"),
              ScriptedRun::succeeded);
    ASSERT_EQ(sessions().size(), 2);
    EXPECT_EQ(firstSession().value("endReason"), "emergencyExit");
    // msecsTo counts from endedAt to startedAt, so a session that lasted 10 s gives -10000.
    EXPECT_EQ(QDateTime::fromString(firstSession().value("endedAt").toString(), Qt::ISODateWithMs)
                  .msecsTo(QDateTime::fromString(firstSession().value("startedAt").toString(), Qt::ISODateWithMs)),
              -10000);
    // The chord reaches no application.
    EXPECT_EQ(stepEntries("key").at(0).value("swallowed"), true);
    EXPECT_EQ(sessions().at(1).toObject().value("endReason"), "appTerminate");
}

// clickText finds a control by its visible text or prompt, and type sends characters to the
// focused field. A text shown nowhere is reported as an error instead of failing the run.
TEST_F(ScriptedRunTest, ControlsAreClickedByTheirTextAndTypingGoesToTheFocusedField)
{
    ASSERT_EQ(runScript(R"({"steps": [
        {"at": 1.0, "do": "clickText", "text": "Apps hinzufuegen"},
        {"at": 1.5, "do": "type", "text": "Text"},
        {"at": 2.0, "do": "clickText", "text": "ENTER VESK"},
        {"at": 2.5, "do": "clickText", "text": "Nirgends zu sehen"}]})"),
              ScriptedRun::succeeded)
        << run_->error().toStdString();

    const QJsonObject search = stepEntry("clickText");
    EXPECT_EQ(search.value("control"), "vesk::AppSearchField") << "found by its prompt";
    EXPECT_EQ(search.value("delivered"), true);
    const QJsonObject typing = stepEntry("type");
    EXPECT_EQ(typing.value("field"), "vesk::AppSearchField");
    // All four characters of "Text" reached the field.
    EXPECT_EQ(typing.value("typed"), 4);
    EXPECT_FALSE(typing.contains("error"));

    const std::vector<QJsonObject> clicks = stepEntries("clickText");
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[1].value("control"), "vesk::StartControl");
    // ENTER VESK is found but disabled, so no session starts.
    EXPECT_EQ(clicks[1].value("enabled"), false) << "nothing is selected yet";
    EXPECT_EQ(errors(), QStringList{"steps[3] (clickText): no visible control of Vesk shows \"Nirgends zu sehen\""});
    EXPECT_TRUE(sessions().isEmpty());
}

// A click at a point is a person's click there: one the desktop sends to
// Vesk's window works the control under it, as a click by its text does.
TEST_F(ScriptedRunTest, AClickAtASwitchsPositionTurnsTheSwitchAsAClickOnItsTextDoes)
{
    // The script around the one step that differs between the two runs; %1 takes that step.
    const char* opening = R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 600, "goal": "Plan"},
        {"at": 3, "do": "clickText", "text": "Einstellungen"},
        %1,
        {"at": 6, "do": "terminate"}]})";
    // First run: the switch is turned by clicking its label.
    ASSERT_EQ(runScript(QString::fromUtf8(opening)
                            .arg(R"json({"at": 4, "do": "clickText", "text": "Apps-Leiste (Reinholen)"})json")
                            .toUtf8()),
              ScriptedRun::succeeded);
    ASSERT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
    // The last clickText is the one on the switch. Its x and y give the point where the control
    // was clicked.
    const QJsonObject byText = stepEntries("clickText").back();
    ASSERT_EQ(byText.value("control"), "vesk::ToggleSwitch");
    const QJsonValue switchedByText = screenFunctionOverrides();
    // The first run must have written an override, or the comparison at the end would hold
    // trivially.
    ASSERT_FALSE(switchedByText.toArray().isEmpty());

    // Second run: a plain click at the point the first run reported.
    ASSERT_EQ(runScript(QString::fromUtf8(opening)
                            .arg(QStringLiteral(R"({"at": 4, "do": "click", "x": %1, "y": %2})")
                                     .arg(byText.value("x").toDouble())
                                     .arg(byText.value("y").toDouble()))
                            .toUtf8()),
              ScriptedRun::succeeded);
    EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
    const QJsonObject click = stepEntry("click");
    EXPECT_EQ(click.value("delivered"), true);
    EXPECT_EQ(click.value("swallowed"), false);
    EXPECT_EQ(click.value("control"), "vesk::ToggleSwitch");
    // Both ways leave the same overrides in the defaults.
    EXPECT_EQ(screenFunctionOverrides(), switchedByText);
}

// Runs the demo script from the source tree; VESK_SOURCE_DIR is set at build time.
TEST_F(ScriptedRunTest, ASessionStartedByHandRunsWithThePickedAppTheTypedGoalAndFifteenMinutes)
{
    QFile script(QStringLiteral(VESK_SOURCE_DIR "/scripts/demo/start-by-hand.json"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    ASSERT_EQ(runScript(script.readAll()), ScriptedRun::succeeded) << run_->error().toStdString();

    EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
    ASSERT_EQ(sessions().size(), 1);
    const QJsonObject session = firstSession();
    EXPECT_EQ(session.value("allowedAppBundleIDs").toArray(), QJsonArray{kEditor});
    EXPECT_EQ(session.value("goalText"), "Kapitel drei");
    // 900 seconds are the fifteen minutes the script picks.
    EXPECT_EQ(session.value("durationSeconds"), 900);
}

// The whole road of a session through the interface, once per language (the
// scripts name the controls by the texts that language shows): two
// applications picked in the search, a goal and 15 minutes in the popover,
// "ENTER VESK", a click outside the holes swallowed, the control bar's exit
// with its confirmation, the reflection answered and saved, the history.
class ScriptedRoadTest : public ScriptedRunTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(ScriptedRoadTest, TheWholeRoadRunsThroughTheInterfaceInTheScriptsLanguage)
{
    // The goal each language's script types, keyed by the language code.
    static const std::map<QString, QString> goals{{"de", "Kapitel drei überarbeiten"},
                                                  {"en", "Revise chapter three"},
                                                  {"it", "Rivedere il capitolo tre"},
                                                  {"fr", "Réviser le chapitre trois"},
                                                  {"es", "Revisar el capítulo tres"}};
    const QString code = QString::fromLatin1(GetParam());
    // One demo script per language, named road-<code>.json.
    QFile script(QStringLiteral(VESK_SOURCE_DIR "/scripts/demo/road-%1.json").arg(code));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    ASSERT_EQ(runScript(script.readAll()), ScriptedRun::succeeded) << run_->error().toStdString();

    EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
    // The script's language ends up in the stored settings.
    EXPECT_EQ(report_.value("settings").toObject().value("language"), code);
    EXPECT_EQ(report_.value("settings").toObject().value("analyticsNoticeShown"), true);
    ASSERT_EQ(sessions().size(), 1);
    const QJsonObject session = firstSession();
    // The two picked applications are stored with the chat application first.
    EXPECT_EQ(session.value("allowedAppBundleIDs").toArray(), (QJsonArray{"org.example.Chat", kEditor}));
    EXPECT_EQ(session.value("goalText"), goals.at(code));
    EXPECT_EQ(session.value("durationSeconds"), 900);
    EXPECT_EQ(session.value("endReason"), "manualStop");
    EXPECT_EQ(session.value("goalStatus"), "done");
    EXPECT_EQ(session.value("veskHelpful"), "yes");
    EXPECT_EQ(stepEntry("click").value("swallowed"), true);
    // The screenshot names the scripts take; each must have produced at least one image.
    for (const char* stop : {"00-notice", "01-setup", "03-picked", "05-session", "06-click-outside",
                             "07-exit-confirmation", "08-reflection", "09-reflection-answered", "10-history"})
        EXPECT_FALSE(report_.value("screenshots").toObject().value(stop).toArray().isEmpty()) << stop;
}

// Each test is named by its language code.
INSTANTIATE_TEST_SUITE_P(Languages, ScriptedRoadTest, ::testing::Values("de", "en", "it", "fr", "es"),
                         [](const ::testing::TestParamInfo<const char*>& testCase) {
                             return std::string(testCase.param);
                         });

// A parse error stops the run before it starts. The result is invalidInput, the parser's text
// after "script: ", and no report file.
TEST_F(ScriptedRunTest, ABadScriptIsAnErrorNamingTheStepAndWritesNoReport)
{
    EXPECT_EQ(runScript(R"({"steps": [{"at": 0, "do": "click", "x": 1}]})"), ScriptedRun::invalidInput);
    EXPECT_EQ(run_->error(), "script: steps[0] (click): missing \"y\"");
    EXPECT_FALSE(QFileInfo::exists(reportPath()));
}

// An application the default desktop lacks and a malformed name both refuse the script before any
// report is written.
TEST_F(ScriptedRunTest, ASessionWithAnUnknownOrMalformedApplicationIsAScriptError)
{
    const std::vector<std::pair<QByteArray, QString>> cases{
        {R"({"steps": [{"at": 0, "do": "startSession", "apps": ["\ud83d\ude42"], "durationSeconds": 60}]})",
         "script: steps[0] (startSession): \"apps\"[0] \"\U0001F642\" is not installed on the desktop"},
        {R"({"steps": [{"at": 0, "do": "startSession", "apps": ["org.example.TextEditor", "\ud83d\ude42\u0000x"],
             "durationSeconds": 60}]})",
         "script: steps[0] (startSession): \"apps\"[1] \"\U0001F642\\u0000x\" is malformed: it holds the control "
         "character U+0000"},
    };
    // The fixture's folder and run_ are reused across the cases, and each case must still leave no
    // report.
    for (const auto& [script, error] : cases) {
        EXPECT_EQ(runScript(script), ScriptedRun::invalidInput);
        EXPECT_EQ(run_->error(), error);
        EXPECT_FALSE(QFileInfo::exists(reportPath()));
    }
}

// The report path lies under a regular file, so its folder cannot be made, and the run ends as
// failed.
TEST_F(ScriptedRunTest, AReportThatCannotBeWrittenFailsTheRun)
{
    QFile blocker(directory_.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile script(directory_.filePath("script.json"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(R"({"steps": [{"at": 1, "do": "advance"}]})");
    script.close();
    // Aggregate initialization leaves the store faults at their default.
    ScriptedRun run({{}, script.fileName(), blocker.fileName() + "/report.json", directory_.filePath("run")});
    EXPECT_EQ(run.run(), ScriptedRun::failed);
    EXPECT_TRUE(run.error().startsWith("cannot create the folder")) << run.error().toStdString();
}

// displays must be an array. "none" makes the scenario invalid input, with the scenario's prefix
// and no report.
TEST_F(ScriptedRunTest, ABadScenarioIsAnError)
{
    QFile scenario(directory_.filePath("desktop.json"));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write(R"({"displays": "none"})");
    scenario.close();
    EXPECT_EQ(runScript(R"({"steps": []})", scenario.fileName()), ScriptedRun::invalidInput);
    EXPECT_TRUE(run_->error().startsWith("desktop scenario: ")) << run_->error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(reportPath()));
}

} // namespace

namespace {

// An ASSERT here only returns from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    // An unreadable file reads as empty, so checks against expected contents fail instead of
    // crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One advance step with no seconds, enough to make a run set up its folder.
const QByteArray kShortScript = R"({"steps": [{"at": 1, "do": "advance"}]})";

// A successful run leaves the .vesk-run marker and the store. A file someone else leaves in the
// folder is cleared by the next run.
TEST_F(ScriptedRunTest, TheRunFolderIsMarkedAndAnEarlierRunsFilesAreRemoved)
{
    ASSERT_EQ(runScript(kShortScript), ScriptedRun::succeeded) << run_->error().toStdString();
    EXPECT_TRUE(QFileInfo(runDirectory() + "/.vesk-run").isFile());
    ASSERT_TRUE(QFileInfo::exists(runDirectory() + "/VeskData.store"));
    ASSERT_TRUE(QDir().mkpath(runDirectory() + "/screenshots"));
    writeFile(runDirectory() + "/screenshots/old.png", "old");

    ASSERT_EQ(runScript(kShortScript), ScriptedRun::succeeded) << run_->error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(runDirectory() + "/screenshots/old.png"));
}

// The settings are written in memory during the run (the tests' log files go
// to a folder of their own).
TEST_F(ScriptedRunTest, TheSettingsEndAsAPlainFolderInTheRunFolder)
{
    ASSERT_EQ(runScript(kShortScript), ScriptedRun::succeeded) << run_->error().toStdString();
    // The defaults folder is a real folder, not a link, and it holds Vesk's domain file.
    EXPECT_FALSE(QFileInfo(runDirectory() + "/defaults").isSymLink());
    EXPECT_TRUE(QFileInfo(runDirectory() + "/defaults").isDir());
    EXPECT_TRUE(QFileInfo(runDirectory() + "/defaults/de.pelko.vesk.json").isFile());
}

// A folder without the run's marker is refused, whatever it holds, and nothing in it is changed.
TEST_F(ScriptedRunTest, AFolderTheRunDidNotMakeIsRefusedAndLeftAlone)
{
    // The user's own data folder, say: a store and settings, no marker.
    const QString data = directory_.filePath("data");
    ASSERT_TRUE(QDir().mkpath(data + "/defaults"));
    writeFile(data + "/VeskData.store", "the user's sessions");
    writeFile(data + "/defaults/de.pelko.vesk.json", "{}");
    const QString emptyFolder = directory_.filePath("empty");
    ASSERT_TRUE(QDir().mkpath(emptyFolder));
    const QString link = directory_.filePath("link");
    // A link to the data folder counts as a folder the run did not make.
    ASSERT_TRUE(QFile::link(data, link));

    // The application's own data and settings folders, also before they exist.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString appConfig = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Remembered so the check below can show that the refused runs did not create the folder.
    const bool appDataExisted = QFileInfo::exists(appData);
    // Each folder gets its own run, with the script file written anew first.
    for (const QString& folder : {data, emptyFolder, link, appData, appConfig}) {
        QFile script(directory_.filePath("script.json"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(kShortScript);
        script.close();
        ScriptedRun run({{}, script.fileName(), reportPath(), folder});
        EXPECT_EQ(run.run(), ScriptedRun::failed) << folder.toStdString();
        EXPECT_TRUE(run.error().startsWith("the run folder " + folder)) << run.error().toStdString();
    }
    EXPECT_EQ(QFileInfo::exists(appData), appDataExisted);
    EXPECT_FALSE(QFileInfo::exists(appData + "/.vesk-run"));
    EXPECT_EQ(fileContents(data + "/VeskData.store"), "the user's sessions");
    EXPECT_TRUE(QFileInfo::exists(data + "/defaults/de.pelko.vesk.json"));
    // Listing hidden entries too shows that no marker or other file was added.
    EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
              (QStringList{"VeskData.store", "defaults"}));
    EXPECT_TRUE(QDir(emptyFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_FALSE(QFileInfo::exists(reportPath()));
}

// After a run, each folder the run uses, plus one it does not, is replaced by a link to another
// folder, and the store by a link to another store. The next run must remove the links and leave
// their targets' contents as they were.
TEST_F(ScriptedRunTest, LinksPlantedInTheRunFolderAreRemovedNotFollowed)
{
    ASSERT_EQ(runScript(kShortScript), ScriptedRun::succeeded);
    // Another folder whose contents a link in the run folder points at.
    const QString other = directory_.filePath("other");
    ASSERT_TRUE(QDir().mkpath(other));
    writeFile(other + "/precious.txt", "keep me");
    writeFile(other + "/VeskData.store", "another store");
    // Every folder a run writes to, and one it does not know.
    const QStringList folders{"desktop", "Desktop", "caches", "defaults", "screenshots", "logs", "unknown"};
    for (const QString& name : folders) {
        const QString entry = runDirectory() + "/" + name;
        // removeRecursively also returns true for an entry that does not exist, such as "unknown".
        ASSERT_TRUE(QDir(entry).removeRecursively());
        ASSERT_TRUE(QFile::link(other, entry));
    }
    ASSERT_TRUE(QFile::remove(runDirectory() + "/VeskData.store"));
    ASSERT_TRUE(QFile::link(other + "/VeskData.store", runDirectory() + "/VeskData.store"));

    ASSERT_EQ(runScript(kShortScript), ScriptedRun::succeeded) << run_->error().toStdString();
    EXPECT_EQ(fileContents(other + "/precious.txt"), "keep me");
    EXPECT_EQ(fileContents(other + "/VeskData.store"), "another store");
    for (const QString& name : folders + QStringList{"VeskData.store"})
        EXPECT_FALSE(QFileInfo(runDirectory() + "/" + name).isSymLink()) << name.toStdString();
}

// A run as root with --report onto a link to /etc/passwd must not overwrite
// /etc/passwd: the link is replaced by the report.
TEST_F(ScriptedRunTest, AReportPathThatIsALinkIsReplacedByTheReportAndTheLinksTargetIsLeftAlone)
{
    // The report path is made a link, first to an existing file and then to a missing one. The run
    // must write a regular file in the link's place and touch neither target.
    const QString other = directory_.filePath("other");
    ASSERT_TRUE(QDir().mkpath(other));
    writeFile(other + "/passwd", "root:x:0:0\n");
    const std::vector<std::pair<const char*, QString>> links{
        {"a link to a file", other + "/passwd"},
        {"a dangling link", other + "/absent.json"},
    };
    // The previous report is removed each time so that the link can be made at its path.
    for (const auto& [name, target] : links) {
        QFile::remove(reportPath());
        ASSERT_TRUE(QFile::link(target, reportPath())) << name;

        ASSERT_EQ(runScript(kShortScript), ScriptedRun::succeeded) << run_->error().toStdString();
        EXPECT_EQ(fileContents(other + "/passwd"), "root:x:0:0\n") << name;
        // Writing through the dangling link would have created absent.json.
        EXPECT_FALSE(QFileInfo::exists(other + "/absent.json")) << name;
        EXPECT_FALSE(QFileInfo(reportPath()).isSymLink()) << name;
        EXPECT_TRUE(QFileInfo(reportPath()).isFile()) << name;
        EXPECT_TRUE(report_.contains("sessions")) << name;
        EXPECT_TRUE(report_.contains("timeline")) << name;
    }
}

// An earlier run's signals that could not be sent wait in its analytics
// cache; a fresh run must neither send them nor keep them.
TEST_F(ScriptedRunTest, AnEarlierRunsAnalyticsCacheAndFilesDoNotCarryOver)
{
    ASSERT_EQ(runScript(kShortScript), ScriptedRun::succeeded) << run_->error().toStdString();
    // A signal of a type no run sends, left in the run's cache as if an earlier run had failed to
    // send it.
    telemetry::SignalPostBody earlier;
    earlier.receivedAt = QDateTime::currentDateTimeUtc();
    earlier.appID = "app";
    earlier.clientUser = "user";
    earlier.sessionID = "SESSION";
    earlier.type = "EarlierRun.leftBehind";
    earlier.isTestMode = "false";
    // encodeArray returns an optional, empty when encoding fails, so it is checked before use.
    const auto cache =
        telemetry::SignalPostBody::encodeArray({earlier},
                                               telemetry::SignalPostBody::DateForm::secondsSinceReferenceDate);
    ASSERT_TRUE(cache.has_value());
    ASSERT_TRUE(QDir().mkpath(runDirectory() + "/caches"));
    writeFile(runDirectory() + "/caches/telemetrysignalcache", *cache);
    // A stray file that the next run must remove.
    writeFile(runDirectory() + "/notes.txt", "an earlier run's file");

    test::LocalHttpServer server;
    const QByteArray savedBaseURL = qgetenv(TelemetryAnalyticsService::baseURLVariable);
    qputenv(TelemetryAnalyticsService::baseURLVariable, server.url("/").toString().toUtf8());
    const int status = runScript(R"({"steps": [{"at": 60, "do": "terminate"}]})");
    qputenv(TelemetryAnalyticsService::baseURLVariable, savedBaseURL);
    ASSERT_EQ(status, ScriptedRun::succeeded) << run_->error().toStdString();

    // The run's own signals reached the server, or were kept in the run's
    // cache: its virtual minute passes in far less real time than a request
    // takes, and the termination cuts off the request under way and keeps its
    // batch. The earlier run's signal is in neither.
    const auto types = [](const QByteArray& array) {
        QStringList found;
        for (const QJsonValue& body : QJsonDocument::fromJson(array).array())
            found.append(body["type"].toString());
        return found;
    };
    // The cache is read once, after the run is over; the wait below only polls the server.
    const QStringList kept = types(fileContents(runDirectory() + "/caches/telemetrysignalcache"));
    QStringList received;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            received.clear();
            for (const test::LocalHttpServer::Request& request : server.requests())
                received.append(types(request.body));
            // The wait ends once the run's own app.launched shows up on either side, or as soon as
            // the earlier signal reaches the server, so that failure shows at once.
            return received.contains("app.launched") || kept.contains("app.launched")
                   || received.contains(earlier.type);
        },
        5000))
        << "kept: " << kept.join(", ").toStdString();
    EXPECT_FALSE(received.contains(earlier.type)) << received.join(", ").toStdString();
    EXPECT_FALSE(kept.contains(earlier.type)) << kept.join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(runDirectory() + "/notes.txt"));
    // The folder keeps its marker after being cleared.
    EXPECT_TRUE(QFileInfo(runDirectory() + "/.vesk-run").isFile());
}

// Inputs in the run folder's inputs folder: the script the run is started with is kept, and any
// other file there is removed.
TEST_F(ScriptedRunTest, TheRunsInputsInItsFolderAreKept)
{
    ASSERT_EQ(runScript(kShortScript), ScriptedRun::succeeded) << run_->error().toStdString();
    ASSERT_TRUE(QDir().mkpath(runDirectory() + "/inputs"));
    writeFile(runDirectory() + "/inputs/script.json", kShortScript);
    writeFile(runDirectory() + "/inputs/other.json", "{}");
    // Destroys the first run before a second ScriptedRun works on the same folder.
    run_.reset();
    // The script named through a link to the run folder is the same file.
    const QString alias = directory_.filePath("alias");
    // The script path goes through a link, so the run must see through it to know the file as its
    // own input.
    ASSERT_TRUE(QFile::link(runDirectory(), alias));

    ScriptedRun run({{}, alias + "/inputs/script.json", reportPath(), runDirectory()});
    ASSERT_EQ(run.run(), ScriptedRun::succeeded) << run.error().toStdString();
    EXPECT_EQ(fileContents(runDirectory() + "/inputs/script.json"), kShortScript);
    EXPECT_FALSE(QFileInfo::exists(runDirectory() + "/inputs/other.json"));
}

// Makes the file undeletable for the test's user: a read-only folder holds it
// for others, the immutable flag for root. False when neither is possible here.
bool holdInPlace(const QString& folder, const QString& file, bool hold)
{
    // As a user other than root, taking the folder's write permission away keeps its entries from
    // being removed.
    if (::geteuid() != 0)
        return QFile::setPermissions(folder, hold ? QFile::ReadOwner | QFile::ExeOwner
                                                  : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Root ignores permissions, so the file's immutable flag is set with the FS_IOC ioctls
    // instead. A filesystem without that flag makes this return false.
    const int fd = ::open(file.toLocal8Bit().constData(), O_RDONLY);
    int flags = 0;
    // changed is false when opening or reading the flags fails, and setting them is then not
    // tried.
    bool changed = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = hold ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    changed = changed && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return changed;
}

// A file in the run's desktop folder that cannot be removed makes the next run fail instead of
// reusing the folder.
TEST_F(ScriptedRunTest, WhatCannotBeRemovedFailsTheRunInsteadOfBeingReused)
{
    ASSERT_EQ(runScript(kShortScript), ScriptedRun::succeeded);
    const QString folder = runDirectory() + "/desktop";
    const QString stuck = folder + "/stuck";
    writeFile(stuck, "x");
    // Skipped where neither permissions nor the immutable flag can hold the file.
    if (!holdInPlace(folder, stuck, true))
        GTEST_SKIP() << "files cannot be made undeletable here";

    const int status = runScript(kShortScript);
    // Released right away, before any check, so the temporary folder can be removed whatever the
    // result.
    holdInPlace(folder, stuck, false);
    EXPECT_EQ(status, ScriptedRun::failed);
    EXPECT_TRUE(run_->error().startsWith("cannot remove " + folder + " from the run folder: "))
        << run_->error().toStdString();
}

// The store's save starts failing partway through a session, so the session's end is never
// recorded. The run fails and points to the errors, and the report shows the session as the store
// holds it.
TEST_F(ScriptedRunTest, TheSessionsAreWhatTheStoreHoldsAndAFullDiskFailsTheRun)
{
    // The disk fills up once the session's record is written: the setup
    // screen's stored selection is saved first.
    int saves = 0;
    const int status = runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 60},
        {"at": 70, "do": "terminate"}]})",
                                 {}, [&](StoreOperation operation) -> std::optional<StoreError> {
                                     // Saves 1 and 2 pass; from the third on, every save fails.
                                     if (operation == StoreOperation::save && ++saves > 2)
                                         return StoreError{"database or disk is full"};
                                     return std::nullopt;
                                 });

    EXPECT_EQ(status, ScriptedRun::failed);
    EXPECT_TRUE(run_->error().contains("the report lists them under \"errors\"")) << run_->error().toStdString();
    ASSERT_EQ(sessions().size(), 1);
    // The session's record exists, but its end was never saved, so the report shows it still
    // active and without an end reason.
    EXPECT_EQ(firstSession().value("isActive"), true) << "the store never learned of the end";
    EXPECT_EQ(firstSession().value("endReason"), QJsonValue());
    EXPECT_TRUE(errors().contains("the session store could not save: database or disk is full"))
        << errors().join("\n").toStdString();
    EXPECT_TRUE(run_->summary().contains("still active"));
}

// Another process holding the store's lock, as sqlite3 with an exclusive
// transaction does, until released.
class StoreLockHolder {
public:
    // Starts sqlite3 on the store and opens an exclusive transaction; the SELECT's output confirms
    // that BEGIN went through. If sqlite3 cannot start, locked_ stays false.
    explicit StoreLockHolder(const QString& storePath)
    {
        process_.start(QStringLiteral("sqlite3"), {storePath});
        if (!process_.waitForStarted(5000))
            return;
        process_.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
        QByteArray output;
        // Reads until the marker appears or 5 seconds pass without output.
        while (!output.contains("locked") && process_.waitForReadyRead(5000))
            output += process_.readAllStandardOutput();
        locked_ = output.contains("locked");
    }
    ~StoreLockHolder() { release(); }
    StoreLockHolder(const StoreLockHolder&) = delete;
    StoreLockHolder& operator=(const StoreLockHolder&) = delete;

    bool isLocked() const { return locked_; }
    // Commits and quits sqlite3, and kills it if it has not finished within 5 s. A process that is
    // not running is left as is, so a second call after release does nothing.
    void release()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.write("COMMIT;\n.quit\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        locked_ = false;
    }

private:
    QProcess process_;
    bool locked_ = false;
};

// The store is locked by another process from the moment the session's
// record is written until the store is next asked for something: the write
// that meets the lock fails, and the run says so instead of succeeding.
TEST_F(ScriptedRunTest, AStoreLockedByAnotherProcessIsNamedInTheReportAndItsSummary)
{
    // The holder is made inside the fault injector, which is called before each store operation.
    std::unique_ptr<StoreLockHolder> holder;
    bool lockedOnce = false;
    bool lockTaken = false;
    int saves = 0;
    const int status = runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 60},
        {"at": 70, "do": "terminate"}]})",
                                 {}, [&](StoreOperation operation) -> std::optional<StoreError> {
                                     // Only the operation right after the session's record meets the lock.
                                     if (holder) {
                                         // Any operation after the one that met the lock releases
                                         // it first.
                                         holder.reset();
                                     } else if (!lockedOnce && saves >= 2) {
                                         lockedOnce = true;
                                         // Taken once saves has reached 2. The first two saves
                                         // pass; the next operation starts the lock and then, as
                                         // the injector returns no fault, runs against the locked
                                         // store.
                                         holder = std::make_unique<StoreLockHolder>(runDirectory() + "/"
                                                                                    + ModelContainer::storeFileName);
                                         lockTaken = holder->isLocked();
                                     }
                                     // Saves are counted after the lock decision, so the decision
                                     // sees only the earlier saves.
                                     if (operation == StoreOperation::save)
                                         ++saves;
                                     return std::nullopt;
                                 });
    // Releases the lock in case no operation came after it.
    holder.reset();
    // Without sqlite3 or its lock, the test cannot show anything.
    ASSERT_TRUE(lockTaken) << "sqlite3 did not lock the store";

    EXPECT_EQ(status, ScriptedRun::failed);
    // The failure must come from the lock, with "database is locked" in its text.
    const QStringList failures = errors().filter(QStringLiteral("database is locked"));
    ASSERT_FALSE(failures.isEmpty()) << errors().join("\n").toStdString();
    EXPECT_TRUE(failures.first().contains(QStringLiteral(": Failed to persist"))) << failures.first().toStdString();
    // The summary lists the failure as the first line under "Errors:".
    EXPECT_TRUE(run_->summary().contains(QStringLiteral("Errors:\n  ") + failures.first()))
        << run_->summary().toStdString();
    EXPECT_FALSE(run_->summary().contains(QStringLiteral("Errors: none")));
    EXPECT_TRUE(run_->error().contains(QStringLiteral("the report lists them under \"errors\"")))
        << run_->error().toStdString();
}

// Two session ends the full store refuses: the report names the failure with
// its count, and the terminal hears of it once and then of how often it came.
TEST_F(ScriptedRunTest, AFailureThatRepeatsReachesTheTerminalOnceWithItsCountAfter)
{
    // Captures the messages the run passes on to the terminal.
    test::LogCapture terminal; // what the run hands on to the terminal
    int saves = 0;
    const int status = runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 60},
        {"at": 100, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 60},
        {"at": 200, "do": "terminate"}]})",
                                 {}, [&](StoreOperation operation) -> std::optional<StoreError> {
                                     // From the third save on, every save fails, so both session
                                     // stops are refused.
                                     if (operation == StoreOperation::save && ++saves > 2)
                                         return StoreError{"database or disk is full"};
                                     return std::nullopt;
                                 });

    EXPECT_EQ(status, ScriptedRun::failed);
    const QString failure = QStringLiteral("Failed to persist session stop: database or disk is full");
    // The report merges the two failures into one line with their count.
    EXPECT_TRUE(errors().contains("SessionManager: " + failure + " (2 times)")) << errors().join("\n").toStdString();
    QStringList told;
    for (const test::LogCapture::Entry& entry : terminal.entries())
        told << entry.category + ": " + entry.message;
    // Two lines hold the failure: the first, plain one, and the one ending in " (came once more)"
    // that the next check singles out.
    EXPECT_EQ(told.filter(failure).size(), 2) << told.join("\n").toStdString();
    EXPECT_EQ(told.filter(failure + " (came once more)").size(), 1) << told.join("\n").toStdString();
    // removeDuplicates returns how many lines it removed, so 0 means every line is distinct.
    EXPECT_EQ(told.removeDuplicates(), 0) << "no line twice";
}

TEST_F(ScriptedRunTest, AScreenshotThatIsNotWrittenWholeIsAnErrorNotASavedImage)
{
    // Only writes to a path ending in -display1.png fail, so one display's image of the screenshot
    // is lost.
    setFileWriteFaultInjector([](const QString& path) -> std::optional<QString> {
        if (path.endsWith("-display1.png"))
            return QStringLiteral("No space left on device");
        return std::nullopt;
    });
    const int status = runScript(R"({"steps": [{"at": 1, "do": "screenshot", "name": "full"}]})");

    EXPECT_EQ(status, ScriptedRun::failed);
    // A screenshot missing an image is left out of the report entirely.
    EXPECT_FALSE(report_.value("screenshots").toObject().contains("full"));
    const QString path = runDirectory() + "/screenshots/full-display1.png";
    EXPECT_TRUE(
        errors().contains(QStringLiteral("steps[0] (screenshot): cannot write %1: No space left on device").arg(path)))
        << errors().join("\n").toStdString();
    // No partial file is left behind at the failed path.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ScriptedRunTest, ASettingsWriteThatFailsIsAnError)
{
    // Fails the write of Vesk's defaults domain file.
    setFileWriteFaultInjector([](const QString& path) -> std::optional<QString> {
        if (path.endsWith("/de.pelko.vesk.json"))
            return QStringLiteral("No space left on device");
        return std::nullopt;
    });
    EXPECT_EQ(runScript(kShortScript), ScriptedRun::failed);
    ASSERT_FALSE(errors().isEmpty());
    // The first error names the settings file's full path in the run folder.
    EXPECT_TRUE(errors().at(0).startsWith("the settings could not be saved: " + runDirectory()
                                          + "/defaults/de.pelko.vesk.json"))
        << errors().join("\n").toStdString();
}

// A scenario that parses but fails to build at its frontmost entry is invalid input, not a failed
// run.
TEST_F(ScriptedRunTest, AScenarioThatCannotBeBuiltIsBadInput)
{
    const QString scenario = directory_.filePath("desktop.json");
    writeFile(scenario, R"({"displays": [{"bounds": [0, 0, 1440, 900]}], "systemApplications": false,
                            "frontmost": "com.apple.finder"})");
    EXPECT_EQ(runScript(kShortScript, scenario), ScriptedRun::invalidInput);
    EXPECT_TRUE(run_->error().startsWith("desktop scenario: frontmost: ")) << run_->error().toStdString();
}

} // namespace

// Defined outside the anonymous namespace, but in the same file, where the fixture is still
// visible.
TEST_F(ScriptedRunTest, ASessionSwitchesItsLayoutFromTheTopBarAndEndsThroughTheControlBarsExit)
{
    // Three clicks by German label: the layout switch in the top bar, the control bar's exit, and
    // the choice that ends the session with the editor left open.
    ASSERT_EQ(runScript(R"({"steps": [
        {"at": 0, "do": "startSession", "apps": ["org.example.TextEditor"], "durationSeconds": 600, "goal": "Plan"},
        {"at": 3, "do": "clickText", "text": "Split"},
        {"at": 4, "do": "screenshot", "name": "bars"},
        {"at": 5, "do": "clickText", "text": "Verlassen"},
        {"at": 6, "do": "clickText", "text": "Offen lassen"},
        {"at": 8, "do": "terminate"}]})"),
              ScriptedRun::succeeded)
        << run_->error().toStdString();
    EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
    const std::vector<QJsonObject> clicks = stepEntries("clickText");
    ASSERT_EQ(clicks.size(), 3u);
    for (const QJsonObject& click : clicks) {
        EXPECT_EQ(click.value("delivered"), true) << click.value("text").toString().toStdString();
        EXPECT_EQ(click.value("swallowed"), false);
    }
    EXPECT_EQ(clicks[0].value("isSessionActive"), true);
    // By the third click, the session has ended.
    EXPECT_EQ(clicks[2].value("isSessionActive"), false);

    bool splitLogged = false;
    for (const QJsonValue& value : report_.value("timeline").toArray()) {
        const QString message = value.toObject().value("message").toString();
        // Searches every timeline message for the phase change to split.
        splitLogged = splitLogged || (message.contains("phase changed") && message.contains("to=split"));
    }
    EXPECT_TRUE(splitLogged);
    ASSERT_EQ(sessions().size(), 1);
    EXPECT_EQ(firstSession().value("endReason"), "manualStop");
    EXPECT_TRUE(isRunning(kEditor)) << "left open";
}
