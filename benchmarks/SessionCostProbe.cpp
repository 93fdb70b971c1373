// SPDX-License-Identifier: GPL-3.0-or-later
// The measuring hand of wayland-session-benchmark.sh: what an idle session
// costs on one desktop, and how fast its holes follow a moved window.
//
//   session_cost_probe --desktop sway_1_7|sway_1_10|kwin_5_27|kwin_6_3|gnome_shell_48 [options]
//       starts that compositor headless (the Wayland test bed) with one
//       program, the bed's test client;
//   session_cost_probe --desktop x11 --pids PID,PID [options]
//       on the X11 desktop of $DISPLAY, whose server and window manager are
//       those processes, with the X11 tests' client as the program.
//   Options: --idle-seconds N (20), --moves N (30), --session-load PATH.
//
// First the desktop alone, the program shown: the compositor's share of one
// core over the idle seconds (its process and those it started; under KWin
// also the Xvfb it draws into; on X11 the server and the window manager).
// Then Vesk (session_load --desktop sway|kwin|x11: the whole application as
// the program composes it) with a session that allows that program: Vesk's
// and the compositor's shares over as long, nothing on the screen changing.
// Then the program's window is moved --moves times by the desktop (sway's
// `move position`, a KWin script setting its frame, xdotool's move through
// the window manager); for each move, session_load says when Vesk heard the
// desktop's report and how long it took to send the new holes. Prints one
// line: "cost DESKTOP compositor_idle% vesk% compositor_in_session%
// compositor_above_idle% report_median_ms holes_median_ms holes_p90_ms
// missed", or "skip DESKTOP REASON".

#include "WaylandTestCompositor.h"
#include "platform/kwin/KWinScripting.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const QString allowedId = QStringLiteral("vesk.cost.Allowed");
const QString allowedX11Class = QStringLiteral("VeskCostAllowed");
const QPoint places[] = {QPoint(100, 100), QPoint(420, 260)};
constexpr int reportTimeoutMs = 3000;

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

long long steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A process's time on a CPU so far: the scheduler's own account of each of its
// threads, to the nanosecond (the user and system times /proc gives come in
// ticks of 10 ms, too coarse for an idle process). 0 once it is gone.
double cpuSeconds(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    double seconds = 0;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream file((tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat")).toStdString());
        unsigned long long nanoseconds = 0;
        if (file >> nanoseconds)
            seconds += double(nanoseconds) / 1e9;
    }
    return seconds;
}

// The processes: each one's parent, and each one's command line.
std::map<qint64, qint64> parents()
{
    std::map<qint64, qint64> parentOf;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        std::ifstream file("/proc/" + entry.toStdString() + "/stat");
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (text.empty())
            continue;
        std::istringstream rest(text.substr(text.rfind(')') + 2));
        std::string state;
        qint64 parent = 0;
        rest >> state >> parent;
        parentOf[pid] = parent;
    }
    return parentOf;
}

QStringList commandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QChar(0), Qt::SkipEmptyParts);
}

// The process and every process under it.
std::set<qint64> processTree(qint64 root)
{
    const std::map<qint64, qint64> parentOf = parents();
    std::set<qint64> tree{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parentOf) {
            if (tree.count(parent) && tree.insert(pid).second)
                grew = true;
        }
    }
    return tree;
}

// The Xvfb serving that display.
qint64 xvfbOf(const QString& display)
{
    for (const auto& [pid, parent] : parents()) {
        const QStringList command = commandLineOf(pid);
        if (!command.isEmpty() && command.front().endsWith(QStringLiteral("Xvfb")) && command.contains(display))
            return pid;
    }
    return 0;
}

