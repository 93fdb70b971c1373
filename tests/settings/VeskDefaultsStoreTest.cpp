// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/VeskDefaultsStore.h"

#include "LogCapture.h"

#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;
using Style = VeskDefaultsStore::WormveskStylePreference;

namespace {

// Tests the settings store over a defaults domain kept in a temporary directory: the defaults of
// an empty domain, the one-time switch-off of sound, how stored values are checked and fall back,
// write-through and change signals for each property, which assignments are logged, per-screen
// function overrides, and recovery when the settings file is damaged, emptied or removed.
// makeStore builds a store over the current defaults object with a fixed preferred-language list;
// relaunch swaps that object for a new one over the same files, so a store made after it reads
// what is on disk. The recovery tests rely on a last-good copy beside the settings file and expect
// analytics to stay off whenever the stored choice cannot be read.
class VeskDefaultsStoreTest : public ::testing::Test {
protected:
    // The default list starts with Swiss German; the logging test passes a list whose first
    // language resolves to nothing, so the system choice falls through to French.
    std::unique_ptr<VeskDefaultsStore> makeStore(QStringList preferred = {"de-CH", "en-US"})
    {
        return std::make_unique<VeskDefaultsStore>(*defaults, [preferred] { return preferred; });
    }

    // A new process: a fresh domain object over the same files.
    void relaunch()
    {
        // The old domain object is released before the new one opens the same files.
        defaults.reset();
        defaults = std::make_unique<UserDefaults>(UserDefaults::standardSuiteName, root.path());
    }

    // Only lines from the store's own log category, so messages from the defaults layer do not
    // disturb the comparisons.
    QStringList storeLog() const { return log.messages("VeskDefaultsStore"); }

    // One byte of the file goes bad, as on a failing disk.
    static void spoilOneByte(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
        ASSERT_TRUE(file.seek(0));
        // Overwriting the first byte with 0xFF keeps the file's size but stops it parsing; a later
        // test expects the reason "not valid JSON" for this.
        ASSERT_TRUE(file.putChar('\xff'));
    }

    QTemporaryDir root;
    // Declared after root, so the temporary directory exists when the domain is opened on it.
    std::unique_ptr<UserDefaults> defaults =
        std::make_unique<UserDefaults>(UserDefaults::standardSuiteName, root.path());
    test::LogCapture log;
};

} // namespace

TEST_F(VeskDefaultsStoreTest, AnEmptyDomainReadsEveryDefaultAndWritesOnlyTheSoundMigration)
{
    const auto store = makeStore();
    // 900 seconds is the first duration choice, 15 minutes.
    EXPECT_EQ(store->defaultDurationSeconds(), 900);
    EXPECT_FALSE(store->defaultHardcoreOn());
    EXPECT_EQ(store->language(), VeskLanguage::system);
    EXPECT_FALSE(store->soundEnabled());
    EXPECT_FALSE(store->reducedMotion());
    EXPECT_EQ(store->wormveskStyle(), Style::system);
    EXPECT_EQ(store->stageVeskAgingMinutes(), 5);
    EXPECT_TRUE(store->screenFunctionOverrides().empty());
    EXPECT_TRUE(store->analyticsEnabled());
    EXPECT_FALSE(store->analyticsNoticeShown());
    EXPECT_TRUE(store->autoCheckForUpdates());
    EXPECT_FALSE(store->autoInstallUpdates());

    // Reading every default writes nothing except the sound key set off and the flag that marks
    // its migration as done.
    EXPECT_EQ(defaults->dictionaryRepresentation(),
              (QVariantMap{{"vesk.soundEnabled", false}, {"vesk.soundDefaultMigratedV1", true}}));
    EXPECT_TRUE(storeLog().isEmpty());
}

TEST_F(VeskDefaultsStoreTest, SoundIsSwitchedOffOnceThenTheUsersChoiceIsKept)
{
    // A true stored before the migration has run is switched off once by the first store built.
    defaults->setBool("vesk.soundEnabled", true);
    {
        const auto store = makeStore();
        EXPECT_FALSE(store->soundEnabled());
        EXPECT_FALSE(defaults->boolForKey("vesk.soundEnabled"));
        EXPECT_TRUE(defaults->boolForKey("vesk.soundDefaultMigratedV1"));
        store->setSoundEnabled(true);
    }
    relaunch();
    // After a relaunch the flag is still set, so the user's later true is kept rather than
    // switched off again.
    EXPECT_TRUE(makeStore()->soundEnabled());

    // Migrated, but the sound key itself is gone: off.
    defaults->removeObject("vesk.soundEnabled");
    EXPECT_FALSE(makeStore()->soundEnabled());
    EXPECT_FALSE(defaults->objectExists("vesk.soundEnabled"));
}

