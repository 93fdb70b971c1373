// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ColumnReader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vesk {

// Keeps `columns` by reference, so the vector must outlive the reader; the callers shown pass a
// function-local static. `values` is copied into the reader.
ColumnReader::ColumnReader(const char* table, const std::vector<ModelColumn>& columns, const QVariantList& values)
    : table_(table)
    , columns_(columns)
    , values_(values)
{
}

const QVariant& ColumnReader::at(int column)
{
    // Shared empty value for an index past the row's end. isNull treats it as NULL, so a short row
    // reads as NULL columns instead of indexing past the list.
    static const QVariant missing;
    return column < values_.size() ? values_[column] : missing;
}

bool ColumnReader::isNull(int column)
{
    // A missing column (invalid) and an SQL NULL (valid but null) are both NULL here.
    return !at(column).isValid() || at(column).isNull();
}

void ColumnReader::fail(int column, const QString& stored)
{
    // Only the first failure is kept, so the message names the first bad column even when later
    // reads fail too.
    if (error_)
        return;
    // Indexes `columns_` with the same column number, so `column` must be a declared column even
    // when the row is shorter.
    error_ = StoreError{QStringLiteral("The data couldn't be read because it isn't in the correct format — "
                                       "table=%1, column=%2, value=%3")
                            .arg(QString::fromUtf8(table_), QString::fromUtf8(columns_[column].name), stored)};
}

QUuid ColumnReader::uuid(int column)
{
    if (isNull(column)) {
        fail(column, QStringLiteral("NULL"));
        return {};
    }
    const QString stored = at(column).toString();
    const QUuid id = QUuid::fromString(stored);
    // fromString gives a null id both for text it cannot parse and for the text of a null id
    // itself. Only the first case is a failure.
    if (id.isNull() && stored != QUuid().toString(QUuid::WithoutBraces))
        fail(column, stored);
    return id;
}

QDateTime ColumnReader::date(int column)
{
    if (isNull(column)) {
        fail(column, QStringLiteral("NULL"));
        return {};
    }
    // Parsing uses the same ISO form with milliseconds that encodeDate writes. The result is
    // converted to UTC whatever offset the text carried.
    const QDateTime date = QDateTime::fromString(at(column).toString(), Qt::ISODateWithMs);
    if (!date.isValid())
        fail(column, at(column).toString());
    return date.toUTC();
}

std::optional<QDateTime> ColumnReader::optionalDate(int column)
{
    // For this column NULL means absent, not a failure. Any other value must still parse as a
    // date.
    if (isNull(column))
        return std::nullopt;
    return date(column);
}

qint64 ColumnReader::integer(int column)
{
    bool converted = false;
    // Conversion also accepts numeric text, so "12" reads as 12, while "12abc" fails and reads as
    // 0.
    const qint64 value = at(column).toLongLong(&converted);
    if (!converted)
        fail(column, at(column).toString());
    return value;
}

bool ColumnReader::boolean(int column)
{
    // Any non-zero value is true, e.g. 2. A value that fails to convert reads as false and records
    // the failure.
    return integer(column) != 0;
}

QString ColumnReader::text(int column)
{
    if (isNull(column))
        fail(column, QStringLiteral("NULL"));
    return at(column).toString();
}

std::optional<QString> ColumnReader::optionalText(int column)
{
    if (isNull(column))
        return std::nullopt;
    return at(column).toString();
}

QStringList ColumnReader::list(int column)
{
    const QString stored = at(column).toString();
    QJsonParseError parseError;
    // NULL reads as empty text, which is not valid JSON, so a NULL list column is a failure. The
    // text "[]" gives an empty list without one.
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        fail(column, stored);
        return {};
    }
    QStringList list;
    for (const QJsonValue& element : document.array()) {
        // One non-text element such as `["a",1]` rejects the whole list.
        if (!element.isString()) {
            fail(column, stored);
            return {};
        }
        list.append(element.toString());
    }
    return list;
}

} // namespace vesk
