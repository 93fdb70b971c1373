// SPDX-License-Identifier: GPL-3.0-or-later
// KWin's windows through the compositor's windows interface, against the real
// KWin 5.27 and 6.3, with Vesk's session script started.
#include "platform/kwin/KWinCompositorWindows.h"
#include "CompositorWindowsContract.h"

#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

using namespace vesk::platform;

namespace {

// Runs the shared CompositorWindowsContract suite against KWin through a test bed that owns a
// named D-Bus connection, a temporary script folder, a KWinSessionScript and the
// KWinCompositorWindows built on it. open must succeed before windows() is used: it adds a second
// desktop, makes the folder readable to KWin, starts the script and waits until the script has
// listed the windows. The bed blocks shortcuts through kglobalaccel, names ctrl+F2 as the switch
// key and counts the desktop switches the script took back. everyKWin makes one case for each
// listed compositor that is not Sway, and each case's factory yields an opened bed or nullptr.
class KWinBed final : public CompositorWindowsBed {
public:
    // The windows object holds a reference to the script, so it is destroyed first; both use the
    // connection, so the connection goes last.
    ~KWinBed() override
    {
        windows_.reset();
        script_.reset();
        QDBusConnection::disconnectFromBus(connectionName_);
    }

    bool open(const QString& address)
    {
        // Any failure here returns false before the script exists, and the case's factory then
        // yields nullptr.
        if (!QDBusConnection::connectToBus(address, connectionName_).isConnected() || !folder_.isValid()
            || !addDesktop())
            return false;
        // KWin runs as another user and reads the scripts from this folder.
        QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::ExeOther);
        script_ = std::make_unique<KWinSessionScript>(bus(), folder_.path());
        windows_ = std::make_unique<KWinCompositorWindows>(bus(), *script_);
        // Counts each desktop switch the script reverted, for switchesTakenBack.
        QObject::connect(script_.get(), &KWinSessionScript::desktopTakenBack, [this] { ++takenBack_; });
        // windows() reads the script's listing, so the bed is ready only after a listing has
        // arrived.
        return script_->start() && waitUntilBounded([this] { return script_->hasListed(); });
    }

    CompositorWindows& windows() override { return *windows_; }
    bool blockShortcuts() override
    {
        return call(QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
                    QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("blockGlobalShortcuts"), {true});
    }
    // This key switches to the desktop that addDesktop made, as long as shortcuts are not blocked.
    QString switchKey() const override { return QStringLiteral("ctrl+F2"); }
    int switchesTakenBack() const override { return takenBack_; }

private:
    QDBusConnection bus() const { return QDBusConnection(connectionName_); }

    bool call(const QString& service, const QString& path, const QString& interface, const QString& method,
              const QVariantList& arguments) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // Returns true only on a reply within 20 s; an error reply or a timeout gives false.
        return bus().call(message, QDBus::Block, 20000).type() == QDBusMessage::ReplyMessage;
    }

    bool addDesktop() const
    {
        return call(QStringLiteral("org.kde.KWin"), QStringLiteral("/VirtualDesktopManager"),
                    QStringLiteral("org.kde.KWin.VirtualDesktopManager"), QStringLiteral("createDesktop"),
                    {1u, QStringLiteral("Second")});
    }

    QString connectionName_ = QUuid::createUuid().toString();
    QTemporaryDir folder_;
    std::unique_ptr<KWinSessionScript> script_;
    std::unique_ptr<KWinCompositorWindows> windows_;
    int takenBack_ = 0;
};

std::vector<CompositorWindowsCase> everyKWin()
{
    std::vector<CompositorWindowsCase> cases;
    for (WaylandCompositor compositor : WaylandTestCompositor::everyCompositor()) {
        if (WaylandTestCompositor::isSway(compositor))
            continue;
        cases.push_back({compositor, {}, [](WaylandTestCompositor& kwin) -> std::unique_ptr<CompositorWindowsBed> {
                             auto bed = std::make_unique<KWinBed>();
                             // A bed that failed to open is dropped, and nullptr is returned in
                             // its place.
                             return bed->open(kwin.dbusAddress()) ? std::move(bed) : nullptr;
                         }});
    }
    return cases;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EveryKWin, CompositorWindowsContract, ::testing::ValuesIn(everyKWin()),
                         compositorWindowsCaseName);
