// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgInstalledApplications.h"

#include "platform/xdg/XdgApplicationsFolder.h"

namespace vesk::platform {

XdgInstalledApplications::XdgInstalledApplications(XdgEnvironment environment)
    : environment_(std::move(environment))
    , icons_(std::make_shared<XdgIconLookup>(environment_))
{
}

std::shared_ptr<const XdgApplicationCatalog> XdgInstalledApplications::catalog() const
{
    {
        std::lock_guard lock(mutex_);
        // Once a scan has run, its catalogue is returned until rescan replaces it; only the first
        // call scans.
        if (catalog_)
            return catalog_;
    }
    return rescan();
}

std::shared_ptr<const XdgIconLookup> XdgInstalledApplications::icons() const
{
    std::lock_guard lock(mutex_);
    // The returned pointer keeps this lookup alive even after a rescan replaces it.
    return icons_;
}

std::shared_ptr<const XdgApplicationCatalog> XdgInstalledApplications::rescan() const
{
    // The scan reads files: it runs outside the lock, and the last one to
    // finish is kept.
    auto catalog = std::make_shared<const XdgApplicationCatalog>(XdgApplicationCatalog::scan(environment_));
    // A new icon lookup comes with each scan so that icons installed since then are found; its
    // indexes are only built on first lookup.
    auto icons = std::make_shared<const XdgIconLookup>(environment_);
    std::lock_guard lock(mutex_);
    catalog_ = catalog;
    // The catalogue and icons are swapped together under one lock, so a reader never gets one
    // scan's catalogue with an older scan's icons.
    icons_ = icons;
    return catalog;
}

std::optional<XdgApplication> XdgInstalledApplications::application(const QString& id) const
{
    const auto current = catalog();
    const XdgApplication* app = current->find(id);
    // The application is copied out, so the result stays valid after a rescan releases the
    // catalogue it came from.
    return app ? std::optional<XdgApplication>(*app) : std::nullopt;
}

std::optional<XdgApplication> XdgInstalledApplications::application(const QUrl& bundleURL) const
{
    const auto id = XdgApplicationsFolder::applicationID(bundleURL);
    // A URL that is not a bundle gives none without consulting the catalogue.
    return id ? application(*id) : std::nullopt;
}

} // namespace vesk::platform
