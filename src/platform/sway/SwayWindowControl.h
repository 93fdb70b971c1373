// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sway/SwayIpc.h"
#include "platform/sway/SwayWindow.h"

#include <QRect>

#include <optional>
#include <vector>

namespace vesk::platform {

// Moves, hides, shows and focuses windows with sway's commands, each window
// named by its container id. A hidden window goes to the scratchpad with a
// mark that records where it was (its workspace, whether it floated, its
// frame): the mark lives in sway with the window, so the place survives this
// process and the next one puts the window back (`showHiddenWindows`).
// Marks that begin with "_" are not drawn in title bars. A tiled window comes
// back as the last one of its workspace: its place among the others is lost.
// Each call returns once sway has taken the commands; the window list shows
// the outcome. Main thread only.
class SwayWindowControl final {
public:
    // Where a hidden window was, as its mark records it.
    struct HiddenPlace {
        qint64 id = 0;
        QString workspace;
        bool floating = false;
        QRect frame;
    };

    explicit SwayWindowControl(SwayIpc& ipc);

    bool hide(const SwayWindow& window);
    // Hides every window of the process that is not hidden yet. The windows
    // are a copy: the list they come from is read anew while sway answers.
    bool hideProcess(qint64 pid, std::vector<SwayWindow> windows);
    // Puts a window hidden by `hide` back where it was and drops its mark;
    // false for a window without one.
    bool show(const SwayWindow& window);
    bool showProcess(qint64 pid, std::vector<SwayWindow> windows);
    // Shows every window hidden by `hide`, this process's or an earlier one's.
    bool showHiddenWindows(std::vector<SwayWindow> windows);

    // Floats the window and gives its frame (title bar and border included) this place.
    bool place(qint64 id, const QRect& frame);
    bool focus(qint64 id);
    // Asks the window to close, as its close button would.
    bool close(qint64 id);
    bool moveToWorkspace(qint64 id, const QString& workspace);
    bool switchToWorkspace(const QString& workspace);

    static QString hiddenMarkOf(const SwayWindow& window);
    static std::optional<HiddenPlace> hiddenPlaceOf(const SwayWindow& window);
    // A text as a quoted argument of a sway command (in double quotes, or in
    // single ones when it holds double quotes; sway takes no text with both).
    static QString quoted(const QString& text);

private:
    bool run(qint64 id, const QString& commands);

    SwayIpc& ipc_;
};

} // namespace vesk::platform
