// SPDX-License-Identifier: GPL-3.0-or-later
// Every window the shell manages, front to back, as Vesk sees them, and what
// Vesk does with them: a process's windows minimised and brought back, a
// frame placed, a window activated or closed.

import Meta from 'gi://Meta';

import * as Main from 'resource:///org/gnome/shell/ui/main.js';

// The transient surfaces mutter types as windows, which are no window of their own.
const POPUP_TYPES = [
    Meta.WindowType.DROPDOWN_MENU, Meta.WindowType.POPUP_MENU, Meta.WindowType.TOOLTIP,
    Meta.WindowType.COMBO, Meta.WindowType.DND,
];

// What makes a window's entry change.
const WINDOW_SIGNALS = [
    'position-changed', 'size-changed', 'workspace-changed', 'notify::minimized', 'notify::title',
    'notify::wm-class', 'notify::on-all-workspaces', 'notify::appears-focused',
];

export class WindowList {
    // `onChanged(windows)` once per frame after any change; `ownerPid()` Vesk's process, null when none.
    constructor(onChanged, ownerPid) {
        this._onChanged = onChanged;
        this._ownerPid = ownerPid;
        this._hidden = new Set();
        this._windowSignals = new Map();
        this._later = 0;
        this._displaySignals = [
            global.display.connect('window-created', (_, window) => this._track(window)),
            global.display.connect('restacked', () => this._changed()),
            global.display.connect('notify::focus-window', () => this._changed()),
        ];
        this._workspaceSignal = global.workspace_manager.connect('active-workspace-changed', () => this._changed());
        for (const actor of global.get_window_actors())
            this._track(actor.meta_window);
    }

    // Front to back.
    windows() {
        const managed = global.get_window_actors().map(actor => actor.meta_window);
        const active = global.workspace_manager.get_active_workspace();
        return global.display.sort_windows_by_stacking(managed).reverse()
            .map(window => this._entry(window, active));
    }

    hideProcess(pid) {
        for (const window of this._windowsOf(pid)) {
            if (window.minimized || !window.can_minimize())
                continue;
            window.minimize();
            this._hidden.add(window);
        }
    }

    // Only what hideProcess put away comes back.
    showProcess(pid) {
        for (const window of [...this._hidden]) {
            if (window.get_pid() !== pid)
                continue;
            this._hidden.delete(window);
            window.unminimize();
        }
    }

    place(id, x, y, width, height) {
        const window = this._window(id);
        if (!window)
            return;
        if (window.is_fullscreen())
            window.unmake_fullscreen();
        if (isMaximized(window))
            unmaximize(window);
        window.move_resize_frame(true, x, y, width, height);
    }

    activate(id) {
        const window = this._window(id);
        if (window)
            Main.activateWindow(window);
    }

    // As the close button.
    close(id) {
        this._window(id)?.delete(global.get_current_time());
    }

    undo() {
        for (const window of this._hidden)
            window.unminimize();
        this._hidden.clear();
    }

    destroy() {
        this.undo();
        for (const signal of this._displaySignals)
            global.display.disconnect(signal);
        global.workspace_manager.disconnect(this._workspaceSignal);
        for (const window of [...this._windowSignals.keys()])
            this._disconnect(window);
        if (this._later)
            global.compositor.get_laters().remove(this._later);
        this._later = 0;
    }

    _track(window) {
        if (this._windowSignals.has(window))
            return;
        const signals = WINDOW_SIGNALS.map(name => [window, window.connect(name, () => this._changed())]);
        signals.push([window, window.connect('unmanaged', () => this._untrack(window))]);
        // A panel of Vesk's shows where its actor is shifted to (overlay.js).
        const actor = window.get_compositor_private();
        for (const name of actor ? ['notify::translation-x', 'notify::translation-y'] : [])
            signals.push([actor, actor.connect(name, () => this._changed())]);
        this._windowSignals.set(window, signals);
        this._changed();
    }

    _disconnect(window) {
        for (const [object, signal] of this._windowSignals.get(window) ?? [])
            object.disconnect(signal);
        this._windowSignals.delete(window);
    }

    _untrack(window) {
        this._disconnect(window);
        this._hidden.delete(window);
        this._changed();
    }

    // One report for every change before the next frame.
    _changed() {
        if (this._later)
            return;
        this._later = global.compositor.get_laters().add(Meta.LaterType.BEFORE_REDRAW, () => {
            this._later = 0;
            this._onChanged(this.windows());
            return false;
        });
    }

    _windowsOf(pid) {
        return global.get_window_actors().map(actor => actor.meta_window)
            .filter(window => window.get_pid() === pid);
    }

    _window(id) {
        return global.get_window_actors().map(actor => actor.meta_window)
            .find(window => String(window.get_id()) === id);
    }

    _entry(window, activeWorkspace) {
        const frame = window.get_frame_rect();
        // Where it shows: a panel of Vesk's is shifted past mutter's constraints (overlay.js).
        const actor = window.get_compositor_private();
        const [dx, dy] = [Math.round(actor?.translation_x ?? 0), Math.round(actor?.translation_y ?? 0)];
        const onAll = window.is_on_all_workspaces();
        const workspace = window.get_workspace();
        const parent = window.get_transient_for();
        return {
            id: String(window.get_id()),
            pid: window.get_pid(),
            title: window.get_title() ?? '',
            appId: window.get_wm_class() ?? '',
            frame: [frame.x + dx, frame.y + dy, frame.width, frame.height],
            minimized: window.minimized,
            workspace: onAll || !workspace ? -1 : workspace.index(),
            shownWorkspace: onAll || workspace === activeWorkspace,
            focused: window.has_focus(),
            popup: POPUP_TYPES.includes(window.get_window_type()),
            transientFor: parent ? String(parent.get_id()) : '',
            own: window.get_pid() === this._ownerPid(),
        };
    }
}

// GNOME 49 has is_maximized() and unmaximize() without the directions; 45 to 48 get_maximized() and the flags.
function isMaximized(window) {
    return window.is_maximized ? window.is_maximized() : window.get_maximized() !== 0;
}

function unmaximize(window) {
    if (window.is_maximized)
        window.unmaximize();
    else
        window.unmaximize(Meta.MaximizeFlags.BOTH);
}
