// SPDX-License-Identifier: GPL-3.0-or-later
#include "analytics/client/ClientIdentity.h"

#include <QCryptographicHash>

namespace vesk::telemetry {

QString userHash(const QString& userIdentifier, const QString& salt)
{
    // The two texts are joined before hashing, so ("ab", "c") and ("a", "bc") hash alike.
    const QByteArray digest = QCryptographicHash::hash((userIdentifier + salt).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

QString clientSuiteName(const QString& appID)
{
    // Hashed with an empty salt, and only the first 12 hexadecimal digits are kept.
    return QStringLiteral("com.telemetry.") + userHash(appID, QString()).left(12);
}

} // namespace vesk::telemetry
