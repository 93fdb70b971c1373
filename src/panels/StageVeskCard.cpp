// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/StageVeskCard.h"

#include "panels/StageVeskDrawing.h"

#include <QPainter>

namespace vesk {

// The colours and radius are set only here and no setter changes them, so every paint draws the
// same card.
StageVeskCard::StageVeskCard(double cornerRadius, const QColor& fill, const QColor& outline, QWidget* parent)
    : QWidget(parent)
    , cornerRadius_(cornerRadius)
    , fill_(fill)
    , outline_(outline)
{
}

void StageVeskCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole widget rectangle is the card, so the content laid out inside it sits on the
    // rounded fill.
    paintRoundedCard(painter, rect(), cornerRadius_, fill_, outline_);
}

} // namespace vesk
