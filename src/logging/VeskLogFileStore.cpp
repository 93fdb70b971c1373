// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging/VeskLogFileStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace vesk {

namespace {

const QString kComponent = QStringLiteral("VeskLogFileStore");
// Same-second files are numbered "-2", "-3", ...; this bounds the search.
constexpr int kMaxSameSecondFiles = 1000;

// The store's own reports go to the default category and never into a file.
void reportInfo(const QString& text)
{
    qInfo().noquote() << QStringLiteral("[VeskLogFileStore] ") + text;
}

void reportErrorText(const QString& text)
{
    qCritical().noquote() << QStringLiteral("[VeskLogFileStore] ") + text;
}

// Makes free text fit one Markdown table cell: a pipe would end the cell and a line break would
// end the row. "\r\n" is replaced before the lone characters so that one Windows line end becomes
// one "<br>", not two; e.g. "a|b\r\nc" becomes "a\|b<br>c".
QString escapeCell(QString text)
{
    text.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    text.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    return text;
}

// "2026-12-13T05:00:26.123Z", written by hand: a row's time is taken for
// every row, and Qt's date formatting costs more than the rest of the row.
QString timestampText(const QDateTime& date)
{
    using namespace std::chrono;
    // Going through milliseconds since the epoch makes the text UTC whatever the QDateTime's own
    // time zone, which the trailing "Z" states.
    const sys_time<milliseconds> time{milliseconds(date.toMSecsSinceEpoch())};
    // floor, not truncation, so that before 1970 the time of day still falls within 0 to 24 hours
    // instead of turning negative.
    const sys_days day = floor<days>(time);
    const year_month_day ymd{day};
    // The milliseconds since midnight split into hours, minutes, seconds and a millisecond
    // remainder; e.g. 18,026,123 ms gives 05:00:26.123.
    const hh_mm_ss clock{time - day};
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(ymd.year()),
                                     unsigned(ymd.month()), unsigned(ymd.day()), int(clock.hours().count()),
                                     int(clock.minutes().count()), int(clock.seconds().count()),
                                     int(clock.subseconds().count()));
    // snprintf's return value is the length written, and every character is an ASCII digit or
    // punctuation, so Latin-1 reads it exactly.
    return QString::fromLatin1(text, length);
}

