// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayPanelSet.h"

#include "overlay/OverlayBackingPanel.h"
#include "overlay/OverlayPanel.h"
#include "platform/OwnWindowRegistering.h"
#include "platform/ScreenProviding.h"

#include <algorithm>

namespace vesk {

namespace {

// The smallest width and height that a hole piece clipped to a display must have to be kept.
constexpr double kMinimumPieceSize = 1.0;

bool isUsablePiece(const Rect& rect)
{
    // For example, a hole that reaches 0.5 points into a display leaves a piece 0.5 wide there,
    // which is dropped.
    return !rect.isEmpty() && rect.standardWidth() >= kMinimumPieceSize && rect.standardHeight() >= kMinimumPieceSize;
}

// Moves the record of the display's panel from `current` to `next`; a display
// without one gets a new panel, shown at once.
template <typename Record>
void keepOrCreatePanel(std::vector<Record>& current, std::vector<Record>& next,
                       const DisplayLayoutSignature::Entry& entry, const platform::ScreenInfo& screen,
                       const platform::ScreenProviding& screens, platform::OwnWindowRegistering& ownWindows)
{
    using Panel = typename decltype(Record::panel)::element_type;
    // The match is on the whole entry, so a display whose entry changed counts as new. Records
    // already moved out hold no panel and are skipped, so two equal entries never share one panel.
    auto existing = std::find_if(current.begin(), current.end(),
                                 [&entry](const Record& record) { return record.panel && record.entry == entry; });
    if (existing != current.end()) {
        // The move leaves the record's pointer null, which tells orderOutPanels that the panel was
        // kept.
        next.push_back(std::move(*existing));
        return;
    }
    // The panel type comes from the record's pointer, so the same code builds an OverlayPanel or
    // an OverlayBackingPanel.
    auto panel = std::make_unique<Panel>(screen, entry.quartzFrame, screens, &ownWindows);
    panel->showOnScreen();
    next.push_back({entry, std::move(panel)});
}

// Orders out every panel still recorded (a kept one was moved out of its
// record) and logs the message with the panel's logger.
template <typename Record>
void orderOutPanels(std::vector<Record>& records, const QString& message)
{
    // Only panels not moved into the new records remain here, those of displays that went.
    for (auto& record : records) {
        if (!record.panel)
            continue;
        record.panel->orderOut();
        record.panel->logger().log(VeskLogLevel::info, message);
    }
}

} // namespace

OverlayPanelSet::OverlayPanelSet(const platform::ScreenProviding& screens, platform::OwnWindowRegistering& ownWindows,
                                 VeskLogger logger)
    : screens_(screens)
    , ownWindows_(ownWindows)
    , logger_(std::move(logger))
{
}

OverlayPanelSet::~OverlayPanelSet() = default;

// The pointers stay owned by the set and are valid only until the next sync or dismiss.
std::vector<OverlayPanel*> OverlayPanelSet::panels() const
{
    std::vector<OverlayPanel*> result;
    for (const auto& record : panelRecords_)
        result.push_back(record.panel.get());
    return result;
}

std::vector<OverlayBackingPanel*> OverlayPanelSet::backingPanels() const
{
    std::vector<OverlayBackingPanel*> result;
    for (const auto& record : backingPanelRecords_)
        result.push_back(record.panel.get());
    return result;
}

bool OverlayPanelSet::sync(const QString& reason)
{
    const std::vector<DisplayLayoutSignature::Descriptor> descriptors = DisplayLayoutSignature::current(screens_);
    // With no display every panel is dismissed, yet false is returned although panels went.
    if (descriptors.empty()) {
        logger_.log(VeskLogLevel::error,
                    QStringLiteral("No screens available while syncing overlay panels — dismissing existing panels, "
                                   "reason=")
                        + reason);
        dismiss();
        return false;
    }

    std::vector<DisplayLayoutSignature::Entry> entries;
    for (const auto& descriptor : descriptors)
        entries.push_back(descriptor.entry);
    const DisplayLayoutSignature signature(entries);

    std::vector<DisplayLayoutSignature::Entry> previous;
    for (const auto& record : panelRecords_)
        previous.push_back(record.entry);
    // The diff is against the entries of the current panel records, not against the stored
    // signature.
    const DisplayLayoutSignature::Diff diff = DisplayLayoutSignature::diff(previous, signature.entries());
    if (diff.isUnchanged()) {
        displayLayoutSignature_ = signature;
        logger_.log(VeskLogLevel::info,
                    QStringLiteral("Screen change ignored; layout unchanged — reason=%1, layout=[%2]")
                        .arg(reason, signature.description()));
        return false;
    }
    logger_.log(VeskLogLevel::info,
                QStringLiteral(
                    "Screen layout changed; syncing overlay panels — reason=%1, keep=%2, create=%3, dismiss=%4")
                    .arg(reason)
                    .arg(diff.keep.size())
                    .arg(diff.create.size())
                    .arg(diff.dismiss.size()));

    auto screenFor = [&descriptors](const DisplayLayoutSignature::Entry& entry) {
        // The entries came from these descriptors, so the search is expected to find one; the
        // result is dereferenced unchecked.
        return std::find_if(descriptors.begin(), descriptors.end(),
                            [&entry](const auto& descriptor) { return descriptor.entry == entry; })
            ->screen;
    };

    std::vector<PanelRecord> panels;
    std::vector<BackingPanelRecord> backingPanels;
    // Both panels of a display are kept or created together, in the order of the signature's
    // entries.
    for (const auto& entry : signature.entries()) {
        keepOrCreatePanel(panelRecords_, panels, entry, screenFor(entry), screens_, ownWindows_);
        keepOrCreatePanel(backingPanelRecords_, backingPanels, entry, screenFor(entry), screens_, ownWindows_);
    }
    // These must be ordered out before the assignments below destroy the old records and their
    // panels.
    orderOutPanels(panelRecords_, QStringLiteral("Overlay dismissed"));
    orderOutPanels(backingPanelRecords_, QStringLiteral("Overlay backing dismissed"));
    // The panels of displays that went are destroyed here, with the records they were left in.
    panelRecords_ = std::move(panels);
    backingPanelRecords_ = std::move(backingPanels);
    displayLayoutSignature_ = signature;
    logger_.log(VeskLogLevel::info, QStringLiteral("Overlay panels synced — panels=%1, backingPanels=%2, screens=%3")
                                        .arg(panelRecords_.size())
                                        .arg(backingPanelRecords_.size())
                                        .arg(signature.entries().size()));
    return true;
}

void OverlayPanelSet::dismiss()
{
    orderOutPanels(panelRecords_, QStringLiteral("Overlay dismissed"));
    panelRecords_.clear();
    orderOutPanels(backingPanelRecords_, QStringLiteral("Overlay backing dismissed"));
    backingPanelRecords_.clear();
    // Without a stored signature the set records no layout until the next sync that finds panels
    // to keep or create.
    displayLayoutSignature_.reset();
}

void OverlayPanelSet::refreshBackingPanels(const QString& reason)
{
    for (const auto& record : backingPanelRecords_) {
        // Every record holds a panel, since sync records only kept or newly created ones.
        record.panel->orderFrontRegardless();
        record.panel->logger().log(VeskLogLevel::debug,
                                   QStringLiteral("Overlay backing refreshed below app windows — reason=%1, screen=%2")
                                       .arg(reason, record.panel->screenLabel()));
    }
}

void OverlayPanelSet::applyPassthroughRects(const std::vector<Rect>& holes, bool hasGeometry)
{
    // The member buffer is reused for each panel and each frame, so a steady frame allocates
    // nothing here.
    std::vector<Rect>& clipped = clippedHoles_;
    for (const auto& record : panelRecords_) {
        clipped.clear();
        const Rect& frame = record.entry.cocoaFrame;
        for (const Rect& hole : holes) {
            // Without geometry each hole goes whole and unclipped to every panel whose frame it
            // touches.
            if (!hasGeometry) {
                if (hole.intersects(frame))
                    clipped.push_back(hole);
                continue;
            }
            // With geometry each panel gets only its part; a hole spanning two displays is split
            // between their panels.
            const Rect piece = hole.intersected(frame);
            if (isUsablePiece(piece))
                clipped.push_back(piece);
        }
        // Every panel gets a call, with an empty list when no hole touches it, which clears its
        // holes.
        record.panel->setPassthroughRects(clipped);
    }
}

} // namespace vesk
