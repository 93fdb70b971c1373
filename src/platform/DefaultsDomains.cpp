// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DefaultsDomains.h"

#include "platform/DefaultsDomainsStore.h"

namespace vesk::platform {

// A missing domain and a missing key both answer none, which keeps them apart from a stored
// invalid QVariant.
std::optional<QVariant> DefaultsDomains::value(const QString& domain, const QString& key) const
{
    const auto found = domains_.find(domain);
    if (found == domains_.end() || !found->second.contains(key))
        return std::nullopt;
    return found->second.value(key);
}

void DefaultsDomains::setValue(const QString& domain, const QString& key, const QVariant& value)
{
    const std::optional<QVariant> old = this->value(domain, key);
    // Both type and value must match. An int and a double that compare equal as QVariants still
    // count as a change, and the store is written.
    if (old && old->typeId() == value.typeId() && *old == value)
        return;
    // operator[] creates the domain when it is absent.
    domains_[domain].insert(key, value);
    changed();
}

bool DefaultsDomains::remove(const QString& domain, const QString& key)
{
    const auto found = domains_.find(domain);
    if (found == domains_.end() || found->second.remove(key) == 0)
        return false;
    // A domain whose last key goes is erased, so remove never leaves an empty domain behind.
    if (found->second.isEmpty())
        domains_.erase(found);
    changed();
    return true;
}

bool DefaultsDomains::removeDomain(const QString& domain)
{
    if (domains_.erase(domain) == 0)
        return false;
    changed();
    return true;
}

QVariantMap DefaultsDomains::domain(const QString& name) const
{
    const auto found = domains_.find(name);
    return found == domains_.end() ? QVariantMap() : found->second;
}

QStringList DefaultsDomains::domainNames() const
{
    QStringList names;
    for (const auto& [name, values] : domains_)
        names.append(name);
    return names;
}

// Keys already present are overwritten. The store is written once at the end, even when nothing
// was added.
void DefaultsDomains::insert(const std::map<QString, QVariantMap>& domains)
{
    for (const auto& [name, values] : domains) {
        for (auto it = values.begin(); it != values.end(); ++it)
            domains_[name].insert(it.key(), it.value());
    }
    changed();
}

// The store always receives the whole map, not just the changed key.
void DefaultsDomains::changed()
{
    if (store_)
        store_->write(domains_);
}

} // namespace vesk::platform