// The share of one core each group of processes used together over that time.
std::vector<double> coreShares(const std::vector<std::set<qint64>>& groups, int seconds)
{
    const auto sums = [&groups] {
        std::vector<double> totals;
        for (const std::set<qint64>& group : groups) {
            double total = 0;
            for (qint64 pid : group)
                total += cpuSeconds(pid);
            totals.push_back(total);
        }
        return totals;
    };
    const std::vector<double> before = sums();
    const auto start = std::chrono::steady_clock::now();
    runFor(seconds * 1000);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::vector<double> after = sums();
    std::vector<double> shares;
    for (size_t index = 0; index < groups.size(); ++index)
        shares.push_back(100.0 * (after[index] - before[index]) / elapsed);
    return shares;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const size_t index = size_t(std::ceil(share * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

// What one desktop is for the measure: its processes, how the program's
// window is moved, and Vesk's environment there.
class Desktop {
public:
    virtual ~Desktop() = default;
    // The reason it cannot run here; empty when it started.
    virtual QString start() = 0;
    virtual std::set<qint64> compositorProcesses() const = 0;
    virtual bool move(QPoint place, int serial) = 0;
    virtual QProcessEnvironment environment() const = 0;
    virtual QString sessionLoadDesktop() const = 0;
};

class WaylandBedDesktop final : public Desktop {
public:
    explicit WaylandBedDesktop(WaylandCompositor compositor) : compositor_(compositor) { }

    QString start() override
    {
        if (const QString missing = WaylandTestCompositor::missingTools(compositor_); !missing.isEmpty())
            return missing;
        WaylandTestCompositor::Layout layout;
        layout.swayConfig = QStringLiteral("for_window [app_id=\"%1\"] floating enable\n").arg(allowedId);
        if (!bed_.start(compositor_, layout))
            return bed_.error();
        if (isKWin()) {
            bus_.emplace(QDBusConnection::connectToBus(bed_.dbusAddress(), QStringLiteral("vesk-cost")));
            scripting_.emplace(*bus_);
        }
        clientPid_ = bed_.startClient({QStringLiteral("--app-id"), allowedId, QStringLiteral("--size"),
                                       QStringLiteral("400x300"), QStringLiteral("--color"), QStringLiteral("3366cc")});
        if (!clientPid_)
            return QStringLiteral("the program's window did not show");
        return move(places[0], 0) ? QString() : QStringLiteral("the program's window could not be moved");
    }

    std::set<qint64> compositorProcesses() const override
    {
        std::set<qint64> pids = processTree(bed_.compositorProcessId());
        if (const qint64 xvfb = isKWin() ? xvfbOf(bed_.x11Display()) : 0)
            pids.insert(xvfb);
        return pids;
    }

    bool move(QPoint place, int serial) override
    {
        if (isSway())
            return bed_.runTool(
                QStringLiteral("swaymsg"),
                {QStringLiteral("[app_id=\"%1\"] move position %2 %3").arg(allowedId).arg(place.x()).arg(place.y())});
        if (WaylandTestCompositor::isGnomeShell(compositor_))
            return !bed_.shellEval(
                            QStringLiteral("(() => { global.get_window_actors().map(actor => actor.meta_window)"
                                           ".filter(window => window.get_pid() === %1)"
                                           ".forEach(window => window.move_frame(true, %2, %3)); return true; })()")
                                .arg(clientPid_)
                                .arg(place.x())
                                .arg(place.y()))
                        .isEmpty();
        // Each move a script of its own, unloaded once it ran.
        const QString script =
            QStringLiteral("var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
                           "for (var i = 0; i < windows.length; ++i) {\n"
                           "    if (windows[i].pid != %1) continue;\n"
                           "    var frame = windows[i].frameGeometry;\n"
                           "    windows[i].frameGeometry = {x: %2, y: %3, width: frame.width, height: frame.height};\n"
                           "}\n")
                .arg(clientPid_)
                .arg(place.x())
                .arg(place.y());
        const QString path = bed_.writeSharedFile(QStringLiteral("move-%1.js").arg(serial), script.toUtf8());
        const QString plugin = QStringLiteral("vesk-cost-move");
        const std::optional<int> id = scripting_->load(path, plugin);
        const bool ran = id && scripting_->run(*id);
        scripting_->unload(plugin);
        return ran;
    }

    QProcessEnvironment environment() const override { return bed_.environment(); }
    QString sessionLoadDesktop() const override
    {
        if (isSway())
            return QStringLiteral("sway");
        return isKWin() ? QStringLiteral("kwin") : QStringLiteral("gnome");
    }

private:
    bool isSway() const { return WaylandTestCompositor::isSway(compositor_); }
    bool isKWin() const { return !isSway() && !WaylandTestCompositor::isGnomeShell(compositor_); }

    WaylandCompositor compositor_;
    WaylandTestCompositor bed_;
    std::optional<QDBusConnection> bus_;
    std::optional<vesk::platform::KWinScripting> scripting_;
    qint64 clientPid_ = 0;
};

class X11Desktop final : public Desktop {
public:
    explicit X11Desktop(std::set<qint64> pids) : pids_(std::move(pids)) { }
    ~X11Desktop() override
    {
        client_.kill();
        client_.waitForFinished();
    }

    QString start() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || pids_.empty())
            return QStringLiteral("no DISPLAY or no --pids");
        client_.start(QStringLiteral(VESK_X11_TEST_CLIENT),
                      {QStringLiteral("--class"), allowedX11Class.toLower() + u',' + allowedX11Class,
                       QStringLiteral("--geometry"), QStringLiteral("400x300+100+100")});
        if (!client_.waitForReadyRead(10000))
            return QStringLiteral("the program's window did not show");
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--class"), allowedX11Class});
        search.waitForFinished();
        window_ = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).value(0);
        return window_.isEmpty() ? QStringLiteral("the program's window is not found") : QString();
    }

    std::set<qint64> compositorProcesses() const override { return pids_; }

    bool move(QPoint place, int) override
    {
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), window_,
                                                             QString::number(place.x()), QString::number(place.y())})
               == 0;
    }

    QProcessEnvironment environment() const override { return QProcessEnvironment::systemEnvironment(); }
    QString sessionLoadDesktop() const override { return QStringLiteral("x11"); }

