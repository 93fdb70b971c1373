// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/TitleBarButtonLayout.h"

#include <QStringList>

#include <algorithm>

#include <map>

namespace vesk::platform {

namespace {

using Button = TitleBarButtonLayout::Button;

// Splits one side of a GNOME layout at commas, drops empty items and trims each name, so "close,
// minimize" and "close,,minimize" both give close then minimize. "maximize" becomes zoom, and the
// menu, icon and spacer names become other. The result keeps the string's left-to-right order;
// fromGnome reverses the right side.
std::vector<Button> gnomeButtons(const QString& side)
{
    std::vector<Button> buttons;
    for (const QString& name : side.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        if (trimmed == u"close")
            buttons.push_back(Button::close);
        else if (trimmed == u"minimize")
            buttons.push_back(Button::minimize);
        else if (trimmed == u"maximize")
            buttons.push_back(Button::zoom);
        else if (trimmed == u"menu" || trimmed == u"appmenu" || trimmed == u"icon" || trimmed == u"spacer")
            buttons.push_back(Button::other);
        // Names the manager does not know it leaves out.
    }
    return buttons;
}

// Letters of a title layout: each known letter one button, unknown ones left out.
std::vector<Button> letterButtons(const QString& letters, const std::map<QChar, Button>& table)
{
    std::vector<Button> buttons;
    for (const QChar letter : letters) {
        // The letter is upper-cased before the lookup, so "c" finds the same button as "C".
        // Letters missing from the table, including the title marker itself, add nothing.
        if (const auto it = table.find(letter.toUpper()); it != table.end())
            buttons.push_back(it->second);
    }
    return buttons;
}

// A layout read left to right with the title somewhere in it: what comes
// before the title sits at the left end, what comes after at the right end.
TitleBarButtonLayout aroundTitle(const QString& layout, QChar title, const std::map<QChar, Button>& table)
{
    // The title marker is looked for in an upper-cased copy, so a lower-case marker also splits
    // the layout. Without a marker, the whole layout is the left side and the right side stays
    // empty.
    const qsizetype at = layout.toUpper().indexOf(title);
    TitleBarButtonLayout result{true, letterButtons(at < 0 ? layout : layout.left(at), table), {}};
    if (at >= 0) {
        result.right = letterButtons(layout.mid(at + 1), table);
        // Reversed so that `right` runs from the right end inwards. Example: xfwm4 "O|SHMC" gives
        // left [other], and right S,H,M,C read as other, minimize, zoom, close, which becomes
        // close, zoom, minimize, other.
        std::reverse(result.right.begin(), result.right.end());
    }
    return result;
}

QString buttonsText(const std::vector<Button>& buttons)
{
    QStringList names;
    for (const Button button : buttons) {
        // Any button other than close, minimize or zoom prints as "other".
        names << (button == Button::close      ? QStringLiteral("close")
                  : button == Button::minimize ? QStringLiteral("minimize")
                  : button == Button::zoom     ? QStringLiteral("zoom")
                                               : QStringLiteral("other"));
    }
    return names.join(u',');
}

} // namespace

TitleBarButtonLayout TitleBarButtonLayout::fromGnome(const QString& layout)
{
    // Only the first colon splits the sides. Example: "appmenu:close" gives left [other] and right
    // [close]. "close,minimize,maximize:" gives three left buttons and an empty right side. A
    // layout without a colon puts everything on the left.
    const qsizetype colon = layout.indexOf(u':');
    TitleBarButtonLayout result{true, gnomeButtons(colon < 0 ? layout : layout.left(colon)), {}};
    if (colon >= 0) {
        result.right = gnomeButtons(layout.mid(colon + 1));
        std::reverse(result.right.begin(), result.right.end());
    }
    return result;
}

TitleBarButtonLayout TitleBarButtonLayout::fromXfwm4(const QString& layout)
{
    static const std::map<QChar, Button> letters{{u'O', Button::other},    {u'H', Button::minimize},
                                                 {u'M', Button::zoom},     {u'C', Button::close},
                                                 {u'S', Button::other},    {u'T', Button::other}};
    return aroundTitle(layout, u'|', letters);
}

TitleBarButtonLayout TitleBarButtonLayout::fromOpenbox(const QString& layout)
{
    static const std::map<QChar, Button> letters{{u'N', Button::other}, {u'I', Button::minimize},
                                                 {u'M', Button::zoom},  {u'C', Button::close},
                                                 {u'S', Button::other}, {u'D', Button::other}};
    // openbox marks the title with L, the label. Example: "NLIMC" gives left [other] and right
    // close, zoom, minimize.
    return aroundTitle(layout, u'L', letters);
}

TitleBarButtonLayout TitleBarButtonLayout::fromKWin(const QString& onLeft, const QString& onRight)
{
    // H, the context help, shows only on the few windows that offer help.
    static const std::map<QChar, Button> letters{
        {u'M', Button::other}, {u'N', Button::other}, {u'S', Button::other}, {u'I', Button::minimize},
        {u'A', Button::zoom},  {u'X', Button::close}, {u'F', Button::other}, {u'B', Button::other},
        {u'L', Button::other}, {u'_', Button::other}};
    // KWin gives each side as its own string, so no title marker is needed. Only the right side is
    // reversed, because its string runs left to right. Example: default right "HIAX" drops H and
    // keeps I, A, X, which becomes close, zoom, minimize.
    TitleBarButtonLayout result{true, letterButtons(onLeft, letters), letterButtons(onRight, letters)};
    std::reverse(result.right.begin(), result.right.end());
    return result;
}

QString TitleBarButtonLayout::text() const
{
    // An unknown layout prints only "unknown", whatever its lists hold.
    if (!known)
        return QStringLiteral("unknown");
    // `right` is turned back into screen order so the log reads left to right. Example: right
    // [close, zoom] prints as "zoom,close".
    std::vector<Button> rightToLeft = right;
    std::reverse(rightToLeft.begin(), rightToLeft.end());
    return buttonsText(left) + u'|' + buttonsText(rightToLeft);
}

} // namespace vesk::platform
