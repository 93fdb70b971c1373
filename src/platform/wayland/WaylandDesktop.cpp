// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandDesktop.h"

#include "logging/VeskLogger.h"
#include "platform/wayland/CompositorWindows.h"
#include "platform/xdg/XdgEnvironment.h"
#include "platform/xdg/XdgLauncher.h"
#include "platform/xdg/XdgNewWindowBrowsers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <utility>

namespace vesk::platform {

namespace {

constexpr int readyTimeoutMs = 5000;

ProcessID ownPID()
{
    return ProcessID(QCoreApplication::applicationPid());
}

// Spins Qt's event loop, which reads the connection through its notifier, in waits of at most 50
// ms. It stops when the connection is ready, lost, or past 5000 ms. It returns false for a lost
// connection or a compositor that never answers both syncs.
bool waitUntilReady(const WaylandConnection& connection)
{
    QDeadlineTimer deadline(readyTimeoutMs);
    while (!connection.isReady() && !connection.isLost() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return connection.isReady();
}

} // namespace

// Members are built in the header's declaration order, which this list follows. A member built
// from another one, such as compositorName_ from compositor_, reduceMotion_ from settingsTool_ or
// workspace_ from installedApplications_, must stay declared after it.
WaylandDesktop::WaylandDesktop(std::unique_ptr<WaylandConnection> connection, std::unique_ptr<Compositor> compositor,
                               std::unique_ptr<WaylandScreenProvider> screens, std::unique_ptr<OwnSurfaces> ownSurfaces,
                               const QString& ownName, const QProcessEnvironment& environment)
    : connection_(std::move(connection))
    , compositor_(std::move(compositor))
    , compositorName_(compositor_->windows().compositorName())
    , screens_(std::move(screens))
    , ownSurfaces_(std::move(ownSurfaces))
    , windowList_(compositor_->windows(), ownSurfaces_->ownWindows(), screens_->layout(), ownPID(), ownName)
    , eventTaps_(*screens_)
    , settingsTool_(environment)
    , reduceMotion_(settingsTool_)
    , systemInfo_(LinuxSystemInfo::dmiFolder, settingsTool_)
    , ownApplication_(LinuxOwnApplication::specOfThisProcess())
    , installedApplications_(XdgEnvironment::fromProcess())
    , workspace_(compositor_->windows(), installedApplications_, XdgLauncher(installedApplications_.environment()),
                 ownPID())
    , activity_(compositor_->windows(), ownSurfaces_->ownWindows(), ownPID())
    , accessibilityBackend_(compositor_->windows())
    , filesBackend_(installedApplications_)
    , bundles_(installedApplications_)
{
    // Clicks the own surfaces swallow reach the event taps, the first black makes the one-time
    // log, and panelsInOrder refreshes the application activity.
    QObject::connect(ownSurfaces_.get(), &OwnSurfaces::clickSwallowed, &eventTaps_,
                     &WaylandEventTaps::hearSwallowedClick);
    QObject::connect(ownSurfaces_.get(), &OwnSurfaces::blackMade, &eventTaps_,
                     [this] { sayOnceWhatTheCompositorKeeps(); });
    QObject::connect(ownSurfaces_.get(), &OwnSurfaces::panelsInOrder, &activity_, &WaylandApplicationActivity::update);
    // The compositor's emergency hotkey is passed to the event taps, the same listener that hears
    // swallowed clicks.
    compositor_->windows().setEmergencyHotkeyHandler([this] { eventTaps_.hearEmergencyHotkey(); });
}

// Said at the first black: the title bar's buttons are drawn and heard by
// the compositor alone, and one that lists no popups (sway) gives them no
// hole: a menu that reaches out of its window is cut at the window's edge.
void WaylandDesktop::sayOnceWhatTheCompositorKeeps()
{
    // std::exchange returns the previous value, so only the first call goes on and later blacks
    // log nothing.
    if (std::exchange(compositorKeepsSaid_, true))
        return;
    const VeskLogger logger(QStringLiteral("WaylandDesktop"));
    logger.log(VeskLogLevel::info, compositorName_
                                       + QStringLiteral(" keeps an allowed window's title-bar buttons: their clicks go "
                                                        "to it, not to the session"));
    // The second line is added only for a compositor whose window list leaves out popups.
    if (!compositor_->windows().listsPopups())
        logger.log(VeskLogLevel::info, compositorName_
                                           + QStringLiteral(" lists no popups: an allowed window's menus show only "
                                                            "within the window"));
}

// Vesk's surfaces go before the connection they live on.
WaylandDesktop::~WaylandDesktop() = default;

std::unique_ptr<WaylandDesktop> WaylandDesktop::open(std::unique_ptr<Compositor> compositor, const QString& ownName,
                                                     const QString& socket, const QProcessEnvironment& environment)
{
    std::unique_ptr<WaylandConnection> connection = WaylandConnection::open(socket);
    // The compositor is checked before any use, and a connection that is lost or times out before
    // becoming ready counts as no compositor. Screens and own surfaces are built only after that,
    // over a connection whose globals and first outputs have arrived.
    if (!compositor || !connection || !waitUntilReady(*connection))
        return nullptr;
    auto screens = std::make_unique<WaylandScreenProvider>(*connection);
    std::unique_ptr<OwnSurfaces> ownSurfaces = compositor->ownSurfaces(*connection, *screens);
    // A compositor that cannot give Vesk its own surfaces yields no desktop, and the connection
    // made above is closed.
    if (!ownSurfaces)
        return nullptr;
    return std::unique_ptr<WaylandDesktop>(new WaylandDesktop(std::move(connection), std::move(compositor),
                                                              std::move(screens), std::move(ownSurfaces), ownName,
                                                              environment));
}

PlatformInterfaces WaylandDesktop::interfaces()
{
    return {windowList_,
            *screens_,
            *screens_,
            workspace_,
            files_,
            bundles_,
            accessibility_,
            eventTaps_,
            defaultsDomains_,
            compositor_->commandRunner(),
            ownSurfaces_->ownWindows(),
            presentationOptions_,
            ownApplication_,
            ownSurfaces_->pointer(),
            permissions_,
            reduceMotion_,
            capturer_,
            diagnosticPayloads_,
            systemInfo_,
            activity_,
            storeTransactions_,
            nullptr,
            [this](const QString& bundleID) {
                // A bundle id counts only when an installed application has it and
                // XdgNewWindowBrowsers lists that application; an unknown id gives false.
                const auto application = installedApplications_.application(bundleID);
                return application && XdgNewWindowBrowsers::contains(*application);
            },
            // Every Wayland compositor composites.
            [] { return true; }};
}

} // namespace vesk::platform
