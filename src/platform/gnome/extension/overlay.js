// SPDX-License-Identifier: GPL-3.0-or-later
// The black over every monitor but the holes, above every window, and Vesk's
// own windows above it: each of them is a hole of its own, kept above every
// other window.

import Clutter from 'gi://Clutter';
import Meta from 'gi://Meta';
import St from 'gi://St';

import * as Main from 'resource:///org/gnome/shell/ui/main.js';

// The area of the rectangles `covered` less the rectangles `cut`, as few
// rectangles: bands between the edges that matter, each band's runs of
// black, and a run that goes on unchanged below grows instead of starting
// anew. Rectangles are [x, y, width, height].
export function blackRectangles(covered, cut) {
    const edges = new Set();
    for (const [, y, , h] of [...covered, ...cut])
        edges.add(y).add(y + h);
    const ys = [...edges].sort((a, b) => a - b);
    const result = [];
    let open = new Map();
    for (let i = 0; i + 1 < ys.length; i++) {
        const top = ys[i], bottom = ys[i + 1];
        const runs = runsOfBand(covered, cut, top, bottom);
        const stillOpen = new Map();
        for (const [left, right] of runs) {
            const key = `${left},${right}`;
            const rect = open.get(key) ?? [left, top, right - left, 0];
            if (!open.has(key))
                result.push(rect);
            rect[3] = bottom - rect[1];
            stillOpen.set(key, rect);
        }
        open = stillOpen;
    }
    return result;
}

// The runs [left, right) that `covered` covers and `cut` leaves, in the band.
function runsOfBand(covered, cut, top, bottom) {
    const across = rects => rects
        .filter(([, y, , h]) => y < bottom && y + h > top)
        .map(([x, , w]) => [x, x + w]);
    let runs = merge(across(covered));
    for (const [left, right] of merge(across(cut))) {
        runs = runs.flatMap(([l, r]) => [[l, Math.min(r, left)], [Math.max(l, right), r]])
            .filter(([l, r]) => l < r);
    }
    return runs;
}

function merge(spans) {
    const merged = [];
    for (const [left, right] of spans.sort((a, b) => a[0] - b[0])) {
        const last = merged[merged.length - 1];
        if (last && left <= last[1])
            last[1] = Math.max(last[1], right);
        else if (left < right)
            merged.push([left, right]);
    }
    return merged;
}

export class Overlay {
    constructor(onPressed, ownerPid) {
        this._onPressed = onPressed;
        this._ownerPid = ownerPid;
        this._shown = false;
        this._holes = [];
        this._actors = [];
        // Vesk's windows asked for, bottom to top, and the real ones found.
        this._wanted = [];
        this._own = new Map();
        this._backdrops = new Map();
        this._followed = new Map();
        this._later = 0;
        this._watched = new Map();
        this._swallowingActors = new Set();
        this._signals = [
            [Main.layoutManager, Main.layoutManager.connect('monitors-changed', () => this._layOut())],
            [global.display, global.display.connect('window-created', (_, window) => this._watch(window))],
            [global.display, global.display.connect('restacked', () => this._keepOwnWindowsOnTop())],
        ];
    }

    set(shown, holes) {
        this._shown = shown;
        this._holes = holes.map(hole => [...hole]);
        // Vesk's process may have become known since its windows were asked for.
        if (this._own.size < this._wanted.length)
            this._findOwnWindows();
        else
            this._layOut();
    }

    setOwnWindows(windows) {
        this._wanted = windows.map(([title, x, y, width, height]) => ({title, frame: [x, y, width, height]}));
        this._findOwnWindows();
        this._layOut();
    }

    undo() {
        this.set(false, []);
        this.setOwnWindows([]);
        for (const [window, ids] of this._watched)
            ids.forEach(id => window.disconnect(id));
        this._watched.clear();
    }

    destroy() {
        this.undo();
        for (const [object, id] of this._signals)
            object.disconnect(id);
        this._signals = [];
        if (this._later)
            global.compositor.get_laters().remove(this._later);
        this._later = 0;
    }

