// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/BundleApplicationCapabilityDetector.h"
#include "platform/simulated/ApplicationBundle.h"
#include "platform/simulated/DesktopBundleReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Writes a bundle at root + /Applications/<name>.app with identifier com.example.<name> and
// extraInfo as extra Info keys. On a failed write the test fails with the error text; the function
// returns the folder's file URL.
QUrl writeBundle(const QTemporaryDir& root, const QString& name, const QVariantMap& extraInfo)
{
    platform::BundleSpec spec;
    spec.path = "/Applications/" + name + ".app";
    spec.bundleIdentifier = "com.example." + name;
    spec.name = name;
    spec.extraInfo = extraInfo;
    const QString folder = root.path() + spec.path;
    QString error;
    EXPECT_TRUE(platform::ApplicationBundle::write(spec, folder, &error)) << error.toStdString();
    return QUrl::fromLocalFile(folder);
}

QVariantMap urlTypes(const QVariantList& types)
{
    return {{"CFBundleURLTypes", types}};
}

// Builds one URL type entry. schemes is a QVariant so cases can pass a list, a bare string or
// mixed values.
QVariantMap urlType(const QVariant& schemes)
{
    return {{"CFBundleURLName", "links"}, {"CFBundleURLSchemes", schemes}};
}

} // namespace

// Per the cases, a web scheme in any URL type counts, whatever its letter case (HTTPS). Schemes
// given as a bare string, or types that are not dictionaries, give false. MixedSchemes is true,
// with its second type listing http.
TEST(BundleApplicationCapabilityDetectorTest, WebSchemesInTheBundlesURLTypes)
{
    QTemporaryDir root;
    const platform::DesktopBundleReader bundles;
    const struct {
        QString name;
        QVariantMap info;
        bool supports;
    } cases[] = {
        {"Browser", urlTypes({urlType(QVariantList{"HTTPS"})}), true},
        {"Second", urlTypes({urlType(QVariantList{"mailto"}), urlType(QVariantList{"ftp", "http"})}), true},
        {"Mail", urlTypes({urlType(QVariantList{"mailto"})}), false},
        {"NoSchemes", urlTypes({QVariantMap{{"CFBundleURLName", "x"}}}), false},
        {"SchemeText", urlTypes({urlType("https")}), false},
        {"MixedSchemes", urlTypes({urlType(QVariantList{"https", 4}), urlType(QVariantList{"http"})}), true},
        {"NotDictionaries", urlTypes({QVariant("https")}), false},
        {"NoTypes", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BundleApplicationCapabilityDetector(bundles).supportsWebURLSchemes(writeBundle(root, c.name, c.info)),
                  c.supports)
            << c.name.toStdString();
}

TEST(BundleApplicationCapabilityDetectorTest, AnythingButABundleGivesFalse)
{
    QTemporaryDir root;
    // Plain.app has a Contents folder but no Info.plist; Broken.app has one that cannot be parsed.
    QDir(root.path()).mkpath("Plain.app/Contents");
    // Constructing the QFile touches nothing on disk, so creating the folder on the next line,
    // before open(), is enough.
    QFile broken(root.path() + "/Broken.app/Contents/Info.plist");
    QDir(root.path()).mkpath("Broken.app/Contents");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a property list");
    broken.close();

    const platform::DesktopBundleReader bundles;
    const BundleApplicationCapabilityDetector detector(bundles);
    EXPECT_FALSE(detector.supportsWebURLSchemes(QUrl::fromLocalFile(root.path() + "/Missing.app")));
    EXPECT_FALSE(detector.supportsWebURLSchemes(QUrl::fromLocalFile(root.path() + "/Plain.app")));
    EXPECT_FALSE(detector.supportsWebURLSchemes(QUrl::fromLocalFile(root.path() + "/Broken.app")));
    // A URL that is not a file URL gives false too.
    EXPECT_FALSE(detector.supportsWebURLSchemes(QUrl("https://example.com/Browser.app")));
}