// Loops because write may take only part of the buffer. An interrupted call (EINTR) is retried; an
// error or a write of zero bytes returns false, with errno left for the caller.
bool writeAll(int file, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(file, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Absolute and normalised, so that paths reached from different sources compare equal as strings;
// removeOldestFiles relies on this to recognise the current file.
QString absolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Writes `content` to a new file named after `baseName` in `directory` in one
// atomic step, never replacing an existing file: when the name is taken, the
// next free numbered name is used. Returns the path, or the error in `error`.
std::optional<QString> createFileAtomically(const QString& directory, const QString& baseName,
                                            const QByteArray& content, QString& target, QString& error)
{
    // The first name tried is the plain one, e.g. "vesk-log-2026-12-13_05-00-26.md".
    target = directory + QLatin1Char('/') + baseName + QStringLiteral(".md");
    // Content is written and synced under a hidden temporary name in the same directory first, so
    // a log file name only ever appears with its full header inside. QTemporaryFile fills "XXXXXX"
    // with a unique suffix.
    QTemporaryFile temporary(directory + QStringLiteral("/.") + baseName + QStringLiteral("-XXXXXX.tmp"));
    if (!temporary.open() || temporary.write(content) != content.size() || !temporary.flush()
        || ::fsync(temporary.handle()) != 0) {
        error = temporary.errorString();
        return std::nullopt;
    }
    // Closed before renaming. Auto-removal is still on, so on any failure below the temporary file
    // is deleted when it leaves scope.
    temporary.close();
    // The first try uses the plain name, then "-2", "-3" and so on up to "-1000".
    for (int number = 1; number <= kMaxSameSecondFiles; ++number) {
        if (number > 1)
            target = directory + QLatin1Char('/') + baseName + QLatin1Char('-') + QString::number(number)
                     + QStringLiteral(".md");
        QFile file(temporary.fileName());
        // QFile::rename returns false when the target name already exists, so an existing log file
        // is never overwritten.
        if (file.rename(target)) {
            temporary.setAutoRemove(false);
            return target;
        }
        // A failed rename whose target does not exist is a real error (permissions, disk), not a
        // taken name, so trying further numbers would not help.
        if (!QFileInfo::exists(target)) {
            error = file.errorString();
            return std::nullopt;
        }
    }
    error = QStringLiteral("too many log files started within the same second");
    return std::nullopt;
}

} // namespace

// The provider is called for every new file, so changes to these variables or to the working
// directory take effect at the next rotation.
VeskLogFileStore::Environment VeskLogFileStore::Environment::ofProcess()
{
    Environment environment;
    environment.logsDirectory = qEnvironmentVariable("VESK_LOGS_DIR");
    environment.projectRoot = qEnvironmentVariable("VESK_PROJECT_ROOT");
    environment.currentDirectory = QDir::currentPath();
    environment.applicationSupportDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return environment;
}

// Delegates with the default limits: 8 MiB per file and 64 MiB per folder.
VeskLogFileStore::VeskLogFileStore(EnvironmentProvider environment, std::shared_ptr<const Clock> clock,
                                   QTimeZone fileNameTimeZone)
    : VeskLogFileStore(std::move(environment), std::move(clock), std::move(fileNameTimeZone), Limits{})
{
}

VeskLogFileStore::VeskLogFileStore(EnvironmentProvider environment, std::shared_ptr<const Clock> clock,
                                   QTimeZone fileNameTimeZone, Limits limits)
    : environment_(std::move(environment))
    , clock_(std::move(clock))
    , fileNameTimeZone_(std::move(fileNameTimeZone))
    , limits_(limits)
    , queue_(QString::fromLatin1(queueLabel))
{
    // Runs through the queue like all other file work, but waits for it.
    queue_.sync([this] { rotateLogFileLocked(QStringLiteral("app-launch")); });
}

VeskLogFileStore& VeskLogFileStore::shared()
{
    // Never destroyed: loggers may still be used while other statics go away.
    static VeskLogFileStore* const store =
        new VeskLogFileStore(&Environment::ofProcess, std::make_shared<SystemClock>());
    return *store;
}

void VeskLogFileStore::enqueueWrite(VeskLogLevel level, const QString& component, const QString& message)
{
    // The strings are captured by value because the caller's references may be gone by the time
    // the queue runs the write.
    queue_.async([this, level, component, message] { write(level, component, message); });
}

void VeskLogFileStore::logSessionStart(int durationSeconds, const std::set<QString>& allowedBundleIDs)
{
    // A std::set iterates in ascending order already.
    const QStringList identifiers(allowedBundleIDs.begin(), allowedBundleIDs.end());
    // E.g. 1500 and {"a.app", "b.app"} give "duration=1500s, allowedApps=[a.app, b.app]".
    const QString marker = QStringLiteral("=== SESSION START === duration=%1s, allowedApps=[%2]")
                               .arg(durationSeconds)
                               .arg(identifiers.join(QStringLiteral(", ")));
    // Synchronous, which lets the lambda capture `marker` by reference. Held repeat counts are
    // written first so they land above the marker rather than inside the new session.
    queue_.sync([this, &marker] {
        writeHeldRepeats();
        // With no current file, one is tried under "session-start"; if that also fails, the marker
        // is dropped without being counted as lost.
        if (!currentLogPath_)
            rotateLogFileLocked(QStringLiteral("session-start"));
        // The marker goes straight to the file, past repeats_ and past writeRow's size check, so
        // it is never folded into a repeat count.
        if (currentLogPath_)
            appendToLogFile(row(QStringLiteral("INFO"), kComponent, marker), *currentLogPath_);
    });
}

QUrl VeskLogFileStore::currentLogURL()
{
    QUrl url;
    // Read on the queue because currentLogPath_ is only touched on its thread.
    queue_.sync([this, &url] {
        if (currentLogPath_)
            url = QUrl::fromLocalFile(*currentLogPath_);
    });
    return url;
}

void VeskLogFileStore::drain()
{
    queue_.sync([this] {
        writeHeldRepeats();
        // Runs after the held rows are written so that the count includes their losses too; it
        // also resets the count when nothing was lost.
        reportLostRows();
    });
}

void VeskLogFileStore::write(VeskLogLevel level, const QString& component, const QString& message)
{
    // take may return nothing (the row is held as a repeat), the row itself, or count rows for
    // runs that ended, followed by this row or its run's count.
    for (const VeskLogRepeats::Row& entry : repeats_.take({level, component, message}, clock_->now()))
        writeRow(entry);
}

void VeskLogFileStore::writeHeldRepeats()
{
    for (const VeskLogRepeats::Row& entry : repeats_.takeHeld())
        writeRow(entry);
}

void VeskLogFileStore::writeRow(const VeskLogRepeats::Row& entry)
{
    // A file that could not be created is retried for each row, under reason "auto-recover".
    if (!currentLogPath_)
        rotateLogFileLocked(QStringLiteral("auto-recover"));
    if (!currentLogPath_) {
        // Only the first lost row of a run is reported with its message; later ones are only
        // counted.
        loseRow(QStringLiteral("write: currentLogURL is nil — log entry dropped: ") + entry.message,
                QStringLiteral("no log file"));
        return;
    }
    appendToLogFile(row(logLevelLabel(entry.level), entry.component, entry.message), *currentLogPath_);
    // Checked after the append, so a file can exceed fileBytes by its last row: with 8 MiB as the
    // limit and 10 bytes left, a 200-byte row ends at 190 bytes over, and only then does the next
    // file start.
    if (currentLogBytes_ >= nextFileAtBytes_)
        startNextFile();
}

// When no new file can be started, the current one goes on for a while longer.
void VeskLogFileStore::startNextFile()
{
    // The old path is kept so that, if no new file can be made, rows keep going into it.
    const std::optional<QString> current = currentLogPath_;
    rotateLogFileLocked(QStringLiteral("size-limit"));
    if (!currentLogPath_) {
        currentLogPath_ = current;
        // The next try comes after another quarter of fileBytes, e.g. 2 MiB more with the default
        // 8 MiB, rather than after every row.
        nextFileAtBytes_ = currentLogBytes_ + limits_.fileBytes / 4;
    }
}

// While rows are being lost, only the first loss and, at its end, their
// count are reported: a full disk would otherwise report every row.
void VeskLogFileStore::reportError(const QString& text)
{
    // lostRows_ is nonzero only while a run of losses is going on, so errors during that run stay
    // silent.
    if (lostRows_ == 0)
        reportErrorText(text);
}

void VeskLogFileStore::loseRow(const QString& report, const QString& reason)
{
    // The first loss of a run is the one reported, and its reason is the one given with the final
    // count.
    if (lostRows_ == 0) {
        reportErrorText(report);
        lossReason_ = reason;
    }
    ++lostRows_;
}

QString VeskLogFileStore::row(const QString& label, const QString& component, const QString& message) const
{
    // Each row is one complete line ending in "\n". The label is not escaped; the callers pass
    // logLevelLabel's output or a fixed text.
    return QStringLiteral("| %1 | %2 | %3 | %4 |\n")
        .arg(timestampText(clock_->now()), label, escapeCell(component), escapeCell(message));
}

QString VeskLogFileStore::header(const QDateTime& createdAt, const QString& reason, const QString& directory) const
{
    // The table head ends the header, so rows appended right after it fall into the table.
    return QStringLiteral("# VESK Debug Log\n"
                          "\n"
                          "- createdAt: %1\n"
                          "- reason: %2\n"
                          "- logDirectory: %3\n"
                          "\n"
                          "| timestamp | level | component | message |\n"
                          "| --- | --- | --- | --- |\n")
        .arg(timestampText(createdAt), reason, directory);
}

void VeskLogFileStore::rotateLogFileLocked(const QString& reason)
{
    // Resolved afresh for each file, so consecutive files may land in different directories.
    const std::optional<QString> directory = resolveLogsDirectory();
    if (!directory) {
        reportError(QStringLiteral("rotateLogFileLocked FAILED — no writable logs directory for reason=") + reason);
        return;
    }
    const QDateTime createdAt = clock_->now();
    // The file name uses fileNameTimeZone_ at second precision, while the rows use UTC. Two files
    // started in the same second get numbered names from createFileAtomically.
    const QString baseName = QStringLiteral("vesk-log-")
                             + createdAt.toTimeZone(fileNameTimeZone_).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString target;
    QString error;
    const std::optional<QString> created =
        createFileAtomically(*directory, baseName, header(createdAt, reason, *directory).toUtf8(), target, error);
    // On failure currentLogPath_ becomes empty, and writeRow then tries again with the next row.
    currentLogPath_ = created;
    if (created) {
        // Starts from the header's size, so the header counts toward fileBytes.
        currentLogBytes_ = QFileInfo(*created).size();
        nextFileAtBytes_ = limits_.fileBytes;
        reportInfo(QStringLiteral("Log file created: ") + *created);
        // Runs after the new file exists, so the new file counts toward the folder total while
        // being spared as the current one.
        removeOldestFiles(*directory);
    } else
        reportError(QStringLiteral("Failed to create log file at %1: %2").arg(target, error));
}

std::optional<QString> VeskLogFileStore::resolveLogsDirectory()
{
    // Tried in order: VESK_LOGS_DIR, VESK_PROJECT_ROOT's "docs/LOGS", a project folder found from
    // the working directory, then "VESK/LOGS" in the app data folder. The first that can be
    // created and written wins; each one that fails is reported before the next is tried.
    const Environment environment = environment_();

    if (!environment.logsDirectory.isEmpty()) {
        const QString candidate = absolutePath(environment.logsDirectory);
        if (ensureWritableDirectory(candidate)) {
            selectDirectory(candidate, QStringLiteral("env:VESK_LOGS_DIR"));
            return candidate;
        }
        reportError(QStringLiteral("VESK_LOGS_DIR not writable: ") + environment.logsDirectory);
    }

    if (!environment.projectRoot.isEmpty()) {
        const QString candidate = absolutePath(environment.projectRoot + QStringLiteral("/docs/LOGS"));
        if (ensureWritableDirectory(candidate)) {
            selectDirectory(candidate, QStringLiteral("env:VESK_PROJECT_ROOT"));
            return candidate;
        }
        reportError(QStringLiteral("VESK_PROJECT_ROOT/docs/LOGS not writable: ") + candidate);
    }

    // projectLogsDirectory reports its own failures, so nothing is reported here when it finds no
    // folder.
    if (const auto candidate = projectLogsDirectory(environment.currentDirectory)) {
        selectDirectory(*candidate, QStringLiteral("cwd-traversal"));
        return candidate;
    }

    if (!environment.applicationSupportDirectory.isEmpty()) {
        const QString candidate = absolutePath(environment.applicationSupportDirectory + QStringLiteral("/VESK/LOGS"));
        if (ensureWritableDirectory(candidate)) {
            selectDirectory(candidate, QStringLiteral("application-support"));
            return candidate;
        }
        reportError(QStringLiteral("Application Support fallback not writable: ") + candidate);
    }

    // Like the other reports, this is silent while a run of lost rows is going on.
    reportError(QStringLiteral("FATAL: Could not resolve ANY writable logs directory — all log entries will be lost"));
    return std::nullopt;
}

// Walks up from `startDirectory` (itself and at most seven ancestors) to a
// project folder, one holding both "AGENTS.md" and the project file, and
// takes its "docs/LOGS" when usable.
std::optional<QString> VeskLogFileStore::projectLogsDirectory(const QString& startDirectory)
{
    // E.g. "/a/b/c" examines /a/b/c, /a/b, /a and /, then stops, because the root's parent cleans
    // back to the root.
    QString directory = absolutePath(startDirectory);
    reportInfo(QStringLiteral("CWD traversal starting from: ") + directory);
    constexpr int kMaxDirectories = 8;
    for (int examined = 0; examined < kMaxDirectories; ++examined) {
        const QDir dir(directory);
        // Both files must be present. An unwritable "docs/LOGS" does not end the walk; the
        // ancestors are still checked.
        if (QFileInfo::exists(dir.filePath(QStringLiteral("AGENTS.md")))
            && QFileInfo::exists(dir.filePath(QStringLiteral("macOS_theVesk_v1.xcodeproj")))) {
            const QString candidate = dir.filePath(QStringLiteral("docs/LOGS"));
            if (ensureWritableDirectory(candidate))
                return candidate;
            reportError(QStringLiteral("Project root found but docs/LOGS not writable: ") + candidate);
        }
        const QString parent = QDir::cleanPath(directory + QStringLiteral("/.."));
        if (parent == directory)
            break;
        directory = parent;
    }
    return std::nullopt;
}

bool VeskLogFileStore::ensureWritableDirectory(const QString& path)
{
    std::error_code error;
    // create_directories also makes missing parents, e.g. "docs" above "LOGS", and reports no
    // error for a directory that already exists. encodeName gives the path in the file system's
    // encoding.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error) {
        reportError(
            QStringLiteral("Failed to create directory %1: %2").arg(path, QString::fromStdString(error.message())));
        return false;
    }
    // An existing directory we may not write to would swallow every file; skip it.
    if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0) {
        reportError(QStringLiteral("Failed to create directory %1: directory is not writable").arg(path));
        return false;
    }
    return true;
}

