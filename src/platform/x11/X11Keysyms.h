// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace vesk::platform {

// The X keysyms the keyboard part of the taps names.
namespace Keysym {
constexpr std::uint32_t space = 0x20;
constexpr std::uint32_t grave = 0x60;
constexpr std::uint32_t isoLeftTab = 0xfe20;
constexpr std::uint32_t backspace = 0xff08;
constexpr std::uint32_t tab = 0xff09;
constexpr std::uint32_t returnKey = 0xff0d;
constexpr std::uint32_t scrollLock = 0xff14;
constexpr std::uint32_t escape = 0xff1b;
constexpr std::uint32_t home = 0xff50;
constexpr std::uint32_t left = 0xff51;
constexpr std::uint32_t up = 0xff52;
constexpr std::uint32_t right = 0xff53;
constexpr std::uint32_t down = 0xff54;
constexpr std::uint32_t pageUp = 0xff55;
constexpr std::uint32_t pageDown = 0xff56;
constexpr std::uint32_t end = 0xff57;
constexpr std::uint32_t numLock = 0xff7f;
constexpr std::uint32_t f1 = 0xffbe;
constexpr std::uint32_t f12 = 0xffc9;
constexpr std::uint32_t shiftL = 0xffe1;
constexpr std::uint32_t shiftR = 0xffe2;
constexpr std::uint32_t controlL = 0xffe3;
constexpr std::uint32_t controlR = 0xffe4;
constexpr std::uint32_t metaL = 0xffe7;
constexpr std::uint32_t metaR = 0xffe8;
constexpr std::uint32_t altL = 0xffe9;
constexpr std::uint32_t altR = 0xffea;
constexpr std::uint32_t superL = 0xffeb;
constexpr std::uint32_t superR = 0xffec;
constexpr std::uint32_t deleteKey = 0xffff;
} // namespace Keysym

// The Qt key (Qt::Key) a keysym stands for, for the keys the monitors are told of.
std::optional<int> qtKeyOfKeysym(std::uint32_t keysym);

} // namespace vesk::platform
