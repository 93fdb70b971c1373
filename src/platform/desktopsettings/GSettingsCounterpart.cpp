// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/GSettingsCounterpart.h"

#include "platform/desktopsettings/SettingsCounterparts.h"

#include <algorithm>

namespace vesk::platform {

namespace {

// Maps exactly "true" to "false"; every other text, "false" included, maps to "true".
QString negated(const QString& booleanText)
{
    return booleanText == QLatin1String("true") ? QStringLiteral("false") : QStringLiteral("true");
}

} // namespace

bool GSettingsCounterpart::isToggle() const
{
    // Only a single target whose blocking value is a GSettings boolean text counts; a keybinding
    // target blocked by "@as []", or two targets, does not.
    return targets.size() == 1
           && (targets.front().blockingValue == QLatin1String("true")
               || targets.front().blockingValue == QLatin1String("false"));
}

QString GSettingsCounterpart::toggleValue(bool defaultsValue) const
{
    const QString& blocking = targets.front().blockingValue;
    // Needs at least one target, as front() is read. When the defaults value equals blockingBool,
    // the blocking text is written as it stands, otherwise its negation: with blockingBool true
    // and blocking "false", true gives "false" and false gives "true".
    return defaultsValue == blockingBool ? blocking : negated(blocking);
}

std::vector<GSettingsKey> GSettingsCounterpart::knownKeys(const QString& domain, const QString& defaultsKey)
{
    std::vector<GSettingsKey> keys;
    // The families are walked in this fixed order, so the keys come out in first-seen order.
    for (const auto family : {GSettingsDesktopFamily::gnome, GSettingsDesktopFamily::budgie,
                              GSettingsDesktopFamily::cinnamon, GSettingsDesktopFamily::mate}) {
        for (const GSettingsCounterpart& counterpart : SettingsCounterparts::gsettings(family)) {
            if (counterpart.domain != domain || counterpart.defaultsKey != defaultsKey)
                continue;
            for (const Target& target : counterpart.targets) {
                // Several families can put the same GSettings key behind one defaults key; each
                // key is listed once.
                if (std::find(keys.begin(), keys.end(), target.key) == keys.end())
                    keys.push_back(target.key);
            }
        }
    }
    return keys;
}

} // namespace vesk::platform
