// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/SettingsCounterparts.h"

#include "platform/DefaultsCommand.h"

#include <QStringList>

namespace vesk::platform {

namespace {

// Local aliases of DefaultsCommand's domain names, used as the first field of every counterpart
// below.
const QString& dockDomain = DefaultsCommand::dockDomain;
const QString& screencaptureDomain = DefaultsCommand::screencaptureDomain;
// A keybinding with no keys: an empty list, or where bindings are single
// texts (MATE's window manager) the text "disabled".
const QString noBindings = QStringLiteral("@as []");
// MATE's single-text binding value, quoted as GVariant text like the other values.
const QString disabledBinding = QStringLiteral("'disabled'");

using Target = GSettingsCounterpart::Target;

// Each key gets the same value, noBindings unless a caller passes another; MATE's tables pass the
// quoted 'disabled'.
void addBindings(std::vector<Target>& targets, const QString& schema, const QStringList& keys,
                 const QString& none = noBindings)
{
    for (const QString& key : keys)
        targets.push_back({{schema, key}, none});
}

// "<prefix>1" .. "<prefix>12" and "<prefix><direction>" for each direction.
QStringList workspaceKeys(const QString& prefix, const QStringList& directions)
{
    // For example, the prefix "switch-to-workspace-" with fourDirections gives 16 keys: -1 to -12,
    // then -left, -right, -up and -down. allDirections adds -last, for 17.
    QStringList keys;
    for (int number = 1; number <= 12; ++number)
        keys << prefix + QString::number(number);
    for (const QString& direction : directions)
        keys << prefix + direction;
    return keys;
}

// The window manager's switcher keys, which every GSettings desktop's expose counterpart takes
// together with overviewKeys.
const QStringList switcherKeys{QStringLiteral("switch-applications"), QStringLiteral("switch-applications-backward"),
                               QStringLiteral("switch-windows"),      QStringLiteral("switch-windows-backward"),
                               QStringLiteral("switch-group"),        QStringLiteral("switch-group-backward"),
                               QStringLiteral("cycle-windows"),       QStringLiteral("cycle-windows-backward"),
                               QStringLiteral("cycle-group"),         QStringLiteral("cycle-group-backward")};
const QStringList overviewKeys{QStringLiteral("panel-main-menu"), QStringLiteral("show-desktop")};

// Mission Control, App Exposé and Show Desktop by keyboard: the overview,
// the application grid, the desktop, and the application and window switchers.
GSettingsCounterpart exposeCounterpart(const QString& wmSchema, bool withShell, const QString& none = noBindings)
{
    // The third field, true here, is the blocking boolean, as toggle's parameter names it.
    // withShell is set only for GNOME; it adds the shell's overview keys and sets mutter's overlay
    // key to the empty GVariant text ''.
    GSettingsCounterpart counterpart{dockDomain, QStringLiteral("mcx-expose-disabled"), true, {}};
    if (withShell) {
        addBindings(counterpart.targets, QStringLiteral("org.gnome.shell.keybindings"),
                    {QStringLiteral("toggle-overview"), QStringLiteral("toggle-application-view"),
                     QStringLiteral("shift-overview-up"), QStringLiteral("shift-overview-down")});
        counterpart.targets.push_back(
            {{QStringLiteral("org.gnome.mutter"), QStringLiteral("overlay-key")}, QStringLiteral("''")});
    }
    // The window manager's 12 keys come after the shell's 5, so GNOME gets 17 targets and the
    // other desktops 12.
    addBindings(counterpart.targets, wmSchema, overviewKeys + switcherKeys, none);
    return counterpart;
}

// The switch to another Space: every keybinding that switches to a workspace
// or carries a window there.
GSettingsCounterpart workspaceCounterpart(const QString& switchSchema, const QString& moveSchema,
                                          const QStringList& directions, const QString& none = noBindings)
{
    // workspaces-auto-swoosh has false as its blocking boolean, unlike the expose key. Switch keys
    // go to switchSchema and move keys to moveSchema, which differ only on MATE.
    GSettingsCounterpart counterpart{dockDomain, QStringLiteral("workspaces-auto-swoosh"), false, {}};
    addBindings(counterpart.targets, switchSchema, workspaceKeys(QStringLiteral("switch-to-workspace-"), directions),
                none);
    addBindings(counterpart.targets, moveSchema, workspaceKeys(QStringLiteral("move-to-workspace-"), directions), none);
    return counterpart;
}

// Builds a counterpart with exactly one target from the given key and value.
GSettingsCounterpart toggle(const QString& domain, const QString& defaultsKey, bool blockingBool,
                            const GSettingsKey& key, const QString& blockingValue)
{
    return {domain, defaultsKey, blockingBool, {{key, blockingValue}}};
}

// GNOME and Budgie use all five directions; Cinnamon and MATE use only the four.
const QStringList allDirections{QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("up"),
                                QStringLiteral("down"), QStringLiteral("last")};
const QStringList fourDirections{QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("up"),
                                 QStringLiteral("down")};

std::vector<GSettingsCounterpart> gnome()
{
    // GNOME's table has four counterparts: 17 expose targets, the hot corner, 34 workspace targets
    // (17 switch and 17 move) and the banner toggle.
    const QString wm = QStringLiteral("org.gnome.desktop.wm.keybindings");
    return {
        exposeCounterpart(wm, true),
        // The hot corner is the mouse's way into the overview.
        toggle(dockDomain, QStringLiteral("showMissionControlGestureEnabled"), false,
               {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-hot-corners")},
               QStringLiteral("false")),
        workspaceCounterpart(wm, wm, allDirections),
        // The shell shows a capture as a notification banner with its preview.
        toggle(screencaptureDomain, QStringLiteral("show-thumbnail"), false,
               {QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners")},
               QStringLiteral("false")),
    };
}

std::vector<GSettingsCounterpart> budgie()
{
    const QString wm = QStringLiteral("org.gnome.desktop.wm.keybindings");
    // Budgie uses GNOME's window manager keys but not the shell's, so its expose counterpart has
    // 12 targets.
    return {exposeCounterpart(wm, false), workspaceCounterpart(wm, wm, allDirections)};
}

std::vector<GSettingsCounterpart> cinnamon()
{
    const QString wm = QStringLiteral("org.cinnamon.desktop.keybindings.wm");
    // Unlike GNOME's single boolean, the target here is the whole hotcorner-layout list, with its
    // four entries written at once.
    GSettingsCounterpart hotCorners{dockDomain,
                                    QStringLiteral("showMissionControlGestureEnabled"),
                                    false,
                                    {{{QStringLiteral("org.cinnamon"), QStringLiteral("hotcorner-layout")},
                                      QStringLiteral(
                                          "['expo:false:0', 'scale:false:0', 'scale:false:0', 'desktop:false:0']")}}};
    return {exposeCounterpart(wm, false), hotCorners, workspaceCounterpart(wm, wm, fourDirections),
            toggle(screencaptureDomain, QStringLiteral("show-thumbnail"), false,
                   {QStringLiteral("org.cinnamon.desktop.notifications"), QStringLiteral("display-notifications")},
                   QStringLiteral("false"))};
}

std::vector<GSettingsCounterpart> mate()
{
    // Marco's switch keys come from global-keybindings and its move keys from window-keybindings.
    // Every binding takes 'disabled' rather than an empty list.
    return {exposeCounterpart(QStringLiteral("org.mate.Marco.global-keybindings"), false, disabledBinding),
            workspaceCounterpart(QStringLiteral("org.mate.Marco.global-keybindings"),
                                 QStringLiteral("org.mate.Marco.window-keybindings"), fourDirections, disabledBinding),
            // Do-not-disturb: the opposite sense of showing.
            toggle(screencaptureDomain, QStringLiteral("show-thumbnail"), false,
                   {QStringLiteral("org.mate.NotificationDaemon"), QStringLiteral("do-not-disturb")},
                   QStringLiteral("true"))};
}

// "<prefix>1_key" .. "<prefix>12_key".
std::set<QString> numbered(const QString& prefix)
{
    // std::set keeps the names sorted and free of duplicates; for example, the prefix workspace_
    // gives workspace_1_key to workspace_12_key.
    std::set<QString> actions;
    for (int number = 1; number <= 12; ++number)
        actions.insert(prefix + QString::number(number) + QStringLiteral("_key"));
    return actions;
}

std::set<QString> workspaceActions()
{
    // merge moves the second set's 12 names in; with the 12 fixed names added below, that gives 36
    // distinct actions.
    std::set<QString> actions = numbered(QStringLiteral("workspace_"));
    actions.merge(numbered(QStringLiteral("move_window_workspace_")));
    for (const char* action :
         {"up_workspace_key", "down_workspace_key", "left_workspace_key", "right_workspace_key", "next_workspace_key",
          "prev_workspace_key", "move_window_next_workspace_key", "move_window_prev_workspace_key",
          "move_window_up_key", "move_window_down_key", "move_window_left_key", "move_window_right_key"})
        actions.insert(QString::fromLatin1(action));
    return actions;
}

} // namespace

// Each table is built once, at the first call, and returned by reference for the rest of the
// program. The other family, and any value outside the cases, gets the empty table.
const std::vector<GSettingsCounterpart>& SettingsCounterparts::gsettings(GSettingsDesktopFamily family)
{
    static const std::vector<GSettingsCounterpart> gnomeTable = gnome();
    static const std::vector<GSettingsCounterpart> budgieTable = budgie();
    static const std::vector<GSettingsCounterpart> cinnamonTable = cinnamon();
    static const std::vector<GSettingsCounterpart> mateTable = mate();
    static const std::vector<GSettingsCounterpart> none;
    switch (family) {
    case GSettingsDesktopFamily::gnome:
        return gnomeTable;
    case GSettingsDesktopFamily::budgie:
        return budgieTable;
    case GSettingsDesktopFamily::cinnamon:
        return cinnamonTable;
    case GSettingsDesktopFamily::mate:
        return mateTable;
    case GSettingsDesktopFamily::other:
        break;
    }
    return none;
}

const std::vector<SettingsCounterparts::Xfconf>& SettingsCounterparts::xfconf()
{
    // Entries here name actions rather than GSettings keys. The expose entry has true as its
    // blocking boolean and sets a last flag that the swoosh entry leaves at its default; the
    // swoosh entry's set comes from workspaceActions.
    static const std::vector<Xfconf> table{
        // Mission Control, App Exposé and Show Desktop by keyboard: the
        // window switchers and the desktop.
        {dockDomain,
         QStringLiteral("mcx-expose-disabled"),
         true,
         {QStringLiteral("cycle_windows_key"), QStringLiteral("cycle_reverse_windows_key"),
          QStringLiteral("switch_window_key"), QStringLiteral("switch_application_key"),
          QStringLiteral("show_desktop_key")},
         true},
        // The switch to another Space.
        {dockDomain, QStringLiteral("workspaces-auto-swoosh"), false, workspaceActions()},
    };
    return table;
}

const std::vector<SettingsCounterparts::KGlobalAccel>& SettingsCounterparts::kglobalaccel()
{
    // Mission Control, App Exposé and Show Desktop by keyboard: KWin's
    // switchers, desktops and overview among the global shortcuts.
    static const std::vector<KGlobalAccel> table{{dockDomain, QStringLiteral("mcx-expose-disabled")}};
    return table;
}

const std::vector<SettingsCounterparts::SwayBindingMode>& SettingsCounterparts::swayBindingMode()
{
    // The same on sway: its binding mode leaves every key binding but the
    // emergency hotkey's dead, the switchers and workspace keys among them.
    static const std::vector<SwayBindingMode> table{{dockDomain, QStringLiteral("mcx-expose-disabled")}};
    return table;
}

} // namespace vesk::platform
