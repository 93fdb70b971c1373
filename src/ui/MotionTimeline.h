// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MainQueueTimer.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;
class QWindow;

namespace vesk {

class ReducedMotion;
class Scheduler;

// The timeline of a view's decorative motion: it repaints the view every
// `interval` seconds while the view is shown on screen and motion is not
// reduced, and once more when reduced motion turns on or off, so that the
// view can show its still pose. "On screen" is what the window system
// reports through Qt: a hidden or minimised window or one on another
// desktop is not exposed, and its views stand still until it is exposed
// again; a window the window manager says is minimised stands still even
// while it counts as exposed. (A window merely covered by others still
// counts as exposed on X11.)
// The view reads the clock when it paints, so the motion resumes where the
// time has got to. A view that the window's own content covers (a card laid
// over the whole screen) is told so: it stands still in the pose it had when
// it was covered and goes on from that pose once uncovered, so that the
// window's repaints under the cover all show one pose. A view keeps it as a
// member.
//
// Views that move in the same window can share one timer: a timeline that
// follows another repaints its view on the leader's frames (at most once per
// its own interval), so that the window paints both in one pass.
class MotionTimeline final : public QObject {
    Q_OBJECT

public:
    // `repaint` redraws what moves; without it the whole view is updated.
    MotionTimeline(Scheduler& scheduler, const ReducedMotion& reducedMotion, double interval, QWidget& view,
                   std::function<void()> repaint = {});

    // Running: its timer, or, when it follows, its leader's, runs for it.
    bool isRunning() const;
    // From now on paced by `leader`'s frames instead of a timer of its own.
    void followFramesOf(const MotionTimeline& leader);
    void setCovered(bool covered);
    bool isCovered() const { return coveredSince_.has_value(); }
    // The time the view's motion has reached when the clock reads `seconds`:
    // the clock's time less the seconds the view has stood still covered.
    double motionSeconds(double seconds) const;

signals:
    // The timer has repainted the view.
    void framed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void watchWindow();
    bool isOnScreen() const;
    void followFrame();

    Scheduler& scheduler_;
    const double interval_;
    QWidget& view_;
    const ReducedMotion& reducedMotion_;
    std::function<void()> repaint_;
    MainQueueTimer timer_;
    QPointer<const MotionTimeline> leader_;
    // On screen and not reduced: the view moves.
    bool moves_ = false;
    // The scheduler's time of the last frame taken from the leader.
    double lastFollowedFrameAt_ = 0;
    bool hasFollowedFrame_ = false;
    QPointer<QWindow> window_;
    // Whether the window system has said yet whether the window is exposed:
    // until then a shown window counts as on screen.
    bool exposureKnown_ = false;
    // The scheduler's time when the view was covered, while it is.
    std::optional<double> coveredSince_;
    // The seconds the view stood still under covers that have gone.
    double coveredSeconds_ = 0;
};

} // namespace vesk
