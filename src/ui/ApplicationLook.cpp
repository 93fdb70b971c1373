// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ApplicationLook.h"

#include "ui/StyleSheetColor.h"
#include "ui/VeskFont.h"

#include <QApplication>

namespace vesk {

namespace {

// `color` laid over `background`: palette roles and the borders of top-level
// popups need opaque colours.
QColor over(const QColor& color, const QColor& background)
{
    // Each channel is blended by the colour's alpha, and the result is always opaque. For example,
    // white at alpha 0.1 over black gives 0.1 in each channel.
    const double a = color.alphaF();
    return QColor::fromRgbF(static_cast<float>(color.redF() * a + background.redF() * (1 - a)),
                            static_cast<float>(color.greenF() * a + background.greenF() * (1 - a)),
                            static_cast<float>(color.blueF() * a + background.blueF() * (1 - a)));
}

} // namespace

QPalette ApplicationLook::palette(const VeskTheme& theme)
{
    // Windows and tooltips take the top panel colour. Base, the background of fields and lists,
    // takes the bottom one.
    const QColor surface = theme.panelTop;
    QPalette palette;
    palette.setColor(QPalette::Window, surface);
    palette.setColor(QPalette::WindowText, theme.textPrimary);
    palette.setColor(QPalette::Base, theme.panelBottom);
    // Translucent theme colours are flattened onto the colour they sit on, because every role here
    // must be opaque.
    palette.setColor(QPalette::AlternateBase, over(theme.inset, theme.panelBottom));
    palette.setColor(QPalette::Text, theme.textPrimary);
    palette.setColor(QPalette::PlaceholderText, theme.textSecondary);
    palette.setColor(QPalette::Button, over(theme.insetStrong, surface));
    palette.setColor(QPalette::ButtonText, theme.textPrimary);
    palette.setColor(QPalette::BrightText, theme.textStrong);
    palette.setColor(QPalette::Highlight, theme.accent);
    palette.setColor(QPalette::HighlightedText, theme.accentText);
    palette.setColor(QPalette::Link, theme.accent);
    palette.setColor(QPalette::LinkVisited, theme.accentDeep);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, theme.textPrimary);
    // The bevels of the platform's style: faint lines on the dark surface.
    palette.setColor(QPalette::Light, over(theme.hairlineStrong, surface));
    // Light and Mid both take the strong hairline, and only Midlight takes the fainter one.
    palette.setColor(QPalette::Midlight, over(theme.hairline, surface));
    palette.setColor(QPalette::Mid, over(theme.hairlineStrong, surface));
    palette.setColor(QPalette::Dark, theme.bgBottom);
    palette.setColor(QPalette::Shadow, Qt::black);
    // setColor without a group sets a role for every colour group. Only these text roles are then
    // given a separate disabled colour, and all other roles look the same when disabled.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        palette.setColor(QPalette::Disabled, role, theme.textDim);
    return palette;
}

QString ApplicationLook::styleSheet(const VeskTheme& theme)
{
    const QString surface = styleSheetColor(theme.panelTop);
    // The border is flattened onto the surface because the menus and tooltips it frames open as
    // top-level windows.
    const QString border = styleSheetColor(over(theme.hairlineStrong, theme.panelTop));
    const QString text = styleSheetColor(theme.textPrimary);
    const QString selection = styleSheetColor(theme.accent);
    const QString selectionText = styleSheetColor(theme.accentText);
    const QString disabled = styleSheetColor(theme.textDim);
    // Sizes in pixels: Vesk's points are logical pixels.
    const QString font = QStringLiteral("font-family: \"%1\"; font-size: %2px;").arg(VeskFont::interfaceFamily);
    // The placeholders are %1 text, %2 surface, %3 border, %4 selection text, %5 selection, %6
    // disabled, %7 menu font and %8 tooltip font. The multi-argument arg fills all eight in one
    // pass, so a '%' inside a value is not replaced again. QComboBoxPrivateContainer is the frame
    // around a combo box's open list.
    return QStringLiteral("QMenu { color: %1; background: %2; border: 1px solid %3; padding: 5px 0; %7 }"
                          " QMenu::item { padding: 4px 22px 4px 16px; background: transparent; }"
                          " QMenu::item:selected { color: %4; background: %5; }"
                          " QMenu::item:disabled { color: %6; background: transparent; }"
                          " QMenu::separator { height: 1px; background: %3; margin: 4px 10px; }"
                          " QComboBoxPrivateContainer { background: %2; border: 1px solid %3; }"
                          " QComboBox { selection-color: %4; selection-background-color: %5; }"
                          " QComboBox QAbstractItemView { color: %1; background: %2; border: none; outline: none;"
                          " selection-color: %4; selection-background-color: %5; }"
                          " QToolTip { color: %1; background: %2; border: 1px solid %3; padding: 3px 6px; %8 }")
        .arg(text, surface, border, selectionText, selection, disabled, font.arg(13), font.arg(12));
}

void ApplicationLook::apply(QApplication& application, const VeskTheme& theme)
{
    // The palette goes on the whole application, and the style sheet then overrides it only for
    // the widgets its rules name.
    QApplication::setPalette(palette(theme));
    application.setStyleSheet(styleSheet(theme));
}

} // namespace vesk
