// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/KWinCompositor.h"

#include "platform/DefaultsCommand.h"
#include "platform/desktopsettings/KGlobalAccelCommandRunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace vesk::platform {

namespace {

constexpr int listingTimeoutMs = 5000;

// True only for the defaults tool running a writing command that kglobalaccel's runner handles.
// Reads and arguments that fail to parse do not count.
bool blocksOrFreesShortcuts(const QString& executable, const QStringList& arguments)
{
    if (executable != DefaultsCommand::toolPath)
        return false;
    const std::variant<DefaultsCommand, CommandResult> parsed = DefaultsCommand::parse(arguments);
    const DefaultsCommand* command = std::get_if<DefaultsCommand>(&parsed);
    // get_if yields null when parse returned a CommandResult instead of a command.
    return command && command->verb != DefaultsCommand::Verb::read && KGlobalAccelCommandRunner::handles(*command);
}

} // namespace

KWinCompositor::KWinCompositor(const QDBusConnection& bus, const QString& folder,
                               std::unique_ptr<CommandRunning> desktopCommands)
    : script_(bus, folder)
    , windows_(bus, script_)
    , desktopCommands_(std::move(desktopCommands))
{
}

KWinCompositor::~KWinCompositor()
{
    script_.stop();
}

std::unique_ptr<KWinCompositor> KWinCompositor::connect(const QDBusConnection& bus, const QString& folder,
                                                        std::unique_ptr<CommandRunning> desktopCommands)
{
    // The constructor is private, so the object is built with new.
    std::unique_ptr<KWinCompositor> kwin(new KWinCompositor(bus, folder, std::move(desktopCommands)));
    // Returning null destroys `kwin`, whose destructor stops the script again.
    if (!kwin->script_.start())
        return nullptr;
    // The first list comes through the script's own call back.
    QDeadlineTimer deadline(listingTimeoutMs);
    // Events must be processed because the first list arrives as a D-Bus call into this process.
    // Each pass waits for events for at most 50 ms, up to five seconds in all.
    while (!kwin->script_.hasListed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!kwin->script_.hasListed())
        return nullptr;
    return kwin;
}

// KWin 5.27 raises the black over every other surface of the overlay layer
// when it is clicked; KWin 6 keeps their order.
WaylandOwnWindows::StackingRules KWinCompositor::stackingRules() const
{
    WaylandOwnWindows::StackingRules rules;
    // Only the Plasma 5 scripting API gets this rule.
    rules.clickRaisesTheBlack = script_.api() == KWinScripting::Api::plasma5;
    return rules;
}

CommandResult KWinCompositor::run(const QString& executable, const QStringList& arguments)
{
    // The result is returned unchanged, and the hotkey is renewed whether the command succeeded or
    // not.
    CommandResult result = desktopCommands_->run(executable, arguments);
    // A block holds back the shortcuts registered before it, so the hotkey is registered again
    // after it.
    if (blocksOrFreesShortcuts(executable, arguments))
        windows_.renewEmergencyHotkey();
    return result;
}

} // namespace vesk::platform
