// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SessionChild.h"
#include "X11TestServer.h"
#include "platform/x11/X11Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace vesk::platform::testing {

using vesk::test::composeVeskApp;
using vesk::test::runFramesUntil;
using vesk::test::writeEntry;

// A colour as the test client's --background takes it ("30c040").
inline QString colourText(QRgb colour)
{
    return QStringLiteral("%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0'));
}

// The Exec line of a desktop entry that starts the test client with these.
inline QByteArray clientExec(const QString& className, const QString& title, const QString& geometry, QRgb colour)
{
    return QStringLiteral("Exec=\"%1\" --class %2,%3 --title %4 --geometry %5 --background %6\n")
        .arg(QStringLiteral(VESK_X11_TEST_CLIENT), className.toLower(), className, title, geometry, colourText(colour))
        .toUtf8();
}

// Asks the test client that made `window` to map a popup of its own there, in
// that colour, as a menu of the program opens (an empty place: to unmap it);
// false when no message could be sent.
inline bool requestClientPopup(xcb_window_t window, const QRect& place, QRgb colour)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const char name[] = "_VESK_TEST_POPUP";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const bool sent = atom && !xcb_connection_has_error(c);
    if (sent) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom->atom;
        const std::uint32_t data[] = {std::uint32_t(place.x()), std::uint32_t(place.y()), std::uint32_t(place.width()),
                                      std::uint32_t(place.height()), colour & 0xffffff};
        std::memcpy(message.data.data32, data, sizeof data);
        // No event mask: the event goes to the client that made the window.
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    std::free(atom);
    xcb_disconnect(c);
    return sent;
}

// The environment of a test process that runs the application on the test
// server: its home, data, settings and logs in `folder`, and the desktop's
// settings in a key file there, with the system's schemas.
inline QProcessEnvironment sessionChildEnvironment(const X11TestServer& server, const QDir& folder)
{
    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), folder.filePath(QStringLiteral("system")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    // xfwm4 runs as Xfce's and KWin as Plasma's: the desktop's settings are
    // theirs, on the server's bus.
    const X11WindowManager manager = server.windowManager();
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), manager == X11WindowManager::xfwm4 ? QStringLiteral("XFCE")
                                                              : manager == X11WindowManager::kwin
                                                                  ? QStringLiteral("KDE")
                                                                  : QStringLiteral("GNOME"));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    environment.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"), QStringLiteral("/usr/share/glib-2.0/schemas"));
    environment.insert(QStringLiteral("VESK_LOGS_DIR"), folder.filePath(QStringLiteral("logs")));
    return environment;
}

// Runs the tests `gtestFilter` names in a child of this test executable with
// that environment and expects `passed` of them to pass; what the child
// wrote is shown on any failure, a child that did not end in time included.
inline void runTestChild(const QProcessEnvironment& environment, const QString& gtestFilter, int passed, int timeoutMs)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + gtestFilter});
    const bool finished = child.waitForFinished(timeoutMs);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromUtf8(child.readAll());
    ASSERT_TRUE(finished) << "the run did not end within " << timeoutMs / 1000 << " s:\n" << output.toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] %1 test%2").arg(passed).arg(passed == 1 ? "" : "s")))
        << output.toStdString();
}

} // namespace vesk::platform::testing
