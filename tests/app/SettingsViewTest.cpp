// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsView.h"

#include "QtPrinters.h"
#include "app/ScreenFunctionTogglesView.h"
#include "app/ScreensSettingsView.h"
#include "core/AppVersion.h"
#include "core/ManualScheduler.h"
#include "core/UserDefaults.h"
#include "feedback/BugReportView.h"
#include "platform/simulated/DesktopScenario.h"
#include "platform/simulated/DesktopWorkspace.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "settings/ScreenFunctionToggleSource.h"
#include "settings/VeskDefaultsStore.h"
#include "ui/AppliedApplicationLook.h"
#include "ui/ToggleSwitch.h"
#include "ui/VeskTheme.h"
#include "update/SoftwareUpdateControlling.h"
#include "update/UpdatePanelProbe.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

class RecordingUpdates final : public SoftwareUpdateControlling {
public:
    bool canCheckForUpdates() const override { return canCheck; }
    void setCanCheckForUpdatesChangedHandler(std::function<void(bool)>) override { }
    void checkForUpdates() override { ++checks; }
    void setAutomaticallyChecksForUpdates(bool) override { ADD_FAILURE() << "the window never sets this"; }
    void setAutomaticallyDownloadsUpdates(bool) override { ADD_FAILURE() << "the window never sets this"; }
    const char* automaticUpdatesOffReason() const override { return offReason; }

    bool canCheck = true;
    const char* offReason = nullptr;
    int checks = 0;
};

// Each display is 1440 × 900 with its top at y 0. Passing x 1440 for the second one puts it just
// right of the first.
platform::DisplaySpec display(quint32 id, double x, const QString& name)
{
    platform::DisplaySpec spec;
    spec.displayID = id;
    spec.bounds = QRectF(x, 0, 1440, 900);
    spec.name = name;
    return spec;
}

// The settings window's view over a settings store in a fresh defaults
// folder, on a desktop with a built-in display (1, the main one) and an
// external one (2, "DELL U2720Q").
class SettingsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::DesktopScenario scenario;
        scenario.displays = {display(1, 0, QStringLiteral("Built-in Display")),
                             display(2, 1440, QStringLiteral("DELL U2720Q"))};
        ASSERT_TRUE(desktop_.applyScenario(scenario).isEmpty());
    }

    // Builds a fresh view over the shared store. The privacy argument defaults to a valid address,
    // so tests that pass an empty optional or an invalid URL check the case without the link.
    std::unique_ptr<SettingsView> makeView(std::optional<QUrl> privacy = QUrl("https://vesk.example/vesk-privacy"))
    {
        const platform::PlatformInterfaces& platform = interfaces_;
        return std::make_unique<SettingsView>(SettingsView::Services{
            store_,
            updates_,
            {network_, scheduler_, scheduler_, platform.workspace, platform.screens},
            std::move(privacy),
        });
    }

    // What a new process would read: the defaults folder as it is on disk now.
    std::optional<QVariant> storedValue(const QString& key) const
    {
        // Opens a new UserDefaults on the same folder instead of going through store_. A value
        // read here must already have been written to disk.
        return UserDefaults(QString::fromUtf8(UserDefaults::standardSuiteName), directory_.filePath("defaults"))
            .object(key);
    }

    // Finds a control by its object name, which the settings view sets to the defaults key. A
    // missing control is reported as a failure but still returned as null.
    template <typename Control>
    static Control* control(const SettingsView& view, const QString& key)
    {
        auto* found = view.findChild<Control*>(key);
        EXPECT_NE(found, nullptr) << key.toStdString();
        return found;
    }

    // Setting the index alone does not emit activated, and the view's write is driven by the
    // user-style activated signal. So both steps are done; a missing text stops the test before
    // setCurrentIndex(-1).
    static void choose(QComboBox* picker, const QString& text)
    {
        const int row = picker->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        picker->setCurrentIndex(row);
        emit picker->activated(row);
    }

    QTemporaryDir directory_;
    ManualScheduler scheduler_;
    platform::SimulatedDesktop desktop_{scheduler_, directory_.filePath("root")};
    platform::PlatformInterfaces interfaces_ = desktop_.interfaces();
    UserDefaults defaults_{QString::fromUtf8(UserDefaults::standardSuiteName), directory_.filePath("defaults")};
    // The store's preferred-languages source returns German, which is why the default labels below
    // are German.
    VeskDefaultsStore store_{defaults_, [] { return QStringList{QStringLiteral("de-DE")}; }};
    RecordingUpdates updates_;
    QNetworkAccessManager network_;
};

