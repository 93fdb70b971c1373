// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A virtual X server (Xvfb) for one test, with the X tools the test drives it
// with: xdotool for the mouse and the keyboard (through the XTest extension,
// as real input), and the
// server's framebuffer for what the screen shows.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // What is missing to run the server and its tools, empty when nothing is.
    static QString missingTools();

    // Starts a server with one screen of that size on a free display number.
    bool start(int width, int height);
    // Drives a server that is already running (":N", its framebuffer folder) without owning it.
    void useRunningServer(const QString& display, const QString& framebufferFolder)
    {
        display_ = display;
        framebufferFolder_ = framebufferFolder;
    }
    // ":N".
    const QString& display() const { return display_; }
    bool isRunning() const { return server_.state() == QProcess::Running; }
    const QString& framebufferFolder() const { return framebufferFolder_; }

    // Runs xdotool with the arguments ("mousemove 10 20 click 1"), keeping
    // what it prints in `output` when given.
    bool xdotool(const QStringList& arguments, QString* output = nullptr) const;
    // The names of the root window's children, topmost first (xwininfo).
    QStringList windowStack() const;
    // The screen as it shows (the framebuffer); null when it cannot be read.
    QImage screenshot() const;

private:
    QProcess server_;
    QTemporaryDir framebuffer_;
    QString framebufferFolder_ = framebuffer_.path();
    QString display_;
};
