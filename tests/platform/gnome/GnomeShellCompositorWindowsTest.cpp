// SPDX-License-Identifier: GPL-3.0-or-later
// GNOME Shell's windows through the compositor's windows interface, against
// the real GNOME Shell 48 with Vesk's extension.
#include "platform/gnome/GnomeShellCompositorWindows.h"
#include "CompositorWindowsContract.h"

#include <QUuid>

using namespace vesk::platform;

namespace {

// Counts the presses of the shell's workspace keys (the shell asks about a
// binding at its key's press and release): those it saw, and (connected
// after every other handler, which stops the key by returning true) those
// that went through. Made before Vesk holds the desktop, so it sees each first.
const char* const workspaceKeyCounter = R"js((() => {
    const counter = {seen: 0, passed: 0};
    const isSwitch = binding => binding.get_name().startsWith('switch-to-workspace-') &&
        veskBed.Clutter.get_current_event()?.type() === veskBed.Clutter.EventType.KEY_PRESS;
    global.window_manager.connect('filter-keybinding', (_, binding) => {
        if (isSwitch(binding))
            counter.seen++;
        return false;
    });
    global.window_manager.connect_after('filter-keybinding', (_, binding) => {
        if (isSwitch(binding))
            counter.passed++;
        return false;
    });
    globalThis.veskBedWorkspaceKeys = counter;
    return true;
})())js";

class GnomeShellBed final : public CompositorWindowsBed {
public:
    explicit GnomeShellBed(WaylandTestCompositor& shell) : shell_(shell) { }

    ~GnomeShellBed() override
    {
        windows_.reset();
        extension_.reset();
        QDBusConnection::disconnectFromBus(connectionName_);
    }

    bool open()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(shell_.dbusAddress(), connectionName_);
        if (!bus.isConnected() || shell_.shellEval(QString::fromLatin1(workspaceKeyCounter)) != QStringLiteral("true"))
            return false;
        extension_ = std::make_unique<GnomeShellExtension>(bus);
        if (!extension_->registerVesk()
            || !waitUntilBounded([this] { return extension_->state() == GnomeShellExtensionState::ready; }))
            return false;
        windows_ = std::make_unique<GnomeShellCompositorWindows>(*extension_);
        return true;
    }

    CompositorWindows& windows() override { return *windows_; }
    // The session's hold of the desktop stops the shell's own keys.
    bool blockShortcuts() override
    {
        extension_->holdDesktop(true);
        return true;
    }
    QString switchKey() const override { return QStringLiteral("super+Page_Down"); }
    // The held desktop stops the key before the switch.
    int switchesTakenBack() const override
    {
        const QString seen = shell_.shellEval(QStringLiteral("veskBedWorkspaceKeys.seen"));
        const QString passed = shell_.shellEval(QStringLiteral("veskBedWorkspaceKeys.passed"));
        return seen.isEmpty() || passed.isEmpty() ? -1 : seen.toInt() - passed.toInt();
    }

private:
    WaylandTestCompositor& shell_;
    QString connectionName_ = QUuid::createUuid().toString();
    std::unique_ptr<GnomeShellExtension> extension_;
    std::unique_ptr<GnomeShellCompositorWindows> windows_;
};

const std::vector<CompositorWindowsCase> gnomeShell{
    {WaylandCompositor::gnome_shell_48, {}, [](WaylandTestCompositor& shell) -> std::unique_ptr<CompositorWindowsBed> {
         auto bed = std::make_unique<GnomeShellBed>(shell);
         return bed->open() ? std::move(bed) : nullptr;
     }}};

} // namespace

INSTANTIATE_TEST_SUITE_P(GnomeShell, CompositorWindowsContract, ::testing::ValuesIn(gnomeShell),
                         compositorWindowsCaseName);
