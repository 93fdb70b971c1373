// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/DefaultsDomainsFile.h"

#include "SmallTmpfs.h"
#include "core/FileIO.h"
#include "core/ManualScheduler.h"
#include "platform/simulated/DesktopCommandRunner.h"
#include "platform/simulated/DesktopScenario.h"
#include "platform/simulated/SimulatedDesktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::platform;

namespace {

// Checks that DefaultsDomainsFile writes every change of a DefaultsDomains store into a JSON file
// at once, keeping each value's type, and that a store attached later loads that file. Each test
// works in a fresh temporary folder, and stored() decodes the file the way a new desktop would.
// Through SimulatedDesktop the file outlives a crash, so a scenario's defaults only seed a missing
// or unreadable file, and an unreadable one is first moved aside. A failed write leaves the old
// file whole, and the next change or a retry writes the full state.
const QString kDock = QStringLiteral("com.apple.dock");

class DefaultsDomainsFileTest : public ::testing::Test {
protected:
    // The injector is set through a free function and outlives the fixture, so a test that stopped
    // before clearing it would otherwise fail every write in the tests after it.
    void TearDown() override { setFileWriteFaultInjector({}); }

    QString file() const { return folder.filePath("desktop/defaults-domains.json"); }

    // What a desktop built now over the file would hold.
    std::map<QString, QVariantMap> stored() const
    {
        // A file that cannot be read fails the test; one that cannot be decoded gives an empty
        // map, so lookups and comparisons on it fail instead of matching.
        const InputFileContents contents = readInputFile(file());
        EXPECT_TRUE(contents.ok()) << contents.error.toStdString();
        return DefaultsDomainsFile::decode(contents.data).value_or(std::map<QString, QVariantMap>{});
    }

    // One 1440 by 900 display with the given map as the Dock's domain; applyScenario only stores
    // these defaults when the file holds none yet.
    static DesktopScenario scenarioWithDock(const QVariantMap& dock)
    {
        DesktopScenario scenario;
        scenario.displays = {DisplaySpec{}};
        scenario.displays[0].bounds = QRectF(0, 0, 1440, 900);
        scenario.defaults[kDock] = dock;
        return scenario;
    }

