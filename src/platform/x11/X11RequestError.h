// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <xcb/xcb.h>

namespace vesk::platform {

// What an X error says, for the log: the error's and the request's names
// (a core request by name, an extension's by its major and minor codes), the
// resource and the sequence, as "BadWindow (3) in ConfigureWindow (12),
// resource 0x400005, sequence 71".
class X11RequestError {
public:
    static QString describe(const xcb_generic_error_t& error);
    static QString errorName(std::uint8_t code);
    static QString requestName(std::uint8_t majorCode, std::uint16_t minorCode);
};

} // namespace vesk::platform
