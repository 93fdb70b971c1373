// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>

namespace vesk::test {

inline bool isBlack(const QImage& image, int x, int y)
{
    // Only an exact opaque black passes; any other shade or alpha fails.
    return image.pixelColor(x, y) == QColor(Qt::black);
}

inline bool isTransparent(const QImage& image, int x, int y)
{
    // Only alpha is checked, so any colour with alpha 0 counts.
    return image.pixelColor(x, y).alpha() == 0;
}

} // namespace vesk::test
