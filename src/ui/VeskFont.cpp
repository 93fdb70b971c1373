// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/VeskFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace vesk {

namespace {

// Qt sizes fonts in typographic points at the screen's logical DPI; Vesk's
// points are logical pixels.
double logicalDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 96 when there is no screen, such as before one is attached.
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

QFont makeFont(const QString& family, double pointSize, QFont::Weight weight)
{
    QFont font(family);
    // The style hint lets Qt choose a similar face when the family is missing.
    font.setStyleHint(family == VeskFont::monospacedFamily ? QFont::Monospace : QFont::SansSerif);
    font.setWeight(weight);
    font.setKerning(true);
    return VeskFont::resized(font, pointSize);
}

} // namespace

QFont VeskFont::interface(double pointSize, QFont::Weight weight)
{
    return makeFont(interfaceFamily, pointSize, weight);
}

QFont VeskFont::monospaced(double pointSize, QFont::Weight weight)
{
    return makeFont(monospacedFamily, pointSize, weight);
}

QFont VeskFont::resized(const QFont& font, double pointSize)
{
    QFont result = font;
    // Turns logical pixels into typographic points. At 96 DPI, 13 becomes 13 × 72 / 96 = 9.75,
    // which Qt draws 13 pixels tall.
    result.setPointSizeF(pointSize * 72.0 / logicalDpi());
    return result;
}

double VeskFont::pointSize(const QFont& font)
{
    // The inverse of resized(): 9.75 × 96 / 72 gives 13 again at 96 DPI.
    return font.pointSizeF() * logicalDpi() / 72.0;
}

bool VeskFont::areInstalled()
{
    // Both families must be present, because text falls back per family.
    return QFontDatabase::hasFamily(interfaceFamily) && QFontDatabase::hasFamily(monospacedFamily);
}

} // namespace vesk
