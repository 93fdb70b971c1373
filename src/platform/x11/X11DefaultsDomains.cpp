// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11DefaultsDomains.h"

namespace vesk::platform {

// Gives none when the domain is missing or lacks the key, so a key stored with an invalid QVariant
// still differs from one never set.
std::optional<QVariant> X11DefaultsDomains::value(const QString& domain, const QString& key) const
{
    const auto found = domains_.find(domain);
    if (found == domains_.end() || !found->second.contains(key))
        return std::nullopt;
    return found->second.value(key);
}

void X11DefaultsDomains::setValue(const QString& domain, const QString& key, const QVariant& value)
{
    // The domain is made on its first set, and an existing key is overwritten. Because a domain
    // only comes into being here with a key in it, every stored domain holds at least one key.
    domains_[domain].insert(key, value);
}

bool X11DefaultsDomains::remove(const QString& domain, const QString& key)
{
    const auto found = domains_.find(domain);
    if (found == domains_.end() || found->second.remove(key) == 0)
        return false;
    // Dropping a domain once its last key is gone keeps that rule, so `domainNames` never lists an
    // empty domain.
    if (found->second.isEmpty())
        domains_.erase(found);
    return true;
}

bool X11DefaultsDomains::removeDomain(const QString& domain)
{
    return domains_.erase(domain) > 0;
}

QVariantMap X11DefaultsDomains::domain(const QString& name) const
{
    const auto found = domains_.find(name);
    return found == domains_.end() ? QVariantMap() : found->second;
}

QStringList X11DefaultsDomains::domainNames() const
{
    // Names come out in the order of `std::map`, sorted by QString's `operator<`.
    QStringList names;
    for (const auto& [name, values] : domains_)
        names.append(name);
    return names;
}

} // namespace vesk::platform
