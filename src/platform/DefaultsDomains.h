// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DefaultsDomainsProviding.h"

#include <map>

namespace vesk::platform {

class DefaultsDomainsStore;

// The defaults domains, held in memory for as long as the process runs. A
// desktop that keeps them beyond it gives a store, which every change is
// written to; a desktop without one (a Linux desktop has no defaults domains
// of its own: its window-manager settings are reached through its settings
// commands) starts them empty.
class DefaultsDomains final : public DefaultsDomainsProviding {
public:
    std::optional<QVariant> value(const QString& domain, const QString& key) const override;
    // Setting the value a key holds already (of the same type) is no change.
    void setValue(const QString& domain, const QString& key, const QVariant& value) override;
    bool remove(const QString& domain, const QString& key) override;
    bool removeDomain(const QString& domain) override;
    QVariantMap domain(const QString& name) const override;
    QStringList domainNames() const override;

    // Adds every key of `domains`, as one change.
    void insert(const std::map<QString, QVariantMap>& domains);
    // Every domain, replaced by ones read from the store (not written back).
    void replaceWithStored(std::map<QString, QVariantMap> domains) { domains_ = std::move(domains); }
    const std::map<QString, QVariantMap>& all() const { return domains_; }

    // Every change from now on is written to `store` (none: kept in memory only).
    void setStore(DefaultsDomainsStore* store) { store_ = store; }

private:
    void changed();

    std::map<QString, QVariantMap> domains_;
    DefaultsDomainsStore* store_ = nullptr;
};

} // namespace vesk::platform
