// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11Desktop.h"

#include "platform/x11/DisplayCompositing.h"
#include "platform/x11/X11Reply.h"
#include "platform/xdg/XdgEnvironment.h"
#include "platform/xdg/XdgNewWindowBrowsers.h"

#include <QCoreApplication>

namespace vesk::platform {

// Members are built in their declaration order, not this list's order. `connection_` is declared
// first, and each member that takes the cache, `settingsTool_`, `titleBarButtons_` or
// `installedApplications_` is declared after it. After the move, the `connection` parameter is
// empty, so every later use goes through `connection_`. The lambdas that capture `this` read
// `screens_` only when called.
X11Desktop::X11Desktop(std::unique_ptr<X11Connection> connection, const QString& ownName,
                       const QProcessEnvironment& environment)
    : connection_(std::move(connection))
    , cache_(*connection_, ProcessID(QCoreApplication::applicationPid()))
    , popups_(*connection_)
    , control_(*connection_, cache_)
    , screens_(connection_.get())
    , ownWindows_(screens_, connection_.get())
    , ownWindowStacking_(*connection_, ownWindows_, cache_)
    , windowList_(cache_, ownWindows_, ProcessID(QCoreApplication::applicationPid()), ownName,
                  [this]() -> const X11RootMapping& { return screens_.rootMapping(); }, &popups_)
    , capturer_(*connection_, screens_, [this]() -> const X11RootMapping& { return screens_.rootMapping(); })
    , pointer_(*connection_, [this](QPoint rootPoint) { return bottomLeftFromRoot(rootPoint); })
    , settingsTool_(environment)
    , xfconf_(environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
    , titleBarLayoutReader_(settingsTool_, xfconf_, [this] { return openboxConfigFile(); }, environment)
    , reduceMotion_(settingsTool_)
    , systemInfo_(LinuxSystemInfo::dmiFolder, settingsTool_)
    , ownApplication_(LinuxOwnApplication::specOfThisProcess())
    , eventTaps_(*connection_, [this]() -> const X11RootMapping& { return screens_.rootMapping(); })
    , commandRunner_(std::make_unique<GSettingsCommandRunner>(std::make_unique<GSettingsTool>(),
                                                              XdgEnvironment::fromProcess().currentDesktops.join(u':')),
                     QDBusConnection::sessionBus(), XdgEnvironment::fromProcess().currentDesktops.join(u':'),
                     [this] { return cache_.windowManagerName(); })
    , installedApplications_(XdgEnvironment::fromProcess())
    , workspace_(cache_, control_, installedApplications_, XdgLauncher(installedApplications_.environment()),
                 ProcessID(QCoreApplication::applicationPid()))
    , activity_(cache_, ProcessID(QCoreApplication::applicationPid()))
    , accessibilityBackend_(cache_, control_, titleBarButtons_,
                            [this]() -> const X11RootMapping& { return screens_.rootMapping(); })
    , controlZones_(cache_, titleBarButtons_, [this]() -> const X11RootMapping& { return screens_.rootMapping(); })
    , filesBackend_(installedApplications_)
    , bundles_(installedApplications_)
{
    // Sets the title-bar layout once at start, then again on each cache change. The connection's
    // context is `&cache_`, so it ends with the cache.
    followWindowManager();
    QObject::connect(&cache_, &X11WindowCache::changed, &cache_, [this] { followWindowManager(); });
}

void X11Desktop::followWindowManager()
{
    const QString manager = cache_.windowManagerName();
    // Only a known manager already read is skipped. An empty name never returns early, so each
    // change while no manager is named sets `unknown()` again. If the name is "Openbox" twice in a
    // row, the second change reads nothing.
    if (manager == titleBarLayoutManager_ && !manager.isEmpty())
        return;
    titleBarLayoutManager_ = manager;
    titleBarButtons_.setLayout(manager.isEmpty() ? TitleBarButtonLayout::unknown()
                                                 : titleBarLayoutReader_.read(manager));
}

// The rc.xml openbox says it read (`_OB_CONFIG_FILE` on the root window).
QString X11Desktop::openboxConfigFile() const
{
    xcb_connection_t* c = connection_->xcb();
    const xcb_atom_t atom = connection_->atoms().obConfigFile;
    // With no atom there is no property to ask for.
    if (atom == XCB_ATOM_NONE)
        return {};
    // Offset 0 and length 4096 are in 32-bit units, so at most 16384 bytes of the path are read.
    const X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, connection_->root(), atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
    // A missing property comes back with format 0. Anything but an 8-bit string gives an empty
    // path.
    if (!reply || reply->format != 8)
        return {};
    // For format 8 the value length counts bytes.
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

PlatformInterfaces X11Desktop::interfaces()
{
    // `controlZones_` is passed by pointer. The browser lambda captures `this`, so it may only be
    // called while the desktop lives.
    return {windowList_,     screens_,   screens_,           workspace_,     files_,      bundles_,
            accessibility_,  eventTaps_, defaultsDomains_,   commandRunner_, ownWindows_, presentationOptions_,
            ownApplication_, pointer_,   permissions_,       reduceMotion_,  capturer_,   diagnosticPayloads_,
            systemInfo_,     activity_,  storeTransactions_, &controlZones_,
            [this](const QString& bundleID) {
                const auto application = installedApplications_.application(bundleID);
                // A bundle ID counts only when it names an installed application that
                // `XdgNewWindowBrowsers` contains.
                return application && XdgNewWindowBrowsers::contains(*application);
            },
            displayComposites};
}

QPointF X11Desktop::bottomLeftFromRoot(QPoint rootPoint) const
{
    // The root pixel goes through the root mapping as a 1×1 rect, and only its top-left corner is
    // kept.
    const QPointF topLeft = screens_.rootMapping().topLeftFromRoot(QRect(rootPoint, QSize(1, 1))).topLeft();
    // That point then goes through `bottomLeftRect` as an empty rect, so no size enters the corner
    // taken as the result.
    return screens_.bottomLeftRect(QRectF(topLeft, QSizeF(0, 0))).topLeft();
}

std::unique_ptr<X11Desktop> X11Desktop::withWindowManager(std::unique_ptr<X11Connection> connection,
                                                          const QString& ownName,
                                                          const QProcessEnvironment& environment)
{
    // Without a connection nothing is built.
    if (!connection)
        return nullptr;
    // The constructor is private, hence `new` rather than `std::make_unique`.
    std::unique_ptr<X11Desktop> desktop(new X11Desktop(std::move(connection), ownName, environment));
    // The whole desktop is built before this check. When the cache finds no window manager, the
    // desktop is freed on return and none is given.
    if (!desktop->cache_.hasWindowManager())
        return nullptr;
    return desktop;
}

std::unique_ptr<X11Desktop> X11Desktop::create(const QString& ownName)
{
    // Qt's connection when there is one, else an own connection, with the process's own
    // environment.
    return withWindowManager(X11Connection::forApplication(), ownName, QProcessEnvironment::systemEnvironment());
}

std::unique_ptr<X11Desktop> X11Desktop::open(const QString& displayName, const QString& ownName,
                                             const QProcessEnvironment& environment)
{
    // This path always opens its own connection, so events are read from its socket rather than
    // through Qt's filter.
    return withWindowManager(X11Connection::open(displayName), ownName, environment);
}

} // namespace vesk::platform
