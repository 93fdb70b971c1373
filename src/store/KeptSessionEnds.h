// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/WriteRetry.h"
#include "logging/VeskLogger.h"
#include "store/SessionEndReason.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace vesk {

// Session ends the store refused (locked by another process, a full disk),
// kept until the store takes them: in memory, and in a small file beside the
// store, so that a later launch writes the real end instead of closing the
// session as a crash. The file is written whole or not at all, tried again
// while it cannot be written, and removed once nothing is kept. A full disk
// would refuse the file just when the store refuses the end, so some space
// is held for it in a reserve file beside it, given up for the file when the
// disk is full and taken again once nothing is kept.
class KeptSessionEnds {
public:
    static constexpr qint64 reserveBytes = 64 * 1024;

    // The start of a session whose record the store never took: enough to
    // store the whole session with its end.
    struct Start {
        QDateTime startedAt;
        qint64 durationSeconds = 0;
        std::optional<QString> goal;
    };

    struct End {
        QUuid id;
        QDateTime endedAt;
        SessionEndReason reason = SessionEndReason::crash;
        QStringList allowedAppBundleIDs;
        QStringList allAllowedAppBundleIDs;
        std::optional<Start> start;
        // Set on the record in the context, so that the next save writes it.
        bool applied = false;
    };

    // The file beside the store file at `storePath`.
    static QString pathBeside(const QString& storePath);
    static QString reservePath(const QString& path) { return path + QStringLiteral(".reserve"); }

    // Reads what an earlier run kept at `path`; an empty path keeps ends in
    // memory only.
    explicit KeptSessionEnds(QString path);
    KeptSessionEnds(const KeptSessionEnds&) = delete;
    KeptSessionEnds& operator=(const KeptSessionEnds&) = delete;

    bool empty() const { return ends_.empty(); }
    const std::vector<End>& ends() const { return ends_; }

    // Keeps `end` (not yet applied), in place of one kept for the same session.
    void keep(End end);
    void markAllApplied();
    // Forgets the ends a save has written.
    void forgetApplied();
    void forget(const QUuid& id);

private:
    void readFile();
    void syncFile();
    void keepReserve();
    // True when there was a reserve to give up.
    bool releaseReserve();

    QString path_;
    std::vector<End> ends_;
    WriteRetry fileRetry_{[this] { syncFile(); }};
    VeskLogger logger_{QStringLiteral("KeptSessionEnds")};
};

} // namespace vesk
