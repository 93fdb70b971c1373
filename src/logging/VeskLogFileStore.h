// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "core/SerialQueue.h"
#include "logging/VeskLogLevel.h"
#include "logging/VeskLogRepeats.h"

#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace vesk {

// Keeps the current Markdown log file and appends one table row per log
// call, but a line repeated in quick succession only a few times a second,
// with how often it came (VeskLogRepeats). A file that reaches its size limit
// is followed by a new one, and the log folder keeps within its limit: the
// oldest log files go first. A row the disk does not take is lost whole
// (no part of it stays in the file); the first such loss is reported, the
// rest are counted and the count is reported once rows are written again or
// the log is drained.
// All file work runs on the serial queue "de.pelko.vesk.log-file"; callers
// never wait for the disk except at creation, at the session-start marker, in
// drain() and when reading the current file.
class VeskLogFileStore {
public:
    // What the choice of the log directory reads. It is looked up afresh for
    // every new file.
    struct Environment {
        QString logsDirectory; // VESK_LOGS_DIR
        QString projectRoot;   // VESK_PROJECT_ROOT
        QString currentDirectory;
        QString applicationSupportDirectory; // empty when the system names none

        // The process's environment variables, working directory and app data folder.
        static Environment ofProcess();
    };
    using EnvironmentProvider = std::function<Environment()>;

    // How much the log keeps: a file is followed by a new one ("size-limit")
    // once it holds `fileBytes`, and the folder's log files together stay
    // within `folderBytes`, the current file aside.
    struct Limits {
        qint64 fileBytes = 8 * 1024 * 1024;
        qint64 folderBytes = 64 * 1024 * 1024;
    };

    static constexpr const char* queueLabel = "de.pelko.vesk.log-file";

    // Starts the "app-launch" file before returning (or fails to, and reports why).
    VeskLogFileStore(EnvironmentProvider environment, std::shared_ptr<const Clock> clock,
                     QTimeZone fileNameTimeZone = QTimeZone::systemTimeZone());
    VeskLogFileStore(EnvironmentProvider environment, std::shared_ptr<const Clock> clock, QTimeZone fileNameTimeZone,
                     Limits limits);
    ~VeskLogFileStore() = default;
    VeskLogFileStore(const VeskLogFileStore&) = delete;
    VeskLogFileStore& operator=(const VeskLogFileStore&) = delete;

    // The application's store, created on first use; it lives until the process ends.
    static VeskLogFileStore& shared();

    // Queues one row for the current file and returns at once.
    void enqueueWrite(VeskLogLevel level, const QString& component, const QString& message);
    // Writes the session-start marker row (file only, never the system log)
    // and returns once it has been handled.
    void logSessionStart(int durationSeconds, const std::set<QString>& allowedBundleIDs);
    // The current log file, or an empty URL when there is none.
    QUrl currentLogURL();
    // Returns once every row queued before the call has been written, the
    // counts of repeats held back included.
    void drain();
    SerialQueue& queue() { return queue_; }

private:
    void write(VeskLogLevel level, const QString& component, const QString& message);
    void writeRow(const VeskLogRepeats::Row& entry);
    void writeHeldRepeats();
    void rotateLogFileLocked(const QString& reason);
    std::optional<QString> resolveLogsDirectory();
    std::optional<QString> projectLogsDirectory(const QString& startDirectory);
    bool ensureWritableDirectory(const QString& path);
    void appendToLogFile(const QString& row, const QString& path);
    void startNextFile();
    void reportError(const QString& text);
    void loseRow(const QString& report, const QString& reason);
    void reportLostRows();
    void removeOldestFiles(const QString& directory);
    void selectDirectory(const QString& path, const QString& source);
    QString header(const QDateTime& createdAt, const QString& reason, const QString& directory) const;
    QString row(const QString& label, const QString& component, const QString& message) const;

    EnvironmentProvider environment_;
    std::shared_ptr<const Clock> clock_;
    QTimeZone fileNameTimeZone_;
    Limits limits_;
    // Used only on queue_.
    bool didLogDirectorySelection_ = false;
    std::optional<QString> currentLogPath_;
    qint64 currentLogBytes_ = 0;
    qint64 nextFileAtBytes_ = 0;
    // Rows lost since the last one that was written, and why the first was.
    int lostRows_ = 0;
    QString lossReason_;
    VeskLogRepeats repeats_;
    // Last member: its thread is joined before the state it works on goes away.
    SerialQueue queue_;
};

} // namespace vesk
