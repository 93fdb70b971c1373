// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

namespace vesk {

// Where the system-log half of every row goes on this system: the system
// log (syslog(3), which the journal collects), never the terminal. Standard
// error keeps the errors of Qt and of the libraries, which the user would
// not see otherwise (Vesk prints its own where the terminal must hear of
// them). A row of a category of Vesk's other than the logger's (the
// settings', the analytics client's) is written to the log file as well;
// Qt's own and the log file's reports (the default category) are not.
// One handler for the whole process; install it before anything is logged.
class VeskSystemLog {
public:
    // `priority` is syslog's (LOG_ERR … LOG_DEBUG); `line` is "<category>: <message>".
    using Sink = std::function<void(int priority, const QByteArray& line)>;

    // `sink` none: syslog, as "vesk".
    static void install(Sink sink = {});
    // Puts back the handler that was there before.
    static void uninstall();

    static int priorityOf(QtMsgType type);

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
};

} // namespace vesk
