// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stage/StageVeskService.h"

#include "FixedScreens.h"
#include "LogCapture.h"

#include "core/ManualScheduler.h"

#include <QRegularExpression>
#include <QStringList>

#include <map>
#include <memory>
#include <set>

namespace vesk::test {

// A window manager that records every call and moves the windows of a small
// table of visible windows the way the system would: a frame write moves a
// visible window (unless it snaps back), hiding and closing take it off the
// screen.
class RecordingWindowManager final : public AXWindowManaging {
public:
    // Points at the scene's table and must be set before any call, since every method reads it
    // without a null check.
    std::map<QString, Rect>* visible = nullptr;
    // Windows of hidden applications; raising an application shows them again.
    std::map<QString, Rect> hidden;
    // Each recorded method appends one text line, such as "setFrame com.a <rect>", in call order.
    QStringList calls;
    // Windows whose frame writes are recorded but leave both tables untouched.
    std::set<QString> snapsBack;
    std::set<QString> fullScreen;
    // When false, closeWindow reports failure and the window stays visible.
    bool closes = true;

    // Returns true even when the window snaps back, so callers cannot tell from the result.
    bool setFrame(const QString& bundleID, const Rect& frame) override
    {
        calls << QStringLiteral("setFrame %1 %2").arg(bundleID, toString(frame));
        moveIfVisible(bundleID, frame);
        return true;
    }
    bool setPosition(const QString& bundleID, const Rect& frame) override
    {
        calls << QStringLiteral("setPosition %1 %2").arg(bundleID, toString(frame.origin()));
        // The window keeps its size; its top-left corner goes to the frame's.
        const auto shown = visible->find(bundleID);
        const auto off = hidden.find(bundleID);
        // The size comes from the visible entry, else the hidden one, else the requested frame.
        const Size size = shown != visible->end() ? shown->second.size()
                          : off != hidden.end()   ? off->second.size()
                                                  : frame.size();
        // The top edge maxY is kept: frame {100, 500, 800, 300} with a 600 × 400 window gives y =
        // 800 − 400 = 400, so {100, 400, 600, 400}.
        moveIfVisible(bundleID, Rect{frame.x, frame.maxY() - size.height, size.width, size.height});
        return true;
    }
    // A hidden window reappears with the rect it had, including any move made while it was hidden.
    bool raise(const QString& bundleID) override
    {
        calls << QStringLiteral("raise ") + bundleID;
        if (const auto window = hidden.find(bundleID); window != hidden.end()) {
            (*visible)[bundleID] = window->second;
            hidden.erase(window);
        }
        return true;
    }
    // Recorded only; neither table changes, so a minimized window still counts as visible.
    bool setMinimized(const QString& bundleID, bool minimized) override
    {
        calls << QStringLiteral("setMinimized %1 %2").arg(bundleID).arg(minimized);
        return true;
    }
    WindowCounts minimizedWindowCounts(const QString&) override { return {}; }
    // The window moves from visible to hidden, so visibleRects and classify stop seeing it.
    bool hide(const QString& bundleID) override
    {
        calls << QStringLiteral("hide ") + bundleID;
        if (const auto window = visible->find(bundleID); window != visible->end()) {
            hidden[bundleID] = window->second;
            visible->erase(window);
        }
        return true;
    }
    // The point is written as "nil" when absent; only a visible entry is removed, and a hidden one
    // survives.
    bool closeWindow(const QString& bundleID, std::optional<Point> point) override
    {
        calls << QStringLiteral("closeWindow %1 %2").arg(bundleID, point ? toString(*point) : QStringLiteral("nil"));
        if (closes)
            visible->erase(bundleID);
        return closes;
    }
    bool isFullScreen(const QString& bundleID) override { return fullScreen.contains(bundleID); }
    bool exitFullScreen(const QString& bundleID) override
    {
        calls << QStringLiteral("exitFullScreen ") + bundleID;
        fullScreen.erase(bundleID);
        return true;
    }

