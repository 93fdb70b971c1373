// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/RealDesktop.h"

#include "platform/desktopsettings/DesktopSettingsCommandRunner.h"
#include "platform/desktopsettings/GSettingsCommandRunner.h"
#include "platform/desktopsettings/GSettingsTool.h"
#include "platform/gnome/GnomeShellCompositor.h"
#include "platform/kwin/KWinCompositor.h"
#include "platform/sway/SwayCompositor.h"
#include "platform/sway/SwayIpc.h"
#include "platform/xdg/XdgEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace vesk::platform {

namespace {

// The desktops as the About window names them.
const char* const x11DesktopName = QT_TRANSLATE_NOOP("AboutWindow", "X11-Desktop");
// Left untranslated: QT_TRANSLATE_NOOP only marks these for extraction, so whoever shows
// desktopName() must translate it in the "AboutWindow" context.
const char* const waylandDesktopName = QT_TRANSLATE_NOOP("AboutWindow", "Wayland-Desktop");

// Becomes the simulated choice's notice in open() when a compositor cannot be held. It is marked
// for the "DesktopNoticeLine" context and passed on untranslated; QString::fromUtf8 is used
// because the text holds non-ASCII characters.
const char* const desktopNotHeldNotice =
    QT_TRANSLATE_NOOP("DesktopNoticeLine", "Vesk bekommt diesen Desktop nicht in den Griff (Layer-Shell, IPC oder "
                                           "Skripting des Compositors) und läuft deshalb auf dem simulierten Desktop.");

// The session's settings commands through the desktop's own switches
// (kglobalaccel on KDE Plasma, GSettings elsewhere).
std::unique_ptr<CommandRunning> desktopCommands(const QString& compositor, const QDBusConnection& bus,
                                                const QProcessEnvironment& environment)
{
    // XDG_CURRENT_DESKTOP is read once and handed to both the GSettings runner and the outer
    // runner, so both judge the same desktop. The lambda gives the fixed `compositor` string as
    // the window manager name. desktopOf falls back to that name when no XDG name is known, so
    // "KWin" lowers to "kwin" and picks the kde switch.
    const QString desktops = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    return std::make_unique<DesktopSettingsCommandRunner>(
        std::make_unique<GSettingsCommandRunner>(std::make_unique<GSettingsTool>(environment), desktops), bus,
        desktops, [compositor] { return compositor; });
}

// The script KWin reads is written into Vesk's runtime folder.
QString kwinScriptFolder()
{
    // mkpath also creates missing parents. Its result is not checked, so the path is returned
    // whether or not the folder could be made.
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(QStringLiteral("vesk-kwin"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace

// Sway itself is reached over its IPC socket, while the settings commands use the session bus.
// "sway" is the name desktopOf falls back to.
std::unique_ptr<WaylandDesktop> RealDesktop::openSway(const QString& swaySocket, const QString& waylandSocket,
                                                      const QProcessEnvironment& environment)
{
    return WaylandDesktop::open(SwayCompositor::connect(swaySocket, desktopCommands(QStringLiteral("sway"), QDBusConnection::sessionBus(),
                                                                      environment)),
                                QCoreApplication::applicationName(), waylandSocket, environment);
}

// `bus` carries both the KWin compositor and the settings commands. "KWin" as the fallback name
// makes desktopOf choose kglobalaccel when XDG_CURRENT_DESKTOP says nothing known.
std::unique_ptr<WaylandDesktop> RealDesktop::openKWin(const QDBusConnection& bus, const QString& scriptFolder,
                                                      const QString& waylandSocket,
                                                      const QProcessEnvironment& environment)
{
    return WaylandDesktop::open(
        KWinCompositor::connect(bus, scriptFolder, desktopCommands(QStringLiteral("KWin"), bus, environment)),
        QCoreApplication::applicationName(), waylandSocket, environment);
}

// The same bus serves GNOME Shell and the settings commands, and "GNOME Shell" is the fallback
// name for desktopOf.
std::unique_ptr<WaylandDesktop> RealDesktop::openGnomeShell(const QDBusConnection& bus, const QString& waylandSocket,
                                                            const QProcessEnvironment& environment)
{
    return WaylandDesktop::open(GnomeShellCompositor::connect(bus, desktopCommands(QStringLiteral("GNOME Shell"), bus,
                                                                                   environment)),
                                QCoreApplication::applicationName(), waylandSocket, environment);
}

// `x11` is kept only for the x11 kind. For every other kind the parameter still owns it, so it is
// destroyed when open returns.
RealDesktop RealDesktop::open(DesktopChoice& choice, std::unique_ptr<X11Desktop> x11)
{
    RealDesktop desktop;
    switch (choice.kind) {
    case DesktopChoice::Kind::x11:
        desktop.x11_ = std::move(x11);
        break;
    case DesktopChoice::Kind::sway:
        // The default Wayland socket and system environment apply here: $WAYLAND_DISPLAY, and the
        // session's own XDG_CURRENT_DESKTOP.
        desktop.wayland_ = openSway(SwayIpc::socketPathFromEnvironment());
        break;
    case DesktopChoice::Kind::kwin:
        desktop.wayland_ = openKWin(QDBusConnection::sessionBus(), kwinScriptFolder());
        break;
    case DesktopChoice::Kind::gnomeShell:
        desktop.wayland_ = openGnomeShell(QDBusConnection::sessionBus());
        break;
    case DesktopChoice::Kind::simulated:
        break;
    }
    // The bool operator is false when neither pointer is set. This covers a compositor whose open
    // returned null and also an x11 choice given a null `x11`. Such a choice is rewritten as
    // simulated, with the notice and the old reason extended, so callers must read `choice` again
    // after open.
    if (choice.kind != DesktopChoice::Kind::simulated && !desktop)
        choice = {DesktopChoice::Kind::simulated, choice.reason + QStringLiteral(", which Vesk could not work with"),
                  QString::fromUtf8(desktopNotHeldNotice)};
    // RealDesktop holds only unique_ptrs, so it is returned by move and cannot be copied.
    return desktop;
}

PlatformInterfaces RealDesktop::interfaces()
{
    // Only for a non-empty desktop: without an X11 desktop, wayland_ is dereferenced.
    return x11_ ? x11_->interfaces() : wayland_->interfaces();
}

const char* RealDesktop::desktopName() const
{
    // An empty desktop also gets the Wayland name here, because only x11_ is checked.
    return x11_ ? x11DesktopName : waylandDesktopName;
}

std::function<QString()> RealDesktop::windowManagerName() const
{
    // On X11, the window cache is asked at each call, so a window manager replaced later is
    // followed. The lambda holds a raw pointer and must not outlive this desktop's x11_.
    if (X11Desktop* x11 = x11_.get())
        return [x11] { return x11->windowCache().windowManagerName(); };
    // On Wayland, the compositor's name is taken once and copied into the lambda. wayland_ must be
    // set at this point.
    return [name = wayland_->compositorName()] { return name; };
}

QString RealDesktop::logName() const
{
    // This is the only member that also answers for an empty (simulated) desktop.
    if (x11_)
        return QStringLiteral("X11");
    if (wayland_)
        return QStringLiteral("Wayland (%1)").arg(wayland_->compositorName());
    return QStringLiteral("simulated");
}

} // namespace vesk::platform
