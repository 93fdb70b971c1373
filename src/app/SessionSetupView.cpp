// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SessionSetupView.h"

#include "app/ActiveSessionView.h"
#include "app/MainWindow.h"
#include "app/SheetDialog.h"
#include "core/Clock.h"
#include "feedback/BugReportView.h"
#include "screens/SessionHistoryView.h"
#include "screens/SessionReflectionHost.h"
#include "session/SessionManager.h"
#include "settings/VeskDefaultsStore.h"
#include "setup/AnalyticsNoticeCard.h"
#include "setup/SessionSetupModel.h"
#include "setup/SessionSummaryLine.h"
#include "setup/SetupColumnView.h"
#include "setup/SetupVersionButton.h"
#include "setup/StartSymbolLayer.h"
#include "setup/WormveskFlyerOverlay.h"
#include "ui/GalaxyBackdropView.h"
#include "ui/OpacityOffsetBlurEffect.h"
#include "ui/WormveskSymbol.h"
#include "update/SoftwareUpdateOverlay.h"
#include "update/SoftwareUpdateService.h"
#include "update/SoftwareUpdateViewModel.h"
#include "update/VeskUpdaterDriver.h"

#include <QDialog>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

// Member order matters here: model_ is built from the services before any view that reads it.
// animationFrames_ calls applyAnimationFrame once per symbol frame interval, but only after
// refresh starts it.
SessionSetupView::SessionSetupView(const SessionSetupServices& services, SessionManager& manager,
                                   SoftwareUpdateService* updates, const BugReportFormModel::Environment& bugReports,
                                   const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , manager_(manager)
    , updates_(updates)
    , bugReports_(bugReports)
    , localizer_(localizer)
    , model_(std::make_unique<SessionSetupModel>(services))
    , animationFrames_(services.scheduler, WormveskSymbol::frameInterval, [this] { applyAnimationFrame(); })
{
    setObjectName(QStringLiteral("SessionSetupRoot"));
    // The column, symbol layer and flyers are built over *model_, so this call must come after
    // model_ is set.
    buildSetupRoot(localizer);
    // It is created after the root, so it stacks above it. refreshContent keeps exactly one of the
    // two visible.
    activeSessionView_ = new ActiveSessionView(manager_, services_.clock, services_.scheduler, localizer_, this);

    connect(model_.get(), &SessionSetupModel::changed, this, &SessionSetupView::refresh);
    // Starting or ending a session only swaps the shown content; it does not need the full
    // refresh.
    connect(&manager_, &SessionManager::isSessionActiveChanged, this, &SessionSetupView::refreshContent);
    connect(&manager_, &SessionManager::pendingReflectionChanged, this, &SessionSetupView::refresh);
    connect(&services_.settings, &VeskDefaultsStore::analyticsNoticeShownChanged, this,
            &SessionSetupView::refreshLayers);
    connect(&services_.settings, &VeskDefaultsStore::wormveskStyleChanged, this, &SessionSetupView::refreshLayers);
    // Tiles that change move their icons, so the frames reported to the model are measured again.
    connect(column_, &SetupColumnView::tilesChanged, this, &SessionSetupView::scheduleLayoutReport);
    // During construction isVisible() is false, so this only sets the two contents' visibility.
    // handleAppear first reaches the model from showEvent.
    refreshContent();
    refresh();
}

SessionSetupView::~SessionSetupView()
{
    // The sheets are windows of their own; they go with the screen. The
    // views go before the model they read.
    delete historySheet_;
    // The root and the active-session view are deleted here rather than by QWidget's destructor.
    // That destructor runs only after the members, model_ among them, are destroyed, and these
    // views read the model.
    delete bugReportSheet_;
    reflectionCards_.reset();
    delete setupRoot_;
    delete activeSessionView_;
}

void SessionSetupView::buildSetupRoot(const Localizer& localizer)
{
    const Clock& clock = services_.clock;
    setupRoot_ = new QWidget(this);
    // As the root's first child, the backdrop lies beneath every later layer.
    backdrop_ = new GalaxyBackdropView(clock, services_.scheduler, services_.reducedMotion, model_->currentStyle(),
                                       starCount, backdropTopInset, setupRoot_);
    column_ = new SetupColumnView(*model_, services_.scheduler, clock, services_.reducedMotion, localizer, setupRoot_);
    // refreshLayers casts the column's graphics effect back to this type, so the column must keep
    // exactly this effect.
    column_->setGraphicsEffect(new OpacityOffsetBlurEffect(column_));
    symbolLayer_ = new StartSymbolLayer(*model_, clock, services_.scheduler, services_.reducedMotion, setupRoot_);
    symbolLayer_->setControl(column_->startControl());
    // One repaint pass per frame for both moving layers.
    backdrop_->followFramesOf(symbolLayer_->timeline());
    // The flyers lie above the column and the symbol layer. Because they let mouse events through,
    // clicks still reach the column beneath them.
    flyers_ = new WormveskFlyerOverlay(model_->animator(), clock, setupRoot_);
    flyers_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Hosts of the views other parts of Vesk draw.
    reflectionHost_ = new QWidget(setupRoot_);
    // The reflection host is not itself a widget; it puts its cards into reflectionHost_, and
    // cardsChanged drives refreshReflection.
    reflectionCards_ = std::make_unique<SessionReflectionHost>(*reflectionHost_, manager_,
                                                               SessionReflectionView::Motion{clock, services_.scheduler,
                                                                                             services_.reducedMotion},
                                                               localizer);
    connect(reflectionCards_.get(), &SessionReflectionHost::cardsChanged, this, &SessionSetupView::refreshReflection);
    analyticsNotice_ = new AnalyticsNoticeCard(*model_, localizer, setupRoot_);
    buildUpdateHost();
}

void SessionSetupView::buildUpdateHost()
{
    // Without an update service, updateOverlay_ stays null and refreshUpdate is never connected.
    // This matters because refreshUpdate dereferences updates_ without a check.
    if (!updates_)
        return;
    // The auto-check setting is read through the lambda each time it is asked for, so it always
    // reflects the current setting.
    updateOverlay_ = new SoftwareUpdateOverlay(
        *updates_, [settings = &services_.settings] { return settings->autoCheckForUpdates(); },
        SoftwareUpdateView::Environment{services_.clock, services_.scheduler, services_.reducedMotion}, *setupRoot_);
    SoftwareUpdateViewModel& viewModel = updates_->viewModel();
    connect(&viewModel, &SoftwareUpdateViewModel::phaseChanged, this, &SessionSetupView::refreshUpdate);
    connect(&viewModel, &SoftwareUpdateViewModel::isPresentedChanged, this, &SessionSetupView::refreshUpdate);
    refreshUpdate();
}

void SessionSetupView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutLayers();
}

void SessionSetupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing or hiding the whole view can change whether the setup content is on screen, which
    // the model must hear about.
    refreshContent();
}

void SessionSetupView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    refreshContent();
}

void SessionSetupView::layOutLayers()
{
    const QRect whole = rect();
    setupRoot_->setGeometry(whole);
    activeSessionView_->setGeometry(whole);
    // These layers all cover the whole view. Their creation order, together with stackTopLayers,
    // decides which one is on top.
    for (QWidget* layer : {static_cast<QWidget*>(backdrop_), static_cast<QWidget*>(symbolLayer_),
                           static_cast<QWidget*>(flyers_), reflectionHost_})
        layer->setGeometry(whole);
    // The column is centred and reaches from the top to the bottom.
    column_->setGeometry((whole.width() - SetupColumnView::width) / 2, 0, SetupColumnView::width, whole.height());
    // heightForWidth returns -1 or 0 for a widget without height-for-width. In that case the size
    // hint's height is used, and the notice sits flush with the bottom edge.
    const int noticeHeight = analyticsNotice_->heightForWidth(whole.width()) > 0
                                 ? analyticsNotice_->heightForWidth(whole.width())
                                 : analyticsNotice_->sizeHint().height();
    analyticsNotice_->setGeometry(0, whole.height() - noticeHeight, whole.width(), noticeHeight);
    scheduleLayoutReport();
}

