// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging/VeskSystemLog.h"

#include "logging/VeskLogFileStore.h"
#include "logging/VeskLogger.h"

#include <QString>

#include <cstdio>
#include <mutex>

#include <syslog.h>

namespace vesk {

namespace {

// State the handler shares across threads: the mutex guards `sink` and `syslogOpened`, while
// `previous` is written only by install and read by uninstall.
struct Installed {
    std::mutex mutex;
    VeskSystemLog::Sink sink;
    QtMessageHandler previous = nullptr;
    bool syslogOpened = false;
};

Installed& installed()
{
    // Allocated once and never deleted, so the handler can still reach it while static objects are
    // destroyed at exit.
    static auto* instance = new Installed;
    return *instance;
}

// The line is passed through "%s" so that any '%' in a message is printed as text, not read as a
// format directive.
void toSyslog(int priority, const QByteArray& line)
{
    ::syslog(priority, "%s", line.constData());
}

VeskLogLevel levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return VeskLogLevel::debug;
    case QtInfoMsg:
        return VeskLogLevel::info;
    case QtWarningMsg:
        return VeskLogLevel::warning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return VeskLogLevel::error;
    }
    return VeskLogLevel::info;
}

} // namespace

void VeskSystemLog::install(Sink sink)
{
    Installed& state = installed();
    {
        std::lock_guard lock(state.mutex);
        // openlog runs at most once per process, and only when syslog itself is the sink.
        if (!sink && !state.syslogOpened) {
            ::openlog("vesk", LOG_PID, LOG_USER);
            state.syslogOpened = true;
        }
        state.sink = sink ? std::move(sink) : Sink(toSyslog);
    }
    // Installed after the sink is set, so the first message already finds one.
    state.previous = qInstallMessageHandler(handle);
}

void VeskSystemLog::uninstall()
{
    Installed& state = installed();
    // The old handler goes back before the sink is cleared; a row caught in between still reaches
    // the sink.
    qInstallMessageHandler(state.previous);
    std::lock_guard lock(state.mutex);
    state.sink = nullptr;
}

int VeskSystemLog::priorityOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
        return LOG_ERR;
    case QtFatalMsg:
        return LOG_CRIT;
    }
    return LOG_INFO;
}

void VeskSystemLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString category = context.category ? QString::fromUtf8(context.category) : QStringLiteral("default");
    const QByteArray line = (category + QStringLiteral(": ") + message).toUtf8();
    {
        Installed& state = installed();
        std::lock_guard lock(state.mutex);
        if (state.sink)
            state.sink(priorityOf(type), line);
    }
    // A logger's rows (component "Timer" under "com.vesk.Timer") already went to the file in
    // VeskLogger::log, so they are not queued twice.
    const bool loggers = VeskLogger::componentOfCategory(category).has_value();
    if (!loggers && category != QStringLiteral("default") && !category.startsWith(QStringLiteral("qt.")))
        VeskLogFileStore::shared().enqueueWrite(levelOf(type), category, message);
    // Where Vesk must tell the terminal of an error of its own, it prints it
    // itself; Qt's (a display that cannot be opened) would go unseen.
    if (!loggers && (type == QtCriticalMsg || type == QtFatalMsg)) {
        // A critical row of category "qt.qpa.xcb" prints as "vesk: qt.qpa.xcb: <message>".
        std::fprintf(stderr, "vesk: %s\n", line.constData());
        std::fflush(stderr);
    }
}

} // namespace vesk
