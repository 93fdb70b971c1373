// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgNewWindowBrowsers.h"

#include "platform/xdg/XdgExecLine.h"

#include <QFileInfo>

#include <set>

namespace vesk::platform {

namespace {

// A function-local static, built on first use and shared by every later call.
const std::set<QString>& browserPrograms()
{
    static const std::set<QString> programs{
        QStringLiteral("chromium"),         QStringLiteral("chromium-browser"),
        QStringLiteral("google-chrome"),    QStringLiteral("google-chrome-stable"),
        QStringLiteral("google-chrome-beta"), QStringLiteral("brave-browser"),
        QStringLiteral("brave-browser-stable"), QStringLiteral("microsoft-edge"),
        QStringLiteral("microsoft-edge-stable"), QStringLiteral("vivaldi"),
        QStringLiteral("vivaldi-stable"),   QStringLiteral("opera"),
        QStringLiteral("firefox"),          QStringLiteral("firefox-esr"),
    };
    return programs;
}

// The program the Exec line runs, past an "env".
QString programName(const XdgApplication& application)
{
    // Only the file name counts, so "/usr/bin/firefox" gives "firefox"; an index at or past the
    // end, meaning no program, gives an empty name that matches nothing.
    const qsizetype program = XdgExecLine::programIndex(application.command);
    return program < application.command.size() ? QFileInfo(application.command[program]).fileName() : QString();
}

} // namespace

bool XdgNewWindowBrowsers::contains(const XdgApplication& application)
{
    // Either the program's file name or the desktop file id may match the same set of names.
    return browserPrograms().contains(programName(application)) || browserPrograms().contains(application.id);
}

} // namespace vesk::platform
