// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/ApplicationBundle.h"

#include "core/FileIO.h"
#include "platform/simulated/PropertyList.h"

#include <QDir>
#include <QFile>

namespace vesk::platform {

namespace {
// Both `open` and `write` build the Info.plist path here, so reading and writing always agree on
// "<folder>/Contents/Info.plist". The folder is joined as given, with no cleaning.
QString infoPlistPath(const QString& folder)
{
    return folder + QStringLiteral("/Contents/Info.plist");
}
} // namespace

std::optional<ApplicationBundle> ApplicationBundle::open(const QString& folder)
{
    QFile file(infoPlistPath(folder));
    // A missing folder and a missing Info.plist both end here, as a file that cannot be opened,
    // and give none.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto root = PropertyList::fromXml(file.readAll());
    // A property list can parse but still have a root that is not a dictionary, such as an array.
    // That is rejected too, so `info_` always holds the root dictionary.
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    ApplicationBundle bundle;
    bundle.folder_ = folder;
    bundle.info_ = root->toMap();
    return bundle;
}

std::optional<QString> ApplicationBundle::bundleIdentifier() const
{
    const QVariant value = info_.value(QStringLiteral("CFBundleIdentifier"));
    // An identifier that is missing, not a string, or an empty string counts as absent.
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

QVariantMap ApplicationBundle::infoDictionary(const BundleSpec& spec)
{
    // The dictionary starts from `extraInfo`, and the named fields are inserted after it. Any of
    // them that is set therefore overrides the same key in `extraInfo`. CFBundlePackageType is
    // always set to "APPL".
    QVariantMap info = spec.extraInfo;
    if (spec.bundleIdentifier)
        info.insert(QStringLiteral("CFBundleIdentifier"), *spec.bundleIdentifier);
    if (!spec.name.isEmpty())
        info.insert(QStringLiteral("CFBundleName"), spec.name);
    if (spec.displayName)
        info.insert(QStringLiteral("CFBundleDisplayName"), *spec.displayName);
    if (spec.version)
        info.insert(QStringLiteral("CFBundleVersion"), *spec.version);
    if (spec.shortVersion)
        info.insert(QStringLiteral("CFBundleShortVersionString"), *spec.shortVersion);
    info.insert(QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL"));
    if (!spec.urlSchemes.isEmpty()) {
        QVariantMap urlType;
        urlType.insert(QStringLiteral("CFBundleURLName"), spec.name);
        // Converting the QStringList through QVariant gives a QVariantList of strings, which the
        // property-list writer sees as an array. The URL type takes `spec.name` as its name even
        // when that name is empty.
        urlType.insert(QStringLiteral("CFBundleURLSchemes"), QVariant(spec.urlSchemes).toList());
        info.insert(QStringLiteral("CFBundleURLTypes"), QVariantList{urlType});
    }
    return info;
}

bool ApplicationBundle::write(const BundleSpec& spec, const QString& folder, QString* error)
{
    // A single mkpath creates the folder, Contents and Contents/MacOS together. It also succeeds
    // when they already exist, so installing over a bundle works.
    if (!QDir().mkpath(folder + QStringLiteral("/Contents/MacOS"))) {
        if (error)
            *error = QStringLiteral("cannot create bundle folder ") + folder;
        return false;
    }
    // `writeFileAtomically` answers with a message on failure and with nothing on success. Its
    // message is passed on unchanged.
    if (const std::optional<QString> failure =
            writeFileAtomically(infoPlistPath(folder), PropertyList::toXml(infoDictionary(spec)))) {
        if (error)
            *error = *failure;
        return false;
    }
    return true;
}

} // namespace vesk::platform
