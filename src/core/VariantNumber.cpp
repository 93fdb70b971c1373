// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/VariantNumber.h"

namespace vesk {

// Bool and text values fall to the default and give false, as do char types and any type not
// listed, even when their value reads as a number.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace vesk
