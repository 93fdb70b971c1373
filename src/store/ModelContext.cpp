// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ModelContext.h"

#include "logging/VeskLogger.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace vesk {

namespace {

// Wraps a table or column name in double quotes so SQLite reads it as an identifier and not as a
// keyword.
QString quoted(const char* name)
{
    return QLatin1Char('"') + QString::fromUtf8(name) + QLatin1Char('"');
}

// Keeps the order of `columns`: columns id and startedAt give "id", "startedAt". selectRows and
// the INSERT in writeAll rely on this order to match the values they read or bind.
QString columnList(const std::vector<ModelColumn>& columns)
{
    QStringList names;
    for (const ModelColumn& column : columns)
        names.append(quoted(column.name));
    return names.join(QStringLiteral(", "));
}

// Turns the driver's last error on the query into a StoreError that carries its text.
StoreError queryError(const QSqlQuery& query)
{
    return StoreError{query.lastError().text()};
}

} // namespace

// Takes the name of a connection already registered with QSqlDatabase. The context only looks it
// up by name for each query and never opens or closes it.
ModelContext::ModelContext(QString connectionName) : connectionName_(std::move(connectionName))
{
}

// Without an injector every operation runs. With one, its answer decides, so a test can fail
// fetches and saves separately.
std::optional<StoreError> ModelContext::injectedFault(StoreOperation operation) const
{
    return faultInjector_ ? faultInjector_(operation) : std::nullopt;
}

void ModelContext::warnUnreadableRow(const char* table, const std::vector<ModelColumn>& columns, const StoredRow& row,
                                     const StoreError& error)
{
    // The key is the pair (table, pk), so the same damaged row met by repeated fetches is logged
    // once; emplace's second is false when the pair is already there.
    if (!reportedUnreadableRows_.emplace(QString::fromUtf8(table), row.rowId).second)
        return;
    // A column named "id" names the record in the log. When the model has no such column the text
    // stays "none", and a SQL NULL in it shows as "NULL".
    QString id = QStringLiteral("none");
    for (size_t column = 0; column < columns.size(); ++column) {
        if (qstrcmp(columns[column].name, "id") == 0) {
            const QVariant& value = row.columns.value(static_cast<qsizetype>(column));
            id = value.isNull() ? QStringLiteral("NULL") : value.toString();
        }
    }
    VeskLogger(QStringLiteral("ModelContext"))
        .log(VeskLogLevel::warning, QStringLiteral("Skipped an unreadable %1 record — id=%2, pk=%3, reason=%4")
                                        .arg(QString::fromUtf8(table), id)
                                        .arg(row.rowId)
                                        .arg(error.description));
}

// The handler sees the error of every failed save, injected or from the database, and save's
// caller gets the same error back.
StoreResult<> ModelContext::failedSave(StoreError error)
{
    if (saveFailureHandler_)
        saveFailureHandler_(error);
    return error;
}

StoreResult<std::vector<ModelContext::StoredRow>>
ModelContext::selectRows(const char* table, const std::vector<ModelColumn>& columns) const
{
    // Passing false looks the connection up without opening it.
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.setForwardOnly(true);
    // pk is selected first, so value 0 is the row id and attribute i is at i + 1. ORDER BY pk
    // gives the store's order, which fetch keeps when no sort is asked.
    if (!query.exec(QStringLiteral("SELECT pk, %1 FROM %2 ORDER BY pk").arg(columnList(columns), quoted(table))))
        return queryError(query);
    std::vector<StoredRow> rows;
    while (query.next()) {
        StoredRow row{query.value(0).toLongLong(), {}};
        for (int column = 0; column < static_cast<int>(columns.size()); ++column)
            row.columns.append(query.value(column + 1));
        rows.push_back(std::move(row));
    }
    // next() returns false both at the end and on a failure part way through; a valid lastError
    // tells these apart so that a partial list is not returned as complete.
    if (query.lastError().isValid())
        return queryError(query);
    return rows;
}

