// SPDX-License-Identifier: GPL-3.0-or-later
// Vesk's emergency hotkey in KWin, a script of its own. kglobalaccel's block
// of the global shortcuts (blockGlobalShortcuts) holds back every shortcut
// registered before it, this one too, even when registered again by the same
// script; one that a script loaded after the block registers is live. Vesk
// loads this script anew after it has blocked them. Vesk writes the line that
// defines `vesk` (its service, path, interface and the key sequence) before
// this text.
registerShortcut("VeskEmergencyHotkey", "Vesk: end the session", vesk.sequence, function () {
    callDBus(vesk.service, vesk.path, vesk.interface, "emergencyHotkey");
});
callDBus(vesk.service, vesk.path, vesk.interface, "report", JSON.stringify({ event: "emergencyHotkeyRegistered" }));