TEST_F(VeskDefaultsStoreTest, StoredValuesAndTheirFallbacks)
{
    struct Case {
        const char* key;
        QVariant stored;
        const char* property;
        QVariant expected;
    };
    // Durations and aging minutes must be stored as numbers with a whole value: the string "1800",
    // a bool or 90.5 fall back to 900 and 5, while 1800.0 is accepted. A negative duration falls
    // back, yet 0 stays unlimited; for aging minutes 0 and -1 both fall back to 5. Language and
    // style codes must match exactly, so "DE" and the unknown "ru" and "neon" read as system.
    const std::vector<Case> cases{
        {"vesk.defaultDurationSeconds", 1800, "defaultDurationSeconds", qint64(1800)},
        // "Unbegrenzt" stays unlimited across a relaunch.
        {"vesk.defaultDurationSeconds", 0, "defaultDurationSeconds", qint64(0)},
        {"vesk.defaultDurationSeconds", -30, "defaultDurationSeconds", qint64(900)},
        {"vesk.defaultDurationSeconds", "soon", "defaultDurationSeconds", qint64(900)},
        // A value of another type is no duration, whatever it would convert to.
        {"vesk.defaultDurationSeconds", true, "defaultDurationSeconds", qint64(900)},
        {"vesk.defaultDurationSeconds", "1800", "defaultDurationSeconds", qint64(900)},
        {"vesk.defaultDurationSeconds", 90.5, "defaultDurationSeconds", qint64(900)},
        {"vesk.defaultDurationSeconds", 1800.0, "defaultDurationSeconds", qint64(1800)},
        {"vesk.stageVeskAgingMinutes", true, "stageVeskAgingMinutes", qint64(5)},
        {"vesk.stageVeskAgingMinutes", 12, "stageVeskAgingMinutes", qint64(12)},
        {"vesk.stageVeskAgingMinutes", 0, "stageVeskAgingMinutes", qint64(5)},
        {"vesk.stageVeskAgingMinutes", -1, "stageVeskAgingMinutes", qint64(5)},
        {"vesk.language", "fr", "language", QVariant::fromValue(VeskLanguage::french)},
        {"vesk.language", "ru", "language", QVariant::fromValue(VeskLanguage::system)},
        {"vesk.language", "DE", "language", QVariant::fromValue(VeskLanguage::system)},
        {"vesk.language", 3, "language", QVariant::fromValue(VeskLanguage::system)},
        {"vesk.wormveskStyle", "solar", "wormveskStyle", QVariant::fromValue(Style::solar)},
        {"vesk.wormveskStyle", "neon", "wormveskStyle", QVariant::fromValue(Style::system)},
        {"vesk.defaultHardcoreOn", true, "defaultHardcoreOn", true},
        {"vesk.reducedMotion", true, "reducedMotion", true},
        {"vesk.analyticsEnabled", false, "analyticsEnabled", false},
        {"vesk.analyticsNoticeShown", true, "analyticsNoticeShown", true},
        {"vesk.autoCheckForUpdates", false, "autoCheckForUpdates", false},
        {"vesk.autoInstallUpdates", true, "autoInstallUpdates", true},
        {"vesk.screenFunctionOverrides", QVariantList{"2:targetMode", "1:controlBar"}, "screenFunctionOverrides",
         QVariant::fromValue(std::set<QString>{"1:controlBar", "2:targetMode"})},
        {"vesk.screenFunctionOverrides", QVariantList{"2:targetMode", 7}, "screenFunctionOverrides",
         QVariant::fromValue(std::set<QString>{})},
        {"vesk.screenFunctionOverrides", "2:targetMode", "screenFunctionOverrides",
         QVariant::fromValue(std::set<QString>{})},
    };
    for (const Case& c : cases) {
        // Each case writes its key and then removes it, so the next case meets only its own stored
        // value.
        defaults->setObject(c.key, c.stored);
        const auto store = makeStore();
        // Properties are read by name through the Qt meta-object, so one loop covers every
        // setting.
        EXPECT_EQ(store->property(c.property), c.expected) << c.key << " = " << c.stored.toString().toStdString();
        defaults->removeObject(c.key);
    }
}

