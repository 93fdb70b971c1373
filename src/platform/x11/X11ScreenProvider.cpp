// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11ScreenProvider.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Head.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>

namespace vesk::platform {

namespace {

// The rect of Qt's screen in root pixels: Qt keeps a screen's corner and scales what lies within.
QRect rootRectOf(const QScreen* screen)
{
    // Keeps the logical top-left as the root corner and scales only the size. A geometry
    // (1920,0,1280,720) at ratio 1.5 becomes (1920,0,1920,1080).
    const QRect logical = screen->geometry();
    const double scale = screen->devicePixelRatio();
    return QRect(logical.topLeft(), QSize(qRound(logical.width() * scale), qRound(logical.height() * scale)));
}

// Divides the offset from the display's root origin by the scale. A root rect (2000,100,200,200)
// with origin (1920,0) and scale 2 becomes (1960,50,100,100).
QRectF logicalRect(const QRect& rootRect, QPoint rootOrigin, double scale)
{
    return QRectF(QPointF(rootOrigin) + QPointF(rootRect.topLeft() - rootOrigin) / scale,
                  QSizeF(rootRect.size()) / scale);
}

// The scale of Qt's screen that holds the head's centre, else the primary screen's.
double scaleOf(const QRect& rootRect)
{
    // Falls back to a scale of 1.0 when Qt has no primary screen.
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (rootRectOf(screen).contains(rootRect.center()))
            return screen->devicePixelRatio();
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

} // namespace

// The watched screens and the RandR and work-area events all lead to screensChanged. When RandR is
// absent, randrFirstEvent_ stays 0, which handleEvent takes as no RandR. The displays and layout
// are read last, so queries work straight after construction.
X11ScreenProvider::X11ScreenProvider(X11Connection* connection)
    : connection_(connection)
{
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        screensChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &X11ScreenProvider::screensChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &X11ScreenProvider::screensChanged);
    if (connection_) {
        const X11Extensions::Extension& randr = connection_->extensions().randr;
        if (randr.present) {
            randrFirstEvent_ = randr.firstEvent;
            // Qt has chosen the events of its own connection already; a second choice would replace its.
            if (!connection_->sharesQtConnection())
                xcb_randr_select_input(connection_->xcb(), connection_->root(), XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
        }
        // The handler captures this and is removed in the destructor, so no event reaches a
        // destroyed provider.
        eventHandler_ = connection_->addEventHandler([this](const xcb_generic_event_t& event) { handleEvent(event); });
    }
    displays_ = readDisplays();
    setLayout();
}

X11ScreenProvider::~X11ScreenProvider()
{
    if (connection_)
        connection_->removeEventHandler(eventHandler_);
}

// Signals that repeat or change nothing are harmless, because screensChanged emits only on an
// actual difference.
void X11ScreenProvider::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &X11ScreenProvider::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &X11ScreenProvider::screensChanged);
}

void X11ScreenProvider::handleEvent(const xcb_generic_event_t& event)
{
    // The high bit marks events sent with SendEvent, so masking it lets those count too.
    const std::uint8_t type = event.response_type & 0x7f;
    const bool monitorsChanged = randrFirstEvent_ != 0
                                 && (type == randrFirstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY
                                     || type == randrFirstEvent_ + XCB_RANDR_NOTIFY);
    // A change of _NET_WORKAREA alters only the available geometry, which is also compared below.
    const bool workAreaChanged =
        type == XCB_PROPERTY_NOTIFY
        && reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == connection_->ewmh()->_NET_WORKAREA;
    if (monitorsChanged || workAreaChanged)
        screensChanged();
}

// The layout and mapping are updated before the signal, so observers already read the new values.
void X11ScreenProvider::screensChanged()
{
    std::vector<Display> displays = readDisplays();
    if (displays == displays_)
        return;
    displays_ = std::move(displays);
    setLayout();
    emit screenParametersChanged();
}

std::vector<X11ScreenProvider::Display> X11ScreenProvider::readDisplays() const
{
    // With a connection the server's monitors are used; without one, Qt's screens.
    return connection_ ? serverDisplays() : qtDisplays();
}

std::vector<X11ScreenProvider::Display> X11ScreenProvider::qtDisplays()
{
    std::vector<Display> displays;
    QList<QScreen*> screens = QGuiApplication::screens();
    // The primary screen is moved to the front only if it is actually in the list.
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary && screens.removeOne(primary))
        screens.prepend(primary);
    for (const QScreen* screen : screens) {
        displays.push_back({screen->name(), rootRectOf(screen), QRectF(screen->geometry()),
                            QRectF(screen->availableGeometry()), screen->devicePixelRatio()});
    }
    return displays;
}

