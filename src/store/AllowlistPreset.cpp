// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/AllowlistPreset.h"

#include "store/ColumnReader.h"

namespace vesk {

const std::vector<ModelColumn>& AllowlistPreset::columns()
{
    // The column order here is the order of toColumns' values and of the indexes read in
    // fromColumns; all three must change together.
    static const std::vector<ModelColumn> columns{
        {"id", "TEXT"},
        {"name", "TEXT"},
        {"appBundleIDs", "TEXT"},
        {"createdAt", "TEXT"},
    };
    return columns;
}

QVariantList AllowlistPreset::toColumns() const
{
    // The identifier, list and date are encoded into storable values in the column order.
    return {encodeUuid(id), name, encodeList(appBundleIDs), encodeDate(createdAt)};
}

StoreResult<AllowlistPreset> AllowlistPreset::fromColumns(const QVariantList& values)
{
    ColumnReader reader(tableName(), columns(), values);
    AllowlistPreset preset;
    preset.id = reader.uuid(0);
    preset.name = reader.text(1);
    preset.appBundleIDs = reader.list(2);
    preset.createdAt = reader.date(3);
    // All four columns are read before the check, and a single reader error turns the whole row
    // into a failure.
    if (reader.error())
        return *reader.error();
    return preset;
}

} // namespace vesk
