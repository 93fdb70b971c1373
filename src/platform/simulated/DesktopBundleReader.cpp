// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DesktopBundleReader.h"

#include "platform/simulated/ApplicationBundle.h"

namespace vesk::platform {

std::optional<QVariantMap> DesktopBundleReader::infoDictionary(const QUrl& bundleURL) const
{
    // Only file URLs are read. A non-local URL, or a folder that `ApplicationBundle::open`
    // rejects, gives none. Otherwise the dictionary is returned as parsed.
    if (!bundleURL.isLocalFile())
        return std::nullopt;
    const auto bundle = ApplicationBundle::open(bundleURL.toLocalFile());
    if (!bundle)
        return std::nullopt;
    return bundle->infoDictionary();
}

} // namespace vesk::platform