    _layOut() {
        for (const window of this._own.values()) {
            const actor = window.get_compositor_private();
            const frame = window.get_frame_rect();
            // A window not mapped yet has no frame to shift from.
            if (actor && frame.width > 0)
                this._shiftToWantedPlace(window, actor, frame);
        }
        const monitors = Main.layoutManager.monitors.map(m => [m.x, m.y, m.width, m.height]);
        const rects = this._shown ? blackRectangles(monitors, [...this._holes, ...this._ownHoles()]) : [];
        while (this._actors.length > rects.length)
            this._actors.pop().destroy();
        while (this._actors.length < rects.length)
            this._actors.push(this._makeBlack());
        rects.forEach(([x, y, width, height], i) => this._actors[i].set({x, y, width, height}));
        const own = [...this._own.values()];
        own.forEach((window, i) => this._layBackdrop(window, own.slice(0, i)));
    }

    // Black under a window of Vesk's, as its own actor's lowest children:
    // what the window leaves clear (its shadows' room) shows the black where
    // the black would be, not what lies below the hole, and the allowed
    // windows where their holes are, and Vesk's windows below it where they
    // are (`below`, bottom to top); it goes wherever the window goes. The
    // window takes no press there (its input region leaves its shadow out):
    // the black swallows it, or the allowed window below takes it.
    _layBackdrop(window, below) {
        const actor = window.get_compositor_private();
        if (!actor)
            return;
        let backdrop = this._backdrops.get(window);
        if (!backdrop || backdrop.get_parent() !== actor) {
            backdrop?.destroy();
            backdrop = new Clutter.Actor();
            actor.insert_child_at_index(backdrop, 0);
            this._backdrops.set(window, backdrop);
            this._followActor(window, actor);
        }
        const frame = window.get_frame_rect();
        const originX = actor.x + actor.translation_x;
        const originY = actor.y + actor.translation_y;
        const shown = [originX + frame.x - actor.x, originY + frame.y - actor.y, frame.width, frame.height];
        const rects = this._shown ? blackRectangles([shown], [...this._holes, ...this._ownHoles(below)]) : [];
        backdrop.destroy_all_children();
        for (const [x, y, width, height] of rects)
            backdrop.add_child(this._swallowing(new St.Widget({x: x - originX, y: y - originY, width, height})));
    }

    // Mutter keeps a window within the work area (below the top bar, its
    // shadows' room on screen); a panel of Vesk's goes where Vesk put it
    // nonetheless: its actor, and with it the window's input, is shifted by
    // what the constraints took off.
    _shiftToWantedPlace(window, actor, frame) {
        const wanted = this._wanted.find(w => w.title === window.get_title());
        const [x, y] = wanted ? wanted.frame : [frame.x, frame.y];
        if (actor.translation_x !== x - frame.x || actor.translation_y !== y - frame.y)
            actor.set({translation_x: x - frame.x, translation_y: y - frame.y});
    }

    // Mutter may move a panel again after it was laid (its constraints, once
    // the client has taken the frame), and the shell's map effect may set its
    // actor's translation back: Vesk's windows are laid again then.
    _followActor(window, actor) {
        this._unfollowActor(window);
        const ids = ['notify::x', 'notify::y', 'notify::translation-x', 'notify::translation-y']
            .map(name => actor.connect(name, () => this._layOutLater()));
        this._followed.set(window, [actor, ids]);
    }

    _unfollowActor(window) {
        const [actor, ids] = this._followed.get(window) ?? [null, []];
        ids.forEach(id => actor.disconnect(id));
        this._followed.delete(window);
    }

    // Once before the next frame, however often asked.
    _layOutLater() {
        if (this._later)
            return;
        this._later = global.compositor.get_laters().add(Meta.LaterType.BEFORE_REDRAW, () => {
            this._later = 0;
            this._layOut();
            return false;
        });
    }

    _dropBackdrop(window) {
        this._unfollowActor(window);
        window.get_compositor_private()?.set({translation_x: 0, translation_y: 0});
        this._backdrops.get(window)?.destroy();
        this._backdrops.delete(window);
    }

    _makeBlack() {
        const actor = this._swallowing(new St.Widget());
        Main.layoutManager.addTopChrome(actor);
        return actor;
    }

