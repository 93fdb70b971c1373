// SPDX-License-Identifier: GPL-3.0-or-later
// Vesk's emergency hotkey: heard in every state of the shell, the overview,
// a modal dialog and a held desktop included.

import Meta from 'gi://Meta';
import Shell from 'gi://Shell';

import * as Main from 'resource:///org/gnome/shell/ui/main.js';

export class EmergencyHotkey {
    constructor(onPressed) {
        this._onPressed = onPressed;
        this._action = Meta.KeyBindingAction.NONE;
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
        const action = global.display.grab_accelerator(accelerator, Meta.KeyBindingFlags.NONE);
        if (action === Meta.KeyBindingAction.NONE) {
            console.warn(`Vesk: the emergency hotkey ${accelerator} could not be taken`);
            return;
        }
        this._action = action;
        Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.ALL);
    }

    undo() {
        if (this._action === Meta.KeyBindingAction.NONE)
            return;
        Main.wm.allowKeybinding(Meta.external_binding_name_for_action(this._action), Shell.ActionMode.NONE);
        global.display.ungrab_accelerator(this._action);
        this._action = Meta.KeyBindingAction.NONE;
    }

    destroy() {
        this.undo();
        global.display.disconnect(this._signal);
    }
}
