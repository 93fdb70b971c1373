// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopCommandRunner.h"

#include "platform/DefaultsDomains.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cmath>

namespace vesk::platform {

namespace {

QString printed(const QVariant& value)
{
    // Formats values the way `defaults` prints them. Booleans print as 1 or 0, and reals with up
    // to 15 significant digits, so 0.1 prints as "0.1". Other values print as their `toString`
    // text.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

// What "defaults" prints before its message: a blank line, then the time and its process.
QString defaultsPreamble()
{
    // The thread id is masked to its low 20 bits.
    return QStringLiteral("\n%1 defaults[%2:%3] \n")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
        .arg(QCoreApplication::applicationPid())
        .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()) & 0xFFFFF);
}

CommandResult missingPair(const QString& domain, const QString& key)
{
    // Exit status 1 with empty standard output. The message goes to the error text, after the
    // preamble.
    return CommandResult{1, QString(),
                         defaultsPreamble()
                             + QStringLiteral("The domain/default pair of (%1, %2) does not exist\n").arg(domain, key)};
}

} // namespace

DesktopCommandRunner::DesktopCommandRunner(SimulatedDesktop& desktop) : desktop_(desktop)
{
}

CommandResult DesktopCommandRunner::run(const QString& executable, const QStringList& arguments)
{
    const QStringList commandLine = QStringList{executable} + arguments;
    // The command line is recorded before it runs, so failed commands appear in the history too.
    history_.push_back(commandLine);
    // The observer is called twice: with false before the tool runs and with true after.
    if (observer_)
        observer_(commandLine, false);
    const CommandResult result = runTool(executable, arguments);
    if (observer_)
        observer_(commandLine, true);
    return result;
}

CommandResult DesktopCommandRunner::runTool(const QString& executable, const QStringList& arguments)
{
    // An injected launch failure comes before everything else. A crashed own process comes next.
    if (launchFailure_)
        return CommandResult{1, QString(), *launchFailure_};
    if (desktop_.isOwnProcessCrashed())
        return CommandResult{1, QString(), QStringLiteral("The process that started the tool has ended")};
    if (executable == defaultsPath)
        return runDefaults(arguments);
    if (executable == killallPath)
        return runKillall(arguments);
    // Any other executable fails, and the message names only the last path component.
    return CommandResult::failure(QStringLiteral("The file \"%1\" couldn't be opened because there is no such file.")
                                      .arg(executable.section(QLatin1Char('/'), -1)));
}

CommandResult DesktopCommandRunner::runDefaults(const QStringList& arguments)
{
    DefaultsDomains& defaults = desktop_.defaults();
    // `QStringList::value` gives an empty string past the end, so a missing argument reads as
    // empty.
    const QString verb = arguments.value(0);
    const QString domain = arguments.value(1);
    const QString key = arguments.value(2);
    // A missing domain, including a call with no arguments at all, gives the usage line as a
    // failure.
    if (domain.isEmpty())
        return CommandResult::failure(QStringLiteral("Command line interface to a user's defaults."));

    if (verb == QLatin1String("read")) {
        if (key.isEmpty()) {
            // A domain that holds no keys is reported as not existing, the same as an unknown one.
            if (defaults.domain(domain).isEmpty())
                return CommandResult::failure(QStringLiteral("Domain %1 does not exist").arg(domain));
            QString text = QStringLiteral("{\n");
            const QVariantMap values = defaults.domain(domain);
            // Example: a domain holding {"a": true, "b": 2.5} prints "{", then lines with "a" = 1;
            // and "b" = 2.5;, then "}".
            for (auto it = values.begin(); it != values.end(); ++it)
                text += QStringLiteral("    \"%1\" = %2;\n").arg(it.key(), printed(it.value()));
            return CommandResult{0, text + QStringLiteral("}\n"), QString()};
        }
        const auto value = defaults.value(domain, key);
        if (!value)
            return missingPair(domain, key);
        return CommandResult{0, printed(*value) + QLatin1Char('\n'), QString()};
    }

    if (verb == QLatin1String("delete")) {
        if (key.isEmpty()) {
            if (!defaults.removeDomain(domain))
                return CommandResult::failure(QStringLiteral("Domain (%1) not found.").arg(domain));
            return CommandResult{};
        }
        if (!defaults.remove(domain, key))
            return missingPair(domain, key);
        return CommandResult{};
    }

    if (verb == QLatin1String("write")) {
        if (key.isEmpty() || arguments.size() < 4)
            return CommandResult::failure(QStringLiteral("Not enough arguments were supplied"));
        const QString type = arguments.value(3);
        // A leading dash marks a type flag. "write d k -int 3" stores the qlonglong 3, while
        // "write d k 3" stores the string "3". "write d k -5" is taken as a typed form with no
        // value and fails with "Not enough arguments".
        const bool typed = type.startsWith(QLatin1Char('-'));
        if (typed && arguments.size() < 5)
            return CommandResult::failure(QStringLiteral("Not enough arguments were supplied"));
        const QString text = typed ? arguments.value(4) : type;
        QVariant value;
        if (!typed || type == QLatin1String("-string")) {
            value = text;
        } else if (type == QLatin1String("-bool") || type == QLatin1String("-boolean")) {
            const auto parsed = CommandResult::parseBool(text);
            if (!parsed)
                return CommandResult::failure(QStringLiteral("Value %1 is not a boolean").arg(text));
            value = *parsed;
        } else if (type == QLatin1String("-int") || type == QLatin1String("-integer")) {
            bool ok = false;
            const qlonglong number = text.toLongLong(&ok);
            if (!ok)
                return CommandResult::failure(QStringLiteral("Value %1 is not an integer").arg(text));
            value = number;
        } else if (type == QLatin1String("-float")) {
            bool ok = false;
            const double number = text.toDouble(&ok);
            // Text that parses but is not finite, such as "inf" or "nan", is rejected.
            if (!ok || !std::isfinite(number))
                return CommandResult::failure(QStringLiteral("Value %1 is not a float").arg(text));
            value = number;
        } else {
            return CommandResult::failure(
                QStringLiteral("Unexpected argument %1; leaving defaults unchanged.").arg(type));
        }
        // Reached only after the value parsed, so any rejected input leaves the defaults
        // unchanged.
        defaults.setValue(domain, key, value);
        return CommandResult{};
    }

    // A verb other than read, delete or write fails with the verb named.
    return CommandResult::failure(QStringLiteral("Unexpected argument %1; leaving defaults unchanged.").arg(verb));
}

CommandResult DesktopCommandRunner::runKillall(const QStringList& arguments)
{
    // Only exactly "killall Dock" is recognised. Other arguments, or a Dock that the desktop fails
    // to restart, give the same message.
    if (arguments != QStringList{QStringLiteral("Dock")})
        return CommandResult::failure(QStringLiteral("No matching processes belonging to you were found"));
    if (!desktop_.restartDock())
        return CommandResult::failure(QStringLiteral("No matching processes belonging to you were found"));
    return CommandResult{};
}

} // namespace vesk::platform