    // Any press, as the shell routes it: reported when it goes to the black
    // (and no grab of the shell's, a menu's say, takes it first).
    pressed(x, y, button, actor) {
        const grab = global.stage.get_grab_actor();
        if (this._swallowingActors.has(actor) && (!grab || grab.contains(actor)))
            this._onPressed(Math.round(x), Math.round(y), button);
    }

    // Black that swallows the presses on it (pressed() reports them).
    _swallowing(actor) {
        actor.set({style: 'background-color: black;', reactive: true});
        this._swallowingActors.add(actor);
        actor.connect('destroy', () => this._swallowingActors.delete(actor));
        for (const swallowed of ['button-press-event', 'button-release-event', 'scroll-event', 'touch-event'])
            actor.connect(swallowed, () => Clutter.EVENT_STOP);
        return actor;
    }

    // Where Vesk's windows show: their frames as they are on screen.
    _ownHoles(windows = this._own.values()) {
        const holes = [];
        for (const window of windows) {
            if (window.showing_on_its_workspace()) {
                const {x, y, width, height} = window.get_frame_rect();
                const actor = window.get_compositor_private();
                holes.push([x + (actor?.translation_x ?? 0), y + (actor?.translation_y ?? 0), width, height]);
            }
        }
        return holes;
    }

    _isOwn(window) {
        const pid = this._ownerPid();
        return pid !== null && window.get_pid() === pid;
    }

    // Follows each window of Vesk's process: its title may come after it is
    // made, and it is placed when it maps.
    _watch(window) {
        if (!this._isOwn(window) || this._watched.has(window))
            return;
        const follow = () => this._findOwnWindows();
        const changed = () => this._layOut();
        this._watched.set(window, [
            window.connect('notify::title', follow),
            window.connect('shown', () => {
                this._place(window);
                follow();
            }),
            window.connect('position-changed', changed),
            window.connect('size-changed', changed),
            window.connect('unmanaged', () => this._forget(window)),
        ]);
    }

    _forget(window) {
        this._watched.get(window)?.forEach(id => window.disconnect(id));
        this._watched.delete(window);
        this._unfollowActor(window);
        this._backdrops.delete(window);
        for (const [title, own] of this._own) {
            if (own === window)
                this._own.delete(title);
        }
        this._layOut();
    }

    _findOwnWindows() {
        const windows = global.get_window_actors().map(actor => actor.meta_window);
        windows.forEach(window => this._watch(window));
        const found = new Map();
        for (const {title} of this._wanted) {
            const window = windows.find(w => this._isOwn(w) && w.get_title() === title);
            if (window)
                found.set(title, window);
        }
        for (const [title, window] of this._own) {
            if (found.get(title) !== window)
                this._release(window);
        }
        for (const [title, window] of found) {
            if (this._own.get(title) !== window)
                this._take(window);
            this._place(window);
        }
        this._own = found;
        this._keepOwnWindowsOnTop();
        this._layOut();
    }

    _take(window) {
        window.make_above();
        window.stick();
    }

    _release(window) {
        this._dropBackdrop(window);
        window.unmake_above();
        window.unstick();
    }

    _place(window) {
        const wanted = this._wanted.find(w => w.title === window.get_title());
        if (!wanted || !this._isOwn(window))
            return;
        const [x, y, width, height] = wanted.frame;
        const now = window.get_frame_rect();
        if (now.x !== x || now.y !== y || now.width !== width || now.height !== height)
            window.move_resize_frame(false, x, y, width, height);
    }

    // Vesk's windows on top of every other window in their order, raised
    // only when they are not: each raise restacks.
    _keepOwnWindowsOnTop() {
        const own = this._wanted.map(({title}) => this._own.get(title)).filter(w => w);
        if (own.length === 0)
            return;
        const shown = global.get_window_actors()
            .map(actor => actor.meta_window)
            .filter(w => w.showing_on_its_workspace() && w.located_on_workspace(global.workspace_manager.get_active_workspace()));
        const top = shown.slice(shown.length - own.length);
        if (top.every((window, i) => window === own[i]))
            return;
        own.forEach(window => window.raise());
    }
}
