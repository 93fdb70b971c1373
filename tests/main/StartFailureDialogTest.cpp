// SPDX-License-Identifier: GPL-3.0-or-later
#include "XvfbServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Started from a menu, the user sees no terminal: a start that cannot open
// its store says why in a dialog and ends with status 1 once it is read,
// leaving nothing behind.
TEST(StartFailureDialogTest, AStoreThatCannotBeOpenedSaysWhyInADialog)
{
    // The test needs the X tools XvfbServer reports as missing, so without them it is skipped
    // rather than failed.
    if (const QString missing = XvfbServer::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << "Missing " << missing.toStdString() << " (scripts/deps.sh installs them)";
    XvfbServer server;
    ASSERT_TRUE(server.start(800, 600)) << "Xvfb did not start";
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.filePath("data/Vesk")));
    QFile store(home.filePath("data/Vesk/VeskData.store"));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    // A file of 4096 identical bytes sits where the store belongs, so the store exists but cannot
    // be opened as one.
    store.write(QByteArray(4096, '\x5a'));
    store.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing the Wayland variable and forcing xcb makes Vesk open its dialog on the Xvfb
    // display, where the test can see it.
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("DISPLAY", server.display());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("VESK_LOGS_DIR", home.filePath("logs"));
    // The runtime and temporary folders both live inside the test's folder, so the last check sees
    // only what this run left behind.
    environment.insert("XDG_RUNTIME_DIR", home.path());
    ASSERT_TRUE(QDir(home.path()).mkpath("tmp"));
    environment.insert("TMPDIR", home.filePath("tmp"));
    QProcess vesk;
    vesk.setProcessEnvironment(environment);
    vesk.start(QStringLiteral(VESK_EXECUTABLE), {"--simulated"});
    ASSERT_TRUE(vesk.waitForStarted());

    // Polls every 50 ms for up to a minute; `ended` tells an early exit apart from a missing
    // window.
    QDeadlineTimer deadline(60000);
    bool ended = false;
    while (!server.windowStack().contains("Vesk") && !ended && !deadline.hasExpired())
        ended = vesk.waitForFinished(50);
    ASSERT_FALSE(ended) << "no dialog, the process ended: " << vesk.readAllStandardError().toStdString();
    ASSERT_TRUE(server.windowStack().contains("Vesk")) << "no dialog within a minute";

    // Focusing the visible window titled exactly "Vesk" makes the following Return key reach the
    // dialog.
    ASSERT_TRUE(server.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Vesk$", "windowfocus", "--sync"}));
    server.xdotool({"key", "Return"});
    ASSERT_TRUE(vesk.waitForFinished(30000));
    EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vesk.exitCode(), 1);
    EXPECT_TRUE(vesk.readAllStandardError().contains("Could not create ModelContainer: "));
    // Joining the entries makes a failure list every leftover name; an empty string means the
    // folder is clean.
    EXPECT_EQ(QDir(home.filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ").toStdString(),
              "")
        << "left in the temporary folder";
}

} // namespace
