// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandOwnWindows.h"

#include "platform/wayland/LayerShellOverlay.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandOwnWindowSurface.h"

#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace vesk::platform {

WaylandOwnWindows::WaylandOwnWindows(WaylandConnection& connection, const ScreenProviding& screens, StackingRules rules)
    : connection_(connection)
    , screens_(screens)
    , rules_(rules)
{
}

// The panels' surfaces go before the black, which would else come over them for a moment.
WaylandOwnWindows::~WaylandOwnWindows()
{
    entries_.clear();
    overlay_.reset();
}

WaylandOwnWindows::Entry* WaylandOwnWindows::find(WindowNumber number)
{
    return findOwnWindow(entries_, number);
}

const WaylandOwnWindows::Entry* WaylandOwnWindows::find(WindowNumber number) const
{
    return findOwnWindow(entries_, number);
}

WindowNumber WaylandOwnWindows::addOwnWindow(const OwnWindowSpec& spec)
{
    auto entry = std::make_unique<Entry>();
    entry->number = nextNumber_++;
    entry->spec = spec;
    if (spec.visible)
        entry->shownOrder = nextShownOrder_++;
    entries_.push_back(std::move(entry));
    return entries_.back()->number;
}

bool WaylandOwnWindows::updateOwnWindow(WindowNumber number, const OwnWindowSpec& spec)
{
    Entry* entry = find(number);
    if (!entry)
        return false;
    if (entry->spec == spec)
        return true;
    if (spec.visible && !entry->spec.visible)
        entry->shownOrder = nextShownOrder_++;
    const bool levelChanged = spec.level != entry->spec.level;
    entry->spec = spec;
    if (!spec.visible && key_ == number) {
        key_.reset();
        followKey();
    }
    followSpec(*entry);
    if (entry->isBlack())
        followBlack();
    if (levelChanged && entry->surface && spec.visible)
        putInOrder(*entry);
    return true;
}

void WaylandOwnWindows::removeOwnWindow(WindowNumber number)
{
    std::erase_if(entries_, [&](const auto& e) { return e->number == number; });
    if (key_ == number) {
        key_.reset();
        followKey();
    }
    sinkTheBlackOnceShown(false);
    followBlack();
}

void WaylandOwnWindows::setOwnWindowRenderer(WindowNumber number, OwnWindowRenderer renderer)
{
    if (Entry* entry = find(number))
        entry->renderer = std::move(renderer);
}

void WaylandOwnWindows::setOwnWindowHandle(WindowNumber number, QWindow* window)
{
    Entry* entry = find(number);
    if (!entry)
        return;
    entry->handle = window;
    if (entry->isBlack())
        takeBlack(*entry);
    else if (entry->spec.isPanel && !entry->surface)
        makeSurface(*entry);
}

void WaylandOwnWindows::setOwnWindowShape(WindowNumber number, const QRegion& shape)
{
    Entry* entry = find(number);
    if (!entry || entry->shape == shape)
        return;
    entry->shape = shape;
    if (entry->isBlack())
        followBlack();
}

void WaylandOwnWindows::takeOffQtsDisplay(QWidget& widget, const std::function<void()>& takeOver)
{
    const bool shown = widget.isVisible();
    if (shown)
        widget.hide();
    takeOver();
    if (shown)
        widget.show();
}

// The widget stays a live widget that never comes on screen, as a panel's does.
void WaylandOwnWindows::takeBlack(Entry& entry)
{
    QWidget* widget = widgetOf(entry.handle);
    if (!widget)
        return;
    takeOffQtsDisplay(*widget, [widget] { widget->setAttribute(Qt::WA_DontShowOnScreen); });
    entry.blackWidget = widget;
    followBlack();
}

// The holes are what the shown black panels' shapes leave out, in the
// compositor's logical space.
void WaylandOwnWindows::followBlack()
{
    QRegion holes;
    bool shown = false;
    for (const auto& entry : entries_) {
        if (!entry->isBlack() || !entry->spec.visible || !entry->blackWidget)
            continue;
        shown = true;
        const QWidget& widget = *entry->blackWidget;
        const QRegion whole(widget.rect());
        holes += (whole - (entry->shape.isEmpty() ? whole : entry->shape)).translated(widget.pos());
    }
    if (!shown) {
        overlay_.reset();
        return;
    }
    if (!overlay_)
        makeOverlay();
    overlay_->setHoles(std::vector<QRect>(holes.begin(), holes.end()));
}

// Where a surface shown later comes on top, the panels already shown are
// shown anew over the black once it is on screen.
void WaylandOwnWindows::makeOverlay()
{
    overlay_ = std::make_unique<LayerShellOverlay>(connection_);
    emit overlayMade(*overlay_);
    if (rules_.clickRaisesTheBlack)
        connect(overlay_.get(), &LayerShellOverlay::clickSwallowed, this, &WaylandOwnWindows::raiseEveryPanel);
    if (rules_.laterSurfacesGoBelow)
        return;
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(overlay_.get(), &LayerShellOverlay::holesShown, this, [this, once] {
        disconnect(*once);
        raiseEveryPanel();
    });
}

QWidget* WaylandOwnWindows::widgetOf(const QWindow* window)
{
    if (!window)
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto it = std::find_if(windows.begin(), windows.end(),
                                 [window](const QWidget* widget) { return widget->windowHandle() == window; });
    return it == windows.end() ? nullptr : *it;
}

