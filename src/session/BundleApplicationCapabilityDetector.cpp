// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/BundleApplicationCapabilityDetector.h"

#include <QVariantList>
#include <QVariantMap>

namespace vesk {

namespace {

// True only when the value is a list whose every item is a string; an empty list counts as true.
bool isArrayOfStrings(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList items = value.toList();
    return std::all_of(items.begin(), items.end(),
                       [](const QVariant& item) { return item.typeId() == QMetaType::QString; });
}

} // namespace

bool BundleApplicationCapabilityDetector::supportsWebURLSchemes(const QUrl& applicationURL) const
{
    const std::optional<QVariantMap> info = bundles_.infoDictionary(applicationURL);
    // A missing or empty Info dictionary gives false.
    if (!info || info->isEmpty())
        return false;
    const QVariant urlTypes = info->value(QStringLiteral("CFBundleURLTypes"));
    if (urlTypes.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList entries = urlTypes.toList();
    // One entry of CFBundleURLTypes that is not a dictionary makes the whole answer false, even
    // when another entry lists http.
    const bool allDictionaries = std::all_of(entries.begin(), entries.end(), [](const QVariant& entry) {
        return entry.typeId() == QMetaType::QVariantMap;
    });
    if (!allDictionaries)
        return false;
    for (const QVariant& entry : entries) {
        const QVariant schemes = entry.toMap().value(QStringLiteral("CFBundleURLSchemes"));
        // An entry whose schemes are missing or not all strings is skipped, unlike a
        // non-dictionary entry, which fails everything.
        if (!isArrayOfStrings(schemes))
            continue;
        for (const QVariant& scheme : schemes.toList()) {
            // The comparison ignores case, so "HTTPS" or "Http" also match.
            const QString lower = scheme.toString().toLower();
            if (lower == QStringLiteral("http") || lower == QStringLiteral("https"))
                return true;
        }
    }
    return false;
}

} // namespace vesk
