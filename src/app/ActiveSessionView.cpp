// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ActiveSessionView.h"

#include "core/Clock.h"
#include "session/SessionManager.h"
#include "ui/FilledButton.h"
#include "ui/TextLabel.h"
#include "ui/VeskFont.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

namespace {

// White at an opacity from 0 to 1: 0.6 for the clock, 0.3 for the quieter line and the button.
QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// Only horizontal centring is set; the vertical position is left to the layout.
TextStyle centred(const QFont& font)
{
    return {.font = font, .alignment = Qt::AlignHCenter};
}

} // namespace

ActiveSessionView::ActiveSessionView(SessionManager& manager, const Clock& clock, Scheduler& scheduler,
                                     const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
    , clock_(clock)
    , ticker_(scheduler, openEndedTickSeconds, [this] { refresh(); })
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(this);
    // A fixed 300 × 200 block, centred in whatever size the view is given.
    content->setFixedSize(contentWidth, contentHeight);
    outer->addWidget(content, 0, Qt::AlignCenter);

    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    // The stretches above and below centre the stack vertically inside the block.
    stack->addStretch(1);
    // The clock is shown as it is, never looked up.
    clockLabel_ = new TextLabel(QString(), centred(VeskFont::monospaced(48, QFont::Light)), white(0.6), content);
    stack->addWidget(clockLabel_);
    stack->addWidget(new TextLabel(localizer.translate("ActiveSessionView", "Session aktiv"),
                                   centred(VeskFont::interface(10)), white(0.3), content));
    stopButton_ = new FilledButton(localizer.translate("ActiveSessionView", "Session beenden"),
                                   FilledButton::Look::filled(VeskFont::interface(10), white(0.3)), content);
    stopButton_->setCursor(Qt::PointingHandCursor);
    // A fixed size policy keeps the button at its size hint instead of spanning the column.
    stopButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* buttonRow = new QVBoxLayout();
    // This 20-pixel top margin adds to the stack's 16-pixel spacing, setting the button 36 pixels
    // below the "Session aktiv" line.
    buttonRow->setContentsMargins(0, 20, 0, 0);
    buttonRow->addWidget(stopButton_, 0, Qt::AlignHCenter);
    stack->addLayout(buttonRow);
    stack->addStretch(1);

    connect(stopButton_, &QAbstractButton::clicked, this,
            [this] { manager_.stopSession(SessionStopReason::manualStop, SessionExitAppDisposition::leaveOpen); });
    // Each of these manager changes re-reads everything, including the ticker's state, so the view
    // follows a session that ends or changes kind.
    connect(&manager_, &SessionManager::remainingSecondsChanged, this, &ActiveSessionView::refresh);
    connect(&manager_, &SessionManager::isHardcoreSessionChanged, this, &ActiveSessionView::refresh);
    connect(&manager_, &SessionManager::isSessionActiveChanged, this, &ActiveSessionView::refresh);
    // Initial fill; the view is not visible yet, so updateTicker leaves the ticker stopped.
    refresh();
}

QString ActiveSessionView::clockText() const
{
    // The manager formats the time from the clock's now, so a tick and a manager signal show the
    // same value.
    return manager_.remainingTimeText(clock_.now());
}

void ActiveSessionView::refresh()
{
    clockLabel_->setText(clockText());
    // A hardcore session ends only by its timer, so its stop button is hidden.
    stopButton_->setVisible(!manager_.isHardcoreSession());
    updateTicker();
}

void ActiveSessionView::updateTicker()
{
    // A countdown redraws with the manager's seconds; an open-ended clock ticks itself.
    if (isVisible() && manager_.isOpenEndedSession())
        ticker_.start();
    else
        ticker_.stop();
}

void ActiveSessionView::paintEvent(QPaintEvent*)
{
    // The whole view is filled black, whatever the parent's background.
    QPainter(this).fillRect(rect(), Qt::black);
}

void ActiveSessionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Manager signals still refresh a hidden view, but the open-ended clock stops ticking while
    // hidden; refreshing on show brings its time up to date and restarts the ticker.
    refresh();
}

void ActiveSessionView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The ticker is stopped directly on hide, so a hidden view does no per-second work.
    ticker_.stop();
}

} // namespace vesk
