// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UserDefaults.h"

#include "LogCapture.h"
#include "SmallTmpfs.h"
#include "core/FileIO.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

using vesk::UserDefaults;

namespace {

// The file is parsed as a JSON object. A missing file, text that is not JSON and a top-level array
// all yield an empty QJsonObject, which tests compare against directly.
QJsonObject fileContents(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The file is created or truncated and then receives exactly the given bytes, so a test can plant
// damaged or empty settings before a UserDefaults opens them.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(contents);
}

} // namespace

// Each suite name maps to its own "<name>.json" directly under the root. A key set in one suite
// does not exist in another, as the final check shows.
TEST(UserDefaults, OneJsonFilePerSuiteUnderTheRoot)
{
    QTemporaryDir root;
    UserDefaults standard(UserDefaults::standardSuiteName, root.path());
    UserDefaults suite("com.example.analytics", root.path());
    standard.setBool("vesk.flag", true);
    suite.setInteger("count", 3);

    EXPECT_EQ(standard.filePath(), root.filePath("de.pelko.vesk.json"));
    EXPECT_EQ(suite.filePath(), root.filePath("com.example.analytics.json"));
    EXPECT_EQ(fileContents(standard.filePath()), (QJsonObject{{"vesk.flag", true}}));
    EXPECT_EQ(fileContents(suite.filePath()), (QJsonObject{{"count", 3}}));
    EXPECT_FALSE(standard.objectExists("count"));
}

// The writer lives in an inner scope so the file is read back only after that instance is gone.
// The reload then checks that false and an integer 0 still exist and keep their types rather than
// reading as absent.
TEST(UserDefaults, ValuesKeepTheirTypeAcrossAReload)
{
    QTemporaryDir root;
    {
        UserDefaults defaults("types", root.path());
        defaults.setBool("bool", false);
        defaults.setInteger("integer", 900);
        defaults.setInteger("zero", 0);
        defaults.setDouble("double", 0.25);
        defaults.setString("text", "cosmic");
        defaults.setArray("mixed", {"a", 1, true});
        defaults.setStringArray("texts", {"2:targetMode", "1:appsBar"});
        defaults.setDictionary("dictionary", {{"autohide", true}, {"autohide-delay", 0.5}});
        // The 12 bytes include an embedded NUL and 0xff, so the length is passed explicitly; the
        // C-string constructor alone would stop at the NUL.
        defaults.setData("data", QByteArray("[{\"st\":1}]\0\xff", 12));
        defaults.setArray("nestedData", {QByteArray("ab"), QVariantMap{{"inner", QByteArray("c")}}});
    }
    // Byte arrays are written as an object with the single key "$data" rather than as a plain
    // string. That marker is what lets the reload hand them back as QByteArray, even inside arrays
    // and dictionaries.
    const QJsonObject onDisk = fileContents(root.filePath("types.json"));
    EXPECT_EQ(onDisk["mixed"], (QJsonArray{"a", 1, true}));
    EXPECT_EQ(onDisk["zero"], QJsonValue(0));
    EXPECT_EQ(onDisk["bool"], QJsonValue(false));
    EXPECT_EQ(onDisk["data"], (QJsonObject{{"$data", "W3sic3QiOjF9XQD/"}}));

    UserDefaults reloaded("types", root.path());
    EXPECT_TRUE(reloaded.objectExists("bool"));
    EXPECT_FALSE(reloaded.boolForKey("bool"));
    EXPECT_EQ(reloaded.object("bool")->typeId(), QMetaType::Bool);
    EXPECT_EQ(reloaded.integerForKey("integer"), 900);
    EXPECT_TRUE(reloaded.objectExists("zero"));
    EXPECT_EQ(reloaded.integerForKey("zero"), 0);
    EXPECT_DOUBLE_EQ(reloaded.doubleForKey("double"), 0.25);
    EXPECT_EQ(reloaded.stringForKey("text"), QString("cosmic"));
    EXPECT_EQ(reloaded.arrayForKey("mixed"), (QVariantList{"a", 1, true}));
    // An array holding a number and a bool gives nullopt here rather than converting its elements
    // to text.
    EXPECT_EQ(reloaded.stringArrayForKey("mixed"), std::nullopt);
    EXPECT_EQ(reloaded.stringArrayForKey("texts"), (QStringList{"2:targetMode", "1:appsBar"}));
    EXPECT_EQ(reloaded.dictionaryForKey("dictionary"), (QVariantMap{{"autohide", true}, {"autohide-delay", 0.5}}));
    EXPECT_EQ(reloaded.dataForKey("data"), QByteArray("[{\"st\":1}]\0\xff", 12));
    EXPECT_EQ(reloaded.object("data")->typeId(), QMetaType::QByteArray);
    EXPECT_EQ(reloaded.arrayForKey("nestedData"),
              (QVariantList{QByteArray("ab"), QVariantMap{{"inner", QByteArray("c")}}}));
    // Data and strings do not convert into each other: a string key read as data gives nullopt,
    // and so does a data key read as a string.
    EXPECT_EQ(reloaded.dataForKey("text"), std::nullopt);
    EXPECT_EQ(reloaded.stringForKey("data"), std::nullopt);
    // Keys come back in sorted order, as QVariantMap keeps them.
    EXPECT_EQ(reloaded.dictionaryRepresentation().keys(),
              (QStringList{"bool", "data", "dictionary", "double", "integer", "mixed", "nestedData", "text", "texts",
                           "zero"}));
}

