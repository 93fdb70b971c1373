// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vesk::test {

// A number told in letters ("b", "ba", ...): rows that differ only in their
// numbers would fold as repeats.
inline QString inLetters(int number)
{
    QString text;
    do {
        text.prepend(QChar(u'a' + number % 26));
        number /= 26;
    } while (number > 0);
    return text;
}

} // namespace vesk::test