void SessionSetupView::refresh()
{
    // bannerShown_ starts empty, so the first refresh always fits the window. After that, the
    // window is fitted only when the banner's visibility flips.
    if (bannerShown_ != model_->showsPermissionBanner()) {
        bannerShown_ = model_->showsPermissionBanner();
        fitWindowToContent();
    }
    refreshLayers();
    refreshSheets();
    refreshReflection();
    scheduleLayoutReport();
    // The frame timer runs only while the start animation is in a phase other than idle.
    if (model_->animator().phase() != WormveskAnimator::Phase::idle)
        animationFrames_.start();
    else
        animationFrames_.stop();
}

// Which content shows: the active-session view while a session runs, else
// the setup root, whose model hears when it appears and disappears.
void SessionSetupView::refreshContent()
{
    const bool active = manager_.isSessionActive();
    setupRoot_->setVisible(!active);
    activeSessionView_->setVisible(active);
    // The model hears about the active session only on the change from inactive to active, not on
    // each call.
    if (active && !activeSessionShown_)
        model_->handleActiveSessionShown();
    activeSessionShown_ = active;

    // The setup content counts as shown only while no session runs and this view is visible.
    // handleAppear and handleDisappear therefore alternate, and neither repeats.
    const bool setupShown = !active && isVisible();
    if (setupShown == setupContentShown_)
        return;
    setupContentShown_ = setupShown;
    if (setupShown)
        model_->handleAppear();
    else
        model_->handleDisappear();
}

void SessionSetupView::refreshLayers()
{
    const bool reflectionPending = manager_.pendingReflection().has_value();
    auto* dim = static_cast<OpacityOffsetBlurEffect*>(column_->graphicsEffect());
    // A pending reflection dims the column to reflectionDimOpacity and blurs it by
    // reflectionDimBlurRadius; otherwise full opacity and no blur are restored.
    dim->setOpacity(reflectionPending ? reflectionDimOpacity : 1.0);
    dim->setBlurRadius(reflectionPending ? reflectionDimBlurRadius : 0.0);
    symbolLayer_->setContentDimmed(reflectionPending);

    const WormveskStyle style = model_->currentStyle();
    // The style is passed on only when it differs from the backdrop's current one.
    if (backdrop_->style() != style)
        backdrop_->setStyle(style);

    // The flyer scene is rebuilt from scratch on each call. Every selected app's icon is converted
    // to a pixmap anew.
    FlyerScene scene;
    scene.style = style;
    for (const InstalledApp& app : model_->selectedApps())
        scene.apps.push_back({app.id, QPixmap::fromImage(app.icon)});
    scene.iconFrames = model_->iconFrames();
    scene.logoCenter = model_->logoCenter();
    flyers_->setScene(scene);
    // The flyers are hidden only during the warping phase of the start animation.
    flyers_->setVisible(model_->animator().phase() != WormveskAnimator::Phase::warping);

    // The notice shows until its shown flag is set in the settings, and never over a pending
    // reflection.
    analyticsNotice_->setVisible(!services_.settings.analyticsNoticeShown() && !reflectionPending);
    stackTopLayers();
}

void SessionSetupView::setPopoverListing(MetaPopoverWindow::ListWindow listWindow)
{
    column_->summaryLine()->setPopoverListing(std::move(listWindow));
}

void SessionSetupView::refreshSheets()
{
    // A sheet is created only when the model asks for one and none exists yet. Once the dialog is
    // destroyed, the QPointer reads null and the next request builds a new sheet.
    if (model_->isBugReportPresented() && !bugReportSheet_) {
        auto* form = new BugReportView(
            BugReportFormModel::make(bugReports_), [this] { model_->setBugReportPresented(false); }, localizer_);
        bugReportSheet_ = new SheetDialog(window(), form, listSheet_);
        // Dismissing the sheet itself, for example with Escape, writes back to the model so that
        // its flag stays in step with what is on screen.
        connect(bugReportSheet_, &QDialog::rejected, this, [this] { model_->setBugReportPresented(false); });
        bugReportSheet_->show();
    } else if (!model_->isBugReportPresented() && bugReportSheet_) {
        bugReportSheet_->close();
    }

    if (model_->isHistoryPresented() && !historySheet_) {
        // Each presentation gets a fresh history model, so the sheet reads the history as it
        // stands when opened.
        auto* history = new SessionHistoryView(
            std::make_unique<SessionHistoryModel>(services_.modelContext, services_.clock),
            AppDirectory{services_.workspace, services_.files}, [this] { model_->setHistoryPresented(false); },
            localizer_);
        historySheet_ = new SheetDialog(window(), history, listSheet_);
        connect(historySheet_, &QDialog::rejected, this, [this] { model_->setHistoryPresented(false); });
        historySheet_->show();
    } else if (!model_->isHistoryPresented() && historySheet_) {
        historySheet_->close();
    }
}

