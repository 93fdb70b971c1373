#pragma once

#include "core/Clock.h"
#include "core/SerialQueue.h"
#include "logging/VeskLogLevel.h"
#include "logging/VeskLogRepeats.h"

#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace vesk {

// Keeps the current Markdown log file and appends one table row per log
// call, but a line repeated in quick succession only a few times a second,
// with how often it came (VeskLogRepeats).
// All file work runs on the serial queue "de.pelko.vesk.log-file"; callers
// never wait for the disk except at creation, at the session-start marker, in
// drain() and when reading the current file.
//
// Each row is appended to the file as soon as it is handled (open, append,
// close), so a row handled is in the file whatever becomes of the process.
// Synchronising the file to disk is what costs: a window dragged logs two
// rows a frame. The rows written within `Durability::syncDelay` of the first
// one not yet synchronised are synchronised together, at the latest that
// long after it; the session-start marker, drain() and the store's end
// synchronise at once.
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

    // How written rows reach the disk: `sync` synchronises the open file
    // (fdatasync), at most `syncDelay` after a row was written.
    struct Durability {
        std::chrono::milliseconds syncDelay{100};
        std::function<bool(int descriptor)> sync = &synchroniseToDisk;

        static bool synchroniseToDisk(int descriptor);
    };

    static constexpr const char* queueLabel = "de.pelko.vesk.log-file";

    // Starts the "app-launch" file before returning (or fails to, and reports why).
    VeskLogFileStore(EnvironmentProvider environment, std::shared_ptr<const Clock> clock,
                     QTimeZone fileNameTimeZone = QTimeZone::systemTimeZone());
    VeskLogFileStore(EnvironmentProvider environment, std::shared_ptr<const Clock> clock, QTimeZone fileNameTimeZone,
                     Durability durability);
    // Synchronises the rows written so far.
    ~VeskLogFileStore();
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
    // Returns once every row queued before the call has been written and
    // synchronised to disk, the counts of repeats held back included.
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
    void scheduleSync(const QString& path);
    void syncWrittenRows();
    void selectDirectory(const QString& path, const QString& source);
    QString header(const QDateTime& createdAt, const QString& reason, const QString& directory) const;
    QString row(const QString& label, const QString& component, const QString& message) const;

    EnvironmentProvider environment_;
    std::shared_ptr<const Clock> clock_;
    QTimeZone fileNameTimeZone_;
    // Used only on queue_.
    bool didLogDirectorySelection_ = false;
    std::optional<QString> currentLogPath_;
    // The file with rows written but not yet synchronised, and whether a sync is due.
    std::optional<QString> unsyncedPath_;
    bool isSyncScheduled_ = false;
    Durability durability_;
    VeskLogRepeats repeats_;
    // Last member: its thread is joined before the state it works on goes away.
    SerialQueue queue_;
};

} // namespace vesk