// One key per switch, with the value the fresh store shows before any click.
struct ToggleCase {
    const char* key;
    bool initial;
};

class SettingsViewToggleTest : public SettingsViewTest, public ::testing::WithParamInterface<ToggleCase> { };

// Each switch shows the stored default and writes the opposite to disk the
// moment it is clicked, and back again.
TEST_P(SettingsViewToggleTest, EachSwitchWritesItsKeyAtOnce)
{
    // Each parameter is a full defaults key; the first click must store the opposite of the
    // initial value and the second must store the initial value again.
    const auto view = makeView();
    const QString key = QString::fromLatin1(GetParam().key);
    ToggleSwitch* toggle = control<ToggleSwitch>(*view, key);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->isChecked(), GetParam().initial);

    toggle->click();
    EXPECT_EQ(storedValue(key).value_or(QVariant()).toBool(), !GetParam().initial);
    // mid(5) drops the five characters of "vesk.", so "vesk.soundEnabled" reads the store's
    // soundEnabled property.
    EXPECT_EQ(store_.property(key.mid(5).toLatin1()).toBool(), !GetParam().initial);

    toggle->click();
    EXPECT_EQ(storedValue(key).value_or(QVariant()).toBool(), GetParam().initial);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsViewToggleTest,
    ::testing::Values(ToggleCase{"vesk.defaultHardcoreOn", false}, ToggleCase{"vesk.autoCheckForUpdates", true},
                      ToggleCase{"vesk.autoInstallUpdates", false}, ToggleCase{"vesk.reducedMotion", false},
                      ToggleCase{"vesk.soundEnabled", false}, ToggleCase{"vesk.analyticsEnabled", true}),
    [](const ::testing::TestParamInfo<ToggleCase>& testCase) {
        // Test names use the key without its "vesk." prefix, for example "reducedMotion".
        return QString::fromLatin1(testCase.param.key).mid(5).toStdString();
    });

