// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/XdgLocale.h"

namespace vesk::platform {

XdgLocale XdgLocale::parse(const QString& text)
{
    // "C", "C.UTF-8" and "POSIX" give an empty language, which keySuffixes turns into no suffixes.
    QString rest = text.trimmed();
    if (rest.isEmpty() || rest == QStringLiteral("C") || rest.startsWith(QStringLiteral("C."))
        || rest == QStringLiteral("POSIX"))
        return {};
    XdgLocale locale;
    // The modifier is cut off first, so "sr_RS.UTF-8@latin" gives the modifier "latin", then
    // "sr_RS", the country "RS" and the language "sr".
    if (const qsizetype at = rest.indexOf(QLatin1Char('@')); at >= 0) {
        locale.modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0)
        rest.truncate(dot);
    if (const qsizetype underscore = rest.indexOf(QLatin1Char('_')); underscore >= 0) {
        locale.country = rest.mid(underscore + 1);
        rest.truncate(underscore);
    }
    locale.language = rest;
    // Text such as "_DE" or ".UTF-8" leaves no language and counts as no locale.
    if (locale.language.isEmpty())
        return {};
    return locale;
}

QStringList XdgLocale::keySuffixes() const
{
    if (language.isEmpty())
        return {};
    QStringList suffixes;
    const QString withCountry = language + QLatin1Char('_') + country;
    // For "sr_RS@latin" the order is "sr_RS@latin", "sr_RS", "sr@latin", "sr"; without a country
    // only the last two apply.
    if (!country.isEmpty() && !modifier.isEmpty())
        suffixes.append(withCountry + QLatin1Char('@') + modifier);
    if (!country.isEmpty())
        suffixes.append(withCountry);
    if (!modifier.isEmpty())
        suffixes.append(language + QLatin1Char('@') + modifier);
    suffixes.append(language);
    return suffixes;
}

} // namespace vesk::platform
