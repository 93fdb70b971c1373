// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Localizer.h"

#include <QTranslator>

#include <map>
#include <mutex>

namespace vesk {

namespace {

// Tables are loaded once per file and shared by every Localizer.
std::shared_ptr<const QTranslator> tableFor(const QLocale& locale, const QString& directory)
{
    // German and the C locale get no table: the German source texts are what they show, and
    // translate falls back to them.
    if (locale.language() == QLocale::German || locale.language() == QLocale::C)
        return nullptr;
    const QString name = QStringLiteral("vesk_") + QLocale::languageToCode(locale.language());

    // One cache for the whole program, keyed by directory and file name, so every Localizer of a
    // language shares one loaded table. The lock is held through the load, so two Localizers built
    // at once load a file only once.
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<const QTranslator>> tables;
    const std::lock_guard lock(mutex);
    const QString key = directory + QLatin1Char('/') + name;
    const auto found = tables.find(key);
    if (found != tables.end())
        return found->second;
    auto table = std::make_shared<QTranslator>();
    // A file that fails to load is cached as null too, so it is not tried again and hasTable()
    // stays false.
    std::shared_ptr<const QTranslator> loaded = table->load(name, directory) ? std::move(table) : nullptr;
    tables.emplace(key, loaded);
    return loaded;
}

QString withCount(QString text, int n, const QLocale& locale)
{
    // A negative n means the text has no count, so any "%n" is left as it stands.
    if (n < 0)
        return text;
    text.replace(QStringLiteral("%Ln"), locale.toString(n));
    text.replace(QStringLiteral("%n"), QString::number(n));
    return text;
}

} // namespace

Localizer::Localizer() : locale_(QLocale::German, QLocale::Germany)
{
}

Localizer::Localizer(const QLocale& locale, const QString& tableDirectory)
    : locale_(locale)
    , table_(tableFor(locale, tableDirectory))
{
}

QString Localizer::translate(const char* context, const char* sourceText, const char* disambiguation, int n) const
{
    QString text;
    if (table_)
        text = table_->translate(context, sourceText, disambiguation, n);
    // An empty result, from a text missing in the table or from having no table, shows the source
    // text, read as UTF-8.
    if (text.isEmpty())
        text = QString::fromUtf8(sourceText);
    return withCount(std::move(text), n, locale_);
}

} // namespace vesk