    // Created anew for each test and removed with it, so no file is left over from an earlier
    // test.
    QTemporaryDir folder;
    ManualScheduler scheduler;
};

TEST_F(DefaultsDomainsFileTest, EveryChangeIsInTheFileWithItsType)
{
    DefaultsDomains domains;
    DefaultsDomainsFile kept(domains);
    // No file exists yet, so nothing is loaded and keepInFile answers false; the true answer
    // further down comes once the file is there.
    EXPECT_FALSE(kept.keepInFile(file()));
    domains.setValue(kDock, "autohide", true);
    domains.setValue(kDock, "autohide-delay", 1000.0);
    domains.setValue(kDock, "tilesize", qlonglong(48));
    domains.setValue("com.apple.screencapture", "location", QStringLiteral("~/Pictures"));
    domains.setValue("com.apple.screencapture", "show-thumbnail", false);
    // Removing a key that exists answers true, and the removal is written through like any set.
    EXPECT_TRUE(domains.remove("com.apple.screencapture", "show-thumbnail"));

    const std::map<QString, QVariantMap> expected{
        {kDock, {{"autohide", true}, {"autohide-delay", 1000.0}, {"tilesize", qlonglong(48)}}},
        {"com.apple.screencapture", {{"location", QStringLiteral("~/Pictures")}}}};
    const std::map<QString, QVariantMap> inFile = stored();
    EXPECT_EQ(inFile, expected);
    // A whole real number stays a real number, and an integer an integer.
    EXPECT_EQ(inFile.at(kDock).value("autohide-delay").typeId(), QMetaType::Double);
    EXPECT_EQ(inFile.at(kDock).value("tilesize").typeId(), QMetaType::LongLong);

    DefaultsDomains later;
    DefaultsDomainsFile keptLater(later);
    // A second store attached to the same file loads all of it, values and types alike.
    EXPECT_TRUE(keptLater.keepInFile(file()));
    EXPECT_EQ(later.domainNames(), (QStringList{"com.apple.dock", "com.apple.screencapture"}));
    EXPECT_EQ(later.domain(kDock), expected.at(kDock));

    // The later store's changes are written too, so dropping the whole domain leaves no Dock entry
    // in the file.
    EXPECT_TRUE(later.removeDomain(kDock));
    EXPECT_EQ(stored().count(kDock), 0u);
}

// The next desktop over the file is the same machine: what a killed Vesk
// changed is still changed there, whatever the scenario says.
TEST_F(DefaultsDomainsFileTest, AScenariosDomainsAreOnlyTheFirstState)
{
    {
        SimulatedDesktop desktop(scheduler, folder.filePath("desktop"));
        // First run over an empty folder: there is no file to load, so the scenario's Dock map is
        // what gets stored.
        EXPECT_FALSE(desktop.keepDefaultsDomainsIn(file()));
        ASSERT_TRUE(desktop.applyScenario(scenarioWithDock({{"autohide", false}})).isEmpty());
        EXPECT_EQ(stored().at(kDock), (QVariantMap{{"autohide", false}}));
        // The defaults tool changes the store, and so the file, behind the scenario's back.
        EXPECT_EQ(desktop.commandRunner()
                      .run(DesktopCommandRunner::defaultsPath, {"write", kDock, "autohide", "-bool", "true"})
                      .exitStatus,
                  0);
        // The desktop's process ends with no orderly shutdown, so only what was already written
        // survives.
        desktop.crashOwnProcess();
    }
    SimulatedDesktop desktop(scheduler, folder.filePath("desktop"));
    // The file from the first run exists, so it is loaded, and the scenario's autohide false and
    // tilesize 64 are both ignored.
    EXPECT_TRUE(desktop.keepDefaultsDomainsIn(file()));
    ASSERT_TRUE(desktop.applyScenario(scenarioWithDock({{"autohide", false}, {"tilesize", 64}})).isEmpty());
    EXPECT_EQ(desktop.defaults().domain(kDock), (QVariantMap{{"autohide", true}}));
    EXPECT_EQ(desktop.appliedDockPreferences(), (QVariantMap{{"autohide", true}}))
        << "the running Dock started with them";
}

TEST_F(DefaultsDomainsFileTest, AnUnreadableFileIsMovedAsideAndTheScenarioSeedsANewOne)
{
    QDir().mkpath(folder.filePath("desktop"));
    // Malformed JSON and well-formed JSON in this plain shape both end up moved aside in the same
    // way.
    for (const QByteArray& content :
         {QByteArray("{not json"), QByteArray(R"({"com.apple.dock": {"autohide": true}})")}) {
        SCOPED_TRACE(content.toStdString());
        // Each pass starts from an empty desktop folder, so exactly one moved-aside file can be
        // found.
        QDir(folder.filePath("desktop")).removeRecursively();
        QDir().mkpath(folder.filePath("desktop"));
        // The write must report no error, so the content is in place before the desktop starts.
        ASSERT_FALSE(writeFileAtomically(file(), content));

        SimulatedDesktop desktop(scheduler, folder.filePath("desktop"));
        // The unreadable file counts as no file: the answer is false and the scenario seeds a new
        // one.
        EXPECT_FALSE(desktop.keepDefaultsDomainsIn(file()));
        ASSERT_TRUE(desktop.applyScenario(scenarioWithDock({{"autohide", false}})).isEmpty());
        EXPECT_EQ(desktop.defaults().domain(kDock), (QVariantMap{{"autohide", false}}));
        EXPECT_EQ(stored().at(kDock), (QVariantMap{{"autohide", false}}));

        // The moved-aside copy keeps the file name with a suffix after .unreadable-, which is
        // matched here by pattern.
        const QStringList aside =
            QDir(folder.filePath("desktop")).entryList({"defaults-domains.json.unreadable-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        QFile kept(QDir(folder.filePath("desktop")).filePath(aside[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), content) << "nothing is written over it";
    }
}

TEST_F(DefaultsDomainsFileTest, AFailedWriteKeepsTheValueAndTheNextChangeWritesEverything)
{
    DefaultsDomains domains;
    DefaultsDomainsFile kept(domains);
    // The answer is not used; no file exists yet.
    kept.keepInFile(file());
    domains.setValue(kDock, "autohide", false);

    // From here every write, to any path, fails with this message.
    setFileWriteFaultInjector([](const QString&) { return std::optional<QString>("No space left on device"); });
    domains.setValue(kDock, "autohide", true);
    // The store holds the new value even though writing it failed.
    EXPECT_EQ(domains.value(kDock, "autohide"), QVariant(true));
    EXPECT_EQ(stored().at(kDock), (QVariantMap{{"autohide", false}})) << "the file is whole, as it was";

    setFileWriteFaultInjector({});
    // With writes working again, this one change writes the whole store, so the earlier unwritten
    // autohide true reaches the file as well.
    domains.setValue(kDock, "mcx-expose-disabled", true);
    EXPECT_EQ(stored().at(kDock), (QVariantMap{{"autohide", true}, {"mcx-expose-disabled", true}}));
}

} // namespace

TEST_F(DefaultsDomainsFileTest, OnAFullDiskTheFileStaysWholeAndTheRetryWritesTheChangeOnceThereIsRoom)
{
    // A 512 KiB file system that can be filled; where it cannot be mounted, the test is skipped.
    test::SmallTmpfs disk(512 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "a small file system is needed to fill up: " << disk.error().toStdString();
    const QString path = disk.filePath("desktop/defaults-domains.json");
    // There is no read check here: an emptied or cut file would make decode return no value, which
    // the assertions below catch.
    const auto inFile = [&path] { return DefaultsDomainsFile::decode(readInputFile(path).data); };
    DefaultsDomains domains;
    DefaultsDomainsFile kept(domains);
    kept.keepInFile(path);
    domains.setValue(kDock, "autohide", false);
    // From here no write has room.
    ASSERT_TRUE(disk.fill());

    domains.setValue(kDock, "autohide", true);
    // The failed write is remembered as still owed.
    EXPECT_TRUE(kept.hasUnwrittenChanges());
    ASSERT_TRUE(inFile().has_value()) << "the file is whole, not emptied";
    EXPECT_EQ(inFile()->at(kDock), (QVariantMap{{"autohide", false}}));

    // No further change: the retry alone writes it once there is room.
    disk.free();
    // qWaitFor runs the Qt event loop for up to 10000 ms, and the test never changes the store
    // again, so the write has to come from the retry alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !kept.hasUnwrittenChanges(); }, 10000));
    ASSERT_TRUE(inFile().has_value());
    EXPECT_EQ(inFile()->at(kDock), (QVariantMap{{"autohide", true}}));
}