TEST_F(SettingsViewTest, PickersListTheirRowsAndWriteTheChosenValueAtOnce)
{
    const auto view = makeView();
    QComboBox* language = control<QComboBox>(*view, "vesk.language");
    QComboBox* duration = control<QComboBox>(*view, "vesk.defaultDurationSeconds");
    QComboBox* aging = control<QComboBox>(*view, "vesk.stageVeskAgingMinutes");
    ASSERT_TRUE(language && duration && aging);

    auto rows = [](QComboBox* picker) {
        QStringList texts;
        for (int row = 0; row < picker->count(); ++row)
            texts.append(picker->itemText(row));
        return texts;
    };
    // The row lists are checked in order, so a new row or a reordering fails the test.
    EXPECT_EQ(rows(language),
              QStringList({"System (Standard)", "Deutsch", "English", "Italiano", "Français", "Español"}));
    EXPECT_EQ(rows(duration), QStringList({"15 Min", "30 Min", "60 Min", "120 Min", "Unbegrenzt"}));
    EXPECT_EQ(rows(aging), QStringList({"3 Min", "5 Min", "10 Min", "15 Min"}));
    EXPECT_EQ(language->currentText(), "System (Standard)");
    EXPECT_EQ(duration->currentText(), "15 Min");
    EXPECT_EQ(aging->currentText(), "5 Min");

    choose(language, "English");
    // The "System (Standard)" row stores "system" rather than clearing the key. The check below
    // shows the stored value changes back explicitly.
    EXPECT_EQ(storedValue("vesk.language"), QVariant("en"));
    choose(language, "System (Standard)");
    EXPECT_EQ(storedValue("vesk.language"), QVariant("system"));

    // The unlimited row is stored as 0 seconds.
    choose(duration, "Unbegrenzt");
    EXPECT_EQ(storedValue("vesk.defaultDurationSeconds").value_or(QVariant()).toLongLong(), 0);
    choose(aging, "15 Min");
    EXPECT_EQ(storedValue("vesk.stageVeskAgingMinutes").value_or(QVariant()).toLongLong(), 15);

    // After a restart the unlimited default is still chosen, not the fallback.
    UserDefaults relaunched(QString::fromUtf8(UserDefaults::standardSuiteName), directory_.filePath("defaults"));
    VeskDefaultsStore relaunchedStore(relaunched);
    EXPECT_EQ(relaunchedStore.defaultDurationSeconds(), 0);
    EXPECT_EQ(relaunchedStore.stageVeskAgingMinutes(), 15);
}

TEST_F(SettingsViewTest, ControlsFollowChangesMadeElsewhere)
{
    const auto view = makeView();
    // These writes go to the store directly, not through the view; the controls have to follow
    // through the store's change notifications.
    store_.setDefaultDurationSeconds(3600);
    store_.setStageVeskAgingMinutes(10);
    store_.setLanguage(VeskLanguage::french);
    store_.setSoundEnabled(true);
    EXPECT_EQ(control<QComboBox>(*view, "vesk.defaultDurationSeconds")->currentText(), "60 Min");
    EXPECT_EQ(control<QComboBox>(*view, "vesk.stageVeskAgingMinutes")->currentText(), "10 Min");
    EXPECT_EQ(control<QComboBox>(*view, "vesk.language")->currentText(), "Français");
    EXPECT_TRUE(control<ToggleSwitch>(*view, "vesk.soundEnabled")->isChecked());
}

TEST_F(SettingsViewTest, CheckNowFollowsWhetherTheUpdaterCanCheck)
{
    updates_.canCheck = false;
    const auto view = makeView();
    QPushButton* checkNow = control<QPushButton>(*view, "checkForUpdates");
    ASSERT_NE(checkNow, nullptr);
    EXPECT_EQ(checkNow->text(), "Jetzt suchen");
    EXPECT_FALSE(checkNow->isEnabled());
    checkNow->click();
    EXPECT_EQ(updates_.checks, 0);

    updates_.canCheck = true;
    // The view is not told of the change here, since RecordingUpdates ignores the change handler.
    // refreshUpdateButton is the call that re-reads canCheckForUpdates.
    view->refreshUpdateButton();
    EXPECT_TRUE(checkNow->isEnabled());
    checkNow->click();
    EXPECT_EQ(updates_.checks, 1);
}

