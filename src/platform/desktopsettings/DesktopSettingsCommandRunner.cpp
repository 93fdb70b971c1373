// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/DesktopSettingsCommandRunner.h"

#include <optional>
#include <utility>

namespace vesk::platform {

namespace {

const QString defaultsPath = QStringLiteral("/usr/bin/defaults");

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

// The text a "write" puts back when it is no boolean ("write", domain, key, text).
std::optional<QString> writtenText(const QStringList& arguments)
{
    if (arguments.value(0) != QLatin1String("write"))
        return std::nullopt;
    const QString type = arguments.value(3);
    if (type == QLatin1String("-string"))
        return arguments.value(4);
    if (arguments.size() == 4 && !type.startsWith(QLatin1Char('-')))
        return type;
    return std::nullopt;
}

} // namespace

DesktopSettingsCommandRunner::DesktopSettingsCommandRunner(std::unique_ptr<GSettingsCommandRunner> gsettings,
                                                           const QDBusConnection& bus,
                                                           const QString& xdgCurrentDesktop,
                                                           std::function<QString()> windowManagerName)
    : gsettings_(std::move(gsettings))
    , xfconf_(bus)
    , kglobalaccel_(bus)
    , xdgCurrentDesktop_(xdgCurrentDesktop)
    , windowManagerName_(std::move(windowManagerName))
{
}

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
    return runnerFor(executable, arguments).run(executable, arguments);
}

CommandRunning& DesktopSettingsCommandRunner::runnerFor(const QString& executable, const QStringList& arguments)
{
    if (executable != defaultsPath)
        return *gsettings_;
    if (const std::optional<QString> text = writtenText(arguments)) {
        if (XfconfCommandRunner::isBackupText(*text))
            return xfconf_;
        if (KGlobalAccelCommandRunner::isBackupText(*text))
            return kglobalaccel_;
    }
    const QString domain = arguments.value(1);
    const QString key = arguments.value(2);
    const QString windowManager = windowManagerName_ ? windowManagerName_() : QString();
    switch (desktopOf(xdgCurrentDesktop_, windowManager)) {
    case Desktop::xfce:
        if (XfconfCommandRunner::handles(domain, key))
            return xfconf_;
        break;
    case Desktop::kde:
        if (KGlobalAccelCommandRunner::handles(domain, key))
            return kglobalaccel_;
        break;
    case Desktop::gsettings:
        reportOpenbox(windowManager);
        break;
    }
    return *gsettings_;
}

void DesktopSettingsCommandRunner::reportOpenbox(const QString& windowManagerName)
{
    if (windowManagerName.compare(QLatin1String("Openbox"), Qt::CaseInsensitive) != 0)
        return;
    openboxLog_.log(logger_, VeskLogLevel::info,
                    QStringLiteral(
                        "openbox keeps its key bindings in its own configuration, which has no switch to turn "
                        "them off for a session: the chords it binds pass, and a desktop switch they make is "
                        "taken back"));
}

} // namespace vesk::platform
