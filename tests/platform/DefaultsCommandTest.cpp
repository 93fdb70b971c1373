// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DefaultsCommand.h"

#include <gtest/gtest.h>

#include <variant>

using namespace vesk::platform;

namespace {

using Verb = DefaultsCommand::Verb;
using ValueType = DefaultsCommand::ValueType;

// One argument list that parse must accept, with the parts it should give. type and text are C
// strings, so "" stands for a part the line does not have.
struct TakenApart {
    QStringList arguments;
    Verb verb;
    ValueType valueType;
    const char* type;
    const char* text;
};

// One argument list that parse must refuse, with the failure message it should give before
// trimming.
struct Refused {
    QStringList arguments;
    const char* error;
};

} // namespace

// A backup goes back as a text, typed or not; a session's value as a boolean.
TEST(DefaultsCommandTest, EachLineTheServicesGiveIsTakenApartIntoItsParts)
{
    // The table covers several shapes: both verbs that take no value, with "delete" mapping to
    // Verb::remove; both spellings of the boolean flag; a text value with and without "-string";
    // and "-float", which lands in ValueType::other while its type and text are still kept.
    const TakenApart cases[] = {
        {{"read", "com.apple.dock", "autohide"}, Verb::read, ValueType::none, "", ""},
        {{"delete", "com.apple.dock", "autohide"}, Verb::remove, ValueType::none, "", ""},
        {{"write", "com.apple.dock", "autohide", "-bool", "YES"}, Verb::write, ValueType::boolean, "-bool", "YES"},
        {{"write", "com.apple.dock", "autohide", "-boolean", "0"}, Verb::write, ValueType::boolean, "-boolean", "0"},
        {{"write", "com.apple.dock", "k", "-string", R"({"a":1})"},
         Verb::write,
         ValueType::text,
         "-string",
         R"({"a":1})"},
        {{"write", "com.apple.dock", "k", R"({"a":1})"}, Verb::write, ValueType::text, "", R"({"a":1})"},
        {{"write", "com.apple.dock", "autohide-delay", "-float", "1000"},
         Verb::write,
         ValueType::other,
         "-float",
         "1000"},
    };
    for (const TakenApart& c : cases) {
        const auto parsed = DefaultsCommand::parse(c.arguments);
        // parse returns a variant. The assertion stops this case before std::get could throw, and
        // the joined arguments name the case that failed.
        ASSERT_TRUE(std::holds_alternative<DefaultsCommand>(parsed)) << c.arguments.join(u' ').toStdString();
        const DefaultsCommand& command = std::get<DefaultsCommand>(parsed);
        EXPECT_EQ(command.verb, c.verb);
        // Every case here has at least three arguments, so value(1) and value(2) are the domain
        // and key and never the empty fallback.
        EXPECT_EQ(command.domain, c.arguments.value(1));
        EXPECT_EQ(command.key, c.arguments.value(2));
        EXPECT_EQ(command.valueType, c.valueType);
        EXPECT_EQ(command.type, QString::fromUtf8(c.type));
        EXPECT_EQ(command.text, QString::fromUtf8(c.text));
        // writtenText has a value only for text-typed writes. A boolean or "-float" write gives
        // none, even though its text field is filled.
        EXPECT_EQ(command.writtenText().has_value(), c.valueType == ValueType::text);
    }
}

TEST(DefaultsCommandTest, ALineTheToolCannotTakeFailsAsTheToolSays)
{
    // Too few arguments fail the same way whether the value is missing after the key or after a
    // type flag. An unknown verb names itself in the message, and a missing key gets a message of
    // its own.
    const Refused cases[] = {
        {{"read", "com.apple.dock"}, "Only single keys of a domain have GSettings counterparts\n"},
        {{"export", "com.apple.dock", "autohide"}, "Unexpected argument export; leaving defaults unchanged.\n"},
        {{"write", "com.apple.dock", "autohide"}, "Not enough arguments were supplied\n"},
        {{"write", "com.apple.dock", "autohide", "-bool"}, "Not enough arguments were supplied\n"},
    };
    for (const Refused& c : cases) {
        const auto parsed = DefaultsCommand::parse(c.arguments);
        ASSERT_TRUE(std::holds_alternative<CommandResult>(parsed)) << c.arguments.join(u' ').toStdString();
        // The table's messages end in a newline that trimmed() strips. The expected failure
        // therefore carries the message without it, and CommandResult must support == for the
        // comparison.
        EXPECT_EQ(std::get<CommandResult>(parsed), CommandResult::failure(QString::fromUtf8(c.error).trimmed()));
    }
}
