// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "platform/Identifiers.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::platform {

class XdgInstalledApplications;

// Begins the id of a program no desktop entry describes: no entry's id can
// hold a slash.
inline const QString kUntiedApplicationPrefix = QStringLiteral("untied/");

// The running applications of a desktop, by process: each process that owns
// windows, and each process Vesk launched while it lives. A process is taken
// in once, when it is first seen, with the desktop file id its desktop finds
// for it then, so that lookups by process cost nothing. The desktop tells
// which processes own windows at each change; what a window is and how to
// close one stays the desktop's. Main thread only.
class XdgProcessRegistry {
public:
    // How long a quit request stands: as long as a session's stop waits
    // before it checks which applications quit. A program that asked the
    // user to save and was told to stay is not ended hours later, when the
    // user closes its window.
    static constexpr qint64 quitRequestLifetime = 1500; // ms

    // A process's desktop file id, and whether a desktop entry describes it
    // (an untied program is known by a name no entry can have).
    struct Identity {
        std::optional<QString> applicationID;
        bool tied = true;
    };

    XdgProcessRegistry(ProcessID ownPID, std::shared_ptr<const Clock> clock);

    // Called for each process taken in.
    std::function<void(ProcessID)> onLaunched;

    // Takes in the processes that own windows now (`identify` names a new
    // one), drops those gone and follows the pending quit requests.
    void update(const std::vector<ProcessID>& windowOwners, const std::function<Identity(ProcessID)>& identify);
    // A process Vesk has started itself; it counts as running while it lives.
    void addLaunched(ProcessID pid, const QString& applicationID);
    // Launched processes without windows yet, or quit requests pending: the
    // desktop must look again even when its windows stay quiet.
    bool needsPolling(const std::vector<ProcessID>& windowOwners) const;

    // In the order they were taken in.
    std::vector<ProcessID> processes() const;
    bool isRunning(ProcessID pid) const { return records_.contains(pid); }
    std::optional<QString> applicationID(ProcessID pid) const;
    std::optional<ProcessID> runningProcess(const QString& applicationID) const;
    bool isUntied(ProcessID pid) const;
    ProcessID ownPID() const { return ownPID_; }
    // The name of the entry a tied process runs (its id where the entry has
    // none); none for an untied one.
    std::optional<QString> entryName(ProcessID pid, const XdgInstalledApplications& applications) const;
    // The process's command as /proc names it.
    static QString commandName(ProcessID pid);

    // When the process started, in clock ticks since boot (as /proc gives
    // it); none when it could not be read.
    std::optional<quint64> startTime(ProcessID pid) const;
    // The boot clock now, in the same ticks.
    static quint64 bootTime();

    // Asks the process to quit: `closeWindows` asks each of its windows to
    // close and says whether it had any; one without windows gets SIGTERM at
    // once, one with windows once they are gone and it still runs, while the
    // request stands (`quitRequestLifetime`). Never Vesk itself.
    bool terminate(ProcessID pid, const std::function<bool()>& closeWindows);
    // SIGKILL.
    bool forceTerminate(ProcessID pid);

    // Whether the process runs; one that has ended but is not reaped yet does not.
    static bool isAlive(ProcessID pid);

private:
    struct Record {
        quint64 order = 0;
        std::optional<QString> applicationID;
        bool launchedByVesk = false;
        std::optional<quint64> startTime;
        bool tied = true;
    };

    void takeIn(ProcessID pid, std::optional<QString> applicationID, bool launchedByVesk, bool tied = true);
    void followQuitRequests(const std::vector<ProcessID>& windowOwners);
    static std::optional<quint64> readStartTime(ProcessID pid);
    static bool signal(ProcessID pid, int signalNumber);

    const ProcessID ownPID_;
    const std::shared_ptr<const Clock> clock_;
    std::map<ProcessID, Record> records_;
    // Asked to quit, and when: SIGTERM follows once their windows are gone
    // and they still run, unless the request has lapsed by then.
    std::map<ProcessID, QDateTime> quitRequested_;
    quint64 nextOrder_ = 0;
};

} // namespace vesk::platform
