// SPDX-License-Identifier: GPL-3.0-or-later
// A plain Wayland client for the compositor tests: one window (an xdg
// toplevel; --count N makes N) filled with one colour, at the size the compositor asks for (the
// size given until it asks). It prints "ready PID" once the compositor has
// called its first frame done (and its popup's: a frame drawn for its latest
// configuration), and with --log writes each button
// press ("button N X Y", N 1 left, 2 middle, 3 right; X Y in the surface's
// coordinates; "popup button ..." on the popup) and each key press
// ("key NAME", the key's symbol name after the modifiers held, as in
// "key ctrl+alt+x"; modifiers in the order ctrl, alt, shift, super) to the
// file, one a line; with several windows a press on window K (from 1) is
// "window K button N X Y".
// Options: --app-id ID --title TEXT --size WxH --color RRGGBB --log FILE --count N
//          --popup WxH+X+Y (a popup at X,Y of the window) --popup-color RRGGBB
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Defaults for every flag; parseOptions overwrites them and main fills popupColor afterwards when
// --popup-color was not given.
struct Options {
    std::string appId = "vesk-test";
    std::string title = "Vesk test window";
    int width = 400;
    int height = 300;
    int count = 1;
    uint32_t color = 0x3060c0;
    std::string log;
    bool popup = false;
    int popupWidth = 0;
    int popupHeight = 0;
    int popupX = 0;
    int popupY = 0;
    // The window's colour inverted, unless given.
    uint32_t popupColor = 0;
    bool popupColorGiven = false;
};

// One drawable surface with the size and colour it is drawn at. Its address is the listener data
// for its xdg_surface, toplevel and frame callbacks, so a Surface must stay where it is once
// listeners are attached. configuredSinceCommit is set on each configure and cleared by draw just
// before the commit that answers it.
struct Surface {
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    int width = 0;
    int height = 0;
    uint32_t color = 0;
    bool shown = false;
    bool configuredSinceCommit = false;
};

// All process state sits here because the C callbacks get only a void* data pointer, and most are
// registered with nullptr.
struct Client {
    Options options;
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    // Made once, never moved: the listeners hold their places.
    std::vector<Surface> windows;
    Surface popup;
    bool popupMade = false;
    bool readySaid = false;
    bool closed = false;
    wl_surface* pointerSurface = nullptr;
    double pointerX = 0;
    double pointerY = 0;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keyState = nullptr;
    FILE* log = nullptr;
};

// The single instance that every callback reads and writes.
Client client;

// Does nothing without --log. The flush after each line puts every press in the file before the
// next event is handled.
void writeLog(const std::string& line)
{
    if (!client.log)
        return;
    std::fprintf(client.log, "%s\n", line.c_str());
    std::fflush(client.log);
}

// Each buffer is attached once, so it is destroyed as soon as the compositor lets it go.
void releaseBuffer(void*, wl_buffer* buffer)
{
    wl_buffer_destroy(buffer);
}

const wl_buffer_listener bufferListener{releaseBuffer};

// Makes a new shared-memory buffer of one colour: the stride is 4 bytes per pixel, so 400x300
// gives 1600 bytes a row and 480000 in all. The alpha byte is set to 0xff although XRGB8888
// ignores it. Any failure to make, size or map the memory ends the process with status 1.
wl_buffer* filledBuffer(int width, int height, uint32_t color)
{
    const int stride = width * 4;
    const int size = stride * height;
    const int fd = memfd_create("vesk-test-client", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) < 0)
        std::exit(1);
    auto* pixels = static_cast<uint32_t*>(mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (pixels == MAP_FAILED)
        std::exit(1);
    for (int i = 0; i < width * height; ++i)
        pixels[i] = 0xff000000 | color;
    // The pixels are never touched again. The pool and fd are released below, and the buffer keeps
    // the memory.
    munmap(pixels, size_t(size));
    wl_shm_pool* pool = wl_shm_create_pool(client.shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer, &bufferListener, nullptr);
    return buffer;
}

// Prints only once, and only after every window, and the popup when --popup was given, has had a
// frame callback counted. It is called after each counted frame, so the last surface to be shown
// triggers it.
void sayReadyOnceShown()
{
    const bool allShown =
        std::all_of(client.windows.begin(), client.windows.end(), [](const Surface& window) { return window.shown; });
    if (client.readySaid || !allShown || (client.options.popup && !client.popup.shown))
        return;
    client.readySaid = true;
    std::printf("ready %d\n", int(getpid()));
    std::fflush(stdout);
}

