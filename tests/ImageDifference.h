// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace vesk::test {

// How far two images of one size lie apart: per pixel the largest
// difference of a premultiplied channel (0 to 255).
struct ImageDifference {
    // The largest per-pixel difference over the whole image, from 0 to 255.
    int largest = 0;
    // The average per-pixel difference; it stays 0 for null images.
    double mean = 0;
    // Pixels whose difference is more than the tolerance given.
    int beyondTolerance = 0;

    // Identical images give largest 0, mean 0 and beyondTolerance 0.
    static ImageDifference between(const QImage& first, const QImage& second, int tolerance)
    {
        ImageDifference difference;
        // Both images are converted to premultiplied ARGB32, so each scanline reads as QRgb and
        // the channels compare in one format whatever the source formats are.
        const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Different sizes count as wholly different: every pixel of the larger image is beyond
        // tolerance, so 10×10 against 8×8 gives 100.
        if (a.size() != b.size()) {
            difference.largest = 255;
            difference.mean = 255;
            difference.beyondTolerance = std::max(a.width() * a.height(), b.width() * b.height());
            return difference;
        }
        double sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                // A pixel's difference is its worst channel: channels that differ by 3, 0, 7 and 0
                // give 7.
                const int pixel =
                    std::max({std::abs(qRed(rowA[x]) - qRed(rowB[x])), std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                              std::abs(qBlue(rowA[x]) - qBlue(rowB[x])), std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x]))});
                difference.largest = std::max(difference.largest, pixel);
                // A pixel counts only when it is strictly above the tolerance, so with tolerance 7
                // the pixel above passes.
                difference.beyondTolerance += pixel > tolerance ? 1 : 0;
                sum += pixel;
            }
        }
        // A null image would divide by zero, so its mean stays 0.
        difference.mean = a.isNull() ? 0 : sum / (double(a.width()) * a.height());
        return difference;
    }
};

} // namespace vesk::test
