// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/DisplayLayoutSignature.h"

#include <algorithm>
#include <charconv>

namespace vesk {

namespace {

// Three decimals with a decimal point, whatever the process's locale: the
// keys order the displays the same way everywhere.
void appendKeyNumber(QString& key, double value)
{
    char buffer[64];
    // Example: 1440.0 is written as "1440.000". No terminator is written, so the length is taken
    // from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    key += QLatin1Char('|');
    key += QLatin1String(buffer, result.ptr - buffer);
}

QString displayIDText(const std::optional<quint32>& displayID)
{
    // An absent identifier is written as "none", which keeps keys of unidentified displays
    // distinct in form from numeric ones.
    return displayID ? QString::number(*displayID) : QStringLiteral("none");
}

bool contains(const std::vector<DisplayLayoutSignature::Entry>& entries, const DisplayLayoutSignature::Entry& entry)
{
    // This is a linear search using Entry's defaulted ==: the identifier and both frames must
    // match exactly.
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

} // namespace

QString DisplayLayoutSignature::Entry::sortKey() const
{
    // The identifier comes first and is compared as text, so "10" sorts before "9" and "none"
    // after every digit.
    QString key = displayIDText(displayID);
    for (const Rect* frame : {&cocoaFrame, &quartzFrame}) {
        appendKeyNumber(key, frame->minX());
        appendKeyNumber(key, frame->minY());
        appendKeyNumber(key, frame->standardWidth());
        appendKeyNumber(key, frame->standardHeight());
    }
    return key;
}

bool DisplayLayoutSignature::precedes(const Entry& a, const Entry& b)
{
    // Both keys are rebuilt on every comparison.
    return a.sortKey() < b.sortKey();
}

DisplayLayoutSignature::DisplayLayoutSignature(std::vector<Entry> entries) : entries_(std::move(entries))
{
    // stable_sort keeps the given order of entries whose keys are identical.
    std::stable_sort(entries_.begin(), entries_.end(), precedes);
}

std::vector<DisplayLayoutSignature::Descriptor>
DisplayLayoutSignature::current(const platform::ScreenProviding& screens)
{
    std::vector<platform::ScreenInfo> usableScreens;
    std::vector<Rect> cocoaFrames;
    for (const platform::ScreenInfo& screen : screens.screens()) {
        const Rect frame = rectFromQRectF(screen.frame);
        // This is the same positive-size test DisplayGeometry applies, so the fallback below drops
        // no frame and index i stays aligned.
        if (frame.isNull() || frame.width <= 0 || frame.height <= 0)
            continue;
        usableScreens.push_back(screen);
        cocoaFrames.push_back(frame);
    }
    if (usableScreens.empty())
        return {};

    const DisplayGeometry fallback = DisplayGeometry::fromScreenFrames(cocoaFrames);
    std::vector<Descriptor> descriptors;
    descriptors.reserve(usableScreens.size());
    for (size_t i = 0; i < usableScreens.size(); ++i) {
        const platform::ScreenInfo& screen = usableScreens[i];
        // The flipped frame is the default. It is replaced only by bounds with positive width and
        // height.
        Rect quartzFrame = fallback.displayFrames()[i].quartzFrame;
        if (screen.displayID) {
            if (const std::optional<QRectF> bounds = screens.displayBounds(*screen.displayID);
                bounds && bounds->width() > 0 && bounds->height() > 0)
                quartzFrame = rectFromQRectF(*bounds);
        }
        descriptors.push_back({screen, Entry{screen.displayID, cocoaFrames[i], quartzFrame}});
    }
    // The descriptors are sorted by the same order the DisplayLayoutSignature constructor gives
    // its entries.
    std::stable_sort(descriptors.begin(), descriptors.end(),
                     [](const Descriptor& a, const Descriptor& b) { return precedes(a.entry, b.entry); });
    return descriptors;
}

DisplayLayoutSignature::Diff DisplayLayoutSignature::diff(const std::vector<Entry>& previous,
                                                          const std::vector<Entry>& current)
{
    Diff result;
    // Equality is exact, so a display that moved by even a fraction appears in both create and
    // dismiss. With n entries each, the diff makes up to n² comparisons.
    for (const Entry& entry : current)
        (contains(previous, entry) ? result.keep : result.create).push_back(entry);
    for (const Entry& entry : previous) {
        if (!contains(current, entry))
            result.dismiss.push_back(entry);
    }
    return result;
}

QString DisplayLayoutSignature::description() const
{
    QString text;
    for (const Entry& entry : entries_) {
        if (!text.isEmpty())
            text += QLatin1String("; ");
        text += QLatin1String("displayID=") + displayIDText(entry.displayID) + QLatin1String(", cocoa=")
                + toString(entry.cocoaFrame) + QLatin1String(", quartz=") + toString(entry.quartzFrame);
    }
    return text;
}

} // namespace vesk