// The data is the Surface that draw registered. The callback object is destroyed here because each
// frame request makes a new one.
void frameShown(void* data, wl_callback* callback, uint32_t)
{
    wl_callback_destroy(callback);
    auto* surface = static_cast<Surface*>(data);
    // A frame drawn before the compositor's latest request is not the one it shows.
    if (!surface->configuredSinceCommit) {
        surface->shown = true;
        sayReadyOnceShown();
    }
}

const wl_callback_listener frameListener{frameShown};

// A new buffer is made for each draw at the surface's current size. The frame callback is
// requested before the commit so that it belongs to this commit.
void draw(Surface& surface)
{
    wl_surface_attach(surface.surface, filledBuffer(surface.width, surface.height, surface.color), 0, 0);
    wl_surface_damage(surface.surface, 0, 0, surface.width, surface.height);
    wl_callback_add_listener(wl_surface_frame(surface.surface), &frameListener, &surface);
    surface.configuredSinceCommit = false;
    wl_surface_commit(surface.surface);
}

void makePopup();

// The toplevel or popup configure, which gives the size, comes before this xdg_surface configure.
// So the ack is followed by a draw at the size just received. The popup is made only once, after
// the first window has acked and committed its first buffer, and it uses that window as its
// parent.
void configureSurface(void* data, xdg_surface* xdgSurface, uint32_t serial)
{
    auto* surface = static_cast<Surface*>(data);
    xdg_surface_ack_configure(xdgSurface, serial);
    surface->configuredSinceCommit = true;
    draw(*surface);
    if (surface == &client.windows.front() && client.options.popup && !client.popupMade)
        makePopup();
}

const xdg_surface_listener surfaceListener{configureSurface};

// A zero width or height leaves the size to the client, so the last size is kept, which at first
// is --size.
void configureToplevel(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
{
    auto* window = static_cast<Surface*>(data);
    if (width > 0 && height > 0) {
        window->width = width;
        window->height = height;
    }
}

// A close on any window ends the main loop and the process.
void closeToplevel(void*, xdg_toplevel*)
{
    client.closed = true;
}

// xdg_wm_base is bound at version 1: the later events never come.
const xdg_toplevel_listener toplevelListener{configureToplevel, closeToplevel, nullptr, nullptr};

// The popup's position in the event is ignored, and a zero size keeps the --popup size.
void configurePopup(void*, xdg_popup*, int32_t, int32_t, int32_t width, int32_t height)
{
    if (width > 0 && height > 0) {
        client.popup.width = width;
        client.popup.height = height;
    }
}

// A dismissed popup is left as it is. Its shown flag stays set.
void popupDone(void*, xdg_popup*)
{
}

const xdg_popup_listener popupListener{configurePopup, popupDone, nullptr};

// Returns by value, so no listener is attached here: the Surface's final address is not known yet.
Surface makeSurface(int width, int height, uint32_t color)
{
    Surface surface;
    surface.surface = wl_compositor_create_surface(client.compositor);
    surface.xdgSurface = xdg_wm_base_get_xdg_surface(client.wmBase, surface.surface);
    surface.width = width;
    surface.height = height;
    surface.color = color;
    return surface;
}

// The anchor is a 1x1 rectangle at X,Y, anchored by its top-left corner with bottom-right gravity,
// so the popup's top-left corner lands at X,Y of the window. The commit without a buffer asks for
// the popup's first configure.
void makePopup()
{
    client.popupMade = true;
    const Options& o = client.options;
    client.popup = makeSurface(o.popupWidth, o.popupHeight, o.popupColor);
    xdg_surface_add_listener(client.popup.xdgSurface, &surfaceListener, &client.popup);
    xdg_positioner* positioner = xdg_wm_base_create_positioner(client.wmBase);
    xdg_positioner_set_size(positioner, o.popupWidth, o.popupHeight);
    xdg_positioner_set_anchor_rect(positioner, o.popupX, o.popupY, 1, 1);
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    xdg_popup* popup = xdg_surface_get_popup(client.popup.xdgSurface, client.windows.front().xdgSurface, positioner);
    xdg_positioner_destroy(positioner);
    xdg_popup_add_listener(popup, &popupListener, nullptr);
    wl_surface_commit(client.popup.surface);
}

// Records which surface the pointer is on. Later motion and button events are read against it.
void pointerEnter(void*, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    client.pointerSurface = surface;
    client.pointerX = wl_fixed_to_double(x);
    client.pointerY = wl_fixed_to_double(y);
}

// After a leave, a press is logged without a window or popup prefix.
void pointerLeave(void*, wl_pointer*, uint32_t, wl_surface*)
{
    client.pointerSurface = nullptr;
}

// The coordinates are relative to the surface the pointer entered.
void pointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    client.pointerX = wl_fixed_to_double(x);
    client.pointerY = wl_fixed_to_double(y);
}

