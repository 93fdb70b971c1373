// SPDX-License-Identifier: GPL-3.0-or-later
// A pointer and a keyboard for a wlroots compositor's seat (a headless one
// has neither): it makes a virtual pointer, and a virtual keyboard that only
// keeps the seat's keyboard there (so that every client has one from its
// start; wtype's keyboards come and go), says "ready", then reads commands from standard
// input, one a line, and answers each with "done" once the compositor has
// handled it:
//   move X Y        the pointer to X,Y of the output layout
//   press BUTTON    1 left, 2 middle, 3 right
//   release BUTTON
// Usage: vesk_wayland_seat WIDTHxHEIGHT (the output layout's extent).
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;
zwp_virtual_keyboard_manager_v1* keyboardManager = nullptr;
wl_seat* seat = nullptr;

void announceGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        keyboardManager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}

void removeGlobal(void*, wl_registry*, uint32_t)
{
}

const wl_registry_listener registryListener{announceGlobal, removeGlobal};

uint32_t nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

uint32_t evdevButton(int button)
{
    switch (button) {
    case 2:
        return BTN_MIDDLE;
    case 3:
        return BTN_RIGHT;
    default:
        return BTN_LEFT;
    }
}

// A keyboard without a keymap may send no keys; this one sends none, but
// gives the compositor the default layout all the same.
bool giveKeymap(zwp_virtual_keyboard_v1* keyboard)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    bool given = false;
    if (text) {
        const size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("vesk-keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) == ssize_t(size)) {
            zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
            given = true;
        }
        if (fd >= 0)
            close(fd);
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return given;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned width = 0;
    unsigned height = 0;
    if (argc != 2 || std::sscanf(argv[1], "%ux%u", &width, &height) != 2) {
        std::cerr << "usage: vesk_wayland_seat WIDTHxHEIGHT\n";
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::cerr << "vesk_wayland_seat: no Wayland display\n";
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!manager || !keyboardManager || !seat) {
        std::cerr << "vesk_wayland_seat: the compositor offers no virtual pointer or keyboard\n";
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboardManager, seat);
    if (!giveKeymap(keyboard) || wl_display_roundtrip(display) < 0)
        return 1;
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream command(line);
        std::string verb;
        int a = 0;
        int b = 0;
        command >> verb >> a >> b;
        if (verb == "move")
            zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), uint32_t(a), uint32_t(b), width, height);
        else if (verb == "press" || verb == "release")
            zwlr_virtual_pointer_v1_button(pointer, nowMs(), evdevButton(a),
                                           verb == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                           : WL_POINTER_BUTTON_STATE_RELEASED);
        else
            continue;
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0)
            return 1;
        std::cout << "done" << std::endl;
    }
    zwp_virtual_keyboard_v1_destroy(keyboard);
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwp_virtual_keyboard_manager_v1_destroy(keyboardManager);
    zwlr_virtual_pointer_manager_v1_destroy(manager);
    wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
