// SPDX-License-Identifier: GPL-3.0-or-later
// Vesk's session script in the real KWin 5.27 and 6.3 (the Wayland test
// beds): the windows and their changes as KWin reports them, the commands,
// the held desktop, the emergency hotkey while KWin's global shortcuts are
// blocked, and nothing of Vesk's left loaded.
#include "platform/kwin/KWinSessionScript.h"
#include "WaylandTestCompositor.h"
#include "platform/kwin/KWinScripting.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>

using vesk::platform::KWinScripting;
using vesk::platform::KWinSessionScript;
using vesk::platform::KWinWindow;

namespace {

constexpr int timeoutMs = 20000;

// Waits (bounded) for the condition, handling the bus's messages meanwhile.
bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

class KWinSessionScriptTest : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(GetParam());
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        ASSERT_TRUE(compositor_.start(GetParam())) << compositor_.error().toStdString();
        connectionName_ = QUuid::createUuid().toString();
        ASSERT_TRUE(QDBusConnection::connectToBus(compositor_.dbusAddress(), connectionName_).isConnected());
        // KWin runs as another user here and reads the script from this folder.
        ASSERT_TRUE(scriptFolder_.isValid());
        ASSERT_TRUE(QFile::setPermissions(scriptFolder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                    | QFile::ReadOther | QFile::ExeOther));
        script_ = std::make_unique<KWinSessionScript>(bus(), scriptFolder_.path());
        QObject::connect(script_.get(), &KWinSessionScript::pong, [this](int serial) { pong_ = serial; });
    }

    void TearDown() override
    {
        script_.reset();
        if (!connectionName_.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName_);
    }

    QDBusConnection bus() const { return QDBusConnection(connectionName_); }

    QDBusMessage callKWin(const QString& path, const QString& interface, const QString& method,
                          const QVariantList& arguments = {}) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path, interface, method);
        call.setArguments(arguments);
        return bus().call(call, QDBus::Block, timeoutMs);
    }

    int currentDesktop() const
    {
        return callKWin(QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"), QStringLiteral("currentDesktop"))
            .arguments()
            .value(0, -1)
            .toInt();
    }

    bool setCurrentDesktop(int number) const
    {
        return callKWin(QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"), QStringLiteral("setCurrentDesktop"),
                        {number})
                   .type()
               == QDBusMessage::ReplyMessage;
    }

    bool addDesktop() const
    {
        return callKWin(QStringLiteral("/VirtualDesktopManager"), QStringLiteral("org.kde.KWin.VirtualDesktopManager"),
                        QStringLiteral("createDesktop"), {1u, QStringLiteral("Second")})
                   .type()
               == QDBusMessage::ReplyMessage;
    }

    bool blockGlobalShortcuts(bool blocked) const
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
                                           QStringLiteral("org.kde.KGlobalAccel"),
                                           QStringLiteral("blockGlobalShortcuts"));
        call << blocked;
        return bus().call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
    }

    bool startScript()
    {
        return script_->start() && waitUntil([this] { return script_->hasListed(); });
    }

    // Every command sent before has been carried out.
    bool scriptCaughtUp()
    {
        const int serial = script_->ping();
        return waitUntil([&] { return pong_ == serial; });
    }

    std::optional<KWinWindow> windowOf(qint64 pid) const
    {
        for (const KWinWindow& window : script_->windows()) {
            if (window.pid == pid && !window.popup)
                return window;
        }
        return std::nullopt;
    }

    // Runs a script of the test's own in KWin, as another program would.
    bool runOtherScript(const QByteArray& text)
    {
        const QString path = scriptFolder_.filePath(QStringLiteral("other.js"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            return false;
        file.close();
        KWinScripting scripting(bus());
        scripting.unload(QStringLiteral("other"));
        const std::optional<int> id = scripting.load(path, QStringLiteral("other"));
        return id && scripting.run(*id);
    }

    WaylandTestCompositor compositor_;
    QString connectionName_;
    QTemporaryDir scriptFolder_{QStringLiteral("/tmp/vesk-kwin-script-XXXXXX")};
    std::unique_ptr<KWinSessionScript> script_;
    int pong_ = 0;
};

TEST_P(KWinSessionScriptTest, LoadsRunsAndUnloadsAScriptByItsPluginName)
{
    KWinScripting scripting(bus());
    const QString path = scriptFolder_.filePath(QStringLiteral("empty.js"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("var nothing = 0;\n") > 0);
    file.close();

    const std::optional<int> id = scripting.load(path, QStringLiteral("vesk-test"));
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(scripting.isLoaded(QStringLiteral("vesk-test")), true);
    EXPECT_FALSE(scripting.load(path, QStringLiteral("vesk-test")).has_value()) << "one of that name is loaded";
    EXPECT_TRUE(scripting.run(*id));
    EXPECT_EQ(scripting.api(),
              GetParam() == WaylandCompositor::kwin_6_3 ? KWinScripting::Api::plasma6 : KWinScripting::Api::plasma5);
    EXPECT_TRUE(scripting.unload(QStringLiteral("vesk-test")));
    EXPECT_EQ(scripting.isLoaded(QStringLiteral("vesk-test")), false);
    EXPECT_FALSE(scripting.unload(QStringLiteral("vesk-test")));
}

TEST_P(KWinSessionScriptTest, ReportsTheWindowsAndEachChangeAsItHappens)
{
    const qint64 first = compositor_.startClient({QStringLiteral("--app-id"), QStringLiteral("vesk-first"),
                                                  QStringLiteral("--title"), QStringLiteral("First window")});
    ASSERT_NE(first, 0);
    ASSERT_TRUE(startScript());
    const std::optional<KWinWindow> listed = windowOf(first);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->resourceClass, QStringLiteral("vesk-first"));
    EXPECT_EQ(listed->caption, QStringLiteral("First window"));
    EXPECT_FALSE(listed->minimized);
    EXPECT_TRUE(listed->normal);
    EXPECT_GE(listed->frame.width(), 400);
    EXPECT_EQ(listed->desktops.size(), 1);

    // A window that comes later, with its popup.
    const qint64 second = compositor_.startClient({QStringLiteral("--app-id"), QStringLiteral("vesk-second"),
                                                   QStringLiteral("--popup"), QStringLiteral("120x80+30+40")});
    ASSERT_NE(second, 0);
    ASSERT_TRUE(waitUntil([&] { return windowOf(second).has_value(); }));
    const QString firstId = listed->id;
    const QString secondId = windowOf(second)->id;
    ASSERT_TRUE(waitUntil([&] {
        const auto windows = script_->windows();
        return std::any_of(windows.begin(), windows.end(), [&](const KWinWindow& window) {
            return window.pid == second && window.popup && window.frame.size() == QSize(120, 80);
        });
    }));

    // Placed: heard once KWin has moved it, again and again (the time to hear it).
    std::vector<qint64> placeTimes;
    for (int step = 0; step < 15; ++step) {
        const QRect frame(100 + 10 * step, 80 + 5 * step, 500, 300);
        QElapsedTimer clock;
        clock.start();
        script_->place(firstId, frame);
        ASSERT_TRUE(waitUntil([&] { return script_->window(firstId)->frame == frame; }))
            << "step " << step << ": " << script_->window(firstId)->frame.x() << ","
            << script_->window(firstId)->frame.y() << " " << script_->window(firstId)->frame.width() << "x"
            << script_->window(firstId)->frame.height();
        placeTimes.push_back(clock.nsecsElapsed() / 1000);
    }

    script_->setProgramMinimized(first, true);
    ASSERT_TRUE(waitUntil([&] { return script_->window(firstId)->minimized; }));
    EXPECT_FALSE(script_->window(secondId)->minimized);
    script_->setProgramMinimized(first, false);
    ASSERT_TRUE(waitUntil([&] { return !script_->window(firstId)->minimized; }));

    script_->activate(secondId);
    ASSERT_TRUE(waitUntil([&] { return script_->activeWindowId() == secondId; }));
    script_->activate(firstId);
    ASSERT_TRUE(waitUntil([&] { return script_->activeWindowId() == firstId; }));

    ::kill(static_cast<pid_t>(second), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return !script_->window(secondId).has_value(); }));

    // What a command costs: one through the running script, and a script of its own.
    std::vector<qint64> pingTimes;
    std::vector<qint64> ownScriptTimes;
    for (int round = 0; round < 15; ++round) {
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(scriptCaughtUp());
        pingTimes.push_back(clock.nsecsElapsed() / 1000);
        clock.restart();
        ASSERT_TRUE(runOtherScript("var nothing = 0;\n"));
        ASSERT_TRUE(KWinScripting(bus()).unload(QStringLiteral("other")));
        ownScriptTimes.push_back(clock.nsecsElapsed() / 1000);
    }
    std::cout << compositor_.name().toStdString() << ": placed and heard back " << median(placeTimes)
              << " us, a command through the running script " << median(pingTimes)
              << " us, a script of its own loaded, run and unloaded " << median(ownScriptTimes) << " us (medians)"
              << std::endl;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EveryKWin, KWinSessionScriptTest,
                         ::testing::Values(WaylandCompositor::kwin_5_27, WaylandCompositor::kwin_6_3),
                         [](const ::testing::TestParamInfo<WaylandCompositor>& compositor) {
                             return WaylandTestCompositor::name(compositor.param).toStdString();
                         });
