// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/SoftwareUpdateView.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "core/AppVersion.h"
#include "ui/TextLabel.h"
#include "ui/UiFixture.h"
#include "update/RecordingUpdater.h"
#include "update/SoftwareUpdateService.h"
#include "update/UpdatePanelProbe.h"
#include "update/UpdateProgressBar.h"

#include <QPushButton>
#include <QTest>

using vesk::platform::UserUpdateChoice;

namespace vesk::test {
namespace {

using Phase = SoftwareUpdateViewModel::Phase;

// The panel over a real service, driver and model; the updater only records,
// and the test plays the updater's part through the driver's callbacks.
class SoftwareUpdateViewTest : public UiFixture {
protected:
    void SetUp() override
    {
        setMainBundleInfoDictionary({{"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "100"}});
        scheduler.setDate(referenceDatePlus(5.5));
    }

    // The one scheduler fills both scheduler slots of the environment. The automatic-updates flag
    // is fixed when the view is built; the test at 390 relies on that. The view is shown so that
    // shownTexts and clicks see its widgets.
    std::unique_ptr<SoftwareUpdateView> makeView(bool autoUpdatesEnabled = true)
    {
        auto view =
            std::make_unique<SoftwareUpdateView>(service, autoUpdatesEnabled, VeskTheme::shared(),
                                                 SoftwareUpdateView::Environment{scheduler, scheduler, reducedMotion});
        view->show();
        return view;
    }

    // The default length of 18,350,080 bytes is shown as "18,4 MB". 18,350,080 / 1,000,000 = 18.35
    // gives 18,4, so sizes are millions of bytes with one decimal and a decimal comma. The notes
    // HTML supplies the "Neue Übersetzungen" text.
    platform::UpdateFeedItem item(std::uint64_t length = 18'350'080) const
    {
        platform::UpdateFeedItem found;
        found.versionString = QStringLiteral("1.2.0");
        found.displayVersionString = QStringLiteral("1.2");
        found.contentLength = length;
        found.itemDescription = QStringLiteral("<ul><li>Schnellerer Start</li><li>Stabilere Stage bei mehreren "
                                               "Bildschirmen und langen Sessions</li><li>Neue Übersetzungen</li></ul>");
        return found;
    }

    // The updater offers `found`; its reply records the user's choice.
    void offer(const platform::UpdateFeedItem& found)
    {
        // The offer goes through the same path a real check takes: first the user-initiated check,
        // then the found item. The choice is recorded by its int value, so "found 1" and "found 2"
        // are the two answers the buttons give.
        service.driver().showUserInitiatedUpdateCheck([this] { actions << QStringLiteral("check cancelled"); });
        service.driver().showUpdateFound(found, {}, [this](UserUpdateChoice choice) {
            actions << QStringLiteral("found %1").arg(static_cast<int>(choice));
        });
    }
    void download(std::uint64_t received)
    {
        // Starting the download keeps a cancel reply, so the test can tell a cancelled download
        // from an answered offer.
        service.driver().showDownloadInitiated([this] { actions << QStringLiteral("download cancelled"); });
        service.driver().showDownloadDidReceiveDataOfLength(received);
    }
    void readyToInstall()
    {
        // Extraction is reported before ready-to-install, the order the updater uses; the install
        // reply records the choice the same way as offer does.
        service.driver().showDownloadDidStartExtractingUpdate();
        service.driver().showReadyToInstallAndRelaunch(
            [this](UserUpdateChoice choice) { actions << QStringLiteral("install %1").arg(static_cast<int>(choice)); });
    }

    static QPushButton* button(const QWidget& view, const QString& title) { return shownButton(view, title); }
    static void click(const QWidget& view, const QString& title) { clickButton(view, title); }

    // Writes a PNG per phase into the render folder for inspection. Nothing is asserted on the
    // image.
    void render(QWidget& view, const QString& name)
    {
        view.grab().save(QStringLiteral(VESK_UPDATE_RENDER_DIR "/update-panel-%1.png").arg(name));
    }

    // This is declared before service, so it already exists when the service's factory builds a
    // RecordingUpdater that counts into it.
    UpdaterCalls updaterCalls;
    SoftwareUpdateService service{
        [this](platform::UpdateUserDriver&) { return std::make_unique<RecordingUpdater>(updaterCalls); }};
    // Replies from the driver's callbacks, in the order they were called; tests clear it between
    // steps.
    QStringList actions;
};

TEST_F(SoftwareUpdateViewTest, EveryPhaseShowsItsOwnSectionUnderTheHeader)
{
    const auto view = makeView();
    QStringList texts = shownTexts(*view);
    // In idle, the section title and the "…" status line are both visible.
    EXPECT_TRUE(texts.contains("Suche nach Updates")) << "idle shows the check";
    EXPECT_TRUE(texts.contains("Suche nach Updates …"));
    EXPECT_TRUE(texts.contains("VESK"));
    ASSERT_NE(button(*view, "Schließen"), nullptr) << "the header's close button";
    render(*view, "idle");

    // The check's cancel reply is empty here, since no button answers it in this test.
    service.driver().showUserInitiatedUpdateCheck({});
    render(*view, "checking");

    offer(item());
    texts = shownTexts(*view);
    EXPECT_TRUE(texts.contains("Update verfügbar"));
    EXPECT_TRUE(texts.contains("VESK 1.2 ist da"));
    // 18,350,080 bytes becomes "18,4 MB", and "läuft auf 1.0" is the running version from SetUp.
    EXPECT_TRUE(texts.contains("Version 1.2.0 · 18,4 MB · läuft auf 1.0"));
    EXPECT_TRUE(texts.contains("NEU IN DIESER VERSION"));
    EXPECT_TRUE(texts.contains("Neue Übersetzungen"));
    EXPECT_FALSE(texts.contains("Suche nach Updates …"));
    render(*view, "available");

    // 8,257,536 of 18,350,080 bytes is exactly 0.45, so the text reads "8,3 MB von 18,4 MB" and
    // "45%".
    download(8'257'536);
    texts = shownTexts(*view);
    EXPECT_TRUE(texts.contains("Wird geladen"));
    EXPECT_TRUE(texts.contains("VESK 1.2 wird geladen …"));
    EXPECT_TRUE(texts.contains("8,3 MB von 18,4 MB"));
    EXPECT_TRUE(texts.contains("45%"));
    render(*view, "downloading");

    readyToInstall();
    texts = shownTexts(*view);
    EXPECT_TRUE(texts.contains("Bereit zur Installation"));
    EXPECT_TRUE(texts.contains("Update bereit"));
    EXPECT_TRUE(texts.contains("VESK 1.2 ist heruntergeladen. Neu starten, um die Installation abzuschließen — "
                               "deine laufende Session bleibt erhalten."));
    render(*view, "ready");

    // The ready flow is dismissed first, so the not-found report starts from a fresh flow.
    service.driver().dismissUpdateFlow();
    service.driver().showUpdateNotFound(QStringLiteral("Version 100 ist die neueste Version."), {});
    texts = shownTexts(*view);
    EXPECT_TRUE(texts.contains("Aktuell"));
    EXPECT_TRUE(texts.contains("Du bist auf dem neuesten Stand"));
    // The check time equals the scheduler's date, so it reads "gerade eben".
    EXPECT_TRUE(texts.contains("VESK 1.0 — zuletzt geprüft gerade eben"));
    EXPECT_TRUE(texts.contains("Automatische Updates · An"));
    render(*view, "up-to-date");

    service.driver().showUpdaterError(QStringLiteral("Der Update-Feed ist nicht erreichbar: Connection refused"), {});
    texts = shownTexts(*view);
    EXPECT_TRUE(texts.contains("Fehler"));
    EXPECT_TRUE(texts.contains("Update fehlgeschlagen"));
    EXPECT_TRUE(texts.contains("Der Update-Feed ist nicht erreichbar: Connection refused"));
    render(*view, "error");
}

TEST_F(SoftwareUpdateViewTest, ThePanelIsAsHighAsTheSectionItShows)
{
    const auto view = makeView();
    const int checking = view->height();
    offer(item());
    const int available = view->height();
    EXPECT_EQ(view->width(), SoftwareUpdateView::panelWidth);
    // The available section must be more than 100 pixels taller than checking, because of the
    // notes box and action buttons. The width stays panelWidth in every phase.
    EXPECT_GT(available, checking + 100) << "the notes box and the actions";
    service.driver().showUpdaterError(QStringLiteral("x"), {});
    EXPECT_LT(view->height(), available);
}

TEST_F(SoftwareUpdateViewTest, ButtonsAnswerTheUpdaterThroughTheDriver)
{
    const auto view = makeView();
    // Each step: what the updater holds, the button, what it was answered.
    offer(item());
    click(*view, "Jetzt aktualisieren");
    // "Jetzt aktualisieren" answers the offer with choice 1.
    EXPECT_EQ(actions, QStringList{"found 1"});

    actions.clear();
    download(100);
    click(*view, "Im Hintergrund");
    // "Im Hintergrund" answers the download's cancel reply and also hides the panel.
    EXPECT_EQ(actions, QStringList{"download cancelled"});
    EXPECT_FALSE(service.viewModel().isPresented());

    actions.clear();
    offer(item());
    click(*view, "Später");
    // "Später" answers the offer with choice 2.
    EXPECT_EQ(actions, QStringList{"found 2"});

    actions.clear();
    offer(item());
    download(100);
    click(*view, "Abbrechen");
    // The offer answered at 296 got a new one at 300 that was never answered. "Abbrechen" first
    // declines that offer (2) and then cancels the download.
    EXPECT_EQ(actions, (QStringList{"found 2", "download cancelled"})) << "the question was still open";

    actions.clear();
    readyToInstall();
    click(*view, "Jetzt neu starten");
    // The install reply gets 1 for restart now and 2 for restart later (313).
    EXPECT_EQ(actions, QStringList{"install 1"});

    actions.clear();
    readyToInstall();
    click(*view, "Später neu starten");
    EXPECT_EQ(actions, QStringList{"install 2"});

    actions.clear();
    offer(item());
    click(*view, "Schließen");
    EXPECT_EQ(actions, QStringList{"found 2"}) << "the close button dismisses in every phase";
}

TEST_F(SoftwareUpdateViewTest, CheckingAgainGoesThroughTheServiceAndClosingAcknowledges)
{
    const auto view = makeView();
    int acknowledged = 0;
    // The acknowledgement runs when the panel is closed, not when checking again.
    service.driver().showUpdateNotFound({}, [&] { ++acknowledged; });
    LogCapture log;
    click(*view, "Erneut prüfen");
    // Checking again goes to the updater through the service, which logs it. The not-found
    // acknowledgement is not called by this.
    EXPECT_EQ(updaterCalls.checks, 1);
    EXPECT_EQ(log.messages(QStringLiteral("SoftwareUpdateService")), QStringList{"User-initiated update check"});
    click(*view, "Schließen");
    EXPECT_EQ(acknowledged, 1);
    // Closing calls the acknowledgement once and returns the model to idle.
    EXPECT_EQ(service.viewModel().phase(), Phase::idle);

    // The same sequence from the error phase: one more updater check and one more acknowledgement.
    service.driver().showUpdaterError({}, [&] { ++acknowledged; });
    click(*view, "Erneut prüfen");
    EXPECT_EQ(updaterCalls.checks, 2);
    click(*view, "Schließen");
    EXPECT_EQ(acknowledged, 2);
}

// One row per step: a share of the 1000-byte download and the percent text it must show.
struct ProgressCase {
    double progress;
    const char* percent;
};

TEST_F(SoftwareUpdateViewTest, PercentAndBarFollowTheProgress)
{
    const auto view = makeView();
    offer(item(1000));
    download(0);
    auto* bar = view->findChild<UpdateProgressBar*>();
    ASSERT_NE(bar, nullptr);
    SoftwareUpdateViewModel& model = service.viewModel();
    // 4 of 1000 bytes shows "0%", 5 shows "1%" (half a percent rounds up), and 1000 shows "100%".
    // Each step dismisses and offers again, and restarts the download, so the byte count starts
    // from zero each time.
    for (const ProgressCase& step : {ProgressCase{0.004, "0%"}, ProgressCase{0.005, "1%"}, ProgressCase{1.0, "100%"}}) {
        model.updateDialogDismissed();
        offer(item(1000));
        model.downloadStarted(0);
        model.downloadProgressed(static_cast<std::uint64_t>(step.progress * 1000));
        EXPECT_TRUE(shownTexts(*view).contains(step.percent)) << step.progress;
    }
    // The loop ends on the 1.0 step, so the bar's fill spans its whole width.
    EXPECT_EQ(bar->fillWidth(), bar->width()) << "full at 1";
    model.downloadStarted(0);
    // Restarting with length 0 sets the byte count back to zero while the expected length of 1000
    // stays, so the fill drops to 0.
    EXPECT_EQ(bar->fillWidth(), 0) << "empty at 0";
}

TEST_F(SoftwareUpdateViewTest, WithoutATotalOnlyTheReceivedAmountShows)
{
    const auto view = makeView();
    // The offered length is 0, so there is no total to show.
    offer(item(0));
    service.driver().showDownloadInitiated({});
    // The length the download announces is not the offered size.
    service.driver().showDownloadDidReceiveExpectedContentLength(5'000'000);
    service.driver().showDownloadDidReceiveDataOfLength(2'500'000);
    EXPECT_TRUE(shownTexts(*view).contains("2,5 MB"));
    for (const QString& text : shownTexts(*view))
        EXPECT_FALSE(text.contains(" von ")) << text.toStdString();

    // Without an offered update the texts are empty, and nothing fails.
    service.viewModel().updateDialogDismissed();
    service.viewModel().downloadStarted(0);
    // With no update info, the version is empty, which leaves the double space in "VESK  wird
    // geladen …".
    EXPECT_TRUE(shownTexts(*view).contains("VESK  wird geladen …"));
    service.viewModel().updateFailed(QString());
    // An empty message passed to updateFailed is still a message: the error text is shown empty
    // and gets no fallback.
    EXPECT_TRUE(shownTexts(*view).contains(QString()));
    EXPECT_FALSE(shownTexts(*view).contains("Unbekannter Fehler."));
    service.viewModel().updateDialogDismissed();
    service.viewModel().setPhase(Phase::error);
    // The fallback "Unbekannter Fehler." appears only when the error phase has no message at all,
    // as after a dismissal.
    EXPECT_TRUE(shownTexts(*view).contains("Unbekannter Fehler."));
}

TEST_F(SoftwareUpdateViewTest, TheAutomaticUpdatesLineKeepsTheValueOfItsConstruction)
{
    const auto off = makeView(false);
    service.driver().showUpdateNotFound({}, {});
    EXPECT_TRUE(shownTexts(*off).contains("Automatische Updates · Aus"));
    // A second view over the same service shows its own flag, and the first view keeps "Aus".
    const auto on = makeView(true);
    EXPECT_TRUE(shownTexts(*on).contains("Automatische Updates · An"));
    EXPECT_TRUE(shownTexts(*off).contains("Automatische Updates · Aus"));
}

} // namespace
} // namespace vesk::test