TEST_F(VeskDefaultsStoreTest, AssignmentsWriteThroughAndNotifyOnlyOnChange)
{
    struct Case {
        const char* property;
        const char* key;
        QVariant value;
        QVariant stored;
    };
    // Setters store what they are given without the read-side checks: -3 aging minutes is written
    // as is. Enums are written as their code, and the override set as a sorted list.
    const std::vector<Case> cases{
        {"defaultDurationSeconds", "vesk.defaultDurationSeconds", qint64(0), qint64(0)},
        {"defaultHardcoreOn", "vesk.defaultHardcoreOn", true, true},
        {"language", "vesk.language", QVariant::fromValue(VeskLanguage::italian), "it"},
        {"soundEnabled", "vesk.soundEnabled", true, true},
        {"reducedMotion", "vesk.reducedMotion", true, true},
        {"wormveskStyle", "vesk.wormveskStyle", QVariant::fromValue(Style::cosmic), "cosmic"},
        {"stageVeskAgingMinutes", "vesk.stageVeskAgingMinutes", qint64(-3), qint64(-3)},
        {"analyticsEnabled", "vesk.analyticsEnabled", false, false},
        {"analyticsNoticeShown", "vesk.analyticsNoticeShown", true, true},
        {"autoCheckForUpdates", "vesk.autoCheckForUpdates", false, false},
        {"autoInstallUpdates", "vesk.autoInstallUpdates", true, true},
        {"screenFunctionOverrides", "vesk.screenFunctionOverrides",
         QVariant::fromValue(std::set<QString>{"3:appsBar", "1:targetMode"}),
         QVariantList{"1:targetMode", "3:appsBar"}},
    };
    const auto store = makeStore();
    // The cases must match the number of properties the store declares itself (the offset leaves
    // out those inherited from QObject), so a new property without a case fails here.
    ASSERT_EQ(store->metaObject()->propertyCount() - store->metaObject()->propertyOffset(),
              static_cast<int>(cases.size()));
    for (const Case& c : cases) {
        const QMetaProperty property = store->metaObject()->property(store->metaObject()->indexOfProperty(c.property));
        // The spy listens on whichever notify signal this property declares.
        QSignalSpy changed(store.get(), property.notifySignal());
        ASSERT_TRUE(store->setProperty(c.property, c.value)) << c.property;
        EXPECT_EQ(changed.count(), 1) << c.property;
        EXPECT_EQ(store->property(c.property), c.value) << c.property;
        EXPECT_EQ(defaults->object(c.key), c.stored) << c.property;

        // The same value again: written again, nobody notified.
        defaults->removeObject(c.key);
        store->setProperty(c.property, c.value);
        EXPECT_EQ(changed.count(), 1) << c.property;
        EXPECT_EQ(defaults->object(c.key), c.stored) << c.property;
    }
}

TEST_F(VeskDefaultsStoreTest, FourSettingsLogEveryAssignment)
{
    // Portuguese resolves to no supported language, so the system choice resolves to French from
    // the second entry.
    const auto store = makeStore({"pt-BR", "fr-FR"});
    store->setLanguage(VeskLanguage::system);
    store->setLanguage(VeskLanguage::spanish);
    store->setAnalyticsEnabled(true);
    store->setAnalyticsEnabled(false);
    store->setAutoCheckForUpdates(true);
    store->setAutoInstallUpdates(false);
    store->setSoundEnabled(true);
    store->setDefaultDurationSeconds(60);
    // Only language, analytics and the two update switches are logged, each assignment even when
    // it leaves the default in place, as with auto-install set to false; the sound and duration
    // setters add no line.
    EXPECT_EQ(storeLog(), (QStringList{
                              "UI language changed — selected=system, resolved=fr",
                              "UI language changed — selected=es, resolved=es",
                              "Analytics preference changed — enabled=true",
                              "Analytics preference changed — enabled=false",
                              "Auto-check for updates changed — enabled=true",
                              "Auto-install updates changed — enabled=false",
                          }));
}

