#pragma once

#include "logging/VeskLogger.h"
#include "store/SessionEndReason.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <vector>

namespace vesk {

// Session ends the store refused (locked by another process, a full disk),
// kept until the store takes them: in memory, and in a small file beside the
// store, so that a later launch writes the real end instead of closing the
// session as a crash. The file is written whole or not at all, and removed
// once nothing is kept.
class KeptSessionEnds {
public:
    struct End {
        QUuid id;
        QDateTime endedAt;
        SessionEndReason reason = SessionEndReason::crash;
        QStringList allowedAppBundleIDs;
        QStringList allAllowedAppBundleIDs;
        // Set on the record in the context, so that the next save writes it.
        bool applied = false;
    };

    // The file beside the store file at `storePath`.
    static QString pathBeside(const QString& storePath);

    // Reads what an earlier run kept at `path`; an empty path keeps ends in
    // memory only.
    explicit KeptSessionEnds(QString path);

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

    QString path_;
    std::vector<End> ends_;
    VeskLogger logger_{QStringLiteral("KeptSessionEnds")};
};

} // namespace vesk
