// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskState.h"

#include <algorithm>
#include <vector>

namespace vesk {

// Implements the layout model's lookups, queries and changes as plain edits of one value. Queries
// walk the join order and skip identifiers that have no record. A phase change picks one of three
// rearrangements, and each hands out stacking stamps by pre-incrementing the shared counter, so a
// newer stamp is always higher. The overall active application and the per-screen entries are kept
// pointing at open, unparked records through the successor search, which runs whenever the active
// application is queued, closed or removed. When no display name is given for an identifier, the
// identifier itself becomes the record's name.
std::pair<QString, StageVeskAppState>
StageVeskState::makeInitialAppEntry(const QString& bundleID, const std::map<QString, QString>& displayNames,
                                    std::optional<StageVeskScreenID> screenID, const QDateTime& now)
{
    StageVeskAppState record;
    record.bundleID = bundleID;
    const auto name = displayNames.find(bundleID);
    record.displayName = name != displayNames.end() ? name->second : bundleID;
    record.screenID = screenID;
    record.lastTouched = now;
    return {bundleID, record};
}

StageVeskPhase StageVeskState::phase(StageVeskScreenID screen) const
{
    const auto entry = phaseByScreen.find(screen);
    return entry != phaseByScreen.end() ? entry->second : StageVeskPhase::freestyle;
}

const StageVeskAppState* StageVeskState::app(const QString& bundleID) const
{
    const auto entry = apps.find(bundleID);
    return entry != apps.end() ? &entry->second : nullptr;
}

StageVeskAppState* StageVeskState::mutableApp(const QString& bundleID)
{
    const auto entry = apps.find(bundleID);
    return entry != apps.end() ? &entry->second : nullptr;
}

QStringList StageVeskState::queuedBundleIDs() const
{
    QStringList queued;
    for (const QString& bundleID : appOrder) {
        if (const auto* record = app(bundleID); record && record->isQueued())
            queued << bundleID;
    }
    return queued;
}

QStringList StageVeskState::queuedBundleIDs(StageVeskScreenID screen) const
{
    QStringList queued;
    for (const QString& bundleID : appOrder) {
        if (const auto* record = app(bundleID); record && record->isQueued() && record->screenID == screen)
            queued << bundleID;
    }
    return queued;
}

QStringList StageVeskState::parkedBundleIDs(StageVeskScreenID screen) const
{
    QStringList parked;
    for (const QString& bundleID : appOrder) {
        if (const auto* record = app(bundleID); record && record->isParked && record->screenID == screen)
            parked << bundleID;
    }
    return parked;
}

std::set<QString> StageVeskState::stagedBundleIDs() const
{
    std::set<QString> staged;
    for (const auto& [bundleID, record] : apps) {
        if (record.isStaged())
            staged.insert(bundleID);
    }
    return staged;
}

bool StageVeskState::isStale(const QString& bundleID, const QDateTime& now, double thresholdSeconds) const
{
    const auto* record = app(bundleID);
    if (!record || !record->isOpen || record->isParked || activeBundleID == bundleID)
        return false;
    // Elapsed milliseconds over 1000.0 gives seconds, and the comparison is strict: with a
    // threshold of 30, a record touched 30.0 s ago is not stale, while one touched 30.001 s ago
    // is. A lastTouched later than now gives a negative value, so the answer is false.
    return record->lastTouched.msecsTo(now) / 1000.0 > thresholdSeconds;
}

std::optional<StageVeskState::SavedPlacement> StageVeskState::savedPlacement(const QString& bundleID) const
{
    const auto* record = app(bundleID);
    if (!record || !record->savedPosition)
        return std::nullopt;
    return SavedPlacement{*record->savedPosition, record->savedScreenID};
}

std::optional<QString> StageVeskState::successor(const std::optional<QString>& leaving,
                                                 std::optional<StageVeskScreenID> screen) const
{
    for (const QString& bundleID : appOrder) {
        // An empty leaving value matches no identifier, so nothing is excluded.
        if (bundleID == leaving)
            continue;
        const auto* record = app(bundleID);
        if (!record || !record->isOpen || record->isParked)
            continue;
        // Compares two optionals, so a record without a screen is skipped whenever a screen is
        // asked for.
        if (screen && record->screenID != screen)
            continue;
        return bundleID;
    }
    return std::nullopt;
}

void StageVeskState::setScreenActive(StageVeskScreenID screen, const std::optional<QString>& bundleID)
{
    // An empty value erases the screen's entry rather than storing an empty identifier.
    if (bundleID)
        activeBundleIDByScreen[screen] = *bundleID;
    else
        activeBundleIDByScreen.erase(screen);
}

void StageVeskState::passActivityOn(const QString& leaving, std::optional<StageVeskScreenID> screen)
{
    // Leaving is excluded by the search itself, so the result does not depend on whether the
    // caller has already changed its record.
    if (activeBundleID == leaving)
        activeBundleID = successor(leaving, std::nullopt);
    if (!screen)
        return;
    const auto entry = activeBundleIDByScreen.find(*screen);
    // A screen's entry changes only when it names the leaving application; other screens keep
    // their active one.
    if (entry != activeBundleIDByScreen.end() && entry->second == leaving)
        setScreenActive(*screen, successor(leaving, screen));
}

void StageVeskState::applyLayout(StageVeskPhase newPhase, StageVeskScreenID screen, const QDateTime& now,
                                 const Rect& area)
{
    const StageVeskPhase oldPhase = phase(screen);
    // Returning here also skips every slot and frame rearrangement.
    if (oldPhase == newPhase)
        return;
    phaseByScreen[screen] = newPhase;
    if (newPhase == StageVeskPhase::freestyle)
        slotsToFreestyle(oldPhase, screen, area);
    else if (oldPhase == StageVeskPhase::freestyle)
        freestyleToSlots(*slotCount(newPhase), screen, now);
    else
        slotsToSlots(*slotCount(newPhase), screen, now);
}

// Each slotted window keeps its cell as its free frame; the stage's active
// application takes a second stamp so that it ends up in front.
void StageVeskState::slotsToFreestyle(StageVeskPhase oldPhase, StageVeskScreenID screen, const Rect& area)
{
    for (const QString& bundleID : appOrder) {
        StageVeskAppState* record = mutableApp(bundleID);
        if (!record || record->screenID != screen || !record->slot || !record->isOpen || record->isParked)
            continue;
        int z = ++zCounter;
        // The frame is computed from the old phase while the slot index is still set; the next
        // line clears it.
        const Rect frame = slotFrame(oldPhase, *record->slot, area);
        record->slot.reset();
        if (bundleID == activeBundleID)
            z = ++zCounter;
        record->position = StageVeskWindowPosition::of(frame, z);
    }
}

// The front-most free windows take the slots, the lowest of them slot 0;
// every other record on the screen is queued.
void StageVeskState::freestyleToSlots(int slotTotal, StageVeskScreenID screen, const QDateTime& now)
{
    std::vector<QString> candidates;
    for (const QString& bundleID : appOrder) {
        const auto* record = app(bundleID);
        // The find collapses an identifier that appears more than once in the join order into a
        // single candidate.
        if (record && record->screenID == screen && record->isOpen && !record->isParked && record->position
            && std::find(candidates.begin(), candidates.end(), bundleID) == candidates.end())
            candidates.push_back(bundleID);
    }
    // Sorts by ascending stamp; the stable sort keeps equal stamps in join order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [this](const QString& a, const QString& b) { return app(a)->position->z < app(b)->position->z; });
    // The last slotTotal candidates have the highest stamps. Example: stamps 11, 14, 12 with two
    // slots sort to 11, 12, 14; the records stamped 12 and 14 are kept and take slots 0 and 1.
    const auto keptCount = std::min<std::ptrdiff_t>(slotTotal, std::ssize(candidates));
    const std::vector<QString> kept(candidates.end() - keptCount, candidates.end());

    // Every record on the screen loses its slot and frame, including closed and parked ones, so
    // anything not kept becomes queued.
    for (auto& [bundleID, record] : apps) {
        if (record.screenID == screen) {
            record.position.reset();
            record.slot.reset();
        }
    }
    for (std::size_t slot = 0; slot < kept.size(); ++slot) {
        StageVeskAppState& record = apps.at(kept[slot]);
        record.slot = static_cast<int>(slot);
        record.lastTouched = now;
    }
    // Slot 0, the lowest kept stamp, becomes the screen's active application; with nothing kept
    // the first eligible record of the join order does, and with none at all the entry is erased.
    setScreenActive(screen, kept.empty() ? successor(std::nullopt, screen) : std::optional<QString>(kept.front()));
    // The overall active application follows only when the screen has an entry.
    if (const auto entry = activeBundleIDByScreen.find(screen); entry != activeBundleIDByScreen.end())
        activeBundleID = entry->second;
}

// Slots beyond the new count are emptied; only the screen's active
// application, when it lost its slot, is seated again.
void StageVeskState::slotsToSlots(int slotTotal, StageVeskScreenID screen, const QDateTime& now)
{
    std::set<QString> displaced;
    for (auto& [bundleID, record] : apps) {
        // Example: going from four slots to two empties slots 2 and 3.
        if (record.screenID == screen && record.slot && *record.slot >= slotTotal) {
            record.slot.reset();
            record.position.reset();
            displaced.insert(bundleID);
        }
    }
    // The screen's own active entry takes precedence over the overall one.
    std::optional<QString> active = activeBundleID;
    if (const auto entry = activeBundleIDByScreen.find(screen); entry != activeBundleIDByScreen.end())
        active = entry->second;
    // Nothing is reseated unless the active application lost its slot and is still open.
    if (!active || !displaced.contains(*active) || !apps.at(*active).isOpen)
        return;

    std::set<int> used;
    for (const auto& [bundleID, record] : apps) {
        if (bundleID != *active && record.screenID == screen && record.slot)
            used.insert(*record.slot);
    }
    int freeSlot = 0;
    // Walking downward leaves the lowest unused slot. Example: two slots with slot 0 used gives 1;
    // when every slot is used, slot 0 is taken.
    for (int candidate = slotTotal - 1; candidate >= 0; --candidate) {
        if (!used.contains(candidate))
            freeSlot = candidate;
    }
    for (const QString& bundleID : appOrder) {
        StageVeskAppState* holder = mutableApp(bundleID);
        // Only the first holder in join order gives up the chosen slot; its frame is left as it
        // is.
        if (bundleID != *active && holder && holder->screenID == screen && holder->slot == freeSlot) {
            holder->slot.reset();
            break;
        }
    }
    StageVeskAppState& record = apps.at(*active);
    record.slot = freeSlot;
    record.lastTouched = now;
    activeBundleIDByScreen[screen] = *active;
}

void StageVeskState::recordUserFrame(const QString& bundleID, std::optional<StageVeskScreenID> target, bool activate,
                                     const QDateTime& now, const Rect& frame)
{
    StageVeskAppState* record = mutableApp(bundleID);
    // The target screen wins, then the record's own screen, then the default screen.
    const StageVeskScreenID screen = target                       ? *target
                                     : record && record->screenID ? *record->screenID
                                                                  : defaultScreenID;
    // A screen in a slot phase ignores dragged frames entirely.
    if (phase(screen) != StageVeskPhase::freestyle)
        return;
    if (!record || !record->isOpen)
        return;
    // An existing stamp is kept, so a drag does not restack the window; only a record with no
    // frame draws a new stamp.
    const int z = record->position ? record->position->z : ++zCounter;
    record->position = StageVeskWindowPosition::of(frame, z);
    if (target)
        record->screenID = target;
    // Without activation only the frame and the target screen are stored, and slot, parking and
    // activity stay unchanged.
    if (!activate)
        return;
    record->slot.reset();
    record->isParked = false;
    record->lastTouched = now;
    activeBundleID = bundleID;
    if (record->screenID)
        activeBundleIDByScreen[*record->screenID] = bundleID;
}

bool StageVeskState::placeFree(const QString& bundleID, const Rect& frame, StageVeskScreenID screen,
                               const QDateTime& now)
{
    StageVeskAppState* record = mutableApp(bundleID);
    // Returns false with no change when the screen is slotted or the record is missing or closed.
    if (phase(screen) != StageVeskPhase::freestyle || !record || !record->isOpen)
        return false;
    record->slot.reset();
    record->position = StageVeskWindowPosition::of(frame, ++zCounter);
    record->screenID = screen;
    record->isParked = false;
    record->lastTouched = now;
    activeBundleID = bundleID;
    activeBundleIDByScreen[screen] = bundleID;
    return true;
}

void StageVeskState::moveToQueue(const QString& bundleID)
{
    StageVeskAppState* record = mutableApp(bundleID);
    if (!record || !record->isOpen)
        return;
    const std::optional<StageVeskScreenID> screen = record->screenID;
    // Only a free frame is saved; a slotted application keeps whatever placement it had saved
    // earlier.
    if (record->position) {
        record->savedPosition = record->position;
        record->savedScreenID = record->screenID;
    }
    record->slot.reset();
    record->position.reset();
    record->isParked = false;
    // The screen is read before the record is changed, although this method never alters the
    // screen itself.
    passActivityOn(bundleID, screen);
}

void StageVeskState::unpark(const QString& bundleID, const QDateTime& now)
{
    StageVeskAppState* record = mutableApp(bundleID);
    if (!record || !record->isOpen)
        return;
    record->isParked = false;
    record->lastTouched = now;
}

void StageVeskState::reopen(const QString& bundleID, const QDateTime& now)
{
    StageVeskAppState* record = mutableApp(bundleID);
    // An open record is left untouched, so a repeated reopen does not refresh lastTouched.
    if (!record || record->isOpen)
        return;
    record->isOpen = true;
    record->isParked = false;
    record->lastTouched = now;
    // The reopened application becomes active only where no active application is set, overall or
    // on its screen.
    if (!activeBundleID)
        activeBundleID = bundleID;
    if (record->screenID && !activeBundleIDByScreen.contains(*record->screenID))
        activeBundleIDByScreen[*record->screenID] = bundleID;
}

void StageVeskState::markClosed(const QString& bundleID)
{
    StageVeskAppState* record = mutableApp(bundleID);
    if (!record)
        return;
    // The record, its screen and its saved placement stay in place, so a later reopen can find
    // them.
    record->isOpen = false;
    record->slot.reset();
    record->position.reset();
    record->isParked = false;
    passActivityOn(bundleID, record->screenID);
}

void StageVeskState::removeApp(const QString& bundleID)
{
    apps.erase(bundleID);
    // removeAll drops every occurrence of the identifier in the join order.
    appOrder.removeAll(bundleID);
    // The record is already erased here, so the successor search cannot return it.
    if (activeBundleID == bundleID)
        activeBundleID = successor(std::nullopt, std::nullopt);
    // Screen entries that named the application are dropped without choosing a successor for that
    // screen.
    std::erase_if(activeBundleIDByScreen, [&](const auto& entry) { return entry.second == bundleID; });
}

} // namespace vesk
