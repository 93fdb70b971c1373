// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/DesktopNoticeLine.h"

#include "ui/Symbol.h"
#include "ui/TextLabel.h"
#include "ui/VeskFont.h"
#include "ui/VeskTheme.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace vesk {

namespace {

// The caption text style's size, which the warning symbol takes.
constexpr double captionPointSize = 10;

} // namespace

DesktopNoticeLine::DesktopNoticeLine(const QString& notice, const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
{
    const VeskTheme& theme = VeskTheme::shared();
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(symbolPixmap(Symbol::exclamationmarkTriangleFill, captionPointSize, theme.warn, QFont::Normal,
                                   devicePixelRatioF()));
    const int side = static_cast<int>(std::ceil(symbolSide(captionPointSize)));
    symbol->setFixedSize(side, side);
    // Beside the first line of the text, however many lines it takes.
    row->addWidget(symbol, 0, Qt::AlignTop);
    TextStyle style;
    style.font = VeskFont::interface(10);
    style.lineLimit = 0;
    text_ = new TextLabel(localizer.translate("DesktopNoticeLine", notice.toUtf8().constData()), style,
                          theme.textSecondary, this);
    row->addWidget(text_, 1);
}

} // namespace vesk
