#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

namespace ovl {

namespace db {
class Query;
}
class TResultQuery;

// How a column filter compares a row's value with the filter text. Text compares
// ignoring letter case; a number or date column compares as a number or date when the
// text reads as one in the chosen language (or plainly), else as text.
enum class FilterOperation {
    StartsWith,
    EndsWith,
    Contains,
    NotContains,
    Equal,
    NotEqual,
    LargerOrEqual,
    SmallerOrEqual,
};

struct ColumnFilter
{
    QString field;                                  // an output column of the statement
    FilterOperation operation = FilterOperation::Contains;
    QString value;                                  // empty: the filter takes no part
    bool operator==(const ColumnFilter &) const = default;
};

// The rows of an open TResultQuery as a table for the result grids and for whatever
// reads a view's rows (reports, exports). One column per field of the statement
// (header: the field name).
//
// The model knows its size: when the query opens it counts the rows, and it reads the
// rows in windows around the ones asked for, each window at most batchSize() rows,
// through statements of its own in the query's snapshot, so a view over a very large
// crawl opens at once, its scroll bar spans every row, and a jump to the end reads only
// the rows at the end. A bounded number of windows stays in memory.
//
// Column filters become conditions of the statement with the filter texts as bound
// parameters, so they cover every row of the view, not only rows already read.
// Cells are read-only; values keep their database type (NULL is an invalid QVariant).
class ResultSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ResultSetModel(QObject *parent = nullptr);
    ~ResultSetModel() override;

    // The query whose rows the model shows (nullptr: none). Filters stay as they are.
    void setQuery(TResultQuery *query);
    TResultQuery *query() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Rows of the statement without the filters (rowCount() is the filtered count).
    qint64 totalRowCount() const { return m_total; }

    // Replaces the column filters (an empty list: none) and counts again. Filters on a
    // field the statement lacks are left out. They also apply to a query opened later
    // (a new sort of the same view). False when the engine refused the statement
    // (lastError() tells why; the model is then empty).
    bool setFilters(std::vector<ColumnFilter> filters);
    const std::vector<ColumnFilter> &filters() const { return m_filters; }
    bool isFiltered() const;

    // Makes every row stay in memory once read, and reads them all (for export and
    // printing, which go through every row anyway).
    void fetchAll();
    // Field names of the statement, in column order.
    QStringList fieldNames() const { return m_fields; }
    // Column of the field (any letter case); -1 when the statement has none.
    int fieldColumn(const QString &name) const;
    // The value of a row's field by name (the selected row's "URL", "ID", ...).
    QVariant value(int row, const QString &fieldName) const;
    // The value of a row's column (invalid out of range).
    QVariant value(int row, int column) const;

    // The database error that ended the reading of rows; empty when none.
    QString lastError() const { return m_lastError; }

    // Rows read per window.
    int batchSize() const { return m_batch; }
    void setBatchSize(int rows) { m_batch = rows > 0 ? rows : 1; }
    // Windows kept in memory (the least useful ones go first).
    void setWindowLimit(int windows) { m_windowLimit = windows > 1 ? windows : 2; }
    // Statements the model ran to read rows (count statements not included).
    int windowReads() const { return m_windowReads; }

    // The statements the model runs, for the open query and the filters (tests and
    // diagnostics); empty when closed.
    QString countStatement() const;
    QString rowStatement() const;

    // Every row of the open query under the current filters and sort, for work that
    // reads them on a connection of its own (exports, printing): the statement, its
    // bound values and the statement's field types. Empty sql when closed.
    struct Statement
    {
        QString sql;
        std::vector<std::pair<QString, QVariant>> params;
        std::vector<QMetaType::Type> types;
    };
    Statement allRowsStatement() const;

signals:
    // The filtered row count changed (a filter, an open or a close).
    void rowCountChanged();

private:
    struct Reader;
    void queryOpened();
    void queryAboutToClose();
    void queryClosed();
    void dropReader();
    bool recount();
    qint64 plainCount();
    QString whereClause() const;
    void bindFilters(db::Query &query) const;
    void selectActiveFilters();
    const std::vector<QVariant> *row(int r) const;
    bool readWindow(qint64 window) const;
    void evict(qint64 keep) const;

    QPointer<TResultQuery> m_query;
    QStringList m_fields;
    std::vector<QMetaType::Type> m_types;
    QString m_select;        // the statement without its sort
    QString m_order;         // " ORDER BY ..." or empty
    std::vector<ColumnFilter> m_filters;
    std::vector<ColumnFilter> m_activeFilters;   // the filters on fields the statement has
    qint64 m_total = 0;
    qint64 m_count = 0;
    int m_batch = 256;
    int m_windowLimit = 64;

    mutable std::unique_ptr<Reader> m_reader;
    mutable std::map<qint64, std::vector<std::vector<QVariant>>> m_windows;
    mutable QString m_lastError;
    mutable bool m_keepAll = false;
    mutable int m_windowReads = 0;
};

} // namespace ovl
