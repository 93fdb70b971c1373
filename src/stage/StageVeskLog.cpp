// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskLog.h"

#include "core/TextFormat.h"
#include "logging/VeskLogger.h"

#include <QStringList>

namespace vesk {

void logStage(VeskLogLevel level, const QString& message)
{
    // Created on the first call and shared by all later ones.
    static const VeskLogger logger(QStringLiteral("StageVeskService"));
    logger.log(level, QStringLiteral("[StageVeskService] ") + message);
}

QString screenText(std::optional<StageVeskScreenID> screen)
{
    // The raw value is printed as a decimal number.
    return screen ? QString::number(screen->rawValue) : QStringLiteral("none");
}

QString listText(const std::set<QString>& items)
{
    return arrayText(QStringList(items.begin(), items.end()));
}

} // namespace vesk
