// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gnome/GnomeShellOwnWindows.h"

#include "platform/gnome/GnomeShellExtension.h"
#include "platform/wayland/WaylandOwnWindows.h"

#include <QWidget>

#include <algorithm>
#include <utility>

namespace vesk::platform {

GnomeShellOwnWindows::GnomeShellOwnWindows(GnomeShellExtension& extension, const ScreenLayout& screens,
                                           std::function<void()> blackShown)
    : extension_(extension)
    , screens_(screens)
    , blackShown_(std::move(blackShown))
{
    // Each new window list from the extension gives a pending key panel another try.
    // `connections_` is the context object, so the link ends with the registry while the extension
    // lives on.
    QObject::connect(&extension_, &GnomeShellExtension::windowsChanged, &connections_,
                     [this](const std::vector<GnomeShellWindow>& windows) { activateKey(windows); });
}

GnomeShellOwnWindows::~GnomeShellOwnWindows()
{
    // Emptying the entries first makes publish send an overlay with no black and an empty panel
    // list, wherever these differ from what was last sent.
    entries_.clear();
    publish();
}

QString GnomeShellOwnWindows::panelTitle(WindowNumber number)
{
    // The number in lowercase hexadecimal, padded to eight digits. For example, 26 gives "Vesk
    // 0000001a".
    return QStringLiteral("Vesk %1").arg(number, 8, 16, QLatin1Char('0'));
}

QList<QRect> GnomeShellOwnWindows::holes() const
{
    // Reads what was last sent, not a fresh overlay(), so it always matches the extension's state.
    return sentOverlay_ && sentOverlay_->shown ? sentOverlay_->holes : QList<QRect>();
}

GnomeShellOwnWindows::Entry* GnomeShellOwnWindows::find(WindowNumber number)
{
    return findOwnWindow(entries_, number);
}

const GnomeShellOwnWindows::Entry* GnomeShellOwnWindows::find(WindowNumber number) const
{
    return findOwnWindow(entries_, number);
}

WindowNumber GnomeShellOwnWindows::addOwnWindow(const OwnWindowSpec& spec)
{
    auto entry = std::make_unique<Entry>();
    // Numbers are handed out in sequence from firstNumber and never reused while the counter
    // grows.
    entry->number = nextNumber_++;
    entry->spec = spec;
    // A window registered visible goes in front of its level at once; a hidden one gets its
    // shownOrder only when updateOwnWindow first shows it.
    if (spec.visible)
        entry->shownOrder = nextShownOrder_++;
    entries_.push_back(std::move(entry));
    publish();
    return entries_.back()->number;
}

bool GnomeShellOwnWindows::updateOwnWindow(WindowNumber number, const OwnWindowSpec& spec)
{
    Entry* entry = find(number);
    if (!entry)
        return false;
    // Only a hidden-to-shown change brings the window to the front of its level. Updating a window
    // that is already shown keeps its place.
    if (spec.visible && !entry->spec.visible)
        entry->shownOrder = nextShownOrder_++;
    entry->spec = spec;
    // The new spec may make the window a panel or change its frame or shadow margins, so the title
    // and the click mask are redone before publishing.
    nameWindow(*entry);
    takeClicksWithinFrame(*entry);
    publish();
    return true;
}

void GnomeShellOwnWindows::removeOwnWindow(WindowNumber number)
{
    // For an unknown number nothing is erased, and publish then sends nothing new.
    std::erase_if(entries_, [&](const auto& e) { return e->number == number; });
    // Forgetting the key here keeps keyOwnWindow and activateKey from naming a removed window.
    if (key_ == number)
        key_.reset();
    if (keyToActivate_ == number)
        keyToActivate_.reset();
    publish();
}

void GnomeShellOwnWindows::setOwnWindowRenderer(WindowNumber number, OwnWindowRenderer renderer)
{
    if (Entry* entry = find(number))
        entry->renderer = std::move(renderer);
}

void GnomeShellOwnWindows::setOwnWindowHandle(WindowNumber number, QWindow* window)
{
    Entry* entry = find(number);
    if (!entry)
        return;
    // A QPointer, so the handle reads null once the QWindow is destroyed.
    entry->handle = window;
    // overlay() counts a black panel only once blackWidget is set, so the black is first requested
    // here, when the handle arrives.
    if (entry->isBlack())
        takeBlack(*entry);
    nameWindow(*entry);
    takeClicksWithinFrame(*entry);
    publish();
}

void GnomeShellOwnWindows::setOwnWindowShape(WindowNumber number, const QRegion& shape)
{
    Entry* entry = find(number);
    // An unchanged shape returns early and sends nothing.
    if (!entry || entry->shape == shape)
        return;
    entry->shape = shape;
    publish();
}

// The widget stays a live widget that never comes on screen: the extension draws the black.
void GnomeShellOwnWindows::takeBlack(Entry& entry)
{
    QWidget* widget = WaylandOwnWindows::widgetOf(entry.handle);
    // A handle with no widget leaves blackWidget unset: that black panel then adds no black and no
    // holes.
    if (!widget)
        return;
    WaylandOwnWindows::takeOffQtsDisplay(*widget, [widget] { widget->setAttribute(Qt::WA_DontShowOnScreen); });
    entry.blackWidget = widget;
}

// A panel's window is found by its title, which the panel itself may set anew.
void GnomeShellOwnWindows::nameWindow(Entry& entry)
{
    // Black panels get no title: their windows never show, and the extension lists no window for
    // them.
    if (!entry.spec.isPanel || entry.isBlack() || !entry.handle)
        return;
    const QString title = panelTitle(entry.number);
    if (QWidget* widget = WaylandOwnWindows::widgetOf(entry.handle))
        widget->setWindowTitle(title);
    else
        entry.handle->setTitle(title);
}

// The shadow is no part of the panel: a click there goes to what lies
// below, the black (the extension's backdrop) or an allowed window.
void GnomeShellOwnWindows::takeClicksWithinFrame(Entry& entry)
{
    if (!entry.spec.isPanel || entry.isBlack() || !entry.handle)
        return;
    // The mask is in window-local coordinates: the whole window minus its shadow margins. For
    // example, a 400x300 frame with 20 on each side gives a 440x340 window and a mask of QRect(20,
    // 20, 400, 300).
    const QRect frame = QRect(QPoint(), globalRect(entry).size()).marginsRemoved(entry.spec.shadowMargins);
    if (entry.handle->mask() != QRegion(frame))
        entry.handle->setMask(frame);
}

void GnomeShellOwnWindows::publish()
{
    // Both messages are compared with what was last sent, so calls that change nothing send
    // nothing.
    const Overlay now = overlay();
    if (sentOverlay_ != now) {
        // True when nothing was sent before or the last overlay was hidden. The first black
        // therefore runs blackShown_, while a later change of holes does not.
        const bool shownAnew = now.shown && !(sentOverlay_ && sentOverlay_->shown);
        sentOverlay_ = now;
        // Sent before blackShown_ runs, so the callback already sees the new holes().
        extension_.setOverlay(now.shown, now.holes);
        if (shownAnew && blackShown_)
            blackShown_();
    }
    const std::vector<Placed> panels = panelsBottomToTop();
    if (sentPanels_ != panels) {
        sentPanels_ = panels;
        QList<QPair<QString, QRect>> frames;
        for (const Placed& panel : panels)
            frames.append({panel.title, panel.frame});
        extension_.setOwnWindows(frames);
    }
}

// The holes are what the shown black panels' shapes leave out, in the
// shell's global logical space.
GnomeShellOwnWindows::Overlay GnomeShellOwnWindows::overlay() const
{
    Overlay overlay;
    QRegion holes;
    for (const auto& entry : entries_) {
        // blackWidget is a QPointer: a black whose widget was destroyed stops counting.
        if (!entry->isBlack() || !entry->spec.visible || !entry->blackWidget)
            continue;
        overlay.shown = true;
        const QRect frame = globalRect(*entry);
        const QRegion whole(QRect(QPoint(), frame.size()));
        // An empty shape makes the whole panel black, with no hole. For example, a 100x100 panel
        // at (50,50) whose shape is its left 50x100 leaves the hole (100,50,50,100).
        holes += (whole - (entry->shape.isEmpty() ? whole : entry->shape)).translated(frame.topLeft());
    }
    // Iterating a QRegion yields its non-overlapping rectangles.
    for (const QRect& hole : holes)
        overlay.holes.append(hole);
    return overlay;
}

QRect GnomeShellOwnWindows::globalRect(const Entry& entry) const
{
    // The registered frame is turned into top-left coordinates and moved by the primary screen's
    // origin into the shell's global space. It is then rounded outward and grown by the shadow
    // margins.
    const QRectF topLeft = screens_.topLeftRect(entry.spec.frame).translated(screens_.primaryOrigin());
    return topLeft.toAlignedRect().marginsAdded(entry.spec.shadowMargins);
}

std::vector<GnomeShellOwnWindows::Placed> GnomeShellOwnWindows::panelsBottomToTop() const
{
    std::vector<const Entry*> shown;
    for (const auto& entry : entries_) {
        // A panel whose Qt window is not shown yet is left out, so the extension is never asked to
        // place a window it cannot find.
        if (entry->spec.isPanel && !entry->isBlack() && entry->spec.visible && entry->handle
            && entry->handle->isVisible())
            shown.push_back(entry.get());
    }
    std::sort(shown.begin(), shown.end(), [](const Entry* a, const Entry* b) {
        // The lower level comes first, and within a level the earlier shown, so the last panel
        // shown ends up on top of its level.
        return a->spec.level != b->spec.level ? a->spec.level < b->spec.level : a->shownOrder < b->shownOrder;
    });
    std::vector<Placed> panels;
    for (const Entry* entry : shown)
        panels.push_back({panelTitle(entry->number), globalRect(*entry)});
    return panels;
}

void GnomeShellOwnWindows::makeOwnWindowKey(WindowNumber number)
{
    Entry* entry = find(number);
    // Unknown numbers and windows that cannot become key leave the previous key in place.
    if (!entry || !entry->spec.canBecomeKey)
        return;
    key_ = number;
    // mutter gives a client's window the keyboard on the client's asking only
    // in answer to the user's input: the shell itself activates it.
    keyToActivate_ = number;
    // Tries at once with the current list. If the window is missing or not focused, later
    // windowsChanged signals try again.
    activateKey(extension_.windows());
}

void GnomeShellOwnWindows::activateKey(const std::vector<GnomeShellWindow>& windows)
{
    if (!keyToActivate_)
        return;
    const QString title = panelTitle(*keyToActivate_);
    const auto window = std::find_if(windows.begin(), windows.end(),
                                     [&](const GnomeShellWindow& w) { return w.own && w.title == title; });
    // The panel's window is not listed yet: the request stays pending.
    if (window == windows.end())
        return;
    // mutter may list a window before it first shows, and then decides its
    // focus anew: the shell is asked at each change until the panel has it.
    if (window->focused)
        keyToActivate_.reset();
    else
        extension_.activate(window->id);
}

std::optional<WindowNumber> GnomeShellOwnWindows::keyOwnWindow() const
{
    // A hidden key panel stays recorded but is not reported until it is visible again.
    const Entry* entry = key_ ? find(*key_) : nullptr;
    if (!entry || !entry->spec.visible)
        return std::nullopt;
    return key_;
}

std::vector<OwnWindowInfo> GnomeShellOwnWindows::ownWindows() const
{
    return ownWindowsFrontToBack(entries_, screens_.screens());
}

} // namespace vesk::platform
