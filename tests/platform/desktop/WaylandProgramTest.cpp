// SPDX-License-Identifier: GPL-3.0-or-later
// The vesk program itself in a Wayland session of each compositor of the
// test beds: it picks the Wayland desktop by what the session offers, draws
// its windows there and names the desktop in its log. It runs as the user
// the compositor runs as, as a user's program does.
#include "WaylandTestCompositor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr int timeoutMs = 30000;

class WaylandProgramTest : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(GetParam());
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(compositor_.start(GetParam())) << compositor_.error().toStdString();
        for (const QString& folder : {QStringLiteral("run"), QStringLiteral("data"), QStringLiteral("config"),
                                      QStringLiteral("logs")})
            ASSERT_TRUE(QDir(home_.path()).mkpath(folder));
        // The program runs as nobody, who owns its folders; its runtime folder is private.
        ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"),
                                                                home_.path()}),
                  0);
        ASSERT_TRUE(QFile::setPermissions(home_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                            | QFile::ReadOther | QFile::ExeOther));
        ASSERT_TRUE(QFile::setPermissions(home_.filePath(QStringLiteral("run")),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void TearDown() override
    {
        if (vesk_.state() != QProcess::NotRunning) {
            vesk_.kill();
            vesk_.waitForFinished();
        }
    }

    // The session's environment as a desktop hands it to its programs: no
    // Qt platform chosen, the session's type and desktop named.
    QStringList sessionEnvironment() const
    {
        QProcessEnvironment environment = compositor_.environment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), WaylandTestCompositor::currentDesktop(GetParam()));
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("run")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("VESK_LOGS_DIR"), home_.filePath(QStringLiteral("logs")));
        // GNOME's session names XWayland's display, which the bed runs
        // none of: one that does not exist, so that Vesk shows only as a
        // Wayland client.
        if (WaylandTestCompositor::isGnomeShell(GetParam()))
            environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9876"));
        return environment.toStringList();
    }

    void startVesk()
    {
        vesk_.setProgram(QStringLiteral("setpriv"));
        vesk_.setArguments(QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                       QStringLiteral("--clear-groups"), QStringLiteral("env"), QStringLiteral("-i")}
                           + sessionEnvironment()
                           + QStringList{QStringLiteral(VESK_EXECUTABLE), QStringLiteral("--quit-after"),
                                         QStringLiteral("60")});
        vesk_.start();
    }

    QString logText() const
    {
        QString text;
        for (const QFileInfo& file :
             QDir(home_.filePath(QStringLiteral("logs"))).entryInfoList({QStringLiteral("*.md")}, QDir::Files)) {
            QFile log(file.filePath());
            if (log.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(log.readAll());
        }
        return text;
    }

    bool waitForLog(const QString& fragment) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!logText().contains(fragment) && !deadline.hasExpired())
            QThread::msleep(20);
        return logText().contains(fragment);
    }

    QTemporaryDir home_;
    WaylandTestCompositor compositor_;
    QProcess vesk_;
};

// The program picks the Wayland desktop of the compositor and says so in its
// log, and its setup screen is a window of the compositor: it shows.
TEST_P(WaylandProgramTest, ChoosesTheWaylandDesktopOfTheCompositorAndShowsItsWindowThere)
{
    const QImage before = compositor_.screenshot();
    ASSERT_FALSE(before.isNull());
    startVesk();
    ASSERT_TRUE(vesk_.waitForStarted());
    const QString compositorName = WaylandTestCompositor::isSway(GetParam())         ? QStringLiteral("sway")
                                   : WaylandTestCompositor::isGnomeShell(GetParam()) ? QStringLiteral("GNOME Shell")
                                                                                     : QStringLiteral("KWin");
    EXPECT_TRUE(waitForLog(QStringLiteral("Desktop chosen — desktop=Wayland (%1 ").arg(compositorName)))
        << logText().toStdString() << vesk_.readAllStandardError().toStdString();
    EXPECT_FALSE(logText().contains(QStringLiteral("simulated desktop")));
    // The setup screen covers most of the output once it is drawn.
    EXPECT_TRUE(WaylandTestCompositor::waitUntil([&] {
        const QImage shot = compositor_.screenshot();
        return !shot.isNull() && shot != before;
    })) << "Vesk's window never showed";
    vesk_.terminate();
    EXPECT_TRUE(vesk_.waitForFinished(timeoutMs));
}

INSTANTIATE_TEST_SUITE_P(EveryCompositor, WaylandProgramTest,
                         ::testing::ValuesIn(WaylandTestCompositor::everyDesktopCompositor()),
                         [](const ::testing::TestParamInfo<WaylandCompositor>& compositor) {
                             return WaylandTestCompositor::name(compositor.param).toStdString();
                         });

} // namespace
