// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/SessionHUDView.h"

#include "core/Clock.h"
#include "core/MainQueueTimer.h"
#include "panels/SessionControlling.h"
#include "panels/SessionHUDAppStrip.h"
#include "panels/SessionHUDExitConfirmation.h"
#include "panels/SessionHUDGoalBanner.h"
#include "panels/SystemColor.h"
#include "ui/FilledButton.h"
#include "ui/GoalTargetIcon.h"
#include "ui/Gradient.h"
#include "ui/HardcoreLockBadge.h"
#include "ui/Shapes.h"
#include "ui/TextLabel.h"
#include "ui/VeskFont.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

// The timer period in seconds; each tick calls refresh so the countdown and the status line stay
// current.
constexpr double timelineInterval = 0.5;
// The three card heights chosen by panelHeight; the tallest equals the height of
// SessionHUDPanel::size.
constexpr int heightWithoutBanner = 184;
constexpr int heightWithBanner = 216;
constexpr int heightWithExpandedBanner = 234;
// Above and below the content of a card that grew beyond its height.
constexpr int grownCardInset = 12;

// Centred monospaced style, used for the large time text and the status line.
TextStyle monospaced(double size, QFont::Weight weight)
{
    return {.font = VeskFont::monospaced(size, weight), .alignment = Qt::AlignHCenter};
}

// A text pill: 11 pt medium white on white, 12/4 padding, a capsule.
FilledButton::Look textPill(double textOpacity, double fillOpacity)
{
    return FilledButton::Look::filled(VeskFont::interface(11, QFont::Medium), rgb(255, 255, 255, textOpacity),
                                      rgb(255, 255, 255, fillOpacity), QMarginsF(12, 4, 12, 4));
}

// The goal pill only appears once the banner is dismissed, and a tap on it brings the banner back;
// its text, fill and icon share the goal colour.
FilledButton::Look goalPillLook()
{
    FilledButton::Look look =
        FilledButton::Look::filled(VeskFont::interface(11, QFont::Medium), withOpacity(GoalTargetIcon::color(), 0.9),
                                   withOpacity(GoalTargetIcon::color(), 0.12), QMarginsF(10, 4, 10, 4));
    look.leadingIconSide = 14;
    look.iconSpacing = 5;
    // The whole label is drawn in the goal colour at 0.9, the icon too.
    look.leadingIcon = [](QPainter& painter, const QRectF& box) {
        painter.save();
        // Multiplies the painter's current opacity rather than replacing it, so any fading already
        // applied to the button still holds for the icon.
        painter.setOpacity(painter.opacity() * 0.9);
        GoalTargetIcon::paint(painter, box);
        painter.restore();
    };
    return look;
}

// An icon-only button with the camera symbol; its name and tooltip are set in makeButtonRow.
FilledButton::Look screenshotLook()
{
    FilledButton::Look look =
        FilledButton::Look::filled(VeskFont::interface(12, QFont::DemiBold), rgb(255, 255, 255, 0.85),
                                   rgb(255, 255, 255, 0.14), QMarginsF(10, 7, 10, 7));
    look.symbol = Symbol::cameraFill;
    return look;
}

} // namespace

