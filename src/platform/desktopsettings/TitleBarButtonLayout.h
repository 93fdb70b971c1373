// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

namespace vesk::platform {

// Which buttons a window manager draws at each end of a title bar, as its
// settings say. `left` runs from the left end inwards, `right` from the
// right end inwards. A layout nobody gave is `unknown`: nothing is known of
// where the buttons sit, which is not the same as a title bar without any.
struct TitleBarButtonLayout {
    enum class Button { close, minimize, zoom, other };

    bool known = false;
    std::vector<Button> left;
    std::vector<Button> right;

    static TitleBarButtonLayout unknown() { return {}; }
    // A manager that draws no buttons at all (i3).
    static TitleBarButtonLayout withoutButtons() { return TitleBarButtonLayout{true, {}, {}}; }

    // GNOME's `button-layout` ("appmenu:close", "close,minimize,maximize:").
    static TitleBarButtonLayout fromGnome(const QString& layout);
    // xfwm4's `button_layout` ("O|SHMC": O menu, H minimise, M maximise,
    // C close, S shade, T stick, `|` the title).
    static TitleBarButtonLayout fromXfwm4(const QString& layout);
    // openbox's `titleLayout` ("NLIMC": N icon, L the label, I iconify,
    // M maximise, C close, S shade, D all desktops).
    static TitleBarButtonLayout fromOpenbox(const QString& layout);
    // KWin's decoration buttons (`ButtonsOnLeft`, `ButtonsOnRight`).
    static TitleBarButtonLayout fromKWin(const QString& onLeft, const QString& onRight);

    // "minimize,zoom|close" style, for the log.
    QString text() const;

    bool operator==(const TitleBarButtonLayout&) const = default;
};

} // namespace vesk::platform
