// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppVersion.h"

#include <QCoreApplication>
#include <QMetaType>

#include <optional>

namespace vesk {

namespace {

const QString kShortVersionKey = QStringLiteral("CFBundleShortVersionString");
const QString kVersionKey = QStringLiteral("CFBundleVersion");

// Built on first use and empty until setMainBundleInfoDictionary fills it; each later call
// replaces it.
std::optional<QVariantMap>& installedMainBundleInfo()
{
    static std::optional<QVariantMap> info;
    return info;
}

QString textEntry(const QVariantMap& info, const QString& key)
{
    const auto entry = info.constFind(key);
    // A missing key and a value of another type, such as a number, both give "?".
    if (entry == info.constEnd() || entry->typeId() != QMetaType::QString)
        return QStringLiteral("?");
    return entry->toString();
}

} // namespace

QVariantMap mainBundleInfoDictionary()
{
    // Once installed, the dictionary is returned as stored even without version keys; the fallback
    // applies only before that.
    if (installedMainBundleInfo())
        return *installedMainBundleInfo();
    QVariantMap info;
    // Without an application version the map stays empty, so appVersionString gives "?".
    if (!QCoreApplication::applicationVersion().isEmpty())
        info.insert(kShortVersionKey, QCoreApplication::applicationVersion());
    return info;
}

void setMainBundleInfoDictionary(const QVariantMap& info)
{
    installedMainBundleInfo() = info;
}

QString appVersionString(const QVariantMap& info)
{
    return textEntry(info, kShortVersionKey);
}

QString appBuildString(const QVariantMap& info)
{
    return textEntry(info, kVersionKey);
}

} // namespace vesk