std::vector<X11ScreenProvider::Display> X11ScreenProvider::serverDisplays() const
{
    // stable_partition keeps the server's order among the non-primary heads.
    std::vector<X11Head> heads = X11Head::read(*connection_);
    // The primary one first, the others in the server's order.
    std::stable_partition(heads.begin(), heads.end(), [](const X11Head& head) { return head.primary; });
    const std::optional<QRect> area = workArea();
    std::vector<Display> displays;
    for (const X11Head& head : heads) {
        const double scale = scaleOf(head.rootRect);
        const QPoint origin = head.rootRect.topLeft();
        const QRectF geometry = logicalRect(head.rootRect, origin, scale);
        // The available area is the head cut by the work area. Head (1920,0,1920,1080) with area
        // (0,30,3840,1050) gives (1920,30,1920,1050). An empty cut falls back to the full
        // geometry.
        const QRect availableRoot = area ? head.rootRect & *area : head.rootRect;
        const QRectF available = availableRoot.isEmpty() ? geometry : logicalRect(availableRoot, origin, scale);
        displays.push_back({head.name, head.rootRect, geometry, available, scale});
    }
    return displays;
}

// The area of the current desktop that the window manager leaves to windows, in root pixels.
std::optional<QRect> X11ScreenProvider::workArea() const
{
    xcb_ewmh_connection_t* ewmh = connection_->ewmh();
    // If the current desktop cannot be read, desktop 0 is used.
    std::uint32_t desktop = 0;
    if (!xcb_ewmh_get_current_desktop_reply(ewmh, xcb_ewmh_get_current_desktop(ewmh, connection_->screenNumber()),
                                            &desktop, nullptr))
        desktop = 0;
    xcb_ewmh_get_workarea_reply_t reply;
    if (!xcb_ewmh_get_workarea_reply(ewmh, xcb_ewmh_get_workarea(ewmh, connection_->screenNumber()), &reply, nullptr))
        return std::nullopt;
    std::optional<QRect> area;
    if (reply.workarea_len > 0) {
        // A desktop number past the list's end uses the first entry. An empty list gives no area.
        const xcb_ewmh_geometry_t& geometry = reply.workarea[desktop < reply.workarea_len ? desktop : 0];
        area = QRect(int(geometry.x), int(geometry.y), int(geometry.width), int(geometry.height));
    }
    xcb_ewmh_get_workarea_reply_wipe(&reply);
    return area;
}

// The mapping is rebuilt after the layout because its primary origin is read from the layout.
void X11ScreenProvider::setLayout()
{
    std::vector<ScreenLayout::Display> displays;
    for (const Display& display : displays_)
        displays.push_back({display.name, display.geometry, display.availableGeometry, display.scale});
    layout_.setDisplays(std::move(displays));
    mapping_ = readRootMapping();
}

std::vector<ScreenInfo> X11ScreenProvider::screens() const
{
    return layout_.screens();
}

std::optional<ScreenInfo> X11ScreenProvider::mainScreen() const
{
    if (displays_.empty())
        return std::nullopt;
    // The focus window's centre, in Qt's global coordinates, is tested against each layout
    // display. With no focus or no match, the layout's first display is used; the earlier empty
    // check keeps front() valid.
    if (const QWindow* focus = QGuiApplication::focusWindow()) {
        const QPointF centre = QRectF(focus->geometry()).center();
        for (const ScreenLayout::Display& display : layout_.displays()) {
            if (display.geometry.contains(centre))
                return layout_.screenInfo(display);
        }
    }
    return layout_.screenInfo(layout_.displays().front());
}

std::optional<QRectF> X11ScreenProvider::displayBounds(quint32 id) const
{
    return layout_.displayBounds(id);
}

QMetaObject::Connection X11ScreenProvider::observeScreenParameters(QObject* receiver,
                                                                   std::function<void()> handler) const
{
    // Because the receiver is the connection's context, the handler runs in its thread and stops
    // with it.
    return connect(this, &X11ScreenProvider::screenParametersChanged, receiver, std::move(handler));
}

// Each display contributes its root rect, logical top-left and scale. This must follow
// layout_.setDisplays, since primaryOrigin() reads the layout.
X11RootMapping X11ScreenProvider::readRootMapping() const
{
    X11RootMapping mapping;
    mapping.primaryOrigin = primaryOrigin();
    for (const Display& display : displays_)
        mapping.displays.push_back({display.rootRect, display.geometry.topLeft(), display.scale});
    return mapping;
}

} // namespace vesk::platform
