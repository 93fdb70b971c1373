// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/WindowSnapshotReader.h"

#include "core/VariantNumber.h"

#include <cmath>
#include <limits>

namespace vesk {

namespace {

// Both the copying read and the per-frame read use this set, so they return the same windows.
constexpr int kOnScreenOptions = platform::WindowListOnScreenOnly | platform::WindowListExcludeDesktopElements;

// The value as a whole number when it is one exactly (a floating-point value
// with a fraction, out of range, or not a number gives none).
std::optional<qint64> exactInteger(const QVariant& value)
{
    if (!isNumber(value))
        return std::nullopt;
    // An unsigned value above qint64's maximum has no exact signed form and is rejected; for
    // example, 2^63 gives none.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        // For example, 3.0 gives 3, while 3.5, NaN and infinity give none; magnitudes of 2^62 and
        // above are refused, which keeps the conversion in range.
        if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) >= 0x1p62)
            return std::nullopt;
        return qint64(number);
    }
    // The remaining numeric types are read as signed 64-bit integers.
    return value.toLongLong();
}

// The value narrowed to T, with none outside T's range; for quint32, both -1 and 2^32 give none.
template <typename T>
std::optional<T> exactIntegerIn(const QVariant& value)
{
    const std::optional<qint64> number = exactInteger(value);
    if (!number || *number < std::numeric_limits<T>::min() || *number > std::numeric_limits<T>::max())
        return std::nullopt;
    return T(*number);
}

