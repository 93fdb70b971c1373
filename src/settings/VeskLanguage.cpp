// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/VeskLanguage.h"

namespace vesk {

// The set is built once, on the first call, and every later caller shares it.
const QSet<QString>& supportedLanguageCodes()
{
    static const QSet<QString> codes{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("it"),
                                     QStringLiteral("fr"), QStringLiteral("es")};
    return codes;
}

namespace {

std::optional<QString> languageCode(const QString& identifier)
{
    const QLocale locale(identifier);
    // An identifier whose language comes out as C or AnyLanguage gives no code, so the loop below
    // skips it instead of matching on it.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return std::nullopt;
    return QLocale::languageToCode(locale.language());
}

} // namespace

QLocale resolvedLocale(VeskLanguage language, const QStringList& preferredLanguages)
{
    if (language != VeskLanguage::system)
        return QLocale(toRaw(language));
    // Preference order decides: ["ja-JP", "fr-CA", "de"] gives "fr", because ja is not supported
    // and fr comes before de.
    for (const QString& identifier : preferredLanguages) {
        const std::optional<QString> code = languageCode(identifier);
        if (code && supportedLanguageCodes().contains(*code))
            return QLocale(*code);
    }
    // An empty list, or one with no supported language, ends here.
    return QLocale(QStringLiteral("en"));
}

} // namespace vesk
