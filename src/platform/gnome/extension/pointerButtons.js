// SPDX-License-Identifier: GPL-3.0-or-later
// Every press and release of a pointer button, wherever it goes: on the
// shell's own chrome, on the black, in any client's window.

import Clutter from 'gi://Clutter';

// The shell has no signal of a press that goes to a client's window: mutter
// hands it to the client before any event filter of the shell's sees it.
// The idle monitor, though, hears of every input event while it is being
// handled: a watch of the user's activity fires at the next event, that
// event being Clutter's current one, and its mask the buttons held after it.
// That is where mutter routes the event, to a client or to the shell's own
// actors; the shell's actors get theirs a frame later, from under wherever
// the pointer is by then.
export class PointerButtons {
    // `onChanged(mask)` at each press and release; `onPressed(x, y, button, actor)`
    // at each press, `actor` the one mutter routes it to.
    constructor(onChanged, onPressed) {
        this._onChanged = onChanged;
        this._onPressed = onPressed;
        this._monitor = global.backend.get_core_idle_monitor();
        this._watch = 0;
    }

    follow() {
        if (!this._watch)
            this._listen();
    }

    undo() {
        if (this._watch)
            this._monitor.remove_watch(this._watch);
        this._watch = 0;
    }

    destroy() {
        this.undo();
    }

    // The watch fires once: it is set again for the event after.
    _listen() {
        this._watch = this._monitor.add_user_active_watch(() => {
            this._listen();
            this._heard(Clutter.get_current_event());
        });
    }

    _heard(event) {
        const type = event?.type();
        if (type === Clutter.EventType.BUTTON_PRESS || type === Clutter.EventType.BUTTON_RELEASE)
            this._onChanged(event.get_state());
        if (type === Clutter.EventType.BUTTON_PRESS) {
            const [x, y] = event.get_coords();
            this._onPressed(x, y, event.get_button(), global.stage.get_event_actor(event));
        }
    }
}
