// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVariant>

namespace vesk {

// Whether the value holds a number of any of Qt's integer or floating-point
// types (not a bool, not a text that reads as one).
bool isNumber(const QVariant& value);

} // namespace vesk
