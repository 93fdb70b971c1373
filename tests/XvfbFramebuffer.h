// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// What an Xvfb started with `-fbdir DIR` shows: it keeps each screen's
// framebuffer in DIR/Xvfb_screenN in the X window dump format of xwd, so a
// test reads the pixels as they are on the screen, composited or not (a
// root-window dump through the server reads black under an ARGB window).
namespace vesk::testing {

// An image in the X window dump format: a header of big-endian 32-bit fields,
// the window's name, the colour map, then the pixels row by row in the
// server's byte order (true colour: the masks pick red, green and blue).
// Null when the dump is short or not true colour.
QImage decodeWindowDump(const QByteArray& dump);

// Screen `screen` of the server whose framebuffer folder is `folder`.
QImage readXvfbFramebuffer(const QString& folder, int screen = 0);

} // namespace vesk::testing
