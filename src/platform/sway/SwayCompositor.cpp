// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwayCompositor.h"

#include "platform/DefaultsCommand.h"

#include <QVersionNumber>

namespace vesk::platform {

SwayCompositor::SwayCompositor(std::unique_ptr<CommandRunning> others) : others_(std::move(others))
{
}

std::unique_ptr<SwayCompositor> SwayCompositor::connect(const QString& socketPath,
                                                        std::unique_ptr<CommandRunning> others)
{
    std::unique_ptr<SwayCompositor> sway(new SwayCompositor(std::move(others)));
    if (!sway->ipc_.open(socketPath) || !sway->list_.start())
        return nullptr;
    sway->stackingRules_ = stackingRulesOf(sway->windows_.compositorName().section(QLatin1Char(' '), 1, 1));
    return sway;
}

// Up to 1.8 sway stacked each surface of a layer under those already on it;
// its scene graph (1.9 on) puts it on top.
WaylandOwnWindows::StackingRules SwayCompositor::stackingRulesOf(const QString& version)
{
    const QVersionNumber number = QVersionNumber::fromString(version);
    WaylandOwnWindows::StackingRules rules;
    rules.laterSurfacesGoBelow = !number.isNull() && number < QVersionNumber(1, 9);
    return rules;
}

CommandResult SwayCompositor::run(const QString& executable, const QStringList& arguments)
{
    if (executable == DefaultsCommand::toolPath) {
        const std::variant<DefaultsCommand, CommandResult> parsed = DefaultsCommand::parse(arguments);
        if (const DefaultsCommand* command = std::get_if<DefaultsCommand>(&parsed); command && isSessionCommand(*command))
            return sessionCommands_.run(*command);
    }
    return others_->run(executable, arguments);
}

// The binding mode's key, or a backup of it left to put back.
bool SwayCompositor::isSessionCommand(const DefaultsCommand& command)
{
    const std::optional<QString> text = command.writtenText();
    return SwayCommandRunner::handles(command) || (text && SwayCommandRunner::isBackupText(*text));
}

} // namespace vesk::platform