// Where the update service has automatic updates off (the package manager
// brings them), both switches show off and take no click, whatever is stored,
// and the page says why; the stored choices stay as they are.
TEST_F(SettingsViewTest, TheAutomaticUpdateSwitchesAreOffAndDisabledWithTheServicesReason)
{
    // Both values are stored as true before the view is built, so an unchecked switch can only
    // come from the off reason.
    const test::AppliedApplicationLook look;
    store_.setAutoCheckForUpdates(true);
    store_.setAutoInstallUpdates(true);
    updates_.offReason = "Updates kommen über die Paketverwaltung.";
    updates_.canCheck = false;
    const auto view = makeView();
    view->show();
    for (const char* key : {"vesk.autoCheckForUpdates", "vesk.autoInstallUpdates"}) {
        ToggleSwitch* toggle = control<ToggleSwitch>(*view, key);
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(toggle->isChecked()) << key;
        EXPECT_FALSE(toggle->isEnabled()) << key;
        // A real mouse click on the disabled switch must leave it unchecked.
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_FALSE(toggle->isChecked()) << key;
    }
    // Toggling the stored value off and on makes the store notify the view, and the switch still
    // has to stay off.
    store_.setAutoCheckForUpdates(false);
    store_.setAutoCheckForUpdates(true);
    EXPECT_FALSE(control<ToggleSwitch>(*view, "vesk.autoCheckForUpdates")->isChecked()) << "a change elsewhere";
    // The stored choice is untouched, even though the switch showed off and ignored clicks.
    EXPECT_TRUE(store_.autoInstallUpdates());
    EXPECT_TRUE(test::shownTexts(*view).contains("Updates kommen über die Paketverwaltung."));
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    EXPECT_TRUE(view->grab().save(QStringLiteral(VESK_GALLERY_DIR "/settings-allgemein-package.png")));
}

TEST_F(SettingsViewTest, TheFeedbackTabOpensTheBugReportSheetAndItsCloseActionClosesIt)
{
    const auto view = makeView();
    view->show();
    // The sheet is created when the feedback button is clicked and found through its BugReportView
    // child.
    control<QPushButton>(*view, "reportProblem")->click();
    EXPECT_TRUE(view->isBugReportPresented());
    ASSERT_NE(view->bugReportSheet(), nullptr);
    auto* form = view->bugReportSheet()->findChild<BugReportView*>();
    ASSERT_NE(form, nullptr);

    // The form's own cancel button is its close action.
    QPushButton* cancel = nullptr;
    // The cancel button is found by its German text, since the view runs with the German language
    // from the store.
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        if (button->text() == "Abbrechen")
            cancel = button;
    }
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(view->isBugReportPresented());
    // The sheet is deleted later, so the posted deletions are flushed before checking that the
    // view no longer has it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->bugReportSheet(), nullptr);

    // Opened again: a fresh form.
    control<QPushButton>(*view, "reportProblem")->click();
    EXPECT_NE(view->bugReportSheet(), nullptr);
}

TEST_F(SettingsViewTest, ThePrivacyLinkOpensThePolicyAndIsAbsentWithoutAValidAddress)
{
    const auto view = makeView();
    auto* link = view->findChild<QPushButton*>("privacyPolicy");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "Datenschutz");
    link->click();
    // Clicking goes through the simulated workspace, which records every URL it was asked to open.
    EXPECT_EQ(desktop_.workspace().openedURLs(), QList<QUrl>{QUrl("https://vesk.example/vesk-privacy")});

    // Tries an absent address and one that fails to parse, with an unclosed IPv6 bracket. Neither
    // may produce the link.
    for (const std::optional<QUrl>& address : {std::optional<QUrl>(), std::optional<QUrl>(QUrl("http://[::1"))}) {
        const auto without = makeView(address);
        EXPECT_EQ(without->findChild<QPushButton*>("privacyPolicy"), nullptr);
        // The rest of the page is there.
        EXPECT_NE(without->findChild<QPushButton*>("reportProblem"), nullptr);
        EXPECT_NE(without->findChild<ToggleSwitch*>("vesk.analyticsEnabled"), nullptr);
    }
}

