// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskWindowCandidates.h"

#include "core/TextFormat.h"

#include <QCollator>

namespace vesk {

namespace {

// The bundle identifier used to recognise the Finder's desktop window.
const QString finderBundleID = QStringLiteral("com.apple.finder");

// The Finder draws the desktop as an ordinary layer-0 window covering a whole display; this test
// excludes that window, while the Finder's normal windows still count.
bool isFinderDesktop(const AllowedWindowSnapshot& window, const DisplayGeometry& geometry)
{
    return window.bundleID == finderBundleID && window.layer == 0 && geometry.isFullDisplayRect(window.bounds);
}

} // namespace

// Every test runs, so all failures are reported, not only the first. The negated alpha test also
// rejects a NaN alpha. The size test needs strictly more than 24 pt in each direction, so a 24 ×
// 300 window fails it. The Finder test is skipped without geometry.
QStringList stageCandidateRejections(const AllowedWindowSnapshot& window,
                                     const std::optional<DisplayGeometry>& geometry)
{
    QStringList tags;
    if (window.layer != 0)
        tags << QStringLiteral("layer");
    if (!(window.alpha >= 0.9))
        tags << QStringLiteral("alpha");
    if (!(window.bounds.width > 24 && window.bounds.height > 24))
        tags << QStringLiteral("size");
    if (geometry && isFinderDesktop(window, *geometry))
        tags << QStringLiteral("finderDesktop");
    return tags;
}

QString describeWindowCandidate(const AllowedWindowSnapshot& window, const std::optional<DisplayGeometry>& geometry)
{
    return QStringLiteral("{layer=%1, alpha=%2, bounds=%3, rejectedBy=[%4]}")
        .arg(window.layer)
        .arg(fixedText(window.alpha, 2), toString(window.bounds), stageCandidateRejections(window, geometry).join(','));
}

// The list is walked front to back, and an application's entry is filled by its first passing
// window; its windows further back are skipped.
std::map<QString, Rect> visibleWindowRects(const std::vector<AllowedWindowSnapshot>& onScreenFrontToBack,
                                           const std::optional<DisplayGeometry>& geometry,
                                           const std::set<QString>& bundleIDs)
{
    std::map<QString, Rect> rects;
    if (!geometry || geometry->isEmpty())
        return rects;
    for (const AllowedWindowSnapshot& window : onScreenFrontToBack) {
        // Applications not asked for are skipped, as are those whose frontmost candidate has
        // already been taken.
        if (!bundleIDs.contains(window.bundleID) || rects.contains(window.bundleID))
            continue;
        if (!stageCandidateRejections(window, geometry).isEmpty())
            continue;
        // The Quartz bounds are flipped to Cocoa coordinates using the frame of the display that
        // holds them.
        rects[window.bundleID] =
            DisplayGeometry::cocoaRect(window.bounds, geometry->displayFrameForQuartzRect(window.bounds));
    }
    return rects;
}

// An identifier without a display name is compared by the identifier itself. Names differing only
// in case compare equal, so neither sorts before the other.
bool displayNameOrder(const QString& a, const QString& b, const std::map<QString, QString>& displayNames)
{
    const auto name = [&](const QString& bundleID) {
        const auto entry = displayNames.find(bundleID);
        return entry != displayNames.end() ? entry->second : bundleID;
    };
    // A new collator is built for each comparison, using the default locale.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(name(a), name(b)) < 0;
}

} // namespace vesk
