// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/DesktopChoice.h"

namespace vesk::platform {

namespace {

// Each notice is marked with QT_TRANSLATE_NOOP, which leaves the text as it is here. This one is
// used only when GNOME Shell is absent from a Wayland session that is neither sway's nor KWin's.
const char* const otherCompositorNotice =
    QT_TRANSLATE_NOOP("DesktopNoticeLine", "Dies ist eine Wayland-Sitzung: Vesk kann ihre Fenster weder sehen noch "
                                           "steuern und läuft deshalb auf dem simulierten Desktop (--simulated wählt "
                                           "ihn ohne diesen Hinweis).");
const char* const extensionNotInstalledNotice =
    QT_TRANSLATE_NOOP("DesktopNoticeLine", "Vesk läuft auf dem simulierten Desktop, denn seine Erweiterung für GNOME "
                                           "Shell fehlt: Vesk neu installieren (aus dem Quelltext gebaut: cmake "
                                           "--install build) und neu anmelden.");
const char* const extensionDisabledNotice =
    QT_TRANSLATE_NOOP("DesktopNoticeLine",
                      "Vesk läuft auf dem simulierten Desktop, denn seine Erweiterung für GNOME "
                      "Shell ist ausgeschaltet: in der App „Erweiterungen“ oder mit gnome-extensions "
                      "enable vesk@vesk.org einschalten und Vesk neu starten.");
const char* const extensionFailedNotice =
    QT_TRANSLATE_NOOP("DesktopNoticeLine", "Vesk läuft auf dem simulierten Desktop, denn GNOME Shell konnte Vesks "
                                           "Erweiterung nicht starten (gnome-extensions info vesk@vesk.org nennt den "
                                           "Grund): Vesk aktualisieren oder das Problem melden.");
const char* const extensionOtherVersionNotice =
    QT_TRANSLATE_NOOP("DesktopNoticeLine",
                      "Vesk läuft auf dem simulierten Desktop, denn GNOME Shell hat eine andere "
                      "Version von Vesks Erweiterung geladen: ab- und wieder anmelden, damit GNOME "
                      "Shell die mit diesem Vesk installierte lädt.");

// A null `notice` becomes an empty QString. The choices made for a scenario, `--simulated`, a
// missing X display or a missing EWMH window manager therefore carry no notice line.
DesktopChoice simulated(const QString& reason, const char* notice = nullptr)
{
    return {DesktopChoice::Kind::simulated, reason, QString::fromUtf8(notice)};
}

bool isWaylandSession(const DesktopChoiceInputs& inputs)
{
    // Any one sign suffices. The platform name must match exactly, while the session type is
    // compared without case, so "Wayland" counts. A non-empty $WAYLAND_DISPLAY counts even when Qt
    // runs on xcb.
    return inputs.platformName == QLatin1String("wayland") || !inputs.waylandDisplay.isEmpty()
           || inputs.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

// A Wayland session of neither sway nor KWin: GNOME Shell's with Vesk's
// extension at work, else the simulated desktop with what stands in the way.
DesktopChoice chooseInOtherWaylandSession(const DesktopChoiceInputs& inputs)
{
    // An unset callback gives `shellAbsent`, which leads to the other-compositor notice.
    const GnomeShellExtensionState state =
        inputs.gnomeShell ? inputs.gnomeShell() : GnomeShellExtensionState::shellAbsent;
    switch (state) {
    case GnomeShellExtensionState::ready:
        return {DesktopChoice::Kind::gnomeShell,
                QStringLiteral("a Wayland session of GNOME Shell (Vesk's extension at work in it)"), QString()};
    case GnomeShellExtensionState::notInstalled:
        return simulated(QStringLiteral("GNOME Shell without Vesk's extension"), extensionNotInstalledNotice);
    case GnomeShellExtensionState::disabled:
        return simulated(QStringLiteral("GNOME Shell with Vesk's extension disabled"), extensionDisabledNotice);
    case GnomeShellExtensionState::failed:
        return simulated(QStringLiteral("GNOME Shell could not run Vesk's extension"), extensionFailedNotice);
    case GnomeShellExtensionState::otherVersion:
        return simulated(QStringLiteral("GNOME Shell runs another version of Vesk's extension"),
                         extensionOtherVersionNotice);
    case GnomeShellExtensionState::shellAbsent:
        // Leaves the switch for the fallback below, which also takes any value the cases do not
        // list.
        break;
    }
    return simulated(QStringLiteral("Wayland session of neither sway, KWin nor GNOME Shell"), otherCompositorNotice);
}

} // namespace

DesktopChoice DesktopChoice::choose(const DesktopChoiceInputs& inputs)
{
    // The order decides precedence: a scenario beats `--simulated`, which beats every session
    // check. Each callback is called only when its branch is reached, so `kwinRuns` is never asked
    // when $SWAYSOCK is set.
    if (inputs.scenarioGiven)
        return simulated(QStringLiteral("a desktop scenario was given"));
    if (inputs.simulatedAsked)
        return simulated(QStringLiteral("--simulated was given"));
    if (isWaylandSession(inputs) && !inputs.swaySocket.isEmpty())
        return {Kind::sway, QStringLiteral("a Wayland session of sway (SWAYSOCK is set)"), QString()};
    // An unset `kwinRuns` counts as KWin not running, and the GNOME Shell check follows.
    if (isWaylandSession(inputs) && inputs.kwinRuns && inputs.kwinRuns())
        return {Kind::kwin, QStringLiteral("a Wayland session of KWin (on the session bus)"), QString()};
    if (isWaylandSession(inputs))
        return chooseInOtherWaylandSession(inputs);
    // Reached only outside a Wayland session. For example, platform "offscreen" gives the reason
    // "no X display (platform offscreen)".
    if (inputs.platformName != QLatin1String("xcb"))
        return simulated(QStringLiteral("no X display (platform %1)").arg(inputs.platformName));
    // An unset callback counts as no EWMH window manager.
    if (!inputs.ewmhWindowManagerRuns || !inputs.ewmhWindowManagerRuns())
        return simulated(QStringLiteral("no window manager that speaks EWMH on the display"));
    return {Kind::x11, QStringLiteral("an EWMH window manager runs on the display"), QString()};
}

bool DesktopChoice::drawsOnWayland(const QString& waylandDisplay, const QString& swaySocket,
                                   const QString& xdgCurrentDesktop, const std::function<bool()>& gnomeShellServes)
{
    // Without $WAYLAND_DISPLAY the answer is no, whatever the other inputs say.
    if (waylandDisplay.isEmpty())
        return false;
    // $XDG_CURRENT_DESKTOP is a colon-separated list. "ubuntu:GNOME" splits into two entries and
    // matches GNOME, and entries are matched whole and without case.
    const QStringList desktops = xdgCurrentDesktop.split(QLatin1Char(':'));
    if (!swaySocket.isEmpty() || desktops.contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        return true;
    // `gnomeShellServes` is called only when GNOME is listed, and an unset one counts as no.
    return desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive) && gnomeShellServes && gnomeShellServes();
}

} // namespace vesk::platform
