// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop held on one workspace: no switch to another, no window sent
// away, none of the shell's ways out (the switchers, the workspace keys,
// show desktop, the overview, the hot corner, notification banners, the top
// bar) and none of the keys that close, minimise, move or resize a window.

import Meta from 'gi://Meta';

import * as Main from 'resource:///org/gnome/shell/ui/main.js';

// The key bindings, mutter's and the shell's, that leave the held desktop.
const LEAVING_KEYS = [
    /^switch-to-workspace-/, /^move-to-workspace-/, /^move-to-monitor-/,
    /^switch-(applications|windows|group|panels)(-backward)?$/,
    /^cycle-(windows|group|panels)(-backward)?$/,
    /^switch-to-application-/, /^open-new-window-application-/,
    /^show-desktop$/, /^toggle-overview$/, /^toggle-application-view$/, /^shift-overview-/,
    /^panel-main-menu$/, /^panel-run-dialog$/, /^toggle-message-tray$/, /^focus-active-notification$/,
    /^toggle-quick-settings$/,
];

// mutter's key bindings that act on the window in front, Vesk's own panels included.
const WINDOW_KEYS = [
    /^close$/, /^minimize$/, /^(un)?maximize(-horizontally|-vertically)?$/,
    /^toggle-(maximized|fullscreen|above|on-all-workspaces|tiled-left|tiled-right)$/, /^always-on-top$/,
    /^begin-(move|resize)$/, /^activate-window-menu$/, /^move-to-(side|corner)-/, /^move-to-center$/,
    /^(raise|lower|raise-or-lower)$/,
];

export function leavesTheDesktop(bindingName) {
    return LEAVING_KEYS.some(pattern => pattern.test(bindingName));
}

function actsOnTheWindow(bindingName) {
    return WINDOW_KEYS.some(pattern => pattern.test(bindingName));
}

export class DesktopHold {
    constructor() {
        this._held = null;
    }

    hold(held) {
        if (held)
            this._hold();
        else
            this.undo();
    }

    undo() {
        if (!this._held)
            return;
        for (const [object, id] of this._held.signals)
            object.disconnect(id);
        for (const name of ['show', 'toggle', 'showApps'])
            delete Main.overview[name];
        // As it was: another extension's block stays.
        Main.messageTray.bannerBlocked = this._held.bannerBlocked;
        Main.layoutManager.panelBox.show();
        this._held = null;
    }

    destroy() {
        this.undo();
    }

    _hold() {
        if (this._held)
            return;
        const workspaces = global.workspace_manager;
        const workspace = workspaces.get_active_workspace();
        // The tray offers a setter alone; its own field tells what was set before.
        this._held = {workspace, signals: [], bannerBlocked: Main.messageTray._bannerBlocked ?? false};
        this._held.signals.push(
            [workspaces, workspaces.connect('active-workspace-changed', () => this._takeBackWorkspace())],
            [workspace, workspace.connect('window-removed', (_, window) => this._bringBack(window))],
            // The shell asks this before every key binding runs: true stops it.
            [global.window_manager,
                global.window_manager.connect('filter-keybinding', (_, binding) =>
                    leavesTheDesktop(binding.get_name()) || actsOnTheWindow(binding.get_name()))]);
        // The overview opens through these alone (its key, the hot corner,
        // the Activities button); hidden from its own signals it would not stay shut.
        const nothing = () => {};
        Object.assign(Main.overview, {show: nothing, toggle: nothing, showApps: nothing});
        Main.overview.hide();
        Main.messageTray.bannerBlocked = true;
        // The top bar stands above every window, Vesk's too: it would show
        // through the hole of a panel of Vesk's at the top of the screen.
        Main.layoutManager.panelBox.hide();
    }

    _takeBackWorkspace() {
        const held = this._held?.workspace;
        if (held && global.workspace_manager.get_active_workspace() !== held)
            held.activate(global.get_current_time());
    }

    // Once the move is done: a window sent to another workspace comes back.
    _bringBack(window) {
        laterOnce(() => {
            const held = this._held?.workspace;
            const now = window.get_workspace();
            if (held && now && now !== held && !window.is_on_all_workspaces())
                window.change_workspace(held);
        });
    }
}

function laterOnce(run) {
    global.compositor.get_laters().add(Meta.LaterType.BEFORE_REDRAW, () => {
        run();
        return false;
    });
}