void WaylandOwnWindows::makeSurface(Entry& entry)
{
    QWidget* widget = widgetOf(entry.handle);
    if (!widget)
        return;
    takeOffQtsDisplay(*widget, [&] {
        entry.surface = std::make_unique<WaylandOwnWindowSurface>(connection_, *widget);
        connect(entry.surface.get(), &WaylandOwnWindowSurface::shown, this,
                [this, number = entry.number] { surfaceShown(number); });
        followSpec(entry);
        entry.handle->installEventFilter(this);
    });
}

// The compositor hands a panel the keyboard on demand only while no panel
// is key, and Qt takes a panel without a window of its own for active all
// along: the press itself makes the panel key.
bool WaylandOwnWindows::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const auto pressed = std::find_if(entries_.begin(), entries_.end(),
                                      [watched](const auto& entry) { return entry->handle == watched; });
    if (pressed != entries_.end() && (*pressed)->surface)
        makeOwnWindowKey((*pressed)->number);
    return false;
}

void WaylandOwnWindows::followSpec(Entry& entry)
{
    if (!entry.spec.visible)
        entry.beingRestacked = false;
    if (!entry.surface)
        return;
    entry.surface->setIgnoresPointer(entry.spec.ignoresMouseEvents);
    entry.surface->setShadowMargins(entry.spec.shadowMargins);
    // While a panel is key no other takes the keyboard: KWin 6.3 hands it
    // to a panel shown later on demand, sway 1.7 to the top one. Where the
    // layer shell knows no keyboard on demand, taking it is holding it.
    const bool isKey = key_ == entry.number;
    entry.surface->setTakesKeyboard(entry.spec.canBecomeKey && (isKey || (!keyOwnWindow() && knowsKeyboardOnDemand())));
    entry.surface->setHoldsKeyboard(isKey);
}

void WaylandOwnWindows::followKey()
{
    for (const auto& entry : entries_)
        followSpec(*entry);
}

bool WaylandOwnWindows::knowsKeyboardOnDemand() const
{
    return connection_.layerShell()
           && zwlr_layer_shell_v1_get_version(connection_.layerShell())
                  >= ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND_SINCE_VERSION;
}

void WaylandOwnWindows::surfaceShown(WindowNumber number)
{
    Entry* entry = find(number);
    if (!entry)
        return;
    if (std::exchange(entry->beingRestacked, false))
        sinkTheBlackOnceShown(false);
    else
        putInOrder(*entry);
    if (!isRestacking() && !sinkPending_)
        emit panelsInOrder();
}

bool WaylandOwnWindows::isRestacking() const
{
    return std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return e->beingRestacked; });
}

// Shows anew the panels that the compositor's rule put on the wrong side of
// `entry`: those of higher levels where a later surface comes on top, those
// of lower levels and then the black where it comes underneath.
void WaylandOwnWindows::putInOrder(Entry& entry)
{
    std::vector<Entry*> panels = panelsBottomToTop();
    const auto place = std::find(panels.begin(), panels.end(), &entry);
    if (place == panels.end())
        return;
    if (!rules_.laterSurfacesGoBelow) {
        showAnew({place + 1, panels.end()});
        return;
    }
    std::vector<Entry*> below(panels.begin(), place);
    std::reverse(below.begin(), below.end());
    showAnew(below);
    sinkTheBlackOnceShown(true);
}

std::vector<WaylandOwnWindows::Entry*> WaylandOwnWindows::panelsBottomToTop()
{
    std::vector<Entry*> panels;
    for (const auto& entry : entries_) {
        if (entry->surface && entry->surface->widget() && entry->surface->widget()->isVisible())
            panels.push_back(entry.get());
    }
    std::sort(panels.begin(), panels.end(), [](const Entry* a, const Entry* b) {
        return a->spec.level != b->spec.level ? a->spec.level < b->spec.level : a->shownOrder < b->shownOrder;
    });
    return panels;
}

void WaylandOwnWindows::showAnew(const std::vector<Entry*>& entries)
{
    for (Entry* entry : entries) {
        entry->beingRestacked = true;
        entry->surface->raise();
    }
}

void WaylandOwnWindows::raiseEveryPanel()
{
    showAnew(panelsBottomToTop());
}

// The black goes under the panels once every panel shown anew has its frame
// (before, it would go under those still on their way).
void WaylandOwnWindows::sinkTheBlackOnceShown(bool asked)
{
    sinkPending_ = sinkPending_ || asked;
    if (!sinkPending_ || isRestacking())
        return;
    sinkPending_ = false;
    if (overlay_)
        overlay_->sinkBelowLaterSurfaces();
}

void WaylandOwnWindows::makeOwnWindowKey(WindowNumber number)
{
    Entry* entry = find(number);
    if (!entry || !entry->spec.canBecomeKey)
        return;
    if (key_ == number)
        return;
    key_ = number;
    followKey();
    if (entry->surface) {
        // Shown anew, holding the keyboard from its start: sway 1.7 hands it
        // over only then, and KWin 6.3 raises a surface that takes it; the
        // surface shown is then put in order again.
        entry->surface->raise();
    } else if (entry->handle)
        entry->handle->requestActivate();
}

std::optional<WindowNumber> WaylandOwnWindows::keyOwnWindow() const
{
    const Entry* entry = key_ ? find(*key_) : nullptr;
    if (!entry || !entry->spec.visible)
        return std::nullopt;
    return key_;
}

std::vector<OwnWindowInfo> WaylandOwnWindows::ownWindows() const
{
    return ownWindowsFrontToBack(entries_, screens_.screens());
}

} // namespace vesk::platform
