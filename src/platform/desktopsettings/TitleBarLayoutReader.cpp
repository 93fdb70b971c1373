// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/TitleBarLayoutReader.h"

#include "platform/desktopsettings/GSettingsTool.h"
#include "platform/desktopsettings/XfconfSettings.h"
#include "platform/xdg/XdgKeyFile.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace vesk::platform {

namespace {

// Used when the manager's setting is absent: in xfconf for xfwm4, as the whole file or its
// titleLayout element for openbox, and as either kwinrc key for KWin.
const QString xfwm4DefaultLayout = QStringLiteral("O|SHMC");
const QString openboxDefaultLayout = QStringLiteral("NLIMC");
const QString kwinDefaultLeft = QStringLiteral("MS");
const QString kwinDefaultRight = QStringLiteral("HIAX");

// A GVariant string as GSettings prints it ("'appmenu:close'").
std::optional<QString> variantString(const QString& printed)
{
    // Only a value wrapped in one pair of matching single or double quotes counts, so any other
    // output gives none. `\'` and `\\` are unescaped. Example: "'appmenu:close'" gives
    // appmenu:close.
    const QString trimmed = printed.trimmed();
    if (trimmed.size() < 2 || trimmed.front() != trimmed.back()
        || (trimmed.front() != u'\'' && trimmed.front() != u'"'))
        return std::nullopt;
    QString value = trimmed.mid(1, trimmed.size() - 2);
    value.replace(QStringLiteral("\\'"), QStringLiteral("'")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return value;
}

// The text of the first <titleLayout> element of an rc.xml; none without one.
std::optional<QString> titleLayoutOf(const QString& path)
{
    // A file that cannot be opened, or that has no titleLayout element, gives none. The caller
    // then falls back to openbox's default.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        // The first element with this name counts wherever it is nested. Its text is trimmed.
        if (xml.isStartElement() && xml.name() == u"titleLayout")
            return xml.readElementText().trimmed();
    }
    return std::nullopt;
}

} // namespace

// The settings tool and xfconf reader are held by reference, so they must outlive this reader.
TitleBarLayoutReader::TitleBarLayoutReader(GSettingsTool& settings, const XfconfSettings& xfconf,
                                           std::function<QString()> openboxConfigFile,
                                           QProcessEnvironment environment)
    : settings_(settings)
    , xfconf_(xfconf)
    , openboxConfigFile_(std::move(openboxConfigFile))
    , environment_(std::move(environment))
{
}

TitleBarButtonLayout TitleBarLayoutReader::read(const QString& windowManagerName)
{
    // Names are matched case-insensitively. All but i3 match as a substring, so "GNOME Shell"
    // matches, while i3 must be the whole name. A name matching nothing leaves the default layout,
    // whose `known` is false.
    const QString name = windowManagerName.toLower();
    TitleBarButtonLayout layout;
    if (name.contains(u"mutter") || name.contains(u"gnome shell") || name.contains(u"metacity"))
        layout = gnomeLayout();
    else if (name.contains(u"xfwm4"))
        layout = xfwm4Layout();
    else if (name.contains(u"openbox"))
        layout = openboxLayout();
    else if (name.contains(u"kwin"))
        layout = kwinLayout();
    else if (name == u"i3")
        layout = TitleBarButtonLayout::withoutButtons();

    if (layout.known)
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("Title-bar buttons of %1: %2").arg(windowManagerName, layout.text()));
    else
        unknownLog_.log(logger_, VeskLogLevel::info,
                        QStringLiteral("Title-bar buttons of \"%1\" are not known: clicks on title "
                                       "bars pass to the window manager")
                            .arg(windowManagerName),
                        windowManagerName);
    return layout;
}

TitleBarButtonLayout TitleBarLayoutReader::gnomeLayout()
{
    const GSettingsTool::Result result =
        settings_.get(GSettingsKey{QStringLiteral("org.gnome.desktop.wm.preferences"), QStringLiteral("button-layout")});
    // A failed gsettings call, or output that is not a quoted string, gives unknown rather than
    // GNOME's default.
    const std::optional<QString> value = result.ok ? variantString(result.output) : std::nullopt;
    return value ? TitleBarButtonLayout::fromGnome(*value) : TitleBarButtonLayout::unknown();
}

TitleBarButtonLayout TitleBarLayoutReader::xfwm4Layout()
{
    // Not set in xfconf: xfwm4 keeps its own default.
    const std::optional<QString> value = xfconf_.text(QStringLiteral("xfwm4"), QStringLiteral("/general/button_layout"));
    return TitleBarButtonLayout::fromXfwm4(value.value_or(xfwm4DefaultLayout));
}

TitleBarButtonLayout TitleBarLayoutReader::openboxLayout()
{
    QStringList candidates;
    // The file openbox names is the only candidate. Without one, the user's rc.xml is tried before
    // the system's. The first file that exists decides, even when it lacks titleLayout (then the
    // default is used). If neither exists, the default is used.
    if (const QString named = openboxConfigFile_ ? openboxConfigFile_() : QString(); !named.isEmpty())
        candidates << named;
    else
        candidates << configHome() + QStringLiteral("/openbox/rc.xml") << QStringLiteral("/etc/xdg/openbox/rc.xml");
    for (const QString& path : candidates) {
        if (!QFile::exists(path))
            continue;
        return TitleBarButtonLayout::fromOpenbox(titleLayoutOf(path).value_or(openboxDefaultLayout));
    }
    return TitleBarButtonLayout::fromOpenbox(openboxDefaultLayout);
}

TitleBarButtonLayout TitleBarLayoutReader::kwinLayout()
{
    const QString group = QStringLiteral("org.kde.kdecoration2");
    QString onLeft = kwinDefaultLeft;
    QString onRight = kwinDefaultRight;
    // The system's file first, the user's over it.
    for (const QString& path : {QStringLiteral("/etc/xdg/kwinrc"), configHome() + QStringLiteral("/kwinrc")}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto parsed = XdgKeyFile::parse(file.readAll());
        if (!std::holds_alternative<XdgKeyFile>(parsed))
            return TitleBarButtonLayout::unknown();
        const XdgKeyFile& rc = std::get<XdgKeyFile>(parsed);
        onLeft = rc.rawValue(group, QStringLiteral("ButtonsOnLeft")).value_or(onLeft);
        onRight = rc.rawValue(group, QStringLiteral("ButtonsOnRight")).value_or(onRight);
    }
    return TitleBarButtonLayout::fromKWin(onLeft, onRight);
}

QString TitleBarLayoutReader::configHome() const
{
    // Comes from the environment given at construction. An empty XDG_CONFIG_HOME counts as unset,
    // and the home folder then comes from HOME, or from QDir::homePath when HOME is absent.
    const QString configured = environment_.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (!configured.isEmpty())
        return configured;
    return environment_.value(QStringLiteral("HOME"), QDir::homePath()) + QStringLiteral("/.config");
}

} // namespace vesk::platform
