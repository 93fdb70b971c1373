/*
 * Runs the gsettings tool as one child process per call: every public call builds an argument list
 * and ends in the private run, which turns the child's exit status, standard output and standard
 * error into a Result. values and defaultValues both go through listRecursively, which turns the
 * tool's "schema key value" lines into a map. defaultValues differs only in the environment it
 * hands the child. Each call blocks the calling thread: up to the timeout to start, the timeout
 * again to finish, and one more second after a kill.
 */
#include "platform/x11/GSettingsTool.h"

#include <QProcess>

namespace vesk::platform {

namespace {

QStringList lines(const QString& output)
{
    // Empty lines are dropped, the one after the trailing newline among them: "a\n\nb\n" gives
    // ["a", "b"].
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

GSettingsTool::GSettingsTool(QProcessEnvironment environment, QString program, int timeoutMilliseconds)
    : environment_(std::move(environment))
    , program_(std::move(program))
    , timeoutMilliseconds_(timeoutMilliseconds)
{
}

GSettingsTool::Result GSettingsTool::run(const QStringList& arguments)
{
    return run(environment_, arguments);
}

GSettingsTool::Result GSettingsTool::run(const QProcessEnvironment& environment, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program_, arguments);
    // Failing here means the program could not be launched at all (not found, not executable), so
    // the Result carries QProcess's own reason.
    if (!process.waitForStarted(timeoutMilliseconds_))
        return {false, QString(), QStringLiteral("%1 could not start: %2").arg(program_, process.errorString())};
    // Closing standard input at once gives a child that reads it end-of-file instead of a wait
    // that runs into the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMilliseconds_)) {
        // The child is killed and given a second to be reaped, and the call fails whatever the
        // child printed so far.
        process.kill();
        process.waitForFinished(1000);
        return {false, QString(),
                QStringLiteral("%1 %2 did not end within %3 ms")
                    .arg(program_, arguments.join(QLatin1Char(' ')))
                    .arg(timeoutMilliseconds_)};
    }
    Result result;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.error = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // A crash or a nonzero exit status fails the call even when standard output holds text.
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // With nothing on standard error, the exit code becomes the error, so a failed Result from
    // this path always has an error text.
    if (!result.ok && result.error.isEmpty())
        result.error = QStringLiteral("%1 ended with status %2").arg(program_).arg(process.exitCode());
    return result;
}

std::optional<QStringList> GSettingsTool::listSchemas()
{
    const Result result = run({QStringLiteral("list-schemas")});
    if (!result.ok)
        return std::nullopt;
    return lines(result.output);
}

std::optional<QStringList> GSettingsTool::listKeys(const QString& schema)
{
    const Result result = run({QStringLiteral("list-keys"), schema});
    if (!result.ok)
        return std::nullopt;
    return lines(result.output);
}

std::optional<std::map<QString, QString>> GSettingsTool::values(const QString& schema)
{
    return listRecursively(environment_, schema);
}

std::optional<std::map<QString, QString>> GSettingsTool::defaultValues(const QString& schema)
{
    QProcessEnvironment memory = environment_;
    // GSettings' memory backend starts empty, so the child sees every key at its default rather
    // than at what the user stored.
    memory.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    return listRecursively(memory, schema);
}

std::optional<std::map<QString, QString>> GSettingsTool::listRecursively(const QProcessEnvironment& environment,
                                                                         const QString& schema)
{
    const Result result = run(environment, {QStringLiteral("list-recursively"), schema});
    if (!result.ok)
        return std::nullopt;
    std::map<QString, QString> values;
    // Only lines of this very schema are read. For schema "org.a" the line "org.a key ['x', 'y']"
    // gives key "key" and value "['x', 'y']", split at the first space after the prefix.
    const QString prefix = schema + QLatin1Char(' ');
    for (const QString& line : lines(result.output)) {
        if (!line.startsWith(prefix))
            continue;
        const QString rest = line.mid(prefix.size());
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        // A space at index zero (an empty key) or no space at all (no value) leaves the line out.
        if (space > 0)
            values[rest.left(space)] = rest.mid(space + 1);
    }
    return values;
}

GSettingsTool::Result GSettingsTool::get(const GSettingsKey& key)
{
    Result result = run({QStringLiteral("get"), key.schema, key.key});
    // Only get trims its output, which drops the tool's trailing newline and leaves the bare
    // GVariant text.
    result.output = result.output.trimmed();
    return result;
}

GSettingsTool::Result GSettingsTool::set(const GSettingsKey& key, const QString& value)
{
    return run({QStringLiteral("set"), key.schema, key.key, value});
}

GSettingsTool::Result GSettingsTool::reset(const GSettingsKey& key)
{
    return run({QStringLiteral("reset"), key.schema, key.key});
}

} // namespace vesk::platform
