// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logging/VeskLogOnce.h"
#include "logging/VeskLogger.h"
#include "platform/DefaultsCommand.h"
#include "platform/desktopsettings/SettingsCounterparts.h"
#include "platform/desktopsettings/XfconfChannel.h"

#include <QStringList>

#include <map>
#include <optional>

namespace vesk::platform {

// Carries out the session's "/usr/bin/defaults" commands on Xfce, whose
// window manager (xfwm4) keeps its shortcuts in the xfconf channel
// "xfce4-keyboard-shortcuts": one property "/xfwm4/custom/<chord>" per
// chord, whose text names the action ("<Alt>Tab" "cycle_windows_key").
// A defaults key stands for a set of xfwm4's actions: "mcx-expose-disabled"
// for the window switchers and the desktop, "workspaces-auto-swoosh" for the
// workspace switches and moves.
//
// - read gives the chords bound to those actions now, as a JSON object
//   {"xfce4-keyboard-shortcuts": {"<property>": "<action>", ...}}, which is
//   what a backup holds;
// - the session's boolean removes those chords; the other boolean and
//   "delete" bind the actions left without a chord to xfwm4's own defaults
//   ("/xfwm4/default/<chord>"), where that chord is free;
// - a backup text written back binds its chords to its actions again.
// The key for the window switchers and the desktop also holds xfwm4's
// compositor to its work: while a session holds the desktop
// "/general/unredirect_overlays" of channel "xfwm4" is false, since with it
// xfwm4 stops compositing under another program's unmanaged whole-screen
// window and lets the server draw that window over Vesk's. Its backup
// carries the user's value ({"xfwm4": {"<property>": true, false or null for
// not set}} beside the chords), and works while xfwm4 uses its own chords.
// A change counts once it reads back as asked. xfwm4 follows the channel as
// it changes: nothing is restarted. While xfwm4 uses its defaults rather
// than the user's chords ("/xfwm4/custom/override" not true) nothing is
// changed; that is logged once. Main thread only.
class XfconfCommandRunner final {
public:
    // xfconfd on this bus.
    explicit XfconfCommandRunner(const QDBusConnection& bus);

    CommandResult run(const DefaultsCommand& command);

    // Whether the command's defaults key has a counterpart here.
    static bool handles(const DefaultsCommand& command);
    // Whether a text is a backup this runner reads and writes.
    static bool isBackupText(const QString& text);

private:
    using Counterpart = SettingsCounterparts::Xfconf;
    static const Counterpart* counterpartOf(const DefaultsCommand& command);

    CommandResult read(const Counterpart& counterpart);
    CommandResult writeBool(const Counterpart& counterpart, bool value);
    CommandResult writeBackup(const Counterpart& counterpart, const QString& text);
    CommandResult unbind(const Counterpart& counterpart);
    CommandResult bindDefaults(const Counterpart& counterpart);
    CommandResult bind(const std::map<QString, QString>& wanted);
    // Sets xfwm4's unredirect switch; an invalid value resets it to xfwm4's own.
    CommandResult setUnredirect(const QVariant& value);

    // Whether xfwm4 follows the user's chords (logged once when it does not);
    // none when xfconfd cannot be asked.
    std::optional<bool> usesCustomChords();
    std::optional<std::map<QString, QString>> boundChords(const QString& base, const Counterpart& counterpart);

    XfconfChannel channel_;
    XfconfChannel windowManagerChannel_;
    VeskLogOnce defaultsLog_;
    VeskLogger logger_{QStringLiteral("XfconfCommandRunner")};
};

} // namespace vesk::platform
