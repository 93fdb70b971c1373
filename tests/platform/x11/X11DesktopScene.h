// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "X11TestServer.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowCache.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vesk::platform::testing {

// A test on a real X server with a window manager: Xvfb and a window manager
// of its own (openbox unless the test names another; skipped when they are
// missing), an own connection to it and the
// window cache over that connection. Waits are bounded turns of the event
// loop until the X state is as expected.
class X11DesktopScene : public ::testing::Test {
protected:
    static constexpr int screenWidth = 1280;
    static constexpr int screenHeight = 800;

    // The manager the scene runs; a test over every manager says which.
    virtual X11WindowManager windowManager() const { return X11WindowManager::openbox; }

    void SetUp() override
    {
        if (const QString missing = X11TestServer::missingTools(windowManager()); !missing.isEmpty())
            GTEST_SKIP() << "Missing " << missing.toStdString() << " (scripts/deps.sh installs them)";
        ASSERT_TRUE(server.start(screenWidth, screenHeight, windowManager())) << server.error().toStdString();
        connection = X11Connection::open(server.display());
        ASSERT_TRUE(connection) << "no connection to " << server.display().toStdString();
        cache = std::make_unique<X11WindowCache>(*connection);
        ASSERT_TRUE(waitFor([&] { return cache->hasWindowManager(); }))
            << X11TestServer::name(windowManager()).toStdString() << " did not come up";
        ASSERT_TRUE(waitFor([&] { return cache->windows().empty(); })) << "the server's probe window stayed";
    }

    void TearDown() override
    {
        cache.reset();
        connection.reset();
    }

    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 15000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // Opens one window of the test client and waits until the cache lists it
    // on its desktop (mapped, unless that desktop is not shown).
    // The client's first window, once the client has named each of its windows (`--count`).
    xcb_window_t openWindow(QStringList arguments)
    {
        const qsizetype countAt = arguments.indexOf(QStringLiteral("--count"));
        const int count = countAt >= 0 && countAt + 1 < arguments.size() ? arguments[countAt + 1].toInt() : 1;
        const auto ids = server.startClient(arguments, count);
        if (count < 1 || ids.size() != std::size_t(count))
            return XCB_WINDOW_NONE;
        const xcb_window_t id = ids.front();
        const bool listed = waitFor([&] {
            const X11ManagedWindow* window = cache->window(id);
            return window && window->desktop && (window->mapped || !window->isOnDesktop(cache->currentDesktop()));
        });
        return listed ? id : xcb_window_t(XCB_WINDOW_NONE);
    }

    // Runs the tests the filter names once more in a child of this test
    // executable under Qt's xcb platform on the test server, for what needs
    // Qt's own connection, and expects them all to pass.
    void runUnderQtsConnection(const QString& gtestFilter, int expectedTests) const
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", server.display());
        environment.insert("VESK_TEST_FRAMEBUFFER", server.framebufferFolder());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + gtestFilter});
        if (!child.waitForFinished(180000)) {
            child.kill();
            child.waitForFinished();
            FAIL() << "the child did not end within 180 s: " << child.readAll().toStdString();
        }
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        const QString passed =
            QStringLiteral("[  PASSED  ] %1 test%2").arg(expectedTests).arg(expectedTests == 1 ? "" : "s");
        EXPECT_TRUE(output.contains(passed)) << output.toStdString();
    }

    const X11ManagedWindow& windowOf(xcb_window_t id) const
    {
        static const X11ManagedWindow none;
        const X11ManagedWindow* window = cache->window(id);
        return window ? *window : none;
    }

    X11TestServer server;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11WindowCache> cache;
};

} // namespace vesk::platform::testing