void VeskLogFileStore::selectDirectory(const QString& path, const QString& source)
{
    // The directory is announced once per store, although it is resolved for every file; a later
    // switch to another directory goes unreported.
    if (didLogDirectorySelection_)
        return;
    didLogDirectorySelection_ = true;
    reportInfo(QStringLiteral("Log directory resolved: %1 (source=%2)").arg(path, source));
}

// Opened, written at the end, synchronised to disk and closed for each row,
// with the system's calls directly: a row costs a handful of them and nothing
// more. A row written only in part (the disk filled up) is cut off again.
void VeskLogFileStore::appendToLogFile(const QString& row, const QString& path)
{
    const QByteArray data = row.toUtf8();
    // Without O_CREAT, a file removed meanwhile makes open fail and the row is lost rather than
    // written to a new headerless file. O_APPEND puts every write at the end.
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // The size before writing is kept so that a partial write can be cut back to it.
    const off_t sizeBefore = file >= 0 ? ::lseek(file, 0, SEEK_END) : -1;
    const bool written = sizeBefore >= 0 && writeAll(file, data) && ::fdatasync(file) == 0;
    // errno is saved before ftruncate, fdatasync and close can change it.
    const int writeError = errno;
    if (!written && sizeBefore >= 0 && ::ftruncate(file, sizeBefore) == 0)
        ::fdatasync(file);
    if (file >= 0)
        ::close(file);
    if (written) {
        // Counted from the file's real size before the write, so bytes added by anything else are
        // included.
        currentLogBytes_ = sizeBefore + data.size();
        // A written row ends a run of losses and reports its count.
        reportLostRows();
        return;
    }
    const QString reason = QString::fromLocal8Bit(strerror(writeError));
    loseRow(QStringLiteral("Failed to append log entry: ") + reason, reason);
}

