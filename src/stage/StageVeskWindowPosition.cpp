// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskWindowPosition.h"

#include <cmath>

namespace vesk {

QJsonObject StageVeskWindowPosition::toJson() const
{
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"z", z}};
}

// Every key must be present as a JSON number; a missing or text-valued key rejects the whole
// position.
std::optional<StageVeskWindowPosition> StageVeskWindowPosition::fromJson(const QJsonObject& object)
{
    for (const char* key : {"x", "y", "width", "height", "z"}) {
        if (!object.value(key).isDouble())
            return std::nullopt;
    }
    const double z = object.value("z").toDouble();
    // z must be a whole number: 3.0 is read as 3, while 3.5 rejects the object.
    if (z != std::trunc(z))
        return std::nullopt;
    return StageVeskWindowPosition{object.value("x").toDouble(), object.value("y").toDouble(),
                                   object.value("width").toDouble(), object.value("height").toDouble(),
                                   static_cast<int>(z)};
}

} // namespace vesk
