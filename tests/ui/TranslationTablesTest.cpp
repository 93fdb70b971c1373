// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Localizer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace vesk {
namespace {

// The interface's tables, checked against the texts the sources look up. The
// sources' texts are what lupdate finds in src/, as scripts/update-translations.sh
// finds them.

struct TextKey {
    QString context;
    QString source;
    QString comment;

    // Orders by context, then source, then comment, so the map treats two messages as one entry
    // only when all three match. The same source text with two different comments stays as two
    // keys.
    bool operator<(const TextKey& other) const
    {
        return std::tie(context, source, comment) < std::tie(other.context, other.source, other.comment);
    }
    // Leaves out the comment, so two failure messages can read alike when their keys differ only
    // in the comment.
    std::string name() const { return (context + QStringLiteral(" / ") + source).toStdString(); }
};

struct Entry {
    // True only when the translation element has no type attribute at all. Any type, such as the
    // "unfinished" or "vanished" that Qt Linguist writes, counts as not finished.
    bool finished = false;
    // One string per numerusform for a plural message, otherwise exactly one string holding the
    // translation element's text.
    QStringList translations;
};

using Table = std::map<TextKey, Entry>;

const QStringList languageCodes{QStringLiteral("en"), QStringLiteral("it"), QStringLiteral("fr"), QStringLiteral("es")};

QString tablePath(const QString& code)
{
    // VESK_SOURCE_DIR is a compile-time string literal joined to the pattern. The code "it" gives
    // <source dir>/translations/vesk_it.ts.
    return QStringLiteral(VESK_SOURCE_DIR "/translations/vesk_%1.ts").arg(code);
}

Entry readTranslation(QXmlStreamReader& xml)
{
    Entry entry;
    const QString type = xml.attributes().value(QStringLiteral("type")).toString();
    entry.finished = type.isEmpty();
    QString text;
    // Reads up to the matching </translation>, checking the name as well, so an end element of any
    // other name doesn't stop the loop. readElementText consumes each numerusform's own end tag.
    // Text between numerusforms (whitespace) is gathered into `text` but is dropped once any
    // numerusform was found.
    while (xml.readNext() != QXmlStreamReader::EndElement || xml.name() != QStringLiteral("translation")) {
        if (xml.isStartElement() && xml.name() == QStringLiteral("numerusform"))
            entry.translations.append(xml.readElementText());
        else if (xml.isCharacters())
            text += xml.text();
        // At the end of a truncated or broken document, readNext never yields the translation's
        // end element. Without this break the loop would not end.
        if (xml.atEnd())
            break;
    }
    // A plain message gets its text as the only translation. An empty <translation/> gives one
    // empty string, which the emptiness check below then reports.
    if (entry.translations.isEmpty())
        entry.translations.append(text);
    return entry;
}

Table readTable(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void. On failure the read still goes on, and the reader's error is reported below.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    Table table;
    QString context;
    TextKey key;
    Entry entry;
    // Each <name> sets the context for the messages after it. A message's start resets the key to
    // that context with an empty source and comment. A message without a <comment> element
    // therefore gets an empty comment, as the `{}` lookups in the tests expect.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QStringLiteral("name"))
                context = xml.readElementText();
            else if (xml.name() == QStringLiteral("message"))
                key = {context, {}, {}};
            else if (xml.name() == QStringLiteral("source"))
                key.source = xml.readElementText();
            else if (xml.name() == QStringLiteral("comment"))
                key.comment = xml.readElementText();
            else if (xml.name() == QStringLiteral("translation"))
                entry = readTranslation(xml);
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("message")) {
            // Stored at the message's end, once source, comment and translation are all read. A
            // repeated key overwrites the earlier entry.
            table[key] = entry;
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return table;
}

// The texts the sources look up, found once per test program.
const Table& sourceTexts()
{
    // A function-local static, initialised on the first call only. lupdate runs once per test
    // program, however many tests ask for the texts.
    static const Table texts = [] {
        // The folder and found.ts are removed when the lambda returns; by then readTable has
        // already copied everything into the table.
        QTemporaryDir folder;
        const QString found = folder.filePath(QStringLiteral("found.ts"));
        QProcess lupdate;
        // Merges stderr into stdout, so readAll below shows lupdate's complaints in the failure
        // message.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // -source-language de declares the sources' texts German. -locations none keeps line
        // references out of the found file. The src folder is scanned and its texts written to
        // found.ts.
        lupdate.start(QStringLiteral(VESK_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-source-language"), QStringLiteral("de"),
                       QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral(VESK_SOURCE_DIR "/src"),
                       QStringLiteral("-ts"), found});
        EXPECT_TRUE(lupdate.waitForFinished(60'000));
        EXPECT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();
        return readTable(found);
    }();
    return texts;
}

QStringList placeholders(const QString& text)
{
    // Matches %n, %Ln and a single-digit %1 to %9. In "%12" only "%1" is taken.
    static const QRegularExpression placeholder(QStringLiteral("%(L?n|\\d)"));
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found.append(match.captured());
    // Sorted, so a translation that reorders its placeholders still compares equal: "%2 von %1"
    // and "%1 of %2" both give [%1, %2]. Repeats are kept, so dropping one of two %1 shows as a
    // difference.
    found.sort();
    return found;
}

TEST(TranslationTables, TheSourcesLookUpTexts)
{
    // A guard for the other checks: lupdate must find the views' texts.
    EXPECT_TRUE(sourceTexts().contains({QStringLiteral("SessionHUDView"), QStringLiteral("VESK aktiv"), {}}));
}

TEST(TranslationTables, EveryShownTextHasAFinishedEntryInEveryTable)
{
    for (const QString& code : languageCodes) {
        const Table table = readTable(tablePath(code));
        // Walks the sources' texts, so every looked-up text must be present in each of the four
        // tables. A missing key is reported and skipped rather than dereferenced.
        for (const auto& [key, unused] : sourceTexts()) {
            const auto entry = table.find(key);
            if (entry == table.end()) {
                ADD_FAILURE() << "vesk_" << code.toStdString() << ".ts has no entry for " << key.name()
                              << " (run scripts/update-translations.sh and translate it)";
                continue;
            }
            EXPECT_TRUE(entry->second.finished) << "vesk_" << code.toStdString() << ".ts: unfinished " << key.name();
            // For a plural message every numerusform must be non-empty, not just the first.
            for (const QString& translation : entry->second.translations)
                EXPECT_FALSE(translation.trimmed().isEmpty())
                    << "vesk_" << code.toStdString() << ".ts: empty " << key.name();
        }
    }
}

TEST(TranslationTables, NoTableKeepsATextTheSourcesNoLongerShow)
{
    for (const QString& code : languageCodes) {
        // The reverse check: each table key, comment included, must still be found by lupdate. A
        // source text changed in the code leaves its old key behind here as obsolete.
        for (const auto& [key, unused] : readTable(tablePath(code)))
            EXPECT_TRUE(sourceTexts().contains(key)) << "vesk_" << code.toStdString() << ".ts: obsolete " << key.name();
    }
}

TEST(TranslationTables, TranslationsKeepThePlaceholders)
{
    for (const QString& code : languageCodes) {
        // Checks every entry a table holds, whether or not the sources still use it. Each
        // numerusform is compared with the source on its own, so every plural form must keep %n if
        // the source has it.
        for (const auto& [key, entry] : readTable(tablePath(code))) {
            for (const QString& translation : entry.translations)
                EXPECT_EQ(placeholders(translation), placeholders(key.source))
                    << "vesk_" << code.toStdString() << ".ts: " << key.name() << " -> " << translation.toStdString();
        }
    }
}

TEST(TranslationTables, EachLanguageShowsItsEmbeddedTable)
{
    for (const QString& code : languageCodes) {
        const Localizer localizer{QLocale(code)};
        ASSERT_TRUE(localizer.hasTable()) << code.toStdString();
        const Table table = readTable(tablePath(code));
        // at() throws if the table lacks the key, and gtest reports the exception as a failure of
        // this test.
        const Entry& entry = table.at({QStringLiteral("SessionHUDView"), QStringLiteral("VESK verlassen"), {}});
        EXPECT_EQ(localizer.translate("SessionHUDView", "VESK verlassen"), entry.translations.front())
            << code.toStdString();
        // Also catches a table entry that was filled in with the German text unchanged.
        EXPECT_NE(localizer.translate("SessionHUDView", "VESK verlassen"), QStringLiteral("VESK verlassen"));
    }
    // German is the source language, so no table is loaded for it.
    EXPECT_FALSE(Localizer(QLocale(QLocale::German)).hasTable());
}

TEST(TranslationTables, ATextWithoutAnEntryShowsGerman)
{
    for (const QString& code : languageCodes) {
        // A text that no table contains comes back as the German source text.
        EXPECT_EQ(Localizer(QLocale(code)).translate("SessionHUDView", "Noch nicht übersetzt"),
                  QStringLiteral("Noch nicht übersetzt"))
            << code.toStdString();
    }
}

} // namespace
} // namespace vesk