TEST_F(VeskDefaultsStoreTest, ScreenFunctionsFollowTheirDefaultsAndOverrides)
{
    const auto store = makeStore();
    const quint32 mainDisplay = 1;
    const quint32 secondDisplay = 2;
    // By default every function is on for the main display, while on another display only the apps
    // bar is.
    for (VeskScreenFunction function : allCases<VeskScreenFunction>()) {
        EXPECT_TRUE(store->isScreenFunctionEnabled(function, mainDisplay, true)) << toRaw(function).toStdString();
        EXPECT_EQ(store->isScreenFunctionEnabled(function, secondDisplay, false),
                  function == VeskScreenFunction::appsBar)
            << toRaw(function).toStdString();
    }

    struct Step {
        bool enabled;
        VeskScreenFunction function;
        quint32 display;
        bool isMain;
        std::set<QString> overridesAfter;
    };
    // An override is kept only while the wanted state differs from the default: step 0 stores
    // 2:targetMode and step 1 adds no duplicate; steps 2 and 3 store switch-offs of functions on
    // by default; steps 4 and 5 return to the default and drop the token; step 6 asks for the
    // default, so nothing is stored.
    const std::vector<Step> steps{
        {true, VeskScreenFunction::targetMode, secondDisplay, false, {"2:targetMode"}},
        {true, VeskScreenFunction::targetMode, secondDisplay, false, {"2:targetMode"}},
        {false, VeskScreenFunction::targetMode, mainDisplay, true, {"1:targetMode", "2:targetMode"}},
        {false, VeskScreenFunction::appsBar, secondDisplay, false, {"1:targetMode", "2:appsBar", "2:targetMode"}},
        {false, VeskScreenFunction::targetMode, secondDisplay, false, {"1:targetMode", "2:appsBar"}},
        {true, VeskScreenFunction::targetMode, mainDisplay, true, {"2:appsBar"}},
        {false, VeskScreenFunction::controlBar, secondDisplay, false, {"2:appsBar"}},
    };
    QSignalSpy changed(store.get(), &VeskDefaultsStore::screenFunctionOverridesChanged);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        store->setScreenFunction(step.enabled, step.function, step.display, step.isMain);
        EXPECT_EQ(store->screenFunctionOverrides(), step.overridesAfter) << "step " << i;
        EXPECT_EQ(store->isScreenFunctionEnabled(step.function, step.display, step.isMain), step.enabled)
            << "step " << i;
        // The stored list is compared as a set, since its order is not part of the check.
        const QStringList written = defaults->stringArrayForKey("vesk.screenFunctionOverrides").value_or(QStringList{});
        EXPECT_EQ(std::set<QString>(written.begin(), written.end()), step.overridesAfter) << "step " << i;
        // Every call notifies, changed or not.
        EXPECT_EQ(changed.count(), static_cast<int>(i + 1));
    }
    EXPECT_FALSE(store->isScreenFunctionEnabled(VeskScreenFunction::appsBar, secondDisplay, false));
    // The largest 32-bit display number is written unsigned and in full.
    EXPECT_EQ(VeskDefaultsStore::overrideToken(4294967295u, VeskScreenFunction::controlBar), "4294967295:controlBar");
}

TEST_F(VeskDefaultsStoreTest, SettingsSurviveARelaunch)
{
    {
        const auto store = makeStore();
        store->setDefaultDurationSeconds(0);
        store->setDefaultHardcoreOn(true);
        store->setLanguage(VeskLanguage::english);
        store->setSoundEnabled(true);
        store->setReducedMotion(true);
        store->setWormveskStyle(Style::solar);
        store->setStageVeskAgingMinutes(15);
        store->setAnalyticsEnabled(false);
        store->setAnalyticsNoticeShown(true);
        store->setAutoCheckForUpdates(false);
        store->setAutoInstallUpdates(true);
        store->setScreenFunction(true, VeskScreenFunction::controlBar, 5, false);
    }
    relaunch();
    const auto store = makeStore();
    EXPECT_EQ(store->defaultDurationSeconds(), 0);
    EXPECT_TRUE(store->defaultHardcoreOn());
    EXPECT_EQ(store->language(), VeskLanguage::english);
    EXPECT_TRUE(store->soundEnabled());
    EXPECT_TRUE(store->reducedMotion());
    EXPECT_EQ(store->wormveskStyle(), Style::solar);
    EXPECT_EQ(store->stageVeskAgingMinutes(), 15);
    EXPECT_FALSE(store->analyticsEnabled());
    EXPECT_TRUE(store->analyticsNoticeShown());
    EXPECT_FALSE(store->autoCheckForUpdates());
    EXPECT_TRUE(store->autoInstallUpdates());
    EXPECT_TRUE(store->isScreenFunctionEnabled(VeskScreenFunction::controlBar, 5, false));
}

TEST_F(VeskDefaultsStoreTest, AnotherInstanceSeesAChangeOnlyWhenBuiltAgain)
{
    // Each store reads the domain when it is built, so the second misses the first's change while
    // a newly built one sees it.
    const auto first = makeStore();
    const auto second = makeStore();
    first->setReducedMotion(true);
    EXPECT_FALSE(second->reducedMotion());
    EXPECT_TRUE(makeStore()->reducedMotion());
}

