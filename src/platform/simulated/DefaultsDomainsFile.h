// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/WriteRetry.h"
#include "platform/DefaultsDomains.h"
#include "platform/DefaultsDomainsStore.h"

#include <QString>
#include <QVariantMap>

#include <map>
#include <optional>

namespace vesk::platform {

// The simulated desktop's defaults domains kept in a file. Kept there, they
// are the system's and outlive the process that changed them, as on a real
// machine: every change is written at once, whole or not at all, so that a
// process killed at any moment leaves them as they were then, and the next
// desktop over the same file starts from them. Reads never touch the file.
class DefaultsDomainsFile final : public DefaultsDomainsStore {
public:
    // The store of `domains` from now on; nothing is written before keepInFile.
    explicit DefaultsDomainsFile(DefaultsDomains& domains);
    ~DefaultsDomainsFile() override;

    // Keeps the domains in the file at `path` from now on (its folder is made
    // when missing). When the file holds the domains of an earlier desktop,
    // they replace the ones held now and the answer is true; otherwise the
    // ones held now are written to it. A file that cannot be read is moved
    // aside ("<file>.unreadable-<time>") with a warning and counts as absent.
    // A write that fails is logged; the values stay in memory and are written
    // again by the next change and on a retry timer until the write goes through.
    bool keepInFile(const QString& path);
    // Empty while the domains are kept in memory only.
    const QString& filePath() const { return filePath_; }
    // Whether the file lags behind the values held, since a write failed.
    bool hasUnwrittenChanges() const { return fileRetry_.isPending(); }

    void write(const std::map<QString, QVariantMap>& domains) override;

    // The file's form: per domain, per key, {"bool" | "integer" | "real" | "string": value}.
    static QByteArray encode(const std::map<QString, QVariantMap>& domains);
    // Nothing when `data` is not in that form.
    static std::optional<std::map<QString, QVariantMap>> decode(const QByteArray& data);

private:
    DefaultsDomains& domains_;
    QString filePath_;
    WriteRetry fileRetry_{[this] { write(domains_.all()); }};
};

} // namespace vesk::platform
