// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedback/BugReport.h"

#include <QStringList>

namespace vesk {

bool BugReport::isValid() const
{
    // Trimming first makes text of only blanks count as empty, so a title of "   " is invalid and
    // the form model's sendReport sends nothing.
    return !title.trimmed().isEmpty() && !description.trimmed().isEmpty();
}

std::optional<QString> BugReport::trimmedContactEmail() const
{
    if (!contactEmail)
        return std::nullopt;
    QString trimmed = contactEmail->trimmed();
    // A field of only spaces gives no address, so neither the wire nor the exported text carries
    // an empty "Kontakt" line.
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString BugReport::plainTextBody() const
{
    // The lines run in this order: the description, a blank line, a dash separator, the category,
    // an optional contact line, then the version, system, monitor and time lines.
    QStringList lines{description.trimmed(), QString(), QStringLiteral("—"),
                      QStringLiteral("Kategorie: ") + label(category)};
    if (const std::optional<QString> contact = trimmedContactEmail())
        lines << QStringLiteral("Kontakt: ") + *contact;
    lines << QStringLiteral("App-Version: %1 (%2)").arg(metadata.appVersion, metadata.build)
          << QStringLiteral("macOS: ") + metadata.osVersion
          << QStringLiteral("Monitore: ") + QString::number(metadata.monitorCount)
          << QStringLiteral("Zeitpunkt: ") + reportTimestampText(metadata.timestamp);
    return lines.join(QLatin1Char('\n'));
}

QString reportTimestampText(const QDateTime& timestamp)
{
    // Converting to UTC before formatting is what makes Qt::ISODate end in Z rather than an
    // offset.
    return timestamp.toUTC().toString(Qt::ISODate);
}

} // namespace vesk
