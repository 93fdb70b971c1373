// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRectF>
#include <QString>
#include <QVariantMap>

namespace vesk::platform {

// A window's bounds as the window list gives them (`kWindowBounds`).
inline QVariantMap windowListBounds(const QRectF& bounds)
{
    return QVariantMap{{QStringLiteral("X"), bounds.x()},
                       {QStringLiteral("Y"), bounds.y()},
                       {QStringLiteral("Width"), bounds.width()},
                       {QStringLiteral("Height"), bounds.height()}};
}

} // namespace vesk::platform