private:
    std::set<qint64> pids_;
    QProcess client_;
    QString window_;
};

// Vesk's session in a process of its own, and what it tells of its holes.
class Session {
public:
    struct Heard {
        long long atNanoseconds = 0;
        double answeredInMs = 0;
        bool holesChanged = false;
    };

    bool start(const Desktop& desktop, const QString& sessionLoad, const QString& data)
    {
        QDir().mkpath(data + QStringLiteral("/applications"));
        QFile entry(data + QStringLiteral("/applications/") + allowedId + QStringLiteral(".desktop"));
        if (!entry.open(QIODevice::WriteOnly))
            return false;
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Allowed\nExec=true\nStartupWMClass=%1\n")
                        .arg(desktop.sessionLoadDesktop() == QStringLiteral("x11") ? allowedX11Class : allowedId)
                        .toUtf8());
        entry.close();
        QProcessEnvironment environment = desktop.environment();
        if (desktop.sessionLoadDesktop() == QStringLiteral("x11"))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), data + QStringLiteral("/none"));
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString());
        environment.insert(QStringLiteral("VESK_LOGS_DIR"), data + QStringLiteral("/logs"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readLines(); });
        process_.start(sessionLoad, {QStringLiteral("--desktop"), desktop.sessionLoadDesktop(),
                                     QStringLiteral("--apps"), allowedId, QStringLiteral("--warm-up"),
                                     QStringLiteral("2"), QStringLiteral("--seconds"), QStringLiteral("100000")});
        return WaylandTestCompositor::waitUntil([this] { return running_ || process_.state() == QProcess::NotRunning; },
                                                60000)
               && running_;
    }

    // The default scenario's programs that session_load starts on X11 beside
    // the allowed one go: only the allowed program stays on the desktop.
    void endItsOtherPrograms()
    {
        for (qint64 pid : processTree(process_.processId())) {
            if (pid != process_.processId())
                ::kill(pid_t(pid), SIGKILL);
        }
    }

    qint64 pid() const { return process_.processId(); }
    const std::vector<Heard>& heard() const { return heard_; }

    ~Session()
    {
        process_.kill();
        process_.waitForFinished();
    }

private:
    void readLines()
    {
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            if (line == QStringLiteral("session_load: session running"))
                running_ = true;
            const QStringList words = line.split(u' ');
            if (words.size() == 8 && words[1] == QStringLiteral("report"))
                heard_.push_back({words[3].toLongLong(), words[5].toDouble(), words[7] == QStringLiteral("1")});
        }
    }

    QProcess process_;
    bool running_ = false;
    std::vector<Heard> heard_;
};

struct Latency {
    std::vector<double> reportMs;
    std::vector<double> holesMs;
    int missed = 0;
};

