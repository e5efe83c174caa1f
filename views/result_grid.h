#pragma once
// A result grid of the view area: the rows of the data module's result query under
// the columns that the open view defines.
#include "analysis/result_set_model.h"
#include "views/grid_display.h"
#include "views/view_definitions.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <vector>

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace ovl {

class ResultSetModel;

// A stored value as a grid cell writes it before the view's display rules: numbers
// with the chosen language's separators, dates in its short form, NULL empty.
QString LocalCellText(const QVariant &value);

// The view's columns over the query's table: display texts and colours of the grid
// rules, numbers and dates in the chosen language, the cell's whole text as a plain
// tooltip. The row count is the source's (every row of the view); rows are read when
// they are shown.
class ResultGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ResultGridModel(QObject *parent = nullptr);

    // Binds the source and the columns; viewId picks the display rules.
    void setSource(ResultSetModel *source, std::vector<GridColumn> columns, int viewId);
    void clear();

    const std::vector<GridColumn> &columns() const { return m_columns; }
    int viewId() const { return m_viewId; }
    // The stored text of a cell (before the display rules).
    QString rawText(int row, int column) const;
    // The text of a cell as shown before the view's display rules: numbers with the
    // chosen language's separators, dates in its short date-time form.
    QString localText(int row, int column) const;
    ResultSetModel *source() const { return m_source; }
    // The text of any field of the statement in a row, shown or not (empty when the
    // statement has no such field).
    QString fieldText(int row, const QString &fieldName) const;
    // Re-reads the header captions (language switch).
    void refreshHeaders();

    StatusColours statusColours;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Role holding the raw text of a cell.
    static constexpr int RawTextRole = Qt::UserRole + 1;

private:
    QPointer<ResultSetModel> m_source;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_sourceColumns;   // per grid column; -1: the statement lacks the field
    int m_statusColumn = -1;            // grid column of the first HTTPSTATUS field
    int m_viewId = -1;
    std::vector<QMetaObject::Connection> m_connections;
};

// The grid widget: a table with the column headers, a filter row above them (per
// column an operation and a text, applied by the database to every row of the view),
// the sort mark on the view's sort column, and a click on a header that asks for a new
// sort. A new sort of the same view keeps the filters.
class TResultGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TResultGrid(QWidget *parent = nullptr);

    ResultGridModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }

    // Columns and rows of a view; sortColumn -1: no sort mark.
    void showView(ResultSetModel *source, std::vector<GridColumn> columns, int viewId, int sortColumn,
                  bool descending);
    // Removes columns, rows and filter texts.
    void clearGrid();
    // Fits the columns to their contents (fixed widths stay), stretching the last
    // column when they are narrower than the grid.
    void autoFitColumns();
    void setFilterVisible(bool visible);
    QLineEdit *filterEdit(int column) const;
    QToolButton *filterButton(int column) const;
    // Sets a column's filter and applies the filters at once (typing applies them
    // after a short pause).
    void setFilter(int column, FilterOperation operation, const QString &text);
    FilterOperation filterOperation(int column) const;
    // Applies what the filter row holds now.
    void applyFilters();
    // Visible (filtered) row count.
    int visibleRowCount() const;
    // The raw text of a visible row's field by name, as the URL commands read it; a
    // field of the statement that no column shows counts too.
    QString selectedValue(const QString &fieldName) const;

signals:
    // A click on the header of column (grid column index).
    void headerClicked(int column);
    // A row was selected / double-clicked.
    void cellSelected(int row, int column);
    void cellDoubleClicked(int row, int column);
    // The rows shown changed: a filter was applied, or the view opened or closed.
    void rowCountChanged();

protected:
    bool event(QEvent *e) override;

private:
    void rebuildFilterRow();
    void layoutFilterRow();
    void updateFilterButton(int column);
    QStringList filterWords() const;

    ResultGridModel *m_model;
    QTableView *m_table;
    QWidget *m_filterRow;
    QTimer *m_filterDelay;
    std::vector<QLineEdit *> m_filterEdits;
    std::vector<QToolButton *> m_filterButtons;
    std::vector<FilterOperation> m_filterOps;
    int m_filterView = -1;   // the view whose filters the row holds
};

} // namespace ovl