void VeskLogFileStore::reportLostRows()
{
    // A single loss was told in full already.
    if (lostRows_ > 1)
        reportErrorText(QStringLiteral("Lost %1 log entries in all: %2").arg(lostRows_).arg(lossReason_));
    // Reset whether or not a count was reported, so the next loss starts a new run.
    lostRows_ = 0;
}

// The log files of the folder, oldest first (by their last write), go until
// the rest fit within the limit; the current file stays.
void VeskLogFileStore::removeOldestFiles(const QString& directory)
{
    // Only regular files matching the log name pattern; symlinks are neither counted nor removed.
    QFileInfoList files =
        QDir(directory).entryInfoList({QStringLiteral("vesk-log-*.md")}, QDir::Files | QDir::NoSymLinks);
    // Oldest last write first. The names break ties, so files written in the same instant keep a
    // fixed order.
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return std::pair(a.lastModified(), a.fileName()) < std::pair(b.lastModified(), b.fileName());
    });
    qint64 total = 0;
    // The current file counts toward the total but is never removed.
    for (const QFileInfo& file : files)
        total += file.size();
    for (const QFileInfo& file : files) {
        // E.g. folderBytes 64 MiB and a total of 70 MiB: the oldest 5 MiB and 3 MiB files go,
        // leaving 62 MiB.
        if (total <= limits_.folderBytes)
            break;
        if (currentLogPath_ && file.absoluteFilePath() == absolutePath(*currentLogPath_))
            continue;
        // A file that cannot be removed stays in the total, and the loop goes on to the next one.
        if (QFile::remove(file.absoluteFilePath()))
            total -= file.size();
    }
}

} // namespace vesk
