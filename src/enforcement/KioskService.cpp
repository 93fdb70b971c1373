// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/KioskService.h"

#include "platform/PresentationOptionsControlling.h"

#include <QStringList>

#include <utility>

namespace vesk {

// Walks the table in its fixed order, so names always appear in that order whatever the bit order.
// Bits no entry covers are gathered into one rawValue part.
QString KioskService::optionsText(int options)
{
    using namespace platform;
    static const std::pair<int, const char*> names[] = {
        {PresentationAutoHideDock, "autoHideDock"},
        {PresentationHideDock, "hideDock"},
        {PresentationAutoHideMenuBar, "autoHideMenuBar"},
        {PresentationHideMenuBar, "hideMenuBar"},
        {PresentationDisableAppleMenu, "disableAppleMenu"},
        {PresentationDisableProcessSwitching, "disableProcessSwitching"},
        {PresentationDisableForceQuit, "disableForceQuit"},
        {PresentationDisableSessionTermination, "disableSessionTermination"},
        {PresentationDisableHideApplication, "disableHideApplication"},
    };
    QStringList parts;
    int known = 0;
    for (const auto& [bit, name] : names) {
        // known collects every named bit, set or not, so the leftover mask is computed once after
        // the loop.
        known |= bit;
        if (options & bit)
            parts.append(QString::fromLatin1(name));
    }
    // Example: hideDock plus a bit outside the table gives "[hideDock, rawValue(n)]", where n
    // holds the unnamed bits; 0 gives "[]".
    if (const int unknown = options & ~known)
        parts.append(QStringLiteral("rawValue(%1)").arg(unknown));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

KioskService::KioskService(platform::PresentationOptionsControlling& presentationOptions)
    : presentationOptions_(presentationOptions)
{
}

void KioskService::activate()
{
    // The current options are read only for this log line and are not saved, so deactivate cannot
    // bring them back.
    logger_.log(VeskLogLevel::info, QStringLiteral("Activating kiosk mode (current options: %1)")
                                        .arg(optionsText(presentationOptions_.presentationOptions())));
    // The options are replaced wholesale, not added to whatever was set.
    presentationOptions_.setPresentationOptions(sessionPresentationOptions);
    logger_.log(VeskLogLevel::info,
                QStringLiteral("Kiosk mode activated — options: ") + optionsText(sessionPresentationOptions));
}

void KioskService::deactivate()
{
    // Always zero, whatever was set before activate and whether or not activate ran.
    presentationOptions_.setPresentationOptions(0);
    logger_.log(VeskLogLevel::info, QStringLiteral("Kiosk mode deactivated — presentationOptions reset to default []"));
}

} // namespace vesk