// For a missing key, the bool and integer reads fall back to false and 0, while the string, array
// and dictionary reads return nullopt. Scalars convert where they can: "YES" reads as true, "1800"
// as 1800, the number 2 as true and as "2". "abc" and an array read as false or 0.
TEST(UserDefaults, TypedReadsOfMissingOrOtherTypes)
{
    QTemporaryDir root;
    UserDefaults defaults("reads", root.path());
    defaults.setString("yes", "YES");
    defaults.setString("numeric", "1800");
    defaults.setString("word", "abc");
    defaults.setArray("array", {"x"});
    defaults.setInteger("number", 2);

    EXPECT_FALSE(defaults.objectExists("missing"));
    EXPECT_EQ(defaults.object("missing"), std::nullopt);
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_EQ(defaults.stringForKey("missing"), std::nullopt);
    EXPECT_EQ(defaults.arrayForKey("missing"), std::nullopt);

    EXPECT_TRUE(defaults.boolForKey("yes"));
    EXPECT_FALSE(defaults.boolForKey("word"));
    EXPECT_TRUE(defaults.boolForKey("number"));
    EXPECT_EQ(defaults.integerForKey("numeric"), 1800);
    EXPECT_EQ(defaults.integerForKey("word"), 0);
    EXPECT_EQ(defaults.integerForKey("array"), 0);
    EXPECT_EQ(defaults.stringForKey("array"), std::nullopt);
    EXPECT_EQ(defaults.stringForKey("number"), QString("2"));
    EXPECT_EQ(defaults.arrayForKey("word"), std::nullopt);
    EXPECT_EQ(defaults.dictionaryForKey("array"), std::nullopt);
}

// Two instances opened on the same suite and root see each other's changes at once. Removing the
// last key leaves an empty JSON object in the file, not a deleted file.
TEST(UserDefaults, InstancesOverOneSuiteShareWritesAndRemovals)
{
    QTemporaryDir root;
    UserDefaults first("shared", root.path());
    UserDefaults second("shared", root.path());
    first.setInteger("key", 7);
    EXPECT_EQ(second.integerForKey("key"), 7);
    second.removeObject("key");
    EXPECT_FALSE(first.objectExists("key"));
    EXPECT_TRUE(fileContents(first.filePath()).isEmpty());
}

// Both a JSON syntax error and a top-level array count as unreadable. The file is renamed aside
// with a "settings.json.unreadable-" prefix, the domain starts empty, and the next write creates a
// fresh settings.json. Exactly one warning in the UserDefaults category names both the old path
// and where it went.
TEST(UserDefaults, AnUnreadableFileIsMovedAsideNamedInAWarningAndNeverWrittenOver)
{
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"a syntax error", R"({"vesk.analyticsEnabled": false, "vesk.language": "fr",})"},
        {"not an object", R"([false])"},
    };
    for (const auto& [name, contents] : cases) {
        // Each case gets its own directory, so the aside file from one case cannot be counted in
        // the other.
        QTemporaryDir root;
        const QString path = root.filePath("settings.json");
        writeFile(path, contents);
        vesk::test::LogCapture log;
        {
            UserDefaults defaults("settings", root.path());
            EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty()) << name;
            defaults.setBool("vesk.flag", true);
        }
        // The user's file is kept whole beside the new one.
        const QStringList aside = QDir(root.path()).entryList({"settings.json.unreadable-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << name;
        QFile kept(root.filePath(aside.at(0)));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), contents) << name;
        EXPECT_EQ(fileContents(path), (QJsonObject{{"vesk.flag", true}})) << name;

        const QStringList warnings = log.categoryMessages("UserDefaults");
        ASSERT_EQ(warnings.size(), 1) << name;
        EXPECT_TRUE(warnings.at(0).contains("file=" + path)) << warnings.at(0).toStdString();
        EXPECT_TRUE(warnings.at(0).contains("movedTo=" + root.filePath(aside.at(0)))) << warnings.at(0).toStdString();
    }
}