// The parts are created here with no parent and are reparented when the layouts take them in the
// body. Each member used here (localizer_, session_, clock_) is declared, and so initialised,
// before the widgets that use it. shownGoal_ starts at the current goal, so sessionChanged resets
// the banner flags only when the goal really changes. timeline_ is declared last, so it is
// destroyed first and its callback never runs on a half-destroyed view.
SessionHUDView::SessionHUDView(SessionControlling& session, std::vector<InstalledApp> installedApps,
                               Scheduler& scheduler, const Clock& clock, const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , installedApps_(std::move(installedApps))
    , clock_(clock)
    , localizer_(localizer)
    , shownGoal_(session.currentGoal())
    , banner_(new SessionHUDGoalBanner([this] { expandGoalBanner(); }, [this] { closeGoalBanner(); }, localizer_))
    , time_(new TextLabel(QString(), monospaced(28, QFont::Light), rgb(255, 255, 255, 0.9)))
    , status_(new TextLabel(QString(), monospaced(10, QFont::Medium), rgb(255, 255, 255, 0.4)))
    , strip_(new SessionHUDAppStrip([this](const QString& bundleID) { session_.restoreAllowedApp(bundleID); },
                                    [this] { session_.toggleQuickAccessPanel(std::nullopt); }, localizer_))
    , confirmation_(new SessionHUDExitConfirmation({[this] { confirmExitClosingApps(); },
                                                    [this] { confirmExitLeavingApps(); }, [this] { cancelExit(); }},
                                                   localizer_))
    , timeline_(std::make_unique<MainQueueTimer>(scheduler, timelineInterval, [this] { refresh(); }))
{
    // A translucent background lets the area outside the rounded card stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(width);
    // Must run before the column is built and before refresh, because it sets goalPill_,
    // leaveButton_ and the other pointers those steps use.
    buttonRow_ = makeButtonRow();

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The order from top to bottom; everything is added once, and refresh decides what is visible.
    for (QWidget* item : {static_cast<QWidget*>(banner_), static_cast<QWidget*>(time_), static_cast<QWidget*>(status_),
                          static_cast<QWidget*>(strip_), buttonRow_, static_cast<QWidget*>(confirmation_)})
        column->addWidget(item, 0, Qt::AlignHCenter);

    // The content centred in the card.
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    // The stretches centre content_ vertically whenever the fixed card height is larger than the
    // content needs.
    frame->addStretch();
    frame->addWidget(content_);
    frame->addStretch();

    // Session changes go through sessionChanged, which may reset the banner flags before
    // refreshing.
    connect(&session_, &SessionControlling::changed, this, &SessionHUDView::sessionChanged);
    // The first refresh fills in the texts and the height before the timer's first tick.
    refresh();
    timeline_->start();
}

SessionHUDView::~SessionHUDView() = default;

QWidget* SessionHUDView::makeButtonRow()
{
    // Created without a parent; it is reparented into content_ when the constructor adds it to the
    // column.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);

    goalPill_ = new FilledButton(localizer_.translate("SessionHUDView", "Ziel"), goalPillLook(), row);
    connect(goalPill_, &QAbstractButton::clicked, this, &SessionHUDView::goalPillTapped);

    appsButton_ = new FilledButton(localizer_.translate("SessionHUDView", "Apps"), textPill(0.85, 0.14), row);
    connect(appsButton_, &QAbstractButton::clicked, this, [this] { session_.toggleQuickAccessPanel(std::nullopt); });

    const QString screenshotHint = localizer_.translate("SessionHUDView", "Screenshot auf Desktop speichern");
    screenshotButton_ = new FilledButton(QString(), screenshotLook(), row);
    screenshotButton_->setToolTip(screenshotHint);
    screenshotButton_->setAccessibleName(screenshotHint);
    // The screenshot request carries the clock's current time.
    connect(screenshotButton_, &QAbstractButton::clicked, this, [this] { session_.requestScreenshot(clock_.now()); });

    leaveButton_ = new FilledButton(localizer_.translate("SessionHUDView", "VESK verlassen"), textPill(0.7, 0.1), row);
    connect(leaveButton_, &QAbstractButton::clicked, this, &SessionHUDView::exitButtonTapped);

    // The badge shares the row with the leave button; refresh shows exactly one of the two,
    // depending on isHardcoreSession.
    hardcoreBadge_ = new HardcoreLockBadge(localizer_, row);
    hardcoreBadge_->setColor(rgb(255, 255, 255, 0.7));
    hardcoreBadge_->setBackground(rgb(255, 255, 255, 0.1));
    hardcoreBadge_->setContentsMargins(12, 4, 12, 4);

    for (QWidget* item : {static_cast<QWidget*>(goalPill_), static_cast<QWidget*>(appsButton_),
                          static_cast<QWidget*>(screenshotButton_), static_cast<QWidget*>(leaveButton_),
                          static_cast<QWidget*>(hardcoreBadge_)})
        layout->addWidget(item, 0, Qt::AlignVCenter);
    return row;
}

int SessionHUDView::panelHeight() const
{
    // For example: with a goal, the banner neither dismissed nor expanded and no confirmation, the
    // height is 216; once the confirmation is showing it is 184 whatever the goal is.
    if (showingExitConfirmation_ || !session_.currentGoal() || goalBannerDismissed_)
        return heightWithoutBanner;
    return goalBannerExpanded_ ? heightWithExpandedBanner : heightWithBanner;
}

SessionHUDView::Status SessionHUDView::status(const SessionControlling& session)
{
    // The checks are ordered by priority: the other-Space notice hides any screenshot feedback,
    // and "VESK aktiv" shows only when there is neither.
    if (session.sessionStatusFeedback() == SessionStatusFeedback::appOnOtherSpace)
        return {QT_TRANSLATE_NOOP("SessionHUDView", "App ist auf anderem Schreibtisch"),
                systemColor(SystemColor::cyan, 0.85)};
    if (session.screenshotFeedback() == SessionScreenshotFeedback::saved)
        return {QT_TRANSLATE_NOOP("SessionHUDView", "Screenshot gespeichert"), systemColor(SystemColor::green, 0.85)};
    if (session.screenshotFeedback() == SessionScreenshotFeedback::failed)
        return {QT_TRANSLATE_NOOP("SessionHUDView", "Screenshot fehlgeschlagen"), systemColor(SystemColor::red, 0.85)};
    return {QT_TRANSLATE_NOOP("SessionHUDView", "VESK aktiv"), rgb(255, 255, 255, 0.4)};
}

void SessionHUDView::sessionChanged()
{
    // A new goal resets dismissed and expanded, so it shows as a fresh collapsed banner; while the
    // goal stays the same, the user's choices are kept.
    if (session_.currentGoal() != shownGoal_) {
        shownGoal_ = session_.currentGoal();
        goalBannerDismissed_ = false;
        goalBannerExpanded_ = false;
    }
    refresh();
}

void SessionHUDView::refresh()
{
    const std::optional<QString>& goal = session_.currentGoal();
    // The banner stays visible under the exit confirmation; panelHeight then returns 184 and the
    // height comes from the content instead.
    const bool showsBanner = goal && !goalBannerDismissed_;
    banner_->setVisible(showsBanner);
    // Runs on every refresh, every 0.5 s, even when nothing has changed; setGoal applies the
    // height and glyph again and schedules a repaint.
    if (showsBanner)
        banner_->setGoal(*goal, goalBannerExpanded_);

    // Open-ended sessions count from the tick's date; both are now here.
    time_->setText(session_.remainingTimeText(clock_.now()));
    const Status shown = status(session_);
    status_->setText(localizer_.translate("SessionHUDView", shown.text));
    status_->setColor(shown.color);

    // The confirmation takes the place of the strip and the button row; only one of the two is
    // ever visible.
    strip_->setVisible(!showingExitConfirmation_);
    buttonRow_->setVisible(!showingExitConfirmation_);
    confirmation_->setVisible(showingExitConfirmation_);
    // The strip is rebuilt only while it is visible, from at most chipLimit items.
    if (!showingExitConfirmation_)
        strip_->setBar(orderedHUDAppBarItems(session_.allowedAppVisibilitySnapshots(), SessionHUDAppStrip::chipLimit),
                       installedApps_);

    // The pill appears only as a way back to a dismissed banner; without a goal its tooltip is
    // empty.
    goalPill_->setVisible(goal && goalBannerDismissed_);
    goalPill_->setToolTip(goal.value_or(QString()));
    leaveButton_->setVisible(!session_.isHardcoreSession());
    hardcoreBadge_->setVisible(session_.isHardcoreSession());

    // The larger of the rule-based height and the content plus 12 above and below: for example,
    // content with a size hint of 200 under the confirmation gives max(184, 224) = 224.
    setFixedHeight(std::max(panelHeight(), content_->sizeHint().height() + 2 * grownCardInset));
    // Place the changed texts now, not at the next turn of the event loop.
    layout()->activate();
    // The inner column is activated too, so content_'s children are placed in the same pass.
    content_->layout()->activate();
    update();
}

void SessionHUDView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The card is drawn black at 0.85 opacity with a 12-point corner radius and a faint white
    // outline.
    const QPainterPath card = continuousRoundedRect(bounds, 12);
    painter.fillPath(card, rgb(0, 0, 0, 0.85));
    painter.strokePath(card, strokePen(rgb(255, 255, 255, 0.1), 1));
}