// The card itself follows the pending prompt (SessionReflectionHost); its
// layer covers the screen while a card is on it, entering, shown or leaving.
void SessionSetupView::refreshReflection()
{
    refreshCover();
    if (!reflectionCards_->isShowingCard()) {
        reflectionHost_->hide();
        return;
    }
    reflectionHost_->show();
    stackTopLayers();
}

void SessionSetupView::refreshCover()
{
    // The screen counts as covered while a reflection card shows, or while the update panel is
    // presented.
    const bool updatePresented = updates_ && updates_->viewModel().isPresented();
    const bool covered = reflectionCards_->isShowingCard() || updatePresented;
    column_->setCovered(covered);
    // What moves under the card or the panel stands still: nobody watches
    // it there, and each of its frames would repaint the blurred column.
    symbolLayer_->setCovered(covered);
    backdrop_->setCovered(covered);
}

void SessionSetupView::refreshUpdate()
{
    refreshCover();
    // This runs only when updates_ is set, since it is connected and called only from
    // buildUpdateHost.
    column_->versionButton()->setUpdateWaiting(updates_->isUpdateWaiting());
    stackTopLayers();
}

// Over the column, lowest first: the reflection card, the analytics notice,
// and the update panel, whose dimming lies over everything else of the root.
void SessionSetupView::stackTopLayers()
{
    // Each raise puts its widget on top, so the widget raised last ends up highest.
    reflectionHost_->raise();
    analyticsNotice_->raise();
    if (updateOverlay_)
        updateOverlay_->raise();
}

// The column fits the window's default height; the desktop notice and the
// permission banner make the window taller by their own height while they
// show.
void SessionSetupView::fitWindowToContent()
{
    // For example, with both rows 0 high the minimum is MainWindow::defaultHeight. A banner row of
    // 40 raises it by 40.
    const int height = MainWindow::defaultHeight + column_->desktopNoticeRowHeight() + column_->bannerRowHeight();
    setMinimumHeight(height);
    // After the window has taken the new minimum, which may be lower.
    QMetaObject::invokeMethod(
        this,
        [this, height] {
            // Only a view placed inside another window resizes that window. A top-level view is
            // left alone.
            if (QWidget* top = window(); top != this)
                top->resize(top->width(), height);
        },
        Qt::QueuedConnection);
}

// The tiles and the start symbol report where they are, once the layout has
// settled after a change.
void SessionSetupView::scheduleLayoutReport()
{
    // Several requests in the same event-loop turn collapse into a single queued report.
    if (layoutReportPending_)
        return;
    layoutReportPending_ = true;
    QMetaObject::invokeMethod(this, &SessionSetupView::reportLayout, Qt::QueuedConnection);
}

void SessionSetupView::reportLayout()
{
    // The flag is cleared first, so a change made while reporting can schedule a new report.
    layoutReportPending_ = false;
    // The frames are measured in this view's coordinates, the same space the flyers draw in.
    const std::map<QString, QRectF> frames = column_->tileIconFrames(this);
    // The model is written only on a change. The refresh that a model change triggers then ends
    // with a report that finds nothing new, instead of looping.
    if (frames != model_->iconFrames())
        model_->setIconFrames(frames);
    const QPointF center = symbolLayer_->symbolCenter();
    if (center != model_->logoCenter())
        model_->reportLogoCenter(center);
}

void SessionSetupView::applyAnimationFrame()
{
    // Runs on every frame tick. The column advances its own animation, while the two layers only
    // repaint.
    column_->applyAnimationFrame();
    symbolLayer_->update();
    flyers_->update();
}

} // namespace vesk