// With no last good copy beside it, an empty file counts as an empty domain rather than as damage.
// Nothing is moved aside, and the first write fills it and creates "empty.json.last-good", so the
// directory holds exactly those two files.
TEST(UserDefaults, AnEmptyFileIsAnEmptyDomainAndStaysWhereItIs)
{
    QTemporaryDir root;
    writeFile(root.filePath("empty.json"), "");
    UserDefaults defaults("empty", root.path());
    defaults.setInteger("key", 3);
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), (QStringList{"empty.json", "empty.json.last-good"}));
    EXPECT_EQ(fileContents(root.filePath("empty.json")), (QJsonObject{{"key", 3}}));
}

TEST(UserDefaults, AWriteThatDoesNotReachTheFileIsReported)
{
    QTemporaryDir root;
    UserDefaults defaults("full", root.path());
    defaults.setInteger("before", 1);
    QStringList failures;
    // The handler is installed after the first write, so only the failures caused below are
    // counted.
    defaults.setWriteFailureHandler([&](const QString& failure) { failures.append(failure); });
    vesk::test::LogCapture log;

    // Only the settings file itself fails: its last good copy must not take
    // the values that were never saved.
    const QString copy = UserDefaults::lastGoodCopyPath(defaults.filePath());
    // Returning a message makes a write to that path fail with it, and nullopt lets it go ahead.
    // Here every write fails except the one to the last good copy.
    vesk::setFileWriteFaultInjector([&](const QString& path) -> std::optional<QString> {
        if (path == copy)
            return std::nullopt;
        return QStringLiteral("No space left on device");
    });
    // Both changes fail, so the file keeps {"before": 1}. The copy must still match the file, even
    // though its own writes are allowed.
    defaults.setBool("during", true);
    defaults.removeObject("before");
    // An empty injector removes the fault, so later writes reach the disk again.
    vesk::setFileWriteFaultInjector({});
    // The handler hears about each of the two failed changes, but the log warns only once for the
    // run of failures.
    EXPECT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures.value(0).startsWith(defaults.filePath())) << failures.value(0).toStdString();
    EXPECT_EQ(log.count("Could not save the settings — file=" + defaults.filePath()), 1) << "told once";
    EXPECT_EQ(fileContents(defaults.filePath()), (QJsonObject{{"before", 1}})) << "the file is unchanged";
    EXPECT_EQ(fileContents(copy), (QJsonObject{{"before", 1}})) << "the copy holds what was last saved";

    // Once there is room again, the next write brings the file up to date.
    defaults.setBool("after", true);
    // The save writes the whole in-memory state, so the earlier removal of "before" and the value
    // "during" reach the file together with "after". A successful save adds no new failure.
    EXPECT_EQ(failures.size(), 2);
    EXPECT_EQ(fileContents(defaults.filePath()), (QJsonObject{{"during", true}, {"after", true}}));
}

