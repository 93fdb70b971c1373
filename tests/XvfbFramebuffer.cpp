// SPDX-License-Identifier: GPL-3.0-or-later
#include "XvfbFramebuffer.h"

#include <QFile>
#include <QtAlgorithms>
#include <QtEndian>

namespace vesk::testing {

// Reads the 25 header fields and checks that a pixel is 3 or 4 bytes and that every row fits
// inside the dump. It then converts each pixel to RGB32 through the three masks. Any failed check
// returns a null image.
QImage decodeWindowDump(const QByteArray& dump)
{
    constexpr int fieldCount = 25;
    if (dump.size() < fieldCount * 4)
        return QImage();
    quint32 field[fieldCount];
    for (int i = 0; i < fieldCount; ++i)
        field[i] = qFromBigEndian<quint32>(dump.constData() + i * 4);
    const quint32 headerSize = field[0], width = field[4], height = field[5], byteOrder = field[7];
    const quint32 bitsPerPixel = field[11], bytesPerLine = field[12], colourCount = field[19];
    const quint32 redMask = field[14], greenMask = field[15], blueMask = field[16];
    const quint32 bytesPerPixel = bitsPerPixel / 8;
    // Pixel rows start after the header plus 12 bytes for each colour-map entry: headerSize 100
    // and colourCount 256 put the first row at byte 3172. The sum is taken in qint64 so that large
    // field values cannot wrap around.
    const qint64 pixels = qint64(headerSize) + qint64(colourCount) * 12;
    if (bytesPerPixel < 3 || bytesPerPixel > 4 || pixels + qint64(bytesPerLine) * height > dump.size())
        return QImage();
    // Masks the value and shifts the result down to bit 0, so mask 0x00FF0000 shifts by 16. A zero
    // mask gives 0.
    auto channel = [](quint32 value, quint32 mask) {
        const int shift = mask ? qCountTrailingZeroBits(mask) : 0;
        return int((value & mask) >> shift);
    };
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(dump.constData() + pixels + qint64(y) * bytesPerLine);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const uchar* p = row + x * bytesPerPixel;
            quint32 value = 0;
            for (quint32 b = 0; b < bytesPerPixel; ++b)
                value |= quint32(p[b]) << (8 * (byteOrder == 0 ? b : bytesPerPixel - 1 - b));
            out[x] = qRgb(channel(value, redMask), channel(value, greenMask), channel(value, blueMask));
        }
    }
    return image;
}

// Returns a null image when the screen's file cannot be opened.
QImage readXvfbFramebuffer(const QString& folder, int screen)
{
    QFile file(folder + QStringLiteral("/Xvfb_screen%1").arg(screen));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return decodeWindowDump(file.readAll());
}

} // namespace vesk::testing
