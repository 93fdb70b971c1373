// SPDX-License-Identifier: GPL-3.0-or-later
#include "XvfbServer.h"

#include "XvfbFramebuffer.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QProcessEnvironment toolEnvironment(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

} // namespace

// Shuts down only a server this object started. After useRunningServer the process was never
// started, so its state is NotRunning and the borrowed server is left alone. Otherwise it asks the
// server to terminate and waits up to 5 s. If the server is still running, it kills it and waits
// again with Qt's default timeout.
XvfbServer::~XvfbServer()
{
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
}

// Checks each of the three tools on PATH and joins the ones not found with ", ". For example, a
// machine with only Xvfb installed gives "xdotool, xwininfo"; an empty result means all three were
// found.
QString XvfbServer::missingTools()
{
    QStringList missing;
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    }
    return missing.join(QStringLiteral(", "));
}

bool XvfbServer::start(int width, int height)
{
    // The server picks a free display number and writes it to standard output.
    // It never resets: a reset when its last client goes (a tool's query)
    // would refuse the program under test for its while.
    server_.setProgram(QStringLiteral("Xvfb"));
    // The screen spec is width x height x depth 24, so start(800, 600) passes "800x600x24". -fbdir
    // makes Xvfb keep its framebuffer as a file in framebufferFolder_, which is where screenshot
    // reads the screen from.
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-fbdir"),
                          framebufferFolder_, QStringLiteral("-nocursor"), QStringLiteral("-noreset")});
    server_.start();
    if (!server_.waitForStarted(10000))
        return false;
    // The display number may arrive in pieces, so this waits for a whole line, up to 20 s per
    // wait. A timeout or an exiting server returns false with display_ still empty.
    while (!server_.canReadLine()) {
        if (!server_.waitForReadyRead(20000))
            return false;
    }
    // An output line of "99\n" becomes ":99". An empty line leaves only ":", which the size check
    // rejects.
    display_ = QStringLiteral(":") + QString::fromLatin1(server_.readLine()).trimmed();
    return display_.size() > 1;
}

bool XvfbServer::xdotool(const QStringList& arguments, QString* output) const
{
    QProcess tool;
    tool.setProcessEnvironment(toolEnvironment(display_));
    tool.start(QStringLiteral("xdotool"), arguments);
    // Success needs all three: the tool finished within 10 s, it did not crash, and it exited with
    // code 0. Standard output is read even on failure, so callers can see what was printed.
    const bool succeeded =
        tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput());
    return succeeded;
}

QStringList XvfbServer::windowStack() const
{
    QProcess xwininfo;
    xwininfo.setProcessEnvironment(toolEnvironment(display_));
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    if (!xwininfo.waitForFinished(10000) || xwininfo.exitCode() != 0)
        return {};
    // Lines such as `     0x200009 "VESK": ("vesk" "Vesk")  360x440+460+192  +460+192`.
    static const QRegularExpression child(QStringLiteral("^\\s+0x[0-9a-f]+ \"([^\"]*)\""));
    QStringList names;
    // Only indented lines with a hex window id followed by a quoted name match. A child printed
    // without a quoted name is skipped. The names keep the order of xwininfo's output.
    for (const QString& line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split('\n')) {
        if (const QRegularExpressionMatch match = child.match(line); match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

QImage XvfbServer::screenshot() const
{
    // Reads whichever folder is current, so after useRunningServer this is the borrowed server's
    // framebuffer.
    return vesk::testing::readXvfbFramebuffer(framebufferFolder_);
}