TEST_F(SettingsViewTest, ARelabelKeepsTheTabAndTheBindings)
{
    const auto view = makeView();
    EXPECT_EQ(view->tabTitles(),
              QStringList({"Allgemein", "Darstellung", "Stage Vesk", "Bildschirme", "Sound", "Feedback"}));
    // Tab 4 is Sound, the fifth title listed above.
    view->showTab(4);
    // Changing the language rebuilds the pages. Flushing the deferred deletions removes the old
    // ones before the controls are counted.
    view->setLocalizer(Localizer(QLocale(QLocale::English)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->currentTab(), 4);
    // If the old pages survived, findChildren would return two switches with this name and the
    // click below could land on the stale one.
    EXPECT_EQ(view->findChildren<ToggleSwitch*>("vesk.soundEnabled").size(), 1) << "the old pages are gone";
    control<ToggleSwitch>(*view, "vesk.soundEnabled")->click();
    EXPECT_EQ(storedValue("vesk.soundEnabled"), QVariant(true));
}

// The screens page over the same store the stage's own source reads.
TEST_F(SettingsViewTest, TheScreensPageListsEachDisplayWithItsDefaultsAndSharesTheStagesState)
{
    const auto view = makeView();
    ScreenFunctionTogglesView* page = view->screensPage()->toggles();
    // The main display's header is the generic German label rather than its name, while the
    // external display keeps its own name.
    EXPECT_EQ(page->sectionHeaders(), QStringList({"Hauptbildschirm", "DELL U2720Q"}));
    for (const VeskScreenFunction function : EnumCases<VeskScreenFunction>::values)
        EXPECT_TRUE(page->toggle(1, function)->isChecked()) << toRaw(function).toStdString();
    EXPECT_TRUE(page->toggle(2, VeskScreenFunction::appsBar)->isChecked());
    EXPECT_FALSE(page->toggle(2, VeskScreenFunction::targetMode)->isChecked());
    EXPECT_FALSE(page->toggle(2, VeskScreenFunction::controlBar)->isChecked());

    // A second toggle source over the same store, built apart from the page, shows what the stage
    // would read.
    const ScreenFunctionToggleSource stageSource(store_, {});
    const std::vector<ScreenFunctionToggleSource::Screen> screens =
        ScreenFunctionToggleSource::listScreens(interfaces_.screens);
    ASSERT_EQ(screens.size(), 2U);
    const ScreenFunctionToggleSource::Screen external = screens[1];
    const ScreenFunctionToggleSource::Screen builtIn = screens[0];

    // A click that differs from the default is stored as an override in the form
    // "display:function".
    page->toggle(2, VeskScreenFunction::targetMode)->click();
    EXPECT_TRUE(stageSource.isEnabled(VeskScreenFunction::targetMode, external));
    EXPECT_EQ(storedValue("vesk.screenFunctionOverrides").value_or(QVariant()).toStringList(),
              QStringList{"2:targetMode"});
    page->toggle(1, VeskScreenFunction::appsBar)->click();
    EXPECT_FALSE(stageSource.isEnabled(VeskScreenFunction::appsBar, builtIn));

    // Back to the defaults: nothing is stored any more.
    page->toggle(2, VeskScreenFunction::targetMode)->click();
    page->toggle(1, VeskScreenFunction::appsBar)->click();
    EXPECT_EQ(storedValue("vesk.screenFunctionOverrides").value_or(QVariant()).toStringList(), QStringList());

    // The stage's panel writes; the page follows.
    stageSource.setEnabled(false, VeskScreenFunction::appsBar, external);
    EXPECT_FALSE(page->toggle(2, VeskScreenFunction::appsBar)->isChecked());
}

TEST_F(SettingsViewTest, AScreenWithoutNumberIsListedAsZeroAndAPluggedDisplayAppearsOnShow)
{
    // Removing display 1 leaves only the external one, which takes the main display's header.
    desktop_.removeDisplay(1);
    ScreenFunctionTogglesView page(ScreenFunctionToggleSource(store_, {}), interfaces_.screens);
    EXPECT_EQ(page.sectionHeaders(), QStringList({"Hauptbildschirm"}));

    platform::DisplaySpec unnumbered = display(0, 1440, QStringLiteral("Projector"));
    // The unnumbered display is added with its ID cleared, so the page has to key its switches by
    // 0.
    unnumbered.displayID.reset();
    desktop_.addDisplay(unnumbered);
    // show() refreshes the list, so the display plugged in after construction appears.
    page.show();
    EXPECT_EQ(page.sectionHeaders(), QStringList({"Hauptbildschirm", "Projector"}));
    ASSERT_NE(page.toggle(0, VeskScreenFunction::controlBar), nullptr);
    page.toggle(0, VeskScreenFunction::controlBar)->click();
    // The override is stored under display 0, matching the key the page used.
    EXPECT_TRUE(store_.screenFunctionOverrides().contains("0:controlBar"));
}

TEST_F(SettingsViewTest, RendersTheSixTabs)
{
    // As Vesk shows them: with the application's look.
    const test::AppliedApplicationLook look;
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    // The bundle info is set only around makeView, so the view reads its version when it is built.
    // It is cleared right after so that later tests see none.
    setMainBundleInfoDictionary({{"CFBundleShortVersionString", "1.4.2"}, {"CFBundleVersion", "142"}});
    const auto view = makeView();
    setMainBundleInfoDictionary({});
    view->show();
    const QStringList names{"allgemein", "darstellung", "stage-vesk", "bildschirme", "sound", "feedback"};
    for (int tab = 0; tab < names.size(); ++tab) {
        view->showTab(tab);
        const QImage image = view->grab().toImage();
        // Every tab must render at the same fixed size, SettingsView::tabViewSize.
        EXPECT_EQ(image.size(), SettingsView::tabViewSize);
        EXPECT_TRUE(image.save(QStringLiteral(VESK_GALLERY_DIR "/settings-%1.png").arg(names[tab])));
    }
}

TEST_F(SettingsViewTest, RendersTheSixTabsInEveryLanguage)
{
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    const auto view = makeView();
    view->show();
    for (const char* code : {"en", "it", "fr", "es"}) {
        // Each language replaces the pages, so deferred deletions are flushed before grabbing. The
        // tab titles must no longer be the German ones.
        view->setLocalizer(Localizer(QLocale(QString::fromLatin1(code))));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(view->tabTitles().contains("Allgemein")) << code;
        for (int tab = 0; tab < 6; ++tab) {
            view->showTab(tab);
            EXPECT_TRUE(view->grab().save(QStringLiteral(VESK_GALLERY_DIR "/settings-%1-%2.png").arg(code).arg(tab)));
        }
    }
}

// The language picker's open list, the toolkit's window, in Vesk's dark look
// with the chosen row in the sand selection.
TEST_F(SettingsViewTest, APickersOpenListIsDark)
{
    const test::AppliedApplicationLook look;
    const VeskTheme& theme = VeskTheme::shared();
    const auto view = makeView();
    view->show();
    QComboBox* language = control<QComboBox>(*view, "vesk.language");
    ASSERT_NE(language, nullptr);
    // The popup list is a separate toolkit window. The test waits for it to be exposed before
    // grabbing it.
    language->showPopup();
    QWidget* list = language->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    const QImage image = list->grab().toImage();
    EXPECT_TRUE(image.save(QStringLiteral(VESK_GALLERY_DIR "/settings-language-list.png")));

    // Rows as the list shows them, at the right edge, clear of their texts.
    auto rowY = [&](int row) {
        const QRect shown = language->view()->visualRect(language->model()->index(row, 0));
        return language->view()->viewport()->mapTo(list, shown.center()).y();
    };
    // Samples 8 pixels from the right edge, clear of the row texts. The last row is not the chosen
    // one and shows the panel colour, while the chosen row shows the accent.
    EXPECT_EQ(image.pixelColor(image.width() - 8, rowY(language->count() - 1)), theme.panelTop);
    EXPECT_EQ(image.pixelColor(image.width() - 8, rowY(language->currentIndex())), theme.accent) << "the chosen row";
    // Closes the popup so the separate list window is not left open when the test ends.
    language->hidePopup();
}

} // namespace