// Each move waits for the first report Vesk heard after it.
Latency moveAndTime(Desktop& desktop, const Session& session, int moves)
{
    Latency latency;
    for (int move = 1; move <= moves; ++move) {
        const long long issued = steadyNanoseconds();
        const size_t known = session.heard().size();
        const auto after = [&] {
            for (size_t index = known; index < session.heard().size(); ++index) {
                const Session::Heard& heard = session.heard()[index];
                if (heard.atNanoseconds > issued && heard.holesChanged)
                    return &heard;
            }
            return static_cast<const Session::Heard*>(nullptr);
        };
        if (!desktop.move(places[move % 2], move)
            || !WaylandTestCompositor::waitUntil([&] { return after() != nullptr; }, reportTimeoutMs)) {
            ++latency.missed;
            continue;
        }
        latency.reportMs.push_back(double(after()->atNanoseconds - issued) / 1e6);
        latency.holesMs.push_back(after()->answeredInMs);
        // The desktop's later reports of this move come before the next one.
        runFor(300);
    }
    return latency;
}

std::unique_ptr<Desktop> desktopNamed(const QString& name, const QString& pids)
{
    if (name == QStringLiteral("x11")) {
        std::set<qint64> processes;
        for (const QString& pid : pids.split(u',', Qt::SkipEmptyParts))
            processes.insert(pid.toLongLong());
        return std::make_unique<X11Desktop>(processes);
    }
    for (WaylandCompositor compositor : WaylandTestCompositor::everyDesktopCompositor()) {
        if (WaylandTestCompositor::name(compositor) == name)
            return std::make_unique<WaylandBedDesktop>(compositor);
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption desktopOption("desktop",
                                           "x11, sway_1_7, sway_1_10, kwin_5_27, kwin_6_3 or gnome_shell_48.", "name");
    const QCommandLineOption pidsOption("pids", "On X11: the server's and the window manager's process ids.", "pids");
    const QCommandLineOption idleOption("idle-seconds", "Seconds of each idle measure.", "seconds", "20");
    const QCommandLineOption movesOption("moves", "Moves of the program's window.", "moves", "30");
    const QCommandLineOption sessionLoadOption("session-load", "The session_load program.", "path",
                                               QStringLiteral(VESK_SESSION_LOAD));
    parser.addOptions({desktopOption, pidsOption, idleOption, movesOption, sessionLoadOption});
    parser.process(app);

    const QString name = parser.value(desktopOption);
    const int idle = parser.value(idleOption).toInt();
    const std::unique_ptr<Desktop> desktop = desktopNamed(name, parser.value(pidsOption));
    if (!desktop) {
        std::fprintf(stderr, "session_cost_probe: unknown desktop %s\n", qPrintable(name));
        return 2;
    }
    if (const QString reason = desktop->start(); !reason.isEmpty()) {
        std::printf("skip %s %s\n", qPrintable(name), qPrintable(reason));
        return 0;
    }
    // The desktop settles before it is measured alone.
    runFor(2000);
    const std::set<qint64> compositor = desktop->compositorProcesses();
    const double compositorIdle = coreShares({compositor}, idle).front();

    QTemporaryDir data(QStringLiteral("/tmp/vesk-cost-XXXXXX"));
    Session session;
    if (!session.start(*desktop, parser.value(sessionLoadOption), data.path())) {
        std::fprintf(stderr, "session_cost_probe: the session did not run on %s\n", qPrintable(name));
        return 1;
    }
    session.endItsOtherPrograms();
    runFor(3000);
    const size_t reportsBefore = session.heard().size();
    const std::vector<double> inSession = coreShares({{session.pid()}, desktop->compositorProcesses()}, idle);
    const size_t idleReports = session.heard().size() - reportsBefore;
    const double vesk = inSession[0];
    const double compositorInSession = inSession[1];
    const Latency latency = moveAndTime(*desktop, session, parser.value(movesOption).toInt());

    std::printf("cost %s %.3f %.3f %.3f %.3f %zu %.2f %.3f %.3f %d\n", qPrintable(name), compositorIdle, vesk,
                compositorInSession, compositorInSession - compositorIdle, idleReports,
                percentile(latency.reportMs, 0.5), percentile(latency.holesMs, 0.5), percentile(latency.holesMs, 0.9),
                latency.missed);
    return 0;
}
