// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/DesktopChoice.h"

namespace vesk::platform {

namespace {

DesktopChoice simulated(const QString& reason, const QString& notice = {})
{
    return {DesktopChoice::Kind::simulated, reason, notice};
}

bool isWaylandSession(const DesktopChoiceInputs& inputs)
{
    return inputs.platformName == QLatin1String("wayland") || !inputs.waylandDisplay.isEmpty()
           || inputs.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

} // namespace

DesktopChoice DesktopChoice::choose(const DesktopChoiceInputs& inputs)
{
    if (inputs.scenarioGiven)
        return simulated(QStringLiteral("a desktop scenario was given"));
    if (inputs.simulatedAsked)
        return simulated(QStringLiteral("--simulated was given"));
    if (isWaylandSession(inputs) && !inputs.swaySocket.isEmpty())
        return {Kind::sway, QStringLiteral("a Wayland session of sway (SWAYSOCK is set)"), QString()};
    if (isWaylandSession(inputs) && inputs.kwinRuns && inputs.kwinRuns())
        return {Kind::kwin, QStringLiteral("a Wayland session of KWin (on the session bus)"), QString()};
    if (isWaylandSession(inputs))
        return simulated(QStringLiteral("Wayland session of neither sway nor KWin"),
                         QStringLiteral("This is a Wayland session: Vesk can neither see nor control its windows, "
                                        "so it runs on the simulated desktop (--simulated chooses it without this "
                                        "notice)."));
    if (inputs.platformName != QLatin1String("xcb"))
        return simulated(QStringLiteral("no X display (platform %1)").arg(inputs.platformName));
    if (!inputs.ewmhWindowManagerRuns || !inputs.ewmhWindowManagerRuns())
        return simulated(QStringLiteral("no window manager that speaks EWMH on the display"));
    return {Kind::x11, QStringLiteral("an EWMH window manager runs on the display"), QString()};
}

bool DesktopChoice::drawsOnWayland(const QString& waylandDisplay, const QString& swaySocket,
                                   const QString& xdgCurrentDesktop)
{
    if (waylandDisplay.isEmpty())
        return false;
    return !swaySocket.isEmpty()
           || xdgCurrentDesktop.split(QLatin1Char(':')).contains(QLatin1String("KDE"), Qt::CaseInsensitive);
}

} // namespace vesk::platform