// Any finite number.
std::optional<double> number(const QVariant& value)
{
    // Unlike exactInteger, this keeps fractions and rejects only NaN and infinities.
    if (!isNumber(value) || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<Rect> parseBounds(const QVariantMap& bounds)
{
    // All four keys must hold finite numbers; a zero or negative width or height still parses
    // here.
    const std::optional<double> x = number(bounds.value(QStringLiteral("X")));
    const std::optional<double> y = number(bounds.value(QStringLiteral("Y")));
    const std::optional<double> width = number(bounds.value(QStringLiteral("Width")));
    const std::optional<double> height = number(bounds.value(QStringLiteral("Height")));
    if (!x || !y || !width || !height)
        return std::nullopt;
    return Rect{*x, *y, *width, *height};
}

} // namespace

// The reader holds the provider by reference, so the provider must outlive the reader; the lookup
// function is moved in.
WindowSnapshotReader::WindowSnapshotReader(const platform::WindowListProviding& windowList,
                                           BundleIdentifierLookup bundleIdentifierForProcess)
    : windowList_(windowList)
    , bundleIdentifierForProcess_(std::move(bundleIdentifierForProcess))
{
}

void WindowSnapshotReader::parseWindowInfos(const QList<QVariantMap>& infos,
                                            std::vector<AllowedWindowSnapshot>& snapshots) const
{
    // Clearing keeps the vector's storage. The reservation is an upper bound, since malformed
    // entries and entries without an owner are skipped.
    snapshots.clear();
    snapshots.reserve(infos.size());
    for (const QVariantMap& info : infos) {
        if (std::optional<AllowedWindowSnapshot> snapshot = parseWindowInfo(info))
            snapshots.push_back(std::move(*snapshot));
    }
}

std::vector<AllowedWindowSnapshot> WindowSnapshotReader::copyWindowSnapshots(int options) const
{
    std::vector<AllowedWindowSnapshot> snapshots;
    // Every call copies the list and parses each entry afresh, including a new owner lookup.
    parseWindowInfos(windowList_.copyWindowInfo(options), snapshots);
    return snapshots;
}

std::vector<AllowedWindowSnapshot> WindowSnapshotReader::copyOnScreenWindowSnapshots() const
{
    return copyWindowSnapshots(kOnScreenOptions);
}

const std::vector<AllowedWindowSnapshot>& WindowSnapshotReader::onScreenWindowSnapshots()
{
    QList<QVariantMap> infos = windowList_.copyWindowInfo(kOnScreenOptions);
    // isSharedWith detects that the provider returned the same implicitly shared list as last
    // time; then nothing is reparsed and the last snapshots are returned.
    if (!infos.isSharedWith(onScreenInfos_)) {
        reparseChangedEntries(infos);
        // The new list is stored only after reparsing, because reparseChangedEntries compares each
        // entry against the old list.
        onScreenInfos_ = std::move(infos);
    }
    return onScreenSnapshots_;
}

// A new list of mostly the same windows (one of them moved, say) shares the
// entries that did not change with the list before: an entry at the same
// place that is the same shared map keeps what was read from it. Only an
// owner that was not known is asked for again.
void WindowSnapshotReader::reparseChangedEntries(const QList<QVariantMap>& infos)
{
    // Entries past the new length are dropped; new positions start with no window and an unknown
    // owner.
    entries_.resize(std::size_t(infos.size()));
    onScreenSnapshots_.clear();
    for (qsizetype index = 0; index < infos.size(); ++index) {
        const QVariantMap& info = infos[index];
        Entry& entry = entries_[std::size_t(index)];
        // An entry is reread only at a new position or when its map is not shared with the old one
        // at that place; rereading resets ownerKnown to false.
        if (index >= onScreenInfos_.size() || !info.isSharedWith(onScreenInfos_[index]))
            entry = Entry{readWindowInfo(info), false};
        // An owner that was not found is asked for again on each changed list, as long as the
        // entry stays malformed-free.
        if (entry.window && !entry.ownerKnown)
            entry.ownerKnown = lookUpOwner(*entry.window);
        // The snapshots are rebuilt from the entries on every changed list, and windows without a
        // known owner are left out.
        if (entry.ownerKnown)
            onScreenSnapshots_.push_back(entry.window->snapshot);
    }
}

std::vector<AllowedWindowSnapshot> WindowSnapshotReader::copyAllWindowSnapshots() const
{
    // The same as the on-screen copy, without the on-screen-only option.
    return copyWindowSnapshots(platform::WindowListExcludeDesktopElements);
}

std::optional<AllowedWindowSnapshot> WindowSnapshotReader::parseWindowInfo(const QVariantMap& info) const
{
    std::optional<Window> window = readWindowInfo(info);
    // Unlike the per-frame read, nothing is cached here: every call looks the owner up.
    if (!window || !lookUpOwner(*window))
        return std::nullopt;
    return std::move(window->snapshot);
}

std::optional<WindowSnapshotReader::Window> WindowSnapshotReader::readWindowInfo(const QVariantMap& info)
{
    // The process identifier must be an exact 32-bit integer; for example, 512.0 is accepted and
    // 512.5 rejects the whole entry.
    const std::optional<qint32> processID = exactIntegerIn<qint32>(info.value(platform::kWindowOwnerPID));
    if (!processID)
        return std::nullopt;
    const QVariant boundsValue = info.value(platform::kWindowBounds);
    // A bounds value that is not a map rejects the entry before the layer is read.
    if (boundsValue.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const std::optional<int> layer = exactIntegerIn<int>(info.value(platform::kWindowLayer));
    if (!layer)
        return std::nullopt;
    const std::optional<Rect> bounds = parseBounds(boundsValue.toMap());
    if (!bounds)
        return std::nullopt;

    // The process identifier is kept beside the snapshot only for lookUpOwner; the bundle
    // identifier stays empty until then.
    Window window{*processID, {}};
    AllowedWindowSnapshot& snapshot = window.snapshot;
    snapshot.layer = *layer;
    snapshot.bounds = *bounds;
    // A window number outside the 32-bit range is treated as missing.
    snapshot.windowID = exactIntegerIn<quint32>(info.value(platform::kWindowNumber));
    // A missing or non-finite alpha counts as fully opaque.
    snapshot.alpha = number(info.value(platform::kWindowAlpha)).value_or(1.0);
    const QVariant ownerName = info.value(platform::kWindowOwnerName);
    // The owner name is set only when it is a string; otherwise the snapshot keeps its default.
    if (ownerName.typeId() == QMetaType::QString)
        snapshot.ownerName = ownerName.toString();
    return window;
}

bool WindowSnapshotReader::lookUpOwner(Window& window) const
{
    // An empty identifier would be indistinguishable from our own bundle's when
    // it has none, so it counts as no identifier.
    const std::optional<QString> bundleID =
        bundleIdentifierForProcess_ ? bundleIdentifierForProcess_(window.processID) : std::nullopt;
    // Without a lookup function, no owner is ever known, so every window is dropped.
    if (!bundleID || bundleID->isEmpty())
        return false;
    window.snapshot.bundleID = *bundleID;
    return true;
}

} // namespace vesk
