// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/OwnWindowRegistering.h"
#include "platform/ScreenProviding.h"

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace vesk::platform {

class LayerShellOverlay;
class WaylandConnection;
class WaylandOwnWindowSurface;

// Vesk's own windows and panels on a Wayland compositor with the layer shell.
// The overlay's black panels are drawn by the layer shell (LayerShellOverlay,
// made while one of them is shown), with the holes their shapes leave; every
// other panel is shown through a surface of its own on the overlay layer
// (WaylandOwnWindowSurface), made when its window is handed over, so that no
// compositor lists, tiles, closes or moves it; the panels are kept above the
// black and in the order of their levels, the higher in front. Vesk's other
// windows stay ordinary windows of Qt's: they are only listed. The list is
// front to back: the higher level first, and within a level the window shown
// last. Frames are bottom-left, as the interface gives them; the surfaces
// follow their widgets' own (top-left) geometry.
class WaylandOwnWindows final : public QObject, public OwnWindowRegistering {
    Q_OBJECT
public:
    // How the compositor stacks the surfaces of the overlay layer, as
    // measured: the composition knows the compositor and its release.
    struct StackingRules {
        // A surface shown later comes below those already shown (sway 1.7);
        // otherwise above them (KWin, sway 1.10).
        bool laterSurfacesGoBelow = false;
        // A click on the black raises it over every other surface of the
        // layer (KWin 5.27).
        bool clickRaisesTheBlack = false;
    };

    static constexpr WindowNumber firstNumber = 0xE0000001;

    WaylandOwnWindows(WaylandConnection& connection, const ScreenProviding& screens, StackingRules rules);
    ~WaylandOwnWindows() override;

    WindowNumber addOwnWindow(const OwnWindowSpec& spec) override;
    bool updateOwnWindow(WindowNumber number, const OwnWindowSpec& spec) override;
    void removeOwnWindow(WindowNumber number) override;
    void setOwnWindowRenderer(WindowNumber number, OwnWindowRenderer renderer) override;
    void setOwnWindowHandle(WindowNumber number, QWindow* window) override;
    void setOwnWindowShape(WindowNumber number, const QRegion& shape) override;
    // The panel takes the keyboard at once, exclusively (the layer shell
    // hands a surface the keyboard on demand only from a click, and sway
    // 1.10 not to a surface that comes while a window has it), until it is
    // hidden, goes or another of Vesk's panels is made key; no other panel
    // takes the keyboard meanwhile, and no window in a hole gets typing. A
    // window that is not a panel is asked to activate, which the compositor
    // may refuse.
    void makeOwnWindowKey(WindowNumber number) override;
    std::optional<WindowNumber> keyOwnWindow() const override;
    std::vector<OwnWindowInfo> ownWindows() const override;
    bool keepsPanelsUnmanaged() const override { return true; }

    // The widget a window of Qt's shows, when it is a top-level widget's.
    static QWidget* widgetOf(const QWindow* window);
    // A widget already shown through Qt's own connection is hidden while Vesk
    // takes it over: within one turn of the event loop, so that the compositor
    // never gets a frame of its window.
    static void takeOffQtsDisplay(QWidget& widget, const std::function<void()>& takeOver);

    // The black while one of the overlay's black panels is shown; none otherwise.
    LayerShellOverlay* overlay() const { return overlay_.get(); }

protected:
    // A panel that can become key takes the keyboard when it is pressed on.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The black is made (it goes with the last black panel hidden or removed).
    void overlayMade(vesk::platform::LayerShellOverlay& overlay);
    // A panel came on screen (shown, made key) and every panel is in order
    // since: what the compositor was asked for is sent.
    void panelsInOrder();

private:
    struct Entry {
        WindowNumber number = 0;
        OwnWindowSpec spec;
        OwnWindowRenderer renderer;
        QPointer<QWindow> handle;
        std::unique_ptr<WaylandOwnWindowSurface> surface;
        // Grows each time the window is ordered in: within a level, the later in front.
        quint64 shownOrder = 0;
        // Shown anew by this registry to put it in order: its `shown` asks for no more.
        bool beingRestacked = false;
        // One of the overlay's black panels: its widget never shows, the layer shell draws it.
        QPointer<QWidget> blackWidget;
        QRegion shape;

        bool isBlack() const { return spec.isPanel && spec.blackBackground; }
    };

    Entry* find(WindowNumber number);
    const Entry* find(WindowNumber number) const;
    void makeSurface(Entry& entry);
    void takeBlack(Entry& entry);
    void followBlack();
    void makeOverlay();
    void followSpec(Entry& entry);
    void followKey();
    bool knowsKeyboardOnDemand() const;
    void surfaceShown(WindowNumber number);
    void putInOrder(Entry& entry);
    // The panels on screen, bottom to top.
    std::vector<Entry*> panelsBottomToTop();
    void showAnew(const std::vector<Entry*>& entries);
    void raiseEveryPanel();
    void sinkTheBlackOnceShown(bool asked);
    bool isRestacking() const;

    WaylandConnection& connection_;
    std::unique_ptr<LayerShellOverlay> overlay_;
    const ScreenProviding& screens_;
    StackingRules rules_;
    std::vector<std::unique_ptr<Entry>> entries_;
    WindowNumber nextNumber_ = firstNumber;
    quint64 nextShownOrder_ = 1;
    std::optional<WindowNumber> key_;
    // The black is to go under the panels once those shown anew have their frames.
    bool sinkPending_ = false;
};

} // namespace vesk::platform
