// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MotionTimeline.h"

#include "core/Scheduler.h"
#include "ui/ReducedMotion.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace vesk {

MotionTimeline::MotionTimeline(Scheduler& scheduler, const ReducedMotion& reducedMotion, double interval, QWidget& view,
                               std::function<void()> repaint)
    : scheduler_(scheduler)
    , interval_(interval)
    , view_(view)
    , reducedMotion_(reducedMotion)
    , repaint_(repaint ? std::move(repaint) : [this] { view_.update(); })
    , timer_(scheduler, interval, [this] {
        repaint_();
        emit framed();
    })
{
    view_.installEventFilter(this);
    connect(&reducedMotion_, &ReducedMotion::changed, this, [this] {
        refresh();
        view_.update();
    });
    refresh();
}

bool MotionTimeline::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &view_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        refresh();
    else if (watched == window_ && event->type() == QEvent::Expose) {
        exposureKnown_ = true;
        refresh(); // a window exposed again is repainted whole, at the pose of now
    }
    return false;
}

// The view's top-level window exists once it has been shown; a view moved
// into another window follows it.
void MotionTimeline::watchWindow()
{
    QWindow* window = view_.window()->windowHandle();
    if (window == window_)
        return;
    if (window_) {
        window_->removeEventFilter(this);
        disconnect(window_, &QWindow::windowStateChanged, this, nullptr);
    }
    window_ = window;
    exposureKnown_ = false;
    if (window_) {
        window_->installEventFilter(this);
        connect(window_, &QWindow::windowStateChanged, this, &MotionTimeline::refresh);
    }
}

void MotionTimeline::setCovered(bool covered)
{
    if (covered == isCovered())
        return;
    const double now = scheduler_.uptime();
    if (covered) {
        coveredSince_ = now;
    } else {
        coveredSeconds_ += now - *coveredSince_;
        coveredSince_.reset();
    }
    refresh();
}

double MotionTimeline::motionSeconds(double seconds) const
{
    const double coveredNow = coveredSince_ ? scheduler_.uptime() - *coveredSince_ : 0.0;
    return seconds - coveredSeconds_ - coveredNow;
}

// Some window managers (mutter) keep a minimised window mapped, so that
// the window system still counts it as exposed.
bool MotionTimeline::isOnScreen() const
{
    if (!view_.isVisible())
        return false;
    if (!window_)
        return true;
    return !(window_->windowStates() & Qt::WindowMinimized) && (!exposureKnown_ || window_->isExposed());
}

bool MotionTimeline::isRunning() const
{
    if (leader_)
        return moves_ && leader_->isRunning();
    return timer_.isRunning();
}

void MotionTimeline::followFramesOf(const MotionTimeline& leader)
{
    if (leader_)
        disconnect(leader_, &MotionTimeline::framed, this, nullptr);
    leader_ = &leader;
    connect(&leader, &MotionTimeline::framed, this, &MotionTimeline::followFrame);
    refresh();
}

// A leader's frame: this view's turn once its own interval has passed (a
// thousandth of a frame early still counts, against rounding).
void MotionTimeline::followFrame()
{
    if (!moves_)
        return;
    const double now = scheduler_.uptime();
    if (hasFollowedFrame_ && now - lastFollowedFrameAt_ < interval_ * 0.999)
        return;
    hasFollowedFrame_ = true;
    lastFollowedFrameAt_ = now;
    repaint_();
}

void MotionTimeline::refresh()
{
    watchWindow();
    moves_ = isOnScreen() && !isCovered() && !reducedMotion_.isOn();
    if (moves_ && !leader_)
        timer_.start();
    else
        timer_.stop();
}

} // namespace vesk
