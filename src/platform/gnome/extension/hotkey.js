// SPDX-License-Identifier: GPL-3.0-or-later
// Vesk's emergency hotkey: heard in every state of the shell, the overview,
// a modal dialog and a held desktop included.

import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';

import * as Main from 'resource:///org/gnome/shell/ui/main.js';

export class EmergencyHotkey {
    constructor(onPressed) {
        this._onPressed = onPressed;
        this._action = Meta.KeyBindingAction.NONE;
        // A binding of mutter's that held the accelerator, and what it held.
        this._released = null;
        this._retry = 0;
        this._signal = global.display.connect('accelerator-activated', (_, action) => {
            if (action !== Meta.KeyBindingAction.NONE && action === this._action)
                this._onPressed();
        });
    }

    // "<Control><Shift>Escape" as GTK writes it; "" for none.
    set(accelerator) {
        this.undo();
        if (!accelerator)
            return;
        if (this._grab(accelerator))
            return;
        // mutter takes the change of its settings in at its next idle.
        if (this._release(accelerator)) {
            this._retry = GLib.idle_add(GLib.PRIORITY_LOW, () => {
                this._retry = 0;
                this._grab(accelerator, true);
                return GLib.SOURCE_REMOVE;
            });
            return;
        }
        console.warn(`Vesk: the emergency hotkey ${accelerator} could not be taken`);
    }

    _grab(accelerator, lastTry = false) {
        const action = global.display.grab_accelerator(accelerator, Meta.KeyBindingFlags.NONE);
        if (action === Meta.KeyBindingAction.NONE) {
            if (lastTry)
                console.warn(`Vesk: the emergency hotkey ${accelerator} could not be taken`);
            return false;
        }
        this._action = action;
        Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.ALL);
        return true;
    }

    undo() {
        if (this._retry)
            GLib.source_remove(this._retry);
        this._retry = 0;
        if (this._action !== Meta.KeyBindingAction.NONE) {
            Main.wm.allowKeybinding(Meta.external_binding_name_for_action(this._action), Shell.ActionMode.NONE);
            global.display.ungrab_accelerator(this._action);
            this._action = Meta.KeyBindingAction.NONE;
        }
        if (this._released) {
            const {settings, key, accelerators} = this._released;
            settings.set_strv(key, accelerators);
            this._released = null;
        }
    }

    // mutter grabs no accelerator one of its own bindings holds, even one
    // that only acts at times (GNOME 48's cancel-input-capture holds
    // <Super><Shift>Escape, for input capture alone): that binding lets go
    // of it while the hotkey is set.
    _release(accelerator) {
        const held = mutterBindingHolding(accelerator);
        if (!held)
            return false;
        const {settings, key} = held;
        const accelerators = settings.get_strv(key);
        this._released = {settings, key, accelerators};
        settings.set_strv(key, accelerators.filter(other => normalized(other) !== normalized(accelerator)));
        return true;
    }

    destroy() {
        this.undo();
        global.display.disconnect(this._signal);
    }
}

const MUTTER_BINDINGS = [
    'org.gnome.mutter.keybindings', 'org.gnome.mutter.wayland.keybindings', 'org.gnome.desktop.wm.keybindings',
];
const MODIFIER_NAMES = {ctrl: 'control', primary: 'control', mod1: 'alt', mod4: 'super'};

// "<Shift><Super>escape" and "<Super><Shift>Escape" alike.
function normalized(accelerator) {
    const modifiers = [...accelerator.matchAll(/<(\w+)>/g)]
        .map(([, name]) => MODIFIER_NAMES[name.toLowerCase()] ?? name.toLowerCase());
    return [...modifiers.sort(), accelerator.replace(/<\w+>/g, '').toLowerCase()].join('+');
}

function mutterBindingHolding(accelerator) {
    const wanted = normalized(accelerator);
    const schemas = Gio.SettingsSchemaSource.get_default();
    for (const id of MUTTER_BINDINGS) {
        const schema = schemas.lookup(id, true);
        if (!schema)
            continue;
        const settings = new Gio.Settings({settings_schema: schema});
        const key = schema.list_keys().find(name => settings.get_strv(name).some(held => normalized(held) === wanted));
        if (key)
            return {settings, key};
    }
    return null;
}