    // The calls of one kind ("setFrame com.a"), in order.
    QStringList callsStartingWith(const QString& prefix) const
    {
        // The prefix is escaped so the dots in bundle ids match literally, and anchored so it
        // matches only at the start.
        return calls.filter(QRegularExpression("^" + QRegularExpression::escape(prefix)));
    }

private:
    // A snapping-back window ignores every move; a hidden one is moved in place, and an unknown id
    // is ignored.
    void moveIfVisible(const QString& bundleID, const Rect& frame)
    {
        if (snapsBack.contains(bundleID))
            return;
        if (const auto window = visible->find(bundleID); window != visible->end())
            window->second = frame;
        else if (const auto off = hidden.find(bundleID); off != hidden.end())
            off->second = frame;
    }
};

// The stage on two displays side by side in virtual time: the primary
// 1440 × 900 (display 1, stage area (190, 80, 1220, 740)) and a 1920 × 1080
// one to its right (display 2, stage area (1630, 80, 1700, 920)).
class StageServiceScene {
public:
    static constexpr StageVeskScreenID first{1};
    static constexpr StageVeskScreenID second{2};

    ManualScheduler scheduler;
    FixedScreens screens;
    // The desktop's ground truth: the window manager changes it and the providers read it, and
    // tests edit it directly to simulate the system.
    std::map<QString, Rect> visible;
    // An entry here overrides what classify would derive from visibility.
    std::map<QString, AllowedWindowSpaceState> spaces;
    // Returned by the environment as the window list's snapshots, including windows the stage
    // would not accept.
    std::vector<AllowedWindowSnapshot> snapshots;
    // Read on each query, so flipping it takes effect at once.
    bool trusted = true;
    std::shared_ptr<RecordingWindowManager> windowManager = std::make_shared<RecordingWindowManager>();
    LogCapture logs;
    std::unique_ptr<StageVeskService> service;
    // Filled by the service's fully-closed callback, in order.
    QStringList fullyClosed;

    // With false, only the primary display exists, so a second display is never available to move
    // a window to.
    explicit StageServiceScene(bool twoDisplays = true)
    {
        screens.add(1, QRectF(0, 0, 1440, 900));
        if (twoDisplays)
            screens.add(2, QRectF(1440, 0, 1920, 1080));
        // The first display added becomes the main screen.
        screens.main = screens.list.front();
        // Wired before the service is built, so any call made by the service finds the table.
        windowManager->visible = &visible;
        service = std::make_unique<StageVeskService>(
            windowManager, [this](const std::set<QString>& ids) { return visibleRects(ids); },
            [this](const QString& id) { return classify(id); },
            StageVeskServiceEnvironment{scheduler, scheduler, screens, [this] { return trusted; },
                                        [this] { return snapshots; }});
        service->setOnAppFullyClosed([this](const QString& id) { fullyClosed << id; });
    }

    // Keeps only the requested ids that are currently visible; a requested id with no visible
    // window is simply absent.
    std::map<QString, Rect> visibleRects(const std::set<QString>& ids) const
    {
        std::map<QString, Rect> result;
        for (const auto& [id, rect] : visible) {
            if (ids.contains(id))
                result[id] = rect;
        }
        return result;
    }

    // The order is: an explicit space state first, then a visible window as onActiveSpace, else
    // noWindows, which also covers hidden windows.
    AllowedWindowSpaceClassification classify(const QString& id) const
    {
        AllowedWindowSpaceClassification classification;
        classification.bundleID = id;
        const auto state = spaces.find(id);
        classification.state = state != spaces.end()  ? state->second
                               : visible.contains(id) ? AllowedWindowSpaceState::onActiveSpace
                                                      : AllowedWindowSpaceState::noWindows;
        return classification;
    }

    // Lets virtual time pass in burst-sized steps.
    void runFor(double seconds)
    {
        // Steps of 0.05 s with 1e-9 slack: runFor(0.45) advances 9 times, not 10.
        for (double passed = 0; passed < seconds - 1e-9; passed += 0.05)
            scheduler.advance(0.05);
    }

    QStringList stageLog() const { return logs.messages(QStringLiteral("StageVeskService")); }
    // Counts messages containing the fragment anywhere, so a prefix of a log line counts each full
    // line that has it.
    int logCount(const QString& fragment) const { return stageLog().filter(fragment).size(); }
    // at() throws std::out_of_range when the id is not in the stage's state.
    const StageVeskAppState& app(const QString& id) const { return service->state().apps.at(id); }
};

} // namespace vesk::test
