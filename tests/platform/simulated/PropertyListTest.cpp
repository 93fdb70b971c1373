// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/PropertyList.h"

#include <QVariantMap>

#include <gtest/gtest.h>

using namespace vesk::platform;

namespace {

TEST(PropertyList, RoundTripKeepsTypesAndNesting)
{
    // Covers each value kind the round trip must keep: string, bool, 64-bit integer, real, raw
    // bytes, an array of dictionaries holding an array, an empty dictionary, and a key and a
    // string carrying XML markup characters that must be escaped on write.
    const QVariantMap info{
        {"CFBundleIdentifier", "com.example.app"},
        {"LSUIElement", true},
        {"Count", qlonglong(3)},
        {"Ratio", 0.25},
        {"Data", QByteArray("\x01\x02", 2)},
        {"CFBundleURLTypes", QVariantList{QVariantMap{{"CFBundleURLSchemes", QVariantList{"https", "mailto"}}}}},
        {"Empty", QVariantMap{}},
        {"Text & <markup>", "a < b"},
    };
    const QByteArray xml = PropertyList::toXml(info);
    const auto read = PropertyList::fromXml(xml);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toMap(), info);
    // Map equality alone does not pin the types, so these two checks require the integer to come
    // back as LongLong and the flag as Bool.
    EXPECT_EQ(read->toMap().value("Count").typeId(), QMetaType::LongLong);
    EXPECT_EQ(read->toMap().value("LSUIElement").typeId(), QMetaType::Bool);
}

TEST(PropertyList, MalformedDocumentsGiveNoValueAndAReason)
{
    // In order: empty input, a key with no value, a value with no key, a non-numeric integer, an
    // unclosed document, a wrong root element and an unknown element.
    const char* documents[] = {
        "",
        "<plist><dict><key>A</key></dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><integer>twelve</integer></plist>",
        "<plist><dict><key>A</key><string>x</string>",
        "<html></html>",
        "<plist><frob/></plist>",
    };
    for (const char* document : documents) {
        QString error;
        // Each document must fail both ways at once: no value is returned and the error text is
        // filled in.
        EXPECT_FALSE(PropertyList::fromXml(document, &error)) << document;
        EXPECT_FALSE(error.isEmpty()) << document;
    }
}

} // namespace
