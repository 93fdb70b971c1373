// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace vesk {

// A Vesk installed into a folder of its own that the user can write (say
// ~/.local/opt/vesk), each version in the layout `cmake --install` makes:
//
//     <root>/current -> versions/<version>     a relative link
//     <root>/versions/<version>/bin/vesk       and the rest of the install
//
// An update is unpacked next to the running version and checked (install);
// it is then pending: `current` still names the running version. The next
// start of that version starts the pending one on trial (startPendingVersion)
// and switches it in, by replacing the link `current` with a rename, which is
// atomic, only once the new version has confirmed that its main window is up
// (confirmStarted); a version that does not confirm within a bounded time is
// ended and removed, and the version that ran goes on (and says so). Until the
// switch nothing the running version uses has changed, and any failure removes
// what the update unpacked. The version that was running stays until the new
// one has started as the current one (removeOtherVersions).
class OwnFolderInstallation {
public:
    // Where Vesk's program file is: in such a folder of its own, in the
    // package manager's files (under /usr, but not /usr/local), or elsewhere
    // (a build tree, an install by hand).
    enum class Origin { ownFolder, packageManager, elsewhere };
    static Origin originOf(const QString& executablePath);

    // The installation that `executablePath` (with links resolved, as
    // QCoreApplication::applicationFilePath gives it) belongs to; none when
    // it is not in that layout.
    static std::optional<OwnFolderInstallation> of(const QString& executablePath);

    const QString& root() const { return root_; }
    const QString& runningVersion() const { return runningVersion_; }
    // The program file of an installed version.
    QString executableOf(const QString& version) const;
    // The version that `current` names; empty when the link is missing or odd.
    QString currentVersion() const;

    // Unpacks the archive (a .tar.gz of an install prefix's contents: bin/,
    // share/ …) as the given version and makes it the pending one (the
    // record .pending-version in the root names it). The version must
    // be newer than the running one (when that names a version), and the
    // unpacked program must be its folder's own bin/vesk with links resolved
    // and answer `--version` with exactly this version: the feed's version is
    // bound to what the publisher signed. None when done, else why not; then
    // everything is as it was before.
    // Safe on any thread; the tar it runs ends when Vesk ends (even by
    // SIGKILL), and when `cancelled` turns true it stops within a moment,
    // removing what it unpacked.
    std::optional<QString> install(const QString& archivePath, const QString& version,
                                   const std::atomic<bool>* cancelled = nullptr) const;

    // Once the running version is the current one: removes every other
    // version (but a pending one) and what unfinished installs left. A link
    // among them is unlinked, never followed.
    void removeOtherVersions() const;

    // Whether an install can write where it must (the root, for `current`
    // and the records, and versions/): none when it can, else the folder and
    // why not. Tried with a file made and removed in each.
    std::optional<QString> writableProblem() const;

    // The version that install() put in place and that has not started yet;
    // empty when none is pending.
    QString pendingVersion() const;

    // How a start trial tells time: tests pass a clock of their own.
    struct StartTiming {
        // Seconds on a steady clock.
        std::function<double()> now;
        // Waits (about) this many seconds.
        std::function<void(double seconds)> pause;
        // How long the new version has to confirm that its main window is up:
        // long enough for it to wait for the old one's lock (5 s) and start.
        double confirmLimitSeconds = 60;
        // How long a version that did not confirm has to end after SIGTERM,
        // before SIGKILL.
        double endLimitSeconds = 5;
        // The real clock and sleep.
        static StartTiming real();
    };
    struct StartTrial {
        enum class Outcome { nonePending, started, didNotStart };
        Outcome outcome = Outcome::nonePending;
        QString version;
        // didNotStart: why; started: empty, or why `current` could not be switched.
        QString problem;
    };
    // Run by a start of the current version before it takes its instance
    // lock: starts the pending version's program with `arguments` (and
    // startedFileVariable in its environment, in a session of its own) and
    // waits for its confirmation. Confirmed: `current` is switched to it, and
    // the caller ends, leaving it running. Not confirmed in time, or it ended
    // first: it is ended (SIGTERM, then SIGKILL, to its process group), its
    // folder removed, `current` still names the running version, and the
    // version is kept for takeVersionThatDidNotStart. Only the version that
    // `current` names runs a trial.
    StartTrial startPendingVersion(const QStringList& arguments, const StartTiming& timing = StartTiming::real()) const;

    // The version whose start trial failed, once: the record is removed as it
    // is read, so that the user is told once.
    std::optional<QString> takeVersionThatDidNotStart() const;

    // The environment variable that names the file a version on trial writes
    // once its main window is up.
    static constexpr const char* startedFileVariable = "VESK_UPDATE_STARTED_FILE";
    // Called by a starting Vesk once its main window is up: writes the file
    // that startedFileVariable names, if any, and removes the variable so
    // that programs Vesk starts do not inherit it. Whether one was written.
    static bool confirmStarted();

    // How long unpacking may take before it counts as failed.
    static constexpr int unpackTimeoutMs = 120'000;
    // How long the unpacked program may take to tell its version.
    static constexpr int versionTimeoutMs = 10'000;

    // The version a program tells with `--version` ("Vesk 1.2.0" gives
    // "1.2.0"), or why none.
    struct ProgramVersion {
        QString version;
        QString problem;
    };
    static ProgramVersion programVersion(const QString& program);

private:
    OwnFolderInstallation(QString root, QString runningVersion, QString executableName);

    QString versionsFolder() const;
    std::optional<QString> unpack(const QString& archivePath, const QString& folder,
                                  const std::atomic<bool>* cancelled) const;
    std::optional<QString> checkUnpacked(const QString& folder, const QString& version) const;
    std::optional<QString> switchCurrentTo(const QString& version) const;
    std::optional<QString> writeRecord(const QString& name, const QString& version) const;
    QString readRecord(const QString& name) const;
    QString recordPath(const QString& name) const;

    QString root_;
    QString runningVersion_;
    QString executableName_;
};

} // namespace vesk
