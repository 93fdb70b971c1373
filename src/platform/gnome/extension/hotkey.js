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
        giveBackRecorded();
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
            giveBack(this._released);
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
        const released = {schema: settings.settings_schema.get_id(), key, accelerators};
        if (!record(released))
            return false;
        this._released = released;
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

// What a binding held while the hotkey has its chord, on disk until it is
// given back: a shell that ends midway (a crash, a power cut) leaves it for
// the next start to put back.
const RECORD = GLib.build_filenamev([GLib.get_user_state_dir(), 'vesk', 'released-keybinding.json']);

function record(released) {
    try {
        GLib.mkdir_with_parents(GLib.path_get_dirname(RECORD), 0o700);
        GLib.file_set_contents_full(RECORD, new TextEncoder().encode(JSON.stringify(released)),
            GLib.FileSetContentsFlags.CONSISTENT | GLib.FileSetContentsFlags.DURABLE, 0o600);
        return true;
    } catch (e) {
        console.warn(`Vesk: ${RECORD} could not be written: ${e.message}`);
        return false;
    }
}

function giveBack({schema, key, accelerators}) {
    const settingsSchema = Gio.SettingsSchemaSource.get_default().lookup(schema, true);
    if (settingsSchema?.has_key(key)) {
        new Gio.Settings({settings_schema: settingsSchema}).set_strv(key, accelerators);
        // On disk before the record goes.
        Gio.Settings.sync();
    }
    GLib.unlink(RECORD);
}

function giveBackRecorded() {
    if (!GLib.file_test(RECORD, GLib.FileTest.EXISTS))
        return;
    try {
        const [, contents] = GLib.file_get_contents(RECORD);
        giveBack(JSON.parse(new TextDecoder().decode(contents)));
    } catch (e) {
        console.warn(`Vesk: ${RECORD} could not be given back: ${e.message}`);
    }
}
