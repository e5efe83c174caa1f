#include "analysis/result_set_model.h"

#include "analysis/result_query.h"
#include "platform/db/database.h"

namespace ovl {

ResultSetModel::ResultSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void ResultSetModel::setQuery(TResultQuery *query)
{
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (m_query) {
        connect(m_query, &TResultQuery::opened, this, &ResultSetModel::queryOpened);
        connect(m_query, &TResultQuery::closed, this, &ResultSetModel::queryClosed);
    }
    if (m_query && m_query->Active())
        queryOpened();
    else
        queryClosed();
}

void ResultSetModel::queryOpened()
{
    beginResetModel();
    m_rows.clear();
    m_fields.clear();
    const int n = m_query->fieldCount();
    for (int i = 0; i < n; ++i)
        m_fields << m_query->fieldName(i);
    m_atEnd = false;
    m_lastError.clear();
    endResetModel();
    // The first batch at once, so the grid shows rows and knows its columns.
    if (canFetchMore())
        fetchMore();
}

void ResultSetModel::queryClosed()
{
    beginResetModel();
    m_rows.clear();
    m_fields.clear();
    m_atEnd = true;
    endResetModel();
}

int ResultSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant ResultSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const size_t r = size_t(index.row()), c = size_t(index.column());
    if (r >= m_rows.size() || c >= m_rows[r].size())
        return {};
    return m_rows[r][c];
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_fields.size() ? QVariant(m_fields[section]) : QVariant();
    return section + 1;
}

bool ResultSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_atEnd && m_query && m_query->Active();
}

void ResultSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    std::vector<std::vector<QVariant>> batch;
    batch.reserve(size_t(m_batch));
    const int n = int(m_fields.size());
    try {
        while (int(batch.size()) < m_batch) {
            if (!m_query->next()) {
                m_atEnd = true;
                break;
            }
            std::vector<QVariant> row;
            row.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                row.push_back(m_query->value(i));
            batch.push_back(std::move(row));
        }
    } catch (const db::DbError &e) {
        // A grid asks for rows from inside its painting: keep what was read and stop.
        m_atEnd = true;
        m_lastError = e.message();
    }
    if (batch.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(batch.size()) - 1);
    for (auto &row : batch)
        m_rows.push_back(std::move(row));
    endInsertRows();
}

void ResultSetModel::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

int ResultSetModel::fieldColumn(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultSetModel::value(int row, const QString &fieldName) const
{
    const int c = fieldColumn(fieldName);
    if (c < 0 || row < 0 || size_t(row) >= m_rows.size())
        return {};
    return m_rows[size_t(row)][size_t(c)];
}

} // namespace ovl