// Maps evdev codes to the log's numbers. Any other button is logged by its raw evdev code.
int buttonNumber(uint32_t button)
{
    switch (button) {
    case BTN_LEFT:
        return 1;
    case BTN_MIDDLE:
        return 2;
    case BTN_RIGHT:
        return 3;
    default:
        return int(button);
    }
}

void pointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state)
{
    if (state != WL_POINTER_BUTTON_STATE_PRESSED)
        return;
    std::string where;
    if (client.pointerSurface && client.pointerSurface == client.popup.surface)
        where = "popup ";
    for (std::size_t i = 0; client.windows.size() > 1 && i < client.windows.size(); ++i) {
        if (client.windows[i].surface == client.pointerSurface)
            where = "window " + std::to_string(i + 1) + ' ';
    }
    writeLog(where + "button " + std::to_string(buttonNumber(button)) + ' ' + std::to_string(int(client.pointerX)) + ' '
             + std::to_string(int(client.pointerY)));
}

void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t)
{
}
void pointerFrame(void*, wl_pointer*)
{
}
void pointerAxisSource(void*, wl_pointer*, uint32_t)
{
}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t)
{
}
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t)
{
}

// wl_seat is bound at version 5: the events of version 8 on never come.
const wl_pointer_listener pointerListener{pointerEnter,        pointerLeave, pointerMotion,     pointerButton,
                                          pointerAxis,         pointerFrame, pointerAxisSource, pointerAxisStop,
                                          pointerAxisDiscrete, nullptr};

// Only XKB v1 keymaps are used, and the fd is closed on every path. A new keymap replaces the old
// state and keymap. If it fails to compile, keyState is null and key presses are ignored until a
// keymap compiles.
void keymapGiven(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
{
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED)
        return;
    xkb_state_unref(client.keyState);
    xkb_keymap_unref(client.keymap);
    client.keymap = xkb_keymap_new_from_string(client.xkb, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                                               XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    client.keyState = client.keymap ? xkb_state_new(client.keymap) : nullptr;
}

void keyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*)
{
}
void keyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*)
{
}

// Keys arriving before any keymap are dropped. The evdev code plus 8 is the XKB keycode. The
// symbol is looked up with the modifiers applied, so with ctrl and shift held the a key logs "key
// ctrl+shift+A".
void keyPressed(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !client.keyState)
        return;
    std::string chord;
    for (const auto& [modifier, prefix] :
         {std::pair{XKB_MOD_NAME_CTRL, "ctrl+"}, std::pair{XKB_MOD_NAME_ALT, "alt+"},
          std::pair{XKB_MOD_NAME_SHIFT, "shift+"}, std::pair{XKB_MOD_NAME_LOGO, "super+"}}) {
        if (xkb_state_mod_name_is_active(client.keyState, modifier, XKB_STATE_MODS_EFFECTIVE) > 0)
            chord += prefix;
    }
    char name[64];
    xkb_keysym_get_name(xkb_state_key_get_one_sym(client.keyState, key + 8), name, sizeof name);
    writeLog("key " + chord + name);
}

// The effective group is passed as the locked layout, with depressed and latched layouts at zero.
void modifiersChanged(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                      uint32_t group)
{
    if (client.keyState)
        xkb_state_update_mask(client.keyState, depressed, latched, locked, 0, 0, group);
}

void repeatInfo(void*, wl_keyboard*, int32_t, int32_t)
{
}

const wl_keyboard_listener keyboardListener{keymapGiven, keyboardEnter,    keyboardLeave,
                                            keyPressed,  modifiersChanged, repeatInfo};

// Each device object is asked for once. A later event that drops a capability leaves the existing
// object as it is.
void seatCapabilities(void*, wl_seat* seat, uint32_t capabilities)
{
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !client.pointer) {
        client.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(client.pointer, &pointerListener, nullptr);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !client.keyboard) {
        client.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(client.keyboard, &keyboardListener, nullptr);
    }
}

void seatName(void*, wl_seat*, const char*)
{
}

const wl_seat_listener seatListener{seatCapabilities, seatName};