TEST(UserDefaults, OnAFullDiskTheFileKeepsWhatWasSavedAndTheRetryWritesTheRestOnceThereIsRoom)
{
    // A real 512 KiB file system is needed to run out of space. Where one cannot be mounted, the
    // test is skipped rather than failed.
    vesk::test::SmallTmpfs disk(512 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "a small file system is needed to fill up: " << disk.error().toStdString();
    UserDefaults defaults("settings", disk.filePath({}));
    defaults.setString("vesk.language", "fr");
    const QString copy = UserDefaults::lastGoodCopyPath(defaults.filePath());
    // One page left: enough for QSettings' lock file, not for the settings.
    ASSERT_TRUE(disk.fill(4096));
    int failures = 0;
    defaults.setWriteFailureHandler([&](const QString&) { ++failures; });

    defaults.setString("vesk.language", "it");
    // At least one failure is reported; retries while the disk stays full may report more, so the
    // count is not exact.
    EXPECT_GE(failures, 1);
    EXPECT_EQ(fileContents(defaults.filePath()), (QJsonObject{{"vesk.language", "fr"}}));
    EXPECT_EQ(fileContents(copy), (QJsonObject{{"vesk.language", "fr"}}));
    // The failed save does not roll back memory, so reads return the newer value while both files
    // keep the older one.
    EXPECT_EQ(defaults.stringForKey("vesk.language"), "it") << "kept in memory";

    // No further change: the retry alone writes it once there is room.
    disk.free();
    // The wait lasts up to 10000 ms while events are processed, with no further set call, so only
    // a retry from the instance itself can update the copy.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileContents(copy) == QJsonObject{{"vesk.language", "it"}}; }, 10000));
    EXPECT_EQ(fileContents(defaults.filePath()), (QJsonObject{{"vesk.language", "it"}}));
    // A fresh instance reads the directory again, which proves the value reached the file and is
    // not only held in memory.
    EXPECT_EQ(UserDefaults("settings", disk.filePath({})).stringForKey("vesk.language"), "it");
}

TEST(UserDefaults, EverySaveKeepsALastGoodCopyThatAnUnreadableFileIsRestoredFrom)
{
    QTemporaryDir root;
    const QString path = root.filePath("settings.json");
    const QString copy = UserDefaults::lastGoodCopyPath(path);
    {
        UserDefaults defaults("settings", root.path());
        defaults.setBool("vesk.analyticsEnabled", false);
        defaults.setString("vesk.language", "fr");
        // Each save refreshes the copy too, so after the two writes it equals the file.
        EXPECT_EQ(fileContents(copy), fileContents(path));
    }
    // A trailing 0xff byte after otherwise valid JSON makes the file unreadable while its saved
    // text stays intact, which forces the restore path.
    writeFile(path, R"({"vesk.analyticsEnabled": false, "vesk.language": "fr"})" + QByteArray(1, '\xff'));
    vesk::test::LogCapture log;

    UserDefaults defaults("settings", root.path());
    EXPECT_EQ(defaults.dictionaryRepresentation(),
              (QVariantMap{{"vesk.analyticsEnabled", false}, {"vesk.language", "fr"}}));
    // Restoring from the copy counts as a successful read, so readFailure stays empty. The damaged
    // file is still moved aside, and one warning names the copy.
    EXPECT_EQ(defaults.readFailure(), std::nullopt);
    EXPECT_EQ(QDir(root.path()).entryList({"settings.json.unreadable-*"}, QDir::Files).size(), 1);
    const QStringList warnings = log.categoryMessages("UserDefaults");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.at(0).contains("restored the last good copy")) << warnings.at(0).toStdString();
    EXPECT_TRUE(warnings.at(0).contains("copy=" + copy)) << warnings.at(0).toStdString();
}

// Empty, whitespace-only and missing files all count as lost when a last good copy exists, unlike
// the empty file without a copy above. Values come from the copy and nothing is moved aside. The
// next write puts the restored values plus the new one into both the file and the copy.
TEST(UserDefaults, AnEmptyOrMissingFileBesideItsLastGoodCopyIsRestoredFromTheCopy)
{
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> losses{
        {"an empty file", [](const QString& path) { writeFile(path, ""); }},
        {"a file of white space", [](const QString& path) { writeFile(path, " \n"); }},
        {"a missing file", [](const QString& path) { QFile::remove(path); }},
    };
    for (const auto& [name, lose] : losses) {
        QTemporaryDir root;
        const QString path = root.filePath("settings.json");
        const QString copy = UserDefaults::lastGoodCopyPath(path);
        {
            UserDefaults defaults("settings", root.path());
            defaults.setBool("vesk.analyticsEnabled", false);
            defaults.setString("vesk.language", "fr");
        }
        lose(path);
        vesk::test::LogCapture log;

        const QVariantMap saved{{"vesk.analyticsEnabled", false}, {"vesk.language", "fr"}};
        {
            UserDefaults defaults("settings", root.path());
            EXPECT_EQ(defaults.dictionaryRepresentation(), saved) << name;
            EXPECT_EQ(defaults.readFailure(), std::nullopt) << name;
            const QStringList warnings = log.categoryMessages("UserDefaults");
            ASSERT_EQ(warnings.size(), 1) << name;
            EXPECT_TRUE(warnings.at(0).startsWith("Restored the settings from the last good copy — file=" + path))
                << warnings.at(0).toStdString();
            EXPECT_TRUE(warnings.at(0).contains("copy=" + copy)) << warnings.at(0).toStdString();
            // The next write keeps what was restored, in the file and in the copy.
            defaults.setInteger("vesk.defaultDurationSeconds", 1200);
        }
        QJsonObject expected = QJsonObject::fromVariantMap(saved);
        expected.insert("vesk.defaultDurationSeconds", 1200);
        EXPECT_EQ(fileContents(path), expected) << name;
        EXPECT_EQ(fileContents(copy), expected) << name;
        EXPECT_TRUE(QDir(root.path()).entryList({"settings.json.unreadable-*"}, QDir::Files).isEmpty()) << name;
    }
}