TEST_F(VeskDefaultsStoreTest, ABadByteInTheSettingsFileKeepsEverySettingFromTheLastGoodCopy)
{
    {
        const auto store = makeStore();
        store->setAnalyticsEnabled(false);
        store->setLanguage(VeskLanguage::french);
        store->setDefaultDurationSeconds(1800);
    }
    // Only the main file is damaged; its last-good copy still holds all three values.
    spoilOneByte(defaults->filePath());
    relaunch();

    const auto store = makeStore();
    EXPECT_FALSE(store->analyticsEnabled());
    EXPECT_EQ(store->language(), VeskLanguage::french);
    EXPECT_EQ(store->defaultDurationSeconds(), 1800);
}

TEST_F(VeskDefaultsStoreTest, AnEmptyOrMissingSettingsFileKeepsTheAnalyticsOptOutFromTheLastGoodCopy)
{
    // Each loss is tried once, with the file emptied or removed.
    const std::vector<std::pair<const char*, bool>> losses{{"emptied", true}, {"removed", false}};
    for (const auto& [name, emptied] : losses) {
        // The relaunch at the top lets the second round start from the files the first round left
        // behind.
        relaunch();
        {
            const auto store = makeStore();
            store->setAnalyticsEnabled(false);
            store->setLanguage(VeskLanguage::french);
        }
        QFile file(defaults->filePath());
        if (emptied)
            ASSERT_TRUE(file.resize(0)) << name;
        else
            ASSERT_TRUE(file.remove()) << name;
        relaunch();
        {
            const auto store = makeStore();
            EXPECT_FALSE(store->analyticsEnabled()) << name;
            EXPECT_EQ(store->language(), VeskLanguage::french) << name;
            // A write after recovery; once the main file is then removed, analytics stay off, so
            // the opt-out reached the copy as well.
            store->setReducedMotion(true);
        }
        // What was written since still holds the opt-out, the copy included.
        QFile::remove(defaults->filePath());
        relaunch();
        EXPECT_FALSE(makeStore()->analyticsEnabled()) << name;
        // Analytics go back on so the next round starts from the same state as the first.
        makeStore()->setAnalyticsEnabled(true);
    }
}

TEST_F(VeskDefaultsStoreTest, AMissingSettingsFileBesideAnEmptyCopyNeverSwitchesAnalyticsOn)
{
    makeStore()->setAnalyticsEnabled(false);
    QFile::remove(defaults->filePath());
    // An emptied copy beside the missing main file leaves no source for the opt-out; analytics
    // stay off and one log line says why.
    ASSERT_TRUE(QFile(UserDefaults::lastGoodCopyPath(defaults->filePath())).resize(0));
    relaunch();
    EXPECT_FALSE(makeStore()->analyticsEnabled());
    EXPECT_EQ(storeLog().filter("Settings could not be read; analytics stay off until switched on").size(), 1)
        << storeLog().join('\n').toStdString();
}

TEST_F(VeskDefaultsStoreTest, SettingsThatCannotBeReadAtAllNeverSwitchAnalyticsOn)
{
    makeStore()->setAnalyticsEnabled(false);
    spoilOneByte(defaults->filePath());
    spoilOneByte(UserDefaults::lastGoodCopyPath(defaults->filePath()));
    relaunch();
    {
        const auto store = makeStore();
        EXPECT_FALSE(store->analyticsEnabled());
        // Apart from analytics, every setting starts from its default.
        EXPECT_EQ(store->defaultDurationSeconds(), 900) << "the rest starts from the defaults";
        const QStringList lines = storeLog().filter("Settings could not be read");
        ASSERT_EQ(lines.size(), 1) << storeLog().join('\n').toStdString();
        // The line names the parse failure as its reason after the dash.
        EXPECT_TRUE(lines.at(0).startsWith("Settings could not be read; analytics stay off until switched on — "
                                           "reason=not valid JSON"))
            << lines.at(0).toStdString();
    }
    // The next launch reads the settings again, and analytics are still off
    // until the user switches them on.
    relaunch();
    // Analytics stay off over a further relaunch, and once switched on, that choice survives the
    // next one.
    EXPECT_FALSE(makeStore()->analyticsEnabled());
    makeStore()->setAnalyticsEnabled(true);
    relaunch();
    EXPECT_TRUE(makeStore()->analyticsEnabled());
}