StoreResult<std::vector<qint64>> ModelContext::writeAll(const std::vector<RowWrite>& writes)
{
    QSqlDatabase database = QSqlDatabase::database(connectionName_, false);
    // All writes of one save share one transaction, so either all of them land or none do.
    if (!database.transaction())
        return StoreError{database.lastError().text()};

    std::vector<qint64> rowIds;
    for (const RowWrite& write : writes) {
        QSqlQuery query(database);
        QStringList placeholders;
        QStringList assignments;
        for (const ModelColumn& column : *write.columns) {
            placeholders.append(QStringLiteral("?"));
            assignments.append(quoted(column.name) + QStringLiteral(" = ?"));
        }
        // A rowId of 0 means never saved, so INSERT lets SQLite choose pk. Otherwise every column
        // of that row is updated: columns a and b with rowId 7 give UPDATE "T" SET "a" = ?, "b" =
        // ? WHERE pk = ?, bound to a, b, 7.
        const QString sql = write.rowId == 0 ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                   .arg(quoted(write.table), columnList(*write.columns),
                                                        placeholders.join(QStringLiteral(", ")))
                                             : QStringLiteral("UPDATE %1 SET %2 WHERE pk = ?")
                                                   .arg(quoted(write.table), assignments.join(QStringLiteral(", ")));
        query.prepare(sql);
        // Binding is by position, so values must come in the order of write.columns, as toColumns
        // gives them.
        for (const QVariant& value : write.values)
            query.addBindValue(value);
        if (write.rowId != 0)
            query.addBindValue(write.rowId);
        // The first failed statement rolls back the earlier writes of this save, and no row ids
        // are returned.
        if (!query.exec()) {
            const StoreError error = queryError(query);
            database.rollback();
            return error;
        }
        // rowIds runs parallel to writes: an insert yields its new pk, and an update keeps its
        // own.
        rowIds.push_back(write.rowId == 0 ? query.lastInsertId().toLongLong() : write.rowId);
    }
    // The rollback after a failed commit leaves the connection outside any transaction for the
    // next save.
    if (!database.commit()) {
        const StoreError error{database.lastError().text()};
        database.rollback();
        return error;
    }
    return rowIds;
}

int ModelContext::busyTimeout() const
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    return query.exec(QStringLiteral("PRAGMA busy_timeout")) && query.next() ? query.value(0).toInt() : 0;
}

StoreResult<> ModelContext::setBusyTimeout(int milliseconds)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    if (!query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds)))
        return StoreError{query.lastError().text()};
    return {};
}

StoreResult<> ModelContext::save()
{
    // An injected fault goes through failedSave, so the failure handler sees it too, and nothing
    // is written.
    if (auto fault = injectedFault(StoreOperation::save))
        return failedSave(*fault);

    std::vector<RowWrite> writes;
    // Collects one write per pending entry, registry by registry in tuple order. Each record's
    // type gives the table and the columns.
    std::apply(
        [&](auto&... registries) {
            auto collect = [&](auto& entries) {
                for (auto& entry : entries) {
                    if (isPending(entry)) {
                        using Record = typename std::decay_t<decltype(*entry.record)>;
                        writes.push_back(
                            RowWrite{Record::tableName(), &Record::columns(), entry.rowId, entry.record->toColumns()});
                    }
                }
            };
            (collect(registries), ...);
        },
        registries_);
    // With nothing pending no transaction is opened and saved is not emitted.
    if (writes.empty())
        return {};

    auto rowIds = writeAll(writes);
    // The entries are left untouched, so isPending still holds for them and the next save writes
    // them again.
    if (!rowIds)
        return failedSave(rowIds.error());

    // Mark what was written as saved, in the order it was collected.
    size_t next = 0;
    // Nothing changes the records between the two passes, and the walk order and the isPending
    // test are the same, so the nth pending entry here is writes[n] and rowIds[n].
    std::apply(
        [&](auto&... registries) {
            auto commit = [&](auto& entries) {
                for (auto& entry : entries) {
                    if (isPending(entry)) {
                        entry.rowId = rowIds.value()[next];
                        // Recording the written values makes the entry clean until its record
                        // changes again. This happens before saved is emitted, so listeners see no
                        // pending changes.
                        entry.savedColumns = writes[next].values;
                        ++next;
                    }
                }
            };
            (commit(registries), ...);
        },
        registries_);
    emit saved();
    return {};
}

bool ModelContext::hasChanges() const
{
    // An entry is pending when it was never saved or its current columns differ from the last
    // written ones. A single such entry makes the result true.
    bool pending = false;
    std::apply(
        [&](const auto&... registries) {
            auto scan = [&](const auto& entries) {
                for (const auto& entry : entries)
                    pending = pending || isPending(entry);
            };
            (scan(registries), ...);
        },
        registries_);
    return pending;
}

} // namespace vesk