// If the copy cannot stand in either (an empty copy, or one cut off mid-value), the domain starts
// empty. readFailure then starts with why the file was unusable and also mentions the copy, and
// the first warning says the defaults are used.
TEST(UserDefaults, AnEmptyOrMissingFileWhoseCopyCannotBeReadEitherStartsEmptyAndSaysWhy)
{
    const std::vector<std::tuple<const char*, std::optional<QByteArray>, QByteArray, const char*>> cases{
        {"no file, an empty copy", std::nullopt, "", "the file is missing"},
        {"an empty file, a damaged copy", QByteArray(""), "{\"vesk.analyticsEnabled\": fal", "the file is empty"},
    };
    for (const auto& [name, fileContentsBefore, copyContents, reason] : cases) {
        QTemporaryDir root;
        const QString path = root.filePath("settings.json");
        if (fileContentsBefore)
            writeFile(path, *fileContentsBefore);
        writeFile(UserDefaults::lastGoodCopyPath(path), copyContents);
        vesk::test::LogCapture log;

        UserDefaults defaults("settings", root.path());
        EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty()) << name;
        ASSERT_TRUE(defaults.readFailure().has_value()) << name;
        EXPECT_TRUE(defaults.readFailure()->startsWith(reason)) << defaults.readFailure()->toStdString();
        EXPECT_TRUE(defaults.readFailure()->contains("the last good copy")) << defaults.readFailure()->toStdString();
        EXPECT_TRUE(log.categoryMessages("UserDefaults").value(0).contains("starting from the defaults")) << name;
    }
}

// Invalid JSON ("[1") with an unreadable copy or with no copy at all is reported the same way:
// readFailure starts with "not valid JSON" and still refers to the last good copy.
TEST(UserDefaults, WithoutAReadableFileOrCopyTheDomainStartsEmptyAndSaysWhy)
{
    const std::vector<std::pair<const char*, std::optional<QByteArray>>> copies{
        {"an unreadable copy", QByteArray("{\"vesk.flag\": tru")},
        {"no copy", std::nullopt},
    };
    for (const auto& [name, copyContents] : copies) {
        QTemporaryDir root;
        const QString path = root.filePath("settings.json");
        writeFile(path, "[1");
        if (copyContents)
            writeFile(UserDefaults::lastGoodCopyPath(path), *copyContents);
        vesk::test::LogCapture log;

        UserDefaults defaults("settings", root.path());
        EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty()) << name;
        ASSERT_TRUE(defaults.readFailure().has_value()) << name;
        EXPECT_TRUE(defaults.readFailure()->startsWith("not valid JSON")) << defaults.readFailure()->toStdString();
        EXPECT_TRUE(defaults.readFailure()->contains("the last good copy")) << defaults.readFailure()->toStdString();
        EXPECT_TRUE(log.categoryMessages("UserDefaults").value(0).contains("starting from the defaults")) << name;
    }

    // A first start has nothing to read and nothing lost.
    QTemporaryDir fresh;
    EXPECT_EQ(UserDefaults("settings", fresh.path()).readFailure(), std::nullopt);
}

// Loading a readable file that has no copy creates the copy at once. A later failed write of the
// copy is reported once with the copy's path, while the main file still updates and the copy keeps
// its earlier contents whole.
TEST(UserDefaults, AFileWithoutACopyGetsOneAndACopyThatCannotBeWrittenIsReported)
{
    QTemporaryDir root;
    const QString path = root.filePath("settings.json");
    const QString copy = UserDefaults::lastGoodCopyPath(path);
    writeFile(path, R"({"vesk.language": "it"})");
    UserDefaults defaults("settings", root.path());
    EXPECT_EQ(fileContents(copy), (QJsonObject{{"vesk.language", "it"}}));

    QStringList failures;
    defaults.setWriteFailureHandler([&](const QString& failure) { failures.append(failure); });
    vesk::setFileWriteFaultInjector([copy](const QString& written) {
        return written == copy ? std::optional<QString>("No space left on device") : std::nullopt;
    });
    defaults.setString("vesk.language", "es");
    vesk::setFileWriteFaultInjector({});
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.at(0).contains(copy)) << failures.at(0).toStdString();
    EXPECT_EQ(fileContents(copy), (QJsonObject{{"vesk.language", "it"}})) << "the copy is whole or unchanged";
    EXPECT_EQ(fileContents(path), (QJsonObject{{"vesk.language", "es"}}));
}
