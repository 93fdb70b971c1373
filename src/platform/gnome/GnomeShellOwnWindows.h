// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/OwnWindowRegistering.h"
#include "platform/ScreenLayout.h"
#include "platform/gnome/GnomeShellWindow.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace vesk::platform {

class GnomeShellExtension;

// Vesk's own windows and panels on GNOME Shell, through Vesk's extension.
// The overlay's black panels never come on screen: the extension draws the
// black over every monitor, and the holes are what the black panels' shapes
// leave out (SetOverlay). Every other panel is an ordinary window of Qt's
// (an xdg toplevel) with a title of its own, which the extension puts at its
// frame and keeps above every other window and above the black, in the
// order of their levels (SetOwnWindows). Vesk's other windows are only
// listed. The list is front to back: the higher level first, and within a
// level the window shown last.
class GnomeShellOwnWindows final : public OwnWindowRegistering {
public:
    static constexpr WindowNumber firstNumber = 0xE0000001;

    // The extension outlives the registry, which takes the black and its
    // panels' places back when it goes. `screens` are the shell's monitors:
    // a panel's frame in the shell's global space comes from them (Qt's
    // Wayland platform knows no window's position). `blackShown` runs each
    // time the extension is asked to show the black after none.
    GnomeShellOwnWindows(GnomeShellExtension& extension, const ScreenLayout& screens,
                         std::function<void()> blackShown = {});
    ~GnomeShellOwnWindows() override;

    WindowNumber addOwnWindow(const OwnWindowSpec& spec) override;
    bool updateOwnWindow(WindowNumber number, const OwnWindowSpec& spec) override;
    void removeOwnWindow(WindowNumber number) override;
    void setOwnWindowRenderer(WindowNumber number, OwnWindowRenderer renderer) override;
    void setOwnWindowHandle(WindowNumber number, QWindow* window) override;
    void setOwnWindowShape(WindowNumber number, const QRegion& shape) override;
    void makeOwnWindowKey(WindowNumber number) override;
    std::optional<WindowNumber> keyOwnWindow() const override;
    std::vector<OwnWindowInfo> ownWindows() const override;
    // The extension keeps every panel above every window, stacked at its
    // level: none can stand below the applications. (The shell's switchers
    // and overview do list them; a session holds those shut.)
    bool keepsPanelsUnmanaged() const override { return true; }

    // The title a panel's window carries, by which the extension finds it.
    static QString panelTitle(WindowNumber number);
    // The holes the extension was last given; none while it shows no black.
    QList<QRect> holes() const;

private:
    struct Entry {
        WindowNumber number = 0;
        OwnWindowSpec spec;
        OwnWindowRenderer renderer;
        QPointer<QWindow> handle;
        // One of the overlay's black panels: its widget never shows, the extension draws it.
        QPointer<QWidget> blackWidget;
        QRegion shape;
        // Grows each time the window is ordered in: within a level, the later in front.
        quint64 shownOrder = 0;

        bool isBlack() const { return spec.isPanel && spec.blackBackground; }
    };
    struct Overlay {
        bool shown = false;
        QList<QRect> holes;
        bool operator==(const Overlay&) const = default;
    };
    struct Placed {
        QString title;
        QRect frame;
        bool operator==(const Placed&) const = default;
    };

    Entry* find(WindowNumber number);
    const Entry* find(WindowNumber number) const;
    static QWidget* widgetOf(const QWindow* window);
    void takeBlack(Entry& entry);
    void nameWindow(Entry& entry);
    void takeClicksWithinFrame(Entry& entry);
    void publish();
    Overlay overlay() const;
    // Where the window of a registered frame lies in the shell's space, its shadow's room included.
    QRect globalRect(const Entry& entry) const;
    std::vector<Placed> panelsBottomToTop() const;
    // The key panel's window gets the keyboard from the shell: asked again at each
    // change of the shell's window list until the panel has it.
    void activateKey(const std::vector<GnomeShellWindow>& windows);

    GnomeShellExtension& extension_;
    const ScreenLayout& screens_;
    std::function<void()> blackShown_;
    std::vector<std::unique_ptr<Entry>> entries_;
    WindowNumber nextNumber_ = firstNumber;
    quint64 nextShownOrder_ = 1;
    std::optional<WindowNumber> key_;
    // What the extension was last told: each is sent again only when it changes.
    std::optional<Overlay> sentOverlay_;
    std::optional<std::vector<Placed>> sentPanels_;
    // The panel made key whose window has not had the keyboard yet.
    std::optional<WindowNumber> keyToActivate_;
    // Ends the connections to the extension's signals with the registry.
    QObject connections_;
};

} // namespace vesk::platform