// Answering every ping keeps the compositor from treating the client as unresponsive.
void ping(void*, xdg_wm_base* wmBase, uint32_t serial)
{
    xdg_wm_base_pong(wmBase, serial);
}

const xdg_wm_base_listener wmBaseListener{ping};

// Each interface is bound at a fixed version, whatever version is advertised, and only the first
// seat is bound. wl_compositor version 4 is asked for.
void announceGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        client.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        client.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        client.wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(client.wmBase, &wmBaseListener, nullptr);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !client.seat) {
        client.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
        wl_seat_add_listener(client.seat, &seatListener, nullptr);
    }
}

void removeGlobal(void*, wl_registry*, uint32_t)
{
}

const wl_registry_listener registryListener{announceGlobal, removeGlobal};

// Window K (from 1) of several is titled "TITLE K".
void makeWindows()
{
    // Reserving first means emplace_back never reallocates, so each &window given as listener data
    // stays valid.
    const Options& o = client.options;
    client.windows.reserve(std::size_t(o.count));
    for (int i = 0; i < o.count; ++i) {
        Surface& window = client.windows.emplace_back(makeSurface(o.width, o.height, o.color));
        xdg_surface_add_listener(window.xdgSurface, &surfaceListener, &window);
        xdg_toplevel* toplevel = xdg_surface_get_toplevel(window.xdgSurface);
        xdg_toplevel_add_listener(toplevel, &toplevelListener, &window);
        xdg_toplevel_set_app_id(toplevel, o.appId.c_str());
        // With --title T and --count 3, the windows are titled "T 1", "T 2" and "T 3".
        const std::string title = o.count == 1 ? o.title : o.title + ' ' + std::to_string(i + 1);
        xdg_toplevel_set_title(toplevel, title.c_str());
        // This first commit carries no buffer. It asks the compositor for the window's first
        // configure, which drives the first draw.
        wl_surface_commit(window.surface);
    }
}

// Reads flag and value pairs. An unknown flag or a bad value prints the pair to stderr and fails.
// "%6x" reads at most six hex digits, and --count must be positive. The chained assignments set
// both ok and the matching flag from the sscanf result.
bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        bool ok = true;
        if (option == "--app-id")
            o.appId = value;
        else if (option == "--title")
            o.title = value;
        else if (option == "--size")
            ok = std::sscanf(value, "%dx%d", &o.width, &o.height) == 2;
        else if (option == "--color")
            ok = std::sscanf(value, "%6x", &o.color) == 1;
        else if (option == "--popup-color")
            ok = o.popupColorGiven = std::sscanf(value, "%6x", &o.popupColor) == 1;
        else if (option == "--count")
            ok = std::sscanf(value, "%d", &o.count) == 1 && o.count > 0;
        else if (option == "--log")
            o.log = value;
        else if (option == "--popup")
            ok = o.popup = std::sscanf(value, "%dx%d+%d+%d", &o.popupWidth, &o.popupHeight, &o.popupX, &o.popupY) == 4;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "vesk_wayland_test_client: bad option %s %s\n", option.c_str(), value);
            return false;
        }
    }
    // A flag with no value makes argc even and fails the parse. For example, "client --log" gives
    // argc 2, skips the loop and returns false.
    return argc % 2 == 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!parseOptions(argc, argv, client.options))
        return 2;
    // The default popup colour is the window colour inverted: 0x3060c0 gives 0xcf9f3f.
    if (!client.options.popupColorGiven)
        client.options.popupColor = 0xffffff ^ client.options.color;
    // The log is opened for appending, so several runs or clients can share one file.
    if (!client.options.log.empty() && !(client.log = std::fopen(client.options.log.c_str(), "a")))
        return 1;
    client.display = wl_display_connect(nullptr);
    if (!client.display) {
        std::fprintf(stderr, "vesk_wayland_test_client: no Wayland display\n");
        return 1;
    }
    client.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    wl_registry_add_listener(wl_display_get_registry(client.display), &registryListener, nullptr);
    // One roundtrip gathers the globals. A seat is optional, and without one no presses are
    // logged.
    wl_display_roundtrip(client.display);
    if (!client.compositor || !client.shm || !client.wmBase) {
        std::fprintf(stderr, "vesk_wayland_test_client: the compositor lacks wl_shm or xdg_wm_base\n");
        return 1;
    }
    makeWindows();
    // Runs until a window is closed or dispatch fails. Both end with status 0.
    while (!client.closed && wl_display_dispatch(client.display) >= 0) { }
    return 0;
}
