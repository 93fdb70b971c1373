// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11OwnWindows.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"
#include "platform/x11/X11ScreenProvider.h"

#include <algorithm>

namespace vesk::platform {

X11OwnWindows::Entry* X11OwnWindows::find(WindowNumber number)
{
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.number == number; });
    return it == entries_.end() ? nullptr : &*it;
}

const X11OwnWindows::Entry* X11OwnWindows::find(WindowNumber number) const
{
    return const_cast<X11OwnWindows*>(this)->find(number);
}

WindowNumber X11OwnWindows::addOwnWindow(const OwnWindowSpec& spec)
{
    Entry entry;
    entry.number = nextNumber_++;
    entry.spec = spec;
    entry.topLeftBounds = screens_.topLeftRect(spec.frame);
    entries_.insert(entries_.begin(), std::move(entry));
    ++revision_;
    return entries_.front().number;
}

bool X11OwnWindows::updateOwnWindow(WindowNumber number, const OwnWindowSpec& spec)
{
    Entry* entry = find(number);
    if (!entry)
        return false;
    if (entry->spec == spec)
        return true;
    const bool ordersIn = spec.visible && !entry->spec.visible;
    entry->spec = spec;
    entry->topLeftBounds = screens_.topLeftRect(spec.frame);
    if (ordersIn) {
        const auto index = entry - entries_.data();
        std::rotate(entries_.begin(), entries_.begin() + index, entries_.begin() + index + 1);
    }
    ++revision_;
    return true;
}

void X11OwnWindows::removeOwnWindow(WindowNumber number)
{
    if (std::erase_if(entries_, [&](const Entry& e) { return e.number == number; }) > 0)
        ++revision_;
    if (key_ == number)
        key_.reset();
}

void X11OwnWindows::setOwnWindowRenderer(WindowNumber number, OwnWindowRenderer renderer)
{
    if (Entry* entry = find(number))
        entry->renderer = std::move(renderer);
}

void X11OwnWindows::setOwnWindowHandle(WindowNumber number, QWindow* window)
{
    if (Entry* entry = find(number)) {
        entry->handle = window;
        ++revision_;
        // Asked before any later change of the window can uncover a part
        // of it: from here on the server paints every such part black.
        const std::optional<quint32> native = nativeWindow(*entry);
        if (native && entry->spec.blackBackground)
            setBlackBackground(*native);
    }
}

void X11OwnWindows::letServerPaintBlack(quint32 window) const
{
    const bool black = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.spec.blackBackground && nativeWindow(entry) == window;
    });
    if (black)
        setBlackBackground(window);
}

// The server paints black every part of the window that comes into sight,
// and no longer tells Qt of such parts: a moving hole then costs neither
// process a thing beyond the new shape. The exposures of a map already under
// way still reach Qt, which paints the window whole once.
void X11OwnWindows::setBlackBackground(quint32 window) const
{
    if (!connection_)
        return;
    xcb_connection_t* c = connection_->xcb();
    const xcb_get_window_attributes_cookie_t attributes = xcb_get_window_attributes(c, window);
    const std::uint32_t pixel = xcb_setup_roots_iterator(xcb_get_setup(c)).data->black_pixel;
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &pixel);
    const X11Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(c, attributes, nullptr));
    if (reply && (reply->your_event_mask & XCB_EVENT_MASK_EXPOSURE)) {
        const std::uint32_t mask = reply->your_event_mask & ~std::uint32_t(XCB_EVENT_MASK_EXPOSURE);
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    }
    connection_->flush();
}

void X11OwnWindows::makeOwnWindowKey(WindowNumber number)
{
    Entry* entry = find(number);
    if (!entry || !entry->spec.canBecomeKey)
        return;
    key_ = number;
    // On X11 the keyboard goes to a window only by activating it.
    if (entry->handle)
        entry->handle->requestActivate();
}

std::optional<WindowNumber> X11OwnWindows::keyOwnWindow() const
{
    const Entry* entry = key_ ? find(*key_) : nullptr;
    if (!entry || !entry->spec.visible)
        return std::nullopt;
    return key_;
}

std::vector<OwnWindowInfo> X11OwnWindows::ownWindows() const
{
    const std::vector<ScreenInfo> displays = screens_.screens();
    std::vector<OwnWindowInfo> result;
    for (const Entry& entry : entries_) {
        result.push_back(ownWindowInfo(entry.number, entry.spec, displays));
    }
    return result;
}

std::optional<quint32> X11OwnWindows::nativeWindow(const Entry& entry)
{
    if (!entry.handle || !entry.handle->handle())
        return std::nullopt;
    return quint32(entry.handle->winId());
}

} // namespace vesk::platform
