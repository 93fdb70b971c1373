// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Localizer.h"

#include <QWidget>

namespace vesk {

class TextLabel;

// The setup screen's one line on the desktop: why Vesk does not run on the
// desktop the user would expect, and what to do. The warning symbol in the
// warning colour, as the permission banner's title row has it, then the
// notice in the banner message's text, wrapping within the column.
class DesktopNoticeLine final : public QWidget {
    Q_OBJECT

public:
    // `notice`: the German text, translated here.
    DesktopNoticeLine(const QString& notice, const Localizer& localizer, QWidget* parent = nullptr);

    TextLabel* text() const { return text_; }

private:
    TextLabel* text_ = nullptr;
};

} // namespace vesk
