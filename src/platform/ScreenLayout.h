// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ScreenProviding.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vesk::platform {

// The displays of a desktop in the two coordinate systems of the platform
// interfaces, from their logical geometry in the desktop's global (top-left)
// coordinates, the primary display first. Both systems start at a corner of
// the primary display: the top-left bounds at its top-left corner, the
// bottom-left frames at its bottom-left corner. A display keeps its number for
// as long as the layout lives (by its name).
class ScreenLayout {
public:
    struct Display {
        QString name;
        QRectF geometry;
        QRectF availableGeometry;
        double scale = 1.0;

        bool operator==(const Display&) const = default;
    };

    // False when they are the displays it has already.
    bool setDisplays(std::vector<Display> displays);
    const std::vector<Display>& displays() const { return displays_; }

    std::vector<ScreenInfo> screens() const;
    ScreenInfo screenInfo(const Display& display) const;
    std::optional<QRectF> displayBounds(quint32 displayID) const;

    // The primary display's top-left corner in global coordinates.
    QPointF primaryOrigin() const;
    QRectF topLeftFromGlobal(const QRectF& globalRect) const;
    // Between the bottom-left system and the top-left one of the bounds.
    QRectF topLeftRect(const QRectF& bottomLeftRect) const;
    QRectF bottomLeftRect(const QRectF& topLeftRect) const;

private:
    quint32 displayID(const QString& name) const;

    std::vector<Display> displays_;
    mutable std::map<QString, quint32> displayIDs_;
};

} // namespace vesk::platform
