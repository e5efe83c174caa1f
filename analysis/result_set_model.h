#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace ovl {

class TResultQuery;

// The rows of an open TResultQuery as a table for the result grids: one column per
// field of the statement (header: the field name), rows read from the cursor on
// demand, a batch at a time, so a view over a large crawl opens at once. The model
// follows its query: opening it starts a fresh table, closing it empties the table.
// Cells are read-only; values keep their database type (NULL is an invalid QVariant).
class ResultSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ResultSetModel(QObject *parent = nullptr);

    // The query whose rows the model shows (nullptr: none).
    void setQuery(TResultQuery *query);
    TResultQuery *query() const { return m_query; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    // Reads the rest of the cursor (for export and printing).
    void fetchAll();
    // Field names of the statement, in column order.
    QStringList fieldNames() const { return m_fields; }
    // Column of the field (any letter case); -1 when the statement has none.
    int fieldColumn(const QString &name) const;
    // The value of a row's field by name (the selected row's "URL", "ID", ...).
    QVariant value(int row, const QString &fieldName) const;

    // The database error that ended the reading of rows early; empty when none.
    QString lastError() const { return m_lastError; }

    // Rows read per fetchMore().
    int batchSize() const { return m_batch; }
    void setBatchSize(int rows) { m_batch = rows > 0 ? rows : 1; }

private:
    void queryOpened();
    void queryClosed();

    QPointer<TResultQuery> m_query;
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    QString m_lastError;
    bool m_atEnd = true;
    int m_batch = 256;
};

} // namespace ovl