void SessionHUDView::expandGoalBanner()
{
    const std::optional<QString>& goal = session_.currentGoal();
    // Taps on a short goal, or when there is no goal, change nothing and are not logged.
    if (!goal || !SessionHUDGoalBanner::canExpand(*goal))
        return;
    goalBannerExpanded_ = true;
    logger_.log(VeskLogLevel::info, QStringLiteral("HUD goal banner expanded"));
    refresh();
}

void SessionHUDView::closeGoalBanner()
{
    // The close button has two steps: the first press collapses an expanded banner, and the next
    // press dismisses it.
    if (goalBannerExpanded_) {
        logger_.log(VeskLogLevel::info, QStringLiteral("HUD goal banner collapsed"));
        goalBannerExpanded_ = false;
    } else {
        logger_.log(VeskLogLevel::info, QStringLiteral("HUD goal banner dismissed"));
        goalBannerDismissed_ = true;
    }
    refresh();
}

void SessionHUDView::goalPillTapped()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("HUD goal pill tapped — showing goal banner"));
    // Brings the banner back collapsed, whatever its state was before it was dismissed.
    goalBannerDismissed_ = false;
    goalBannerExpanded_ = false;
    refresh();
}

void SessionHUDView::exitButtonTapped()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("HUD exit button tapped — showing inline confirmation"));
    // The session is told first, then the view switches to the inline confirmation.
    session_.requestManualExitConfirmation();
    showingExitConfirmation_ = true;
    refresh();
}

void SessionHUDView::confirmExitClosingApps()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("HUD exit confirmation tapped — terminating VESK apps"));
    // There is no refresh here and showingExitConfirmation_ stays set; what follows is left to the
    // session.
    session_.confirmManualExit(SessionExitAppDisposition::terminateAllowedApps);
}

void SessionHUDView::confirmExitLeavingApps()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("HUD exit confirmation tapped — leaving apps open"));
    session_.confirmManualExit(SessionExitAppDisposition::leaveOpen);
}

void SessionHUDView::cancelExit()
{
    logger_.log(VeskLogLevel::info, QStringLiteral("HUD exit confirmation canceled"));
    // Clears the flag so that refresh brings back the strip and the button row and hides the
    // confirmation.
    session_.logManualExitConfirmationCanceled();
    showingExitConfirmation_ = false;
    refresh();
}

} // namespace vesk
