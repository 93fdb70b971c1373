// SPDX-License-Identifier: GPL-3.0-or-later
// Vesk's session script for KWin 5.27 and 6: reports every window and each
// change to Vesk's D-Bus object, and carries out the commands Vesk hands it.
// Vesk writes the line that defines `vesk` (its service, path and interface)
// before this text. KWin 6 renamed the scripting API (windowList, windowAdded,
// activeWindow, desktops as objects); the script takes whichever it finds.
var plasma6 = typeof workspace.windowList === "function";
var heldDesktop = null;

function call(method) {
    var args = [vesk.service, vesk.path, vesk.interface, method];
    for (var i = 1; i < arguments.length; ++i)
        args.push(arguments[i]);
    callDBus.apply(null, args);
}

function report(message) {
    call("report", JSON.stringify(message));
}

function allWindows() {
    return plasma6 ? workspace.windowList() : workspace.clientList();
}

function desktopIds(window) {
    if (window.onAllDesktops)
        return [];
    return plasma6 ? window.desktops.map(idOf) : [idOf(window.desktop)];
}

// A desktop is an object with an id in KWin 6, a number before.
function idOf(desktop) {
    return plasma6 ? String(desktop.id) : String(desktop);
}

function currentDesktop() {
    return idOf(workspace.currentDesktop);
}

function describe(window) {
    var frame = window.frameGeometry;
    return {
        id: String(window.internalId),
        pid: window.pid,
        resourceClass: String(window.resourceClass),
        desktopFileName: String(window.desktopFileName),
        caption: String(window.caption),
        frame: { x: frame.x, y: frame.y, width: frame.width, height: frame.height },
        minimized: window.minimized,
        desktops: desktopIds(window),
        popup: window.popupWindow,
        normal: window.normalWindow,
        dialog: window.dialog
    };
}

function findWindow(id) {
    var list = allWindows();
    for (var i = 0; i < list.length; ++i) {
        if (String(list[i].internalId) === id)
            return list[i];
    }
    return null;
}

function sendBackToHeldDesktop(window) {
    if (heldDesktop === null || window.onAllDesktops || !window.managed)
        return;
    if (desktopIds(window).indexOf(idOf(heldDesktop)) >= 0)
        return;
    if (plasma6)
        window.desktops = [heldDesktop];
    else
        window.desktop = heldDesktop;
    report({ event: "windowSentBack", id: String(window.internalId) });
}

function takeBackDesktop() {
    if (heldDesktop === null || currentDesktop() === idOf(heldDesktop))
        return;
    workspace.currentDesktop = heldDesktop;
    report({ event: "desktopTakenBack" });
}

// KWin 6 gives its stacking; each window of KWin 5 its place in it.
function stackingOrder() {
    if (workspace.stackingOrder !== undefined) {
        var stacking = [];
        for (var i = 0; i < workspace.stackingOrder.length; ++i)
            stacking.push(workspace.stackingOrder[i]);
        return stacking;
    }
    return allWindows().slice().sort(function (a, b) { return a.stackingOrder - b.stackingOrder; });
}

// The windows' ids bottom to top, and the desktop shown.
function reportStacking() {
    report({ event: "stacking", order: stackingOrder().map(function (window) {
        return String(window.internalId);
    }), desktop: currentDesktop() });
}

function changed(window) {
    report({ event: "changed", window: describe(window) });
}

function watch(window) {
    window.frameGeometryChanged.connect(function () { changed(window); });
    window.minimizedChanged.connect(function () { changed(window); });
    window.captionChanged.connect(function () { changed(window); });
    var desktopSignal = plasma6 ? window.desktopsChanged : window.desktopChanged;
    desktopSignal.connect(function () {
        sendBackToHeldDesktop(window);
        changed(window);
    });
}

function added(window) {
    watch(window);
    sendBackToHeldDesktop(window);
    report({ event: "added", window: describe(window) });
    reportStacking();
}

function removed(window) {
    report({ event: "removed", id: String(window.internalId) });
    reportStacking();
}

function activated(window) {
    report({ event: "activated", id: window ? String(window.internalId) : "" });
    reportStacking();
}

function setProgramMinimized(pid, minimized) {
    var list = allWindows();
    for (var i = 0; i < list.length; ++i) {
        if (list[i].pid === pid && list[i].minimizable !== false)
            list[i].minimized = minimized;
    }
}

// A whole new rectangle: a copy of frameGeometry takes a new place but not a
// new size (KWin 5.27 ignores it, 6 throws).
function place(window, frame) {
    window.frameGeometry = { x: frame.x, y: frame.y, width: frame.width, height: frame.height };
}

function activate(window) {
    if (plasma6)
        workspace.activeWindow = window;
    else
        workspace.activeClient = window;
}

function holdDesktop(held) {
    heldDesktop = held ? workspace.currentDesktop : null;
    if (!held)
        return;
    var list = allWindows();
    for (var i = 0; i < list.length; ++i)
        sendBackToHeldDesktop(list[i]);
}

function carryOut(command) {
    var window = command.id === undefined ? null : findWindow(command.id);
    if (command.do === "minimizeProgram")
        setProgramMinimized(command.pid, command.minimized);
    else if (command.do === "place" && window)
        place(window, command.frame);
    else if (command.do === "activate" && window)
        activate(window);
    else if (command.do === "close" && window)
        window.closeWindow();
    else if (command.do === "holdDesktop")
        holdDesktop(command.held);
    else if (command.do === "ping")
        report({ event: "pong", serial: command.serial });
}

// Vesk answers each call when it has commands (a quiet answer now and then
// keeps the call within D-Bus's timeout); the next call goes out at once.
function takeCommands() {
    call("takeCommands", function (text) {
        var commands = JSON.parse(text);
        for (var i = 0; i < commands.length; ++i)
            carryOut(commands[i]);
        reportStacking();
takeCommands();
    });
}

(plasma6 ? workspace.windowAdded : workspace.clientAdded).connect(added);
(plasma6 ? workspace.windowRemoved : workspace.clientRemoved).connect(removed);
(plasma6 ? workspace.windowActivated : workspace.clientActivated).connect(activated);
workspace.currentDesktopChanged.connect(function () {
    takeBackDesktop();
    reportStacking();
});
if (workspace.stackingOrderChanged)
    workspace.stackingOrderChanged.connect(reportStacking);

var windowsNow = allWindows();
windowsNow.forEach(watch);
var active = plasma6 ? workspace.activeWindow : workspace.activeClient;
report({
    event: "windows",
    api: plasma6 ? 6 : 5,
    desktop: currentDesktop(),
    active: active ? String(active.internalId) : "",
    windows: windowsNow.map(describe)
});
reportStacking();
takeCommands();
