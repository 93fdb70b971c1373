// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/LinuxSystemInfo.h"

#include "platform/desktopsettings/GSettingsTool.h"

#include <QDir>
#include <QFile>

namespace vesk::platform {

namespace {

// What boards without a real name put into the tables.
bool isPlaceholder(const QString& name)
{
    // Names are compared ignoring case. An empty name counts as a placeholder too, so a missing or
    // unreadable entry falls through to the next one.
    static const QStringList placeholders{
        QStringLiteral("To Be Filled By O.E.M."),
        QStringLiteral("To be filled by O.E.M."),
        QStringLiteral("System Product Name"),
        QStringLiteral("Default string"),
        QStringLiteral("Not Applicable"),
        QStringLiteral("Not Specified"),
        QStringLiteral("None"),
    };
    return name.isEmpty() || placeholders.contains(name, Qt::CaseInsensitive);
}

// Gives an empty text when the file cannot be opened, which isPlaceholder treats as no name.
QString readEntry(const QString& folder, const QString& name)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The entries are one short line; a bound keeps a strange file out.
    return QString::fromUtf8(file.read(256)).trimmed();
}

} // namespace

LinuxSystemInfo::LinuxSystemInfo(const QString& dmiFolderPath, GSettingsTool& tool)
    : model_(modelFromDmi(dmiFolderPath))
    , tool_(tool)
{
}

bool LinuxSystemInfo::isDarkAppearance() const
{
    // Read at the first ask and kept in the mutable member, so later changes to the desktop's
    // appearance are not seen.
    if (!dark_)
        dark_ = readDarkAppearance(tool_);
    return *dark_;
}

QString LinuxSystemInfo::modelFromDmi(const QString& dmiFolderPath)
{
    // product_name is tried first and board_name only when it is a placeholder; when both are, the
    // model is empty.
    for (const QString& entry : {QStringLiteral("product_name"), QStringLiteral("board_name")}) {
        const QString name = readEntry(dmiFolderPath, entry);
        if (!isPlaceholder(name))
            return name;
    }
    return {};
}

bool LinuxSystemInfo::readDarkAppearance(GSettingsTool& tool)
{
    const QString schema = QStringLiteral("org.gnome.desktop.interface");
    // The output is GVariant text, so a string keeps its quotes. A failed get or any other
    // color-scheme falls through to the theme name.
    if (const auto scheme = tool.get({schema, QStringLiteral("color-scheme")}); scheme.ok)
        if (scheme.output == QLatin1String("'prefer-dark'"))
            return true;
    const auto theme = tool.get({schema, QStringLiteral("gtk-theme")});
    // The trailing quote is dropped before the suffix test. For example "'Adwaita-dark'" becomes
    // "'Adwaita-dark", which ends with -dark; a failed get gives false.
    return theme.ok
           && theme.output.chopped(theme.output.endsWith(QLatin1Char('\'')) ? 1 : 0)
                  .endsWith(QLatin1String("-dark"), Qt::CaseInsensitive);
}

} // namespace vesk::platform
