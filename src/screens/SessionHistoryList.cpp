// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/SessionHistoryList.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace vesk {

// Stacks one SessionHistoryCard per session, 9 points apart, and fixes its own height to the total
// so the enclosing scroll area can scroll it. layOut computes the card rectangles from the width.
// relayOut stores them and sets the fixed height; it runs after setSessions and after any resize
// that changes the card width. paintEvent builds a temporary card only for the rectangles the
// exposed region touches.
SessionHistoryList::SessionHistoryList(SessionHistoryCardContext context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // This flag makes layouts and the scroll area ask heightForWidth, which uses the same layOut
    // as painting.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SessionHistoryList::setSessions(std::vector<std::shared_ptr<FocusSession>> sessions)
{
    sessions_ = std::move(sessions);
    relayOut();
}

std::vector<QRectF> SessionHistoryList::layOut(double width) const
{
    std::vector<QRectF> rects;
    rects.reserve(sessions_.size());
    // At a width of 560 the cards are 520 wide at x = 20, and each card starts 9 points below the
    // bottom of the one before.
    const double cardWidth = std::max(0.0, width - 2 * sidePadding);
    double top = 0;
    for (const auto& session : sessions_) {
        const double height = SessionHistoryCard::height(*session, cardWidth);
        rects.emplace_back(sidePadding, top, cardWidth, height);
        top += height + spacing;
    }
    return rects;
}

int SessionHistoryList::heightForWidth(int width) const
{
    const auto rects = layOut(width);
    // An empty list is 0 tall; otherwise the height is the last card's bottom plus the bottom
    // padding, rounded up to whole pixels.
    return rects.empty() ? 0 : static_cast<int>(std::ceil(rects.back().bottom() + bottomPadding));
}

QSize SessionHistoryList::sizeHint() const
{
    return QSize(width(), heightForWidth(width()));
}

void SessionHistoryList::relayOut()
{
    cardRects_ = layOut(width());
    // The fixed height equals what heightForWidth gives at this width, so the scroll range covers
    // every card.
    setFixedHeight(cardRects_.empty() ? 0 : static_cast<int>(std::ceil(cardRects_.back().bottom() + bottomPadding)));
    updateGeometry();
    update();
}

void SessionHistoryList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A relayout runs only when the card width actually changed, or when there are no rectangles
    // yet, so a height change caused by setFixedHeight does not lay the list out again.
    if (cardRects_.empty() || cardRects_.front().width() != std::max(0.0, width() - 2 * sidePadding))
        relayOut();
}

void SessionHistoryList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF exposed = event->rect();
    lastBuiltCardCount_ = 0;
    // Both sizes bound the loop, so a paint that arrives between a sessions change and its
    // relayout cannot index past either vector.
    for (size_t index = 0; index < cardRects_.size() && index < sessions_.size(); ++index) {
        if (!cardRects_[index].intersects(exposed))
            continue;
        // The card is built from the session on every paint and thrown away afterwards; no card is
        // kept between paints.
        SessionHistoryCard(*sessions_[index], context_).paint(painter, cardRects_[index]);
        ++lastBuiltCardCount_;
    }
}

} // namespace vesk
