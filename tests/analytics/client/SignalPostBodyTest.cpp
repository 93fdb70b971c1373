// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/SignalPostBody.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vesk::telemetry::SignalPostBody;
using Form = SignalPostBody::DateForm;

namespace {

// The date falls on a whole second so it survives the wire form, which drops fractions; floatValue
// is the only argument tests vary.
SignalPostBody exampleBody(std::optional<double> floatValue = std::nullopt)
{
    return {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC),
            "APP",
            "c6c289e49e9c05b2145860387b73bcb18df43fb09a1e4a4a9713c76c88bb541b",
            "0F8C3B9A-1C2D-4E5F-8A9B-0C1D2E3F4A5B",
            "session.started",
            floatValue,
            {{"hardcore", "true"}, {"stageMode", "focus"}},
            "false"};
}

QStringList keysOf(const QJsonObject& object)
{
    // Sorted so the comparison does not depend on the order keys() returns.
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

TEST(SignalPostBody, JsonHoldsExactlyTheFieldKeysAndLeavesOutAnAbsentFloatValue)
{
    const QJsonObject without = exampleBody().toJson(Form::wire);
    EXPECT_EQ(keysOf(without),
              (QStringList{"appID", "clientUser", "isTestMode", "payload", "receivedAt", "sessionID", "type"}));
    EXPECT_EQ(without["receivedAt"], "2024-03-05T14:07:09+0000");
    EXPECT_EQ(without["isTestMode"], "false");
    EXPECT_EQ(without["payload"], (QJsonObject{{"hardcore", "true"}, {"stageMode", "focus"}}));

    const QJsonObject with = exampleBody(4.99).toJson(Form::secondsSinceReferenceDate);
    EXPECT_EQ(keysOf(with), (QStringList{"appID", "clientUser", "floatValue", "isTestMode", "payload", "receivedAt",
                                         "sessionID", "type"}));
    EXPECT_EQ(with["floatValue"], 4.99);
    // In the cache form, receivedAt is a number: 731340429 seconds since the start of 2001.
    EXPECT_EQ(with["receivedAt"], 731340429.0);
}

TEST(SignalPostBody, ArraysRoundTripInBothDateForms)
{
    const std::vector<SignalPostBody> bodies{exampleBody(), exampleBody(0.25)};
    for (Form form : {Form::wire, Form::secondsSinceReferenceDate}) {
        const std::optional<QByteArray> data = SignalPostBody::encodeArray(bodies, form);
        ASSERT_TRUE(data);
        const auto decoded = SignalPostBody::decodeArray(*data, form);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, bodies);
        // The first body had no floatValue, and it must come back absent rather than as zero.
        EXPECT_EQ((*decoded)[0].floatValue, std::nullopt);
    }
}

TEST(SignalPostBody, DecodingRefusesAnyBodyWithAMissingOrMistypedKey)
{
    const QJsonObject good = exampleBody(1).toJson(Form::secondsSinceReferenceDate);
    std::vector<std::pair<const char*, QJsonObject>> cases;
    // floatValue is not in this list because a body without it is valid.
    for (const char* key : {"receivedAt", "appID", "clientUser", "sessionID", "type", "payload", "isTestMode"}) {
        QJsonObject missing = good;
        missing.remove(key);
        cases.emplace_back(key, missing);
    }
    // Text is the wire form of a date, so in the cache form it counts as a mistyped key.
    QJsonObject textDate = good;
    textDate["receivedAt"] = "2024-03-05T14:07:09+0000";
    cases.emplace_back("text date in the cache form", textDate);
    QJsonObject numberInPayload = good;
    // Payload values must be strings, so a number makes the body invalid.
    numberInPayload["payload"] = QJsonObject{{"count", 3}};
    cases.emplace_back("number in the payload", numberInPayload);
    QJsonObject textFloat = good;
    textFloat["floatValue"] = "1.5";
    cases.emplace_back("text float value", textFloat);

    for (const auto& [name, object] : cases) {
        EXPECT_EQ(SignalPostBody::fromJson(object, Form::secondsSinceReferenceDate), std::nullopt) << name;
        // The bad object follows a good one, so one invalid element fails the whole array instead
        // of being skipped.
        const QByteArray array = QJsonDocument(QJsonArray{good, object}).toJson();
        EXPECT_EQ(SignalPostBody::decodeArray(array, Form::secondsSinceReferenceDate), std::nullopt) << name;
    }
    // A top-level object and truncated JSON also give no array.
    EXPECT_EQ(SignalPostBody::decodeArray("{\"not\": \"an array\"}", Form::wire), std::nullopt);
    EXPECT_EQ(SignalPostBody::decodeArray("[{", Form::wire), std::nullopt);
}

TEST(SignalPostBody, AFloatValueJsonCannotCarryFailsTheWholeArray)
{
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        QString error;
        // The error text names the type of the signal whose value could not be written.
        EXPECT_EQ(SignalPostBody::encodeArray({exampleBody(), exampleBody(value)}, Form::wire, &error), std::nullopt);
        EXPECT_TRUE(error.contains("session.started")) << error.toStdString();
    }
}

} // namespace
