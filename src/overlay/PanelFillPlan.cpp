// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/PanelFillPlan.h"

#include <algorithm>

namespace vesk {

namespace {

// An exclusive edge, one past the last row, unlike QRect::bottom(); e.g. y 10 with height 5 gives
// 15.
int bottomEdge(const QRect& rect)
{
    return rect.y() + rect.height();
}

int rightEdge(const QRect& rect)
{
    return rect.x() + rect.width();
}

} // namespace

// Example: in a view of 0,0 100x100 with one hole at 20,30 40x10, the edges are 0, 30, 40 and 100.
// The bands are 0–30 (black), 30–40 (black 0–20, hole 20–60, black 60–100) and 40–100 (black),
// giving five black rects and one hole rect.
void PanelFillPlan::plan(const QRect& view, const std::vector<QRect>& holes)
{
    blackRects_.clear();
    holeRects_.clear();
    holes_.clear();
    rowEdges_.clear();
    previousSpans_.clear();
    // An empty view leaves both lists empty; holes outside the view are dropped by the clipping
    // below.
    if (view.isEmpty())
        return;
    for (const QRect& hole : holes) {
        const QRect piece = hole.intersected(view);
        if (!piece.isEmpty())
            holes_.push_back(piece);
    }
    // The view falls into bands of rows between the holes' top and bottom
    // edges; within a band every hole covers all rows or none.
    rowEdges_.push_back(view.y());
    rowEdges_.push_back(bottomEdge(view));
    for (const QRect& hole : holes_) {
        rowEdges_.push_back(hole.y());
        rowEdges_.push_back(bottomEdge(hole));
    }
    std::sort(rowEdges_.begin(), rowEdges_.end());
    // Removing duplicate edges keeps every band at least one row high.
    rowEdges_.erase(std::unique(rowEdges_.begin(), rowEdges_.end()), rowEdges_.end());

    bool hasPreviousBand = false;
    for (size_t edge = 0; edge + 1 < rowEdges_.size(); ++edge) {
        const int top = rowEdges_[edge];
        const int bottom = rowEdges_[edge + 1];
        collectSpans(top, bottom);
        // A band whose spans equal the band above only grows the rects already emitted, so
        // identical neighbouring bands become one set of rects.
        if (hasPreviousBand && spans_ == previousSpans_) {
            extendPreviousBand(bottom);
            continue;
        }
        addBand(view, top, bottom);
        // The swap keeps this band's spans for the next comparison; collectSpans clears spans_
        // before reusing it.
        previousSpans_.swap(spans_);
        hasPreviousBand = true;
    }
}

void PanelFillPlan::collectSpans(int top, int bottom)
{
    spans_.clear();
    for (const QRect& hole : holes_) {
        // Since every hole edge is a band edge, a hole either covers the whole band or none of it;
        // there is no partial case.
        if (hole.y() <= top && bottomEdge(hole) >= bottom)
            spans_.push_back({hole.x(), rightEdge(hole)});
    }
    std::sort(spans_.begin(), spans_.end());
    // Overlapping and touching spans become one.
    size_t merged = 0;
    for (size_t index = 1; index < spans_.size(); ++index) {
        // Spans are half-open, so a span starting exactly at the last one's end is joined; e.g.
        // [0,10) and [10,20) become [0,20).
        if (spans_[index].first <= spans_[merged].second)
            spans_[merged].second = std::max(spans_[merged].second, spans_[index].second);
        else
            spans_[++merged] = spans_[index];
    }
    // The resize is skipped on an empty list, where merged would otherwise create one span.
    if (!spans_.empty())
        spans_.resize(merged + 1);
}

void PanelFillPlan::extendPreviousBand(int bottom)
{
    // setBottom takes an inclusive bottom row, hence bottom - 1; the start indexes mark where the
    // previous band's rects begin.
    for (size_t index = previousBlackStart_; index < blackRects_.size(); ++index)
        blackRects_[index].setBottom(bottom - 1);
    for (size_t index = previousHoleStart_; index < holeRects_.size(); ++index)
        holeRects_[index].setBottom(bottom - 1);
}

void PanelFillPlan::addBand(const QRect& view, int top, int bottom)
{
    previousBlackStart_ = blackRects_.size();
    previousHoleStart_ = holeRects_.size();
    const int height = bottom - top;
    int x = view.x();
    for (const Span& span : spans_) {
        // After merging, the spans are sorted and disjoint, so x only moves right. The gaps
        // before, between and after them become black.
        if (span.first > x)
            blackRects_.push_back(QRect(x, top, span.first - x, height));
        holeRects_.push_back(QRect(span.first, top, span.second - span.first, height));
        x = span.second;
    }
    if (x < rightEdge(view))
        blackRects_.push_back(QRect(x, top, rightEdge(view) - x, height));
}

} // namespace vesk
