// SPDX-License-Identifier: GPL-3.0-or-later
// Vesk's hold on the shell: org.vesk.Vesk.Shell1 on the session bus, callable
// only by the process that owns org.vesk.Vesk. When that name goes away, and
// at disable, everything Vesk asked for is undone.

import Gio from 'gi://Gio';
import GLib from 'gi://GLib';

import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
import * as Config from 'resource:///org/gnome/shell/misc/config.js';

import {DesktopHold} from './desktopHold.js';
import {EmergencyHotkey} from './hotkey.js';
import {Overlay} from './overlay.js';
import {PointerButtons} from './pointerButtons.js';
import {WindowList} from './windows.js';

const BUS_NAME = 'org.vesk.Vesk.Shell';
const OBJECT_PATH = '/org/vesk/Vesk/Shell';
const INTERFACE = 'org.vesk.Vesk.Shell1';
const INTERFACE_FILE = `${INTERFACE}.xml`;
const VESK_NAME = 'org.vesk.Vesk';
const NOT_VESK = 'org.vesk.Vesk.Shell1.Error.NotVesk';

export default class VeskExtension extends Extension {
    enable() {
        this._owner = null;
        this._ownerPid = null;
        const ownerPid = () => this._ownerPid;
        this._windows = new WindowList(windows => this._emit('WindowsChanged', '(aa{sv})', [windowsVariant(windows)]),
            ownerPid);
        this._overlay = new Overlay((x, y, button) => this._emit('OverlayPressed', '(iiu)', [x, y, button]),
            ownerPid);
        this._desktopHold = new DesktopHold();
        this._hotkey = new EmergencyHotkey(() => this._emit('EmergencyHotkeyPressed', '()', []));
        this._pointerButtons = new PointerButtons(mask => this._emit('PointerButtonsChanged', '(u)', [mask]),
            (x, y, button, actor) => this._overlay.pressed(x, y, button, actor));

        const [, xml] = GLib.file_get_contents(GLib.build_filenamev([this.path, INTERFACE_FILE]));
        this._service = new VeskShell(this);
        this._dbus = Gio.DBusExportedObject.wrapJSObject(new TextDecoder().decode(xml), this._service);
        this._dbus.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.NONE,
            null, null, null);
        this._watchId = Gio.bus_watch_name(Gio.BusType.SESSION, VESK_NAME, Gio.BusNameWatcherFlags.NONE,
            (_, __, owner) => this._vesk(owner), () => this._vesk(null));
    }

    disable() {
        Gio.bus_unwatch_name(this._watchId);
        Gio.bus_unown_name(this._nameId);
        this._dbus.unexport();
        for (const part of this._parts())
            part.destroy();
        this._windows = this._overlay = this._desktopHold = this._hotkey = this._pointerButtons = null;
        this._service = this._dbus = null;
    }

    _vesk(owner) {
        if (owner === this._owner)
            return;
        this._undoEverything();
        this._owner = owner;
        this._ownerPid = null;
        if (owner) {
            this._readOwnerPid(owner);
            this._pointerButtons.follow();
        }
    }

    _parts() {
        return [this._windows, this._overlay, this._desktopHold, this._hotkey, this._pointerButtons];
    }

    _undoEverything() {
        for (const part of this._parts())
            part.undo();
    }

    async _readOwnerPid(owner) {
        try {
            const [pid] = await busCall('GetConnectionUnixProcessID', new GLib.Variant('(s)', [owner]));
            if (owner === this._owner)
                this._ownerPid = pid;
        } catch (e) {
            console.warn(`Vesk: the process of ${owner} is unknown: ${e.message}`);
        }
    }

    // Whether the caller owns org.vesk.Vesk; asks the bus when the name's
    // change has not reached the watch yet.
    async isVesk(sender) {
        if (sender === this._owner && sender)
            return true;
        try {
            const [owner] = await busCall('GetNameOwner', new GLib.Variant('(s)', [VESK_NAME]));
            this._vesk(owner);
            return owner === sender;
        } catch {
            return false;
        }
    }

    // To Vesk alone: the windows' titles are no other program's business.
    _emit(signal, signature, values) {
        if (this._owner) {
            Gio.DBus.session.emit_signal(this._owner, OBJECT_PATH, INTERFACE, signal,
                new GLib.Variant(signature, values));
        }
    }
}

// The interface's methods, each refused to any caller but Vesk.
class VeskShell {
    constructor(extension) {
        this._extension = extension;
    }

    get Version() {
        return this._extension.metadata.version;
    }

    get ShellVersion() {
        return Config.PACKAGE_VERSION;
    }

    GetWindowsAsync(params, invocation) {
        this._answer(invocation, () => new GLib.Variant('(aa{sv})',
            [windowsVariant(this._extension._windows.windows())]));
    }

    HideProcessAsync([pid], invocation) {
        this._answer(invocation, () => this._extension._windows.hideProcess(pid));
    }

    ShowProcessAsync([pid], invocation) {
        this._answer(invocation, () => this._extension._windows.showProcess(pid));
    }

    PlaceAsync([id, x, y, width, height], invocation) {
        this._answer(invocation, () => this._extension._windows.place(id, x, y, width, height));
    }

    ActivateAsync([id], invocation) {
        this._answer(invocation, () => this._extension._windows.activate(id));
    }

    CloseAsync([id], invocation) {
        this._answer(invocation, () => this._extension._windows.close(id));
    }

    HoldDesktopAsync([held], invocation) {
        this._answer(invocation, () => this._extension._desktopHold.hold(held));
    }

    SetOverlayAsync([shown, holes], invocation) {
        this._answer(invocation, () => this._extension._overlay.set(shown, holes));
    }

    SetOwnWindowsAsync([windows], invocation) {
        this._answer(invocation, () => this._extension._overlay.setOwnWindows(windows));
    }

    GetPointerAsync(params, invocation) {
        this._answer(invocation, () => new GLib.Variant('(iiu)', global.get_pointer()));
    }

    SetEmergencyHotkeyAsync([accelerator], invocation) {
        this._answer(invocation, () => this._extension._hotkey.set(accelerator));
    }

    // Runs `act` for Vesk and answers with what it returns (nothing: an empty reply).
    async _answer(invocation, act) {
        if (!await this._extension.isVesk(invocation.get_sender())) {
            invocation.return_dbus_error(NOT_VESK, 'Only Vesk (the owner of org.vesk.Vesk) may call this');
            return;
        }
        try {
            invocation.return_value(act() ?? null);
        } catch (e) {
            logError(e, 'Vesk');
            invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', e.message);
        }
    }
}

function busCall(method, parameters) {
    return new Promise((resolve, reject) => {
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', method,
            parameters, null, Gio.DBusCallFlags.NONE, -1, null, (connection, result) => {
                try {
                    resolve(connection.call_finish(result).deepUnpack());
                } catch (e) {
                    reject(e);
                }
            });
    });
}

function windowsVariant(windows) {
    return windows.map(window => ({
        id: new GLib.Variant('s', window.id),
        pid: new GLib.Variant('x', window.pid),
        title: new GLib.Variant('s', window.title),
        appId: new GLib.Variant('s', window.appId),
        frame: new GLib.Variant('(iiii)', window.frame),
        minimized: new GLib.Variant('b', window.minimized),
        workspace: new GLib.Variant('i', window.workspace),
        shownWorkspace: new GLib.Variant('b', window.shownWorkspace),
        focused: new GLib.Variant('b', window.focused),
        popup: new GLib.Variant('b', window.popup),
        transientFor: new GLib.Variant('s', window.transientFor),
        own: new GLib.Variant('b', window.own),
    }));
}
