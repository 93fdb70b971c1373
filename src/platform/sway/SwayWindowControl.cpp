// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwayWindowControl.h"

namespace vesk::platform {

namespace {

// "_vesk_hidden <id> <floating|tiling> <x> <y> <width> <height> <workspace>"
const QString markPrefix = QStringLiteral("_vesk_hidden ");
// The second field of a hidden mark, telling how the window is restored.
const QString floatingWord = QStringLiteral("floating");
const QString tilingWord = QStringLiteral("tiling");

} // namespace

SwayWindowControl::SwayWindowControl(SwayIpc& ipc) : ipc_(ipc)
{
}

QString SwayWindowControl::quoted(const QString& text)
{
    // sway keeps a backslash in a quoted argument: a text with double quotes
    // goes in single ones.
    const QChar quote = text.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
    // For example, `a"b` becomes `'a"b'`, and `web` becomes `"web"`.
    return quote + text + quote;
}

QString SwayWindowControl::hiddenMarkOf(const SwayWindow& window)
{
    // For example, window 42, floating at 10,20 with size 300×200 on workspace "2: web", gives
    // "_vesk_hidden 42 floating 10 20 300 200 2: web". The workspace comes last because it may
    // hold spaces.
    return markPrefix
           + QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                 .arg(window.id)
                 .arg(window.floating ? floatingWord : tilingWord)
                 .arg(window.frame.x())
                 .arg(window.frame.y())
                 .arg(window.frame.width())
                 .arg(window.frame.height())
                 .arg(window.workspace);
}

std::optional<SwayWindowControl::HiddenPlace> SwayWindowControl::hiddenPlaceOf(const SwayWindow& window)
{
    for (const QString& mark : window.marks) {
        if (!mark.startsWith(markPrefix))
            continue;
        const QString record = mark.mid(markPrefix.size());
        // The first six space-separated fields are fixed; everything after the sixth space is the
        // workspace. For the example above, this gives "42", "floating", "10", "20", "300", "200"
        // and "2: web".
        const QStringList fields = record.section(QLatin1Char(' '), 0, 5).split(QLatin1Char(' '));
        const QString workspace = record.section(QLatin1Char(' '), 6);
        // A mark that names another container's id, lacks fields, or has no workspace is skipped,
        // and the next mark is tried.
        if (fields.size() != 6 || fields[0].toLongLong() != window.id || workspace.isEmpty())
            continue;
        // Any word but "floating" restores the window as tiled.
        return HiddenPlace{window.id, workspace, fields[1] == floatingWord,
                           QRect(fields[2].toInt(), fields[3].toInt(), fields[4].toInt(), fields[5].toInt())};
    }
    return std::nullopt;
}

bool SwayWindowControl::hide(const SwayWindow& window)
{
    // A window already in the scratchpad counts as hidden, and it gets no new mark.
    if (window.inScratchpad)
        return true;
    // The mark records the place first, while the window still has it. Both commands go in one
    // list on that container.
    return run(window.id, QStringLiteral("mark --add %1, move scratchpad").arg(quoted(hiddenMarkOf(window))));
}

bool SwayWindowControl::hideProcess(qint64 pid, std::vector<SwayWindow> windows)
{
    bool allHidden = true;
    for (const SwayWindow& window : windows) {
        // Every window of the pid is tried; calling hide before `&&` keeps one failure from
        // skipping the rest.
        if (window.pid == pid)
            allHidden = hide(window) && allHidden;
    }
    return allHidden;
}

bool SwayWindowControl::show(const SwayWindow& window)
{
    const std::optional<HiddenPlace> place = hiddenPlaceOf(window);
    // Without a readable mark there is no place to restore, and the window stays where it is.
    if (!place)
        return false;
    QStringList commands;
    // Only a scratchpad window needs bringing out first. A marked window elsewhere just goes back
    // to its recorded workspace.
    if (window.inScratchpad)
        commands << QStringLiteral("scratchpad show");
    commands << (place->floating ? QStringLiteral("floating enable") : QStringLiteral("floating disable"))
             << QStringLiteral("move container to workspace %1").arg(quoted(place->workspace));
    // Size and position come back only for a floating window; a tiled one is placed by sway's
    // layout.
    if (place->floating)
        commands << QStringLiteral("resize set %1 %2").arg(place->frame.width()).arg(place->frame.height())
                 << QStringLiteral("move absolute position %1 %2").arg(place->frame.x()).arg(place->frame.y());
    // Every hidden mark is removed, including any left from an earlier hide.
    for (const QString& mark : window.marks) {
        if (mark.startsWith(markPrefix))
            commands << QStringLiteral("unmark %1").arg(quoted(mark));
    }
    return run(window.id, commands.join(QLatin1String(", ")));
}

bool SwayWindowControl::showProcess(qint64 pid, std::vector<SwayWindow> windows)
{
    bool allShown = true;
    for (const SwayWindow& window : windows) {
        // Windows without a mark are skipped, so they do not count as failures.
        if (window.pid == pid && hiddenPlaceOf(window))
            allShown = show(window) && allShown;
    }
    return allShown;
}

bool SwayWindowControl::showHiddenWindows(std::vector<SwayWindow> windows)
{
    bool allShown = true;
    for (const SwayWindow& window : windows) {
        // Restores every marked window, whatever its process.
        if (hiddenPlaceOf(window))
            allShown = show(window) && allShown;
    }
    return allShown;
}

bool SwayWindowControl::place(qint64 id, const QRect& frame)
{
    // Placing always makes the window floating, since only floating windows take an absolute size
    // and position.
    return run(id, QStringLiteral("floating enable, resize set %1 %2, move absolute position %3 %4")
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(frame.x())
                       .arg(frame.y()));
}

bool SwayWindowControl::focus(qint64 id)
{
    return run(id, QStringLiteral("focus"));
}

bool SwayWindowControl::close(qint64 id)
{
    return run(id, QStringLiteral("kill"));
}

bool SwayWindowControl::moveToWorkspace(qint64 id, const QString& workspace)
{
    return run(id, QStringLiteral("move container to workspace %1").arg(quoted(workspace)));
}

bool SwayWindowControl::switchToWorkspace(const QString& workspace)
{
    // Without `--no-auto-back-and-forth`, naming the current workspace could jump back to the
    // previous one.
    return ipc_.runCommand(QStringLiteral("workspace --no-auto-back-and-forth %1").arg(quoted(workspace)));
}

bool SwayWindowControl::run(qint64 id, const QString& commands)
{
    // The commands are joined with commas, so each of them applies to the container that this
    // criteria names.
    return ipc_.runCommand(QStringLiteral("[con_id=%1] %2").arg(id).arg(commands));
}

} // namespace vesk::platform
