// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/DesktopSettingsCommandRunner.h"

#include <optional>
#include <utility>
#include <variant>

namespace vesk::platform {

namespace {

// Names are trimmed and lowered before comparing, so " XFCE" and "KWin" both match.
// gsettingsDesktopFamily gets the name as given. An unrecognised name gives nullopt, so the caller
// tries the next name.
std::optional<DesktopSettingsCommandRunner::Desktop> desktopNamed(const QString& name)
{
    const QString lowered = name.trimmed().toLower();
    if (lowered == QLatin1String("xfce") || lowered == QLatin1String("xfwm4"))
        return DesktopSettingsCommandRunner::Desktop::xfce;
    if (lowered == QLatin1String("kde") || lowered == QLatin1String("kwin"))
        return DesktopSettingsCommandRunner::Desktop::kde;
    if (gsettingsDesktopFamily(name) != GSettingsDesktopFamily::other)
        return DesktopSettingsCommandRunner::Desktop::gsettings;
    return std::nullopt;
}

} // namespace

// xfconf_ and kglobalaccel_ are built on the same bus. The name callback is kept, not called, so
// it is asked anew at each command.
DesktopSettingsCommandRunner::DesktopSettingsCommandRunner(std::unique_ptr<GSettingsCommandRunner> gsettings,
                                                           const QDBusConnection& bus, const QString& xdgCurrentDesktop,
                                                           std::function<QString()> windowManagerName)
    : gsettings_(std::move(gsettings))
    , xfconf_(bus)
    , kglobalaccel_(bus)
    , xdgCurrentDesktop_(xdgCurrentDesktop)
    , windowManagerName_(std::move(windowManagerName))
{
}

// XDG_CURRENT_DESKTOP may list several names separated by colons; empty parts are skipped and the
// first recognised name wins. For example, with "", the name "Xfwm4" gives xfce. With "KDE", kde
// wins whatever the manager is. When nothing says, the result is gsettings.
DesktopSettingsCommandRunner::Desktop DesktopSettingsCommandRunner::desktopOf(const QString& xdgCurrentDesktop,
                                                                              const QString& windowManagerName)
{
    for (const QString& name : xdgCurrentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (const auto desktop = desktopNamed(name))
            return *desktop;
    }
    if (const auto desktop = desktopNamed(windowManagerName))
        return *desktop;
    return Desktop::gsettings;
}

CommandResult DesktopSettingsCommandRunner::run(const QString& executable, const QStringList& arguments)
{
    // The killall path is tested before the defaults tool, so "killall Dock" never reaches
    // DefaultsCommand parsing.
    if (executable == DefaultsCommand::killallPath)
        return restartDock(arguments);
    // Any other executable fails as a missing file, naming only its last path part; "/usr/bin/foo"
    // gives "foo".
    if (executable != DefaultsCommand::toolPath)
        return CommandResult::failure(
            QStringLiteral("The file \"%1\" couldn't be opened because there is no such file.")
                .arg(executable.section(QLatin1Char('/'), -1)));
    // The parse yields either a command or the failure to hand back as it is.
    const std::variant<DefaultsCommand, CommandResult> parsed = DefaultsCommand::parse(arguments);
    if (const CommandResult* failure = std::get_if<CommandResult>(&parsed))
        return *failure;
    return runDefaults(std::get<DefaultsCommand>(parsed));
}

// Window managers read their settings as they change: nothing to restart.
CommandResult DesktopSettingsCommandRunner::restartDock(const QStringList& arguments)
{
    // Only exactly one argument, "Dock", succeeds. No arguments, or any other list, fails as
    // killall would.
    if (arguments == QStringList{QStringLiteral("Dock")})
        return CommandResult::success();
    return CommandResult::failure(QStringLiteral("No matching processes belonging to you were found"));
}

CommandResult DesktopSettingsCommandRunner::runDefaults(const DefaultsCommand& command)
{
    // Backup texts are routed by their own form before the running desktop is looked at, so a
    // backup from an Xfce or KDE session goes back to xfconf or kglobalaccel anywhere. Other
    // texts, including GSettings backups, go on to the desktop choice.
    if (const std::optional<QString> text = command.writtenText()) {
        if (XfconfCommandRunner::isBackupText(*text))
            return xfconf_.run(command);
        if (KGlobalAccelCommandRunner::isBackupText(*text))
            return kglobalaccel_.run(command);
    }
    // Asked at each command, so a window manager replaced mid-session changes the routing. An
    // empty callback counts as no name.
    const QString windowManager = windowManagerName_ ? windowManagerName_() : QString();
    switch (desktopOf(xdgCurrentDesktop_, windowManager)) {
    case Desktop::xfce:
        // Commands xfconf has no counterpart for fall through to GSettings.
        if (XfconfCommandRunner::handles(command))
            return xfconf_.run(command);
        break;
    case Desktop::kde:
        if (KGlobalAccelCommandRunner::handles(command))
            return kglobalaccel_.run(command);
        break;
    case Desktop::gsettings:
        // Openbox is only reported when the desktop resolves to gsettings. An XDG name of xfce or
        // kde hides it.
        reportOpenbox(windowManager);
        break;
    }
    return gsettings_->run(command);
}

void DesktopSettingsCommandRunner::reportOpenbox(const QString& windowManagerName)
{
    // This is an exact, case-insensitive match; "openbox" matches, "openbox-session" does not.
    if (windowManagerName.compare(QLatin1String("Openbox"), Qt::CaseInsensitive) != 0)
        return;
    openboxLog_.log(logger_, VeskLogLevel::info,
                    QStringLiteral(
                        "openbox keeps its key bindings in its own configuration, which has no switch to turn "
                        "them off for a session: the chords it binds pass, and a desktop switch they make is "
                        "taken back"));
}

} // namespace vesk::platform
