#include "views/result_grid.h"

#include "analysis/result_query.h"
#include "analysis/result_set_model.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ovl {

namespace {

constexpr int StatusTextRole = Qt::UserRole + 2;

QString cellText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'f', 2);
    return v.toString();
}

// Filters on the shown text of every column that has a filter text.
class FilterModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    std::vector<QString> filters;
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        for (size_t c = 0; c < filters.size(); ++c) {
            if (filters[c].isEmpty())
                continue;
            const QString shown = sourceModel()->index(row, int(c), parent).data().toString();
            if (!shown.contains(filters[c], Qt::CaseInsensitive))
                return false;
        }
        return true;
    }
};

// Bold on the selected and hovered row; font colour by the row's status.
class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(ResultGridModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool highlighted = option->state & (QStyle::State_Selected | QStyle::State_MouseOver |
                                                  QStyle::State_HasFocus);
        option->font.setBold(highlighted);
        const QVariant status = index.data(StatusTextRole);
        const QColor c = CellFontColour(index.data(ResultGridModel::RawTextRole).toString(), status.isValid(),
                                        status.toString(), highlighted, m_model->statusColours);
        if (c.isValid()) {
            option->palette.setColor(QPalette::Text, c);
            option->palette.setColor(QPalette::HighlightedText, c);
        }
    }

private:
    ResultGridModel *m_model;
};

} // namespace

// --- ResultGridModel ---

ResultGridModel::ResultGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void ResultGridModel::clear()
{
    beginResetModel();
    for (auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = nullptr;
    m_columns.clear();
    m_sourceColumns.clear();
    m_statusColumn = -1;
    m_viewId = -1;
    endResetModel();
}

void ResultGridModel::setSource(ResultSetModel *source, std::vector<GridColumn> columns, int viewId)
{
    clear();
    beginResetModel();
    m_source = source;
    m_columns = std::move(columns);
    m_viewId = viewId;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        m_sourceColumns.push_back(source ? source->fieldColumn(m_columns[i].field) : -1);
        if (m_statusColumn < 0 && m_columns[i].field == QLatin1String("HTTPSTATUS"))
            m_statusColumn = int(i);
    }
    if (source) {
        m_connections.push_back(connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                        &ResultGridModel::sourceAboutToInsert));
        m_connections.push_back(
            connect(source, &QAbstractItemModel::rowsInserted, this, &ResultGridModel::sourceInserted));
        m_connections.push_back(connect(source, &QAbstractItemModel::modelReset, this, [this] {
            // The query was opened again or closed: the field positions may have changed.
            beginResetModel();
            for (size_t i = 0; i < m_columns.size(); ++i)
                m_sourceColumns[i] = m_source ? m_source->fieldColumn(m_columns[i].field) : -1;
            endResetModel();
        }));
    }
    endResetModel();
}

void ResultGridModel::sourceAboutToInsert(const QModelIndex &, int first, int last)
{
    beginInsertRows({}, first, last);
}

void ResultGridModel::sourceInserted() { endInsertRows(); }

void ResultGridModel::refreshHeaders()
{
    if (!m_columns.empty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

QString ResultGridModel::rawText(int row, int column) const
{
    if (!m_source || column < 0 || column >= int(m_columns.size()) || m_sourceColumns[size_t(column)] < 0)
        return {};
    return cellText(m_source->data(m_source->index(row, m_sourceColumns[size_t(column)])));
}

QString ResultGridModel::fieldText(int row, const QString &fieldName) const
{
    return m_source ? cellText(m_source->value(row, fieldName)) : QString();
}

int ResultGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source || m_columns.empty() ? 0 : m_source->rowCount();
}

int ResultGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ResultGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return GridDisplayText(m_viewId, col, rawText(index.row(), col));
    case RawTextRole:
        return rawText(index.row(), col);
    case StatusTextRole:
        if (m_statusColumn < 0)
            return {};
        return rawText(index.row(), m_statusColumn);
    case Qt::ToolTipRole:
        return PlainTextToolTip(GridDisplayText(m_viewId, col, rawText(index.row(), col)));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[size_t(col)].alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].caption();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[size_t(section)].alignment | Qt::AlignVCenter);
    return {};
}

bool ResultGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_source && !m_columns.empty() && m_source->canFetchMore();
}

void ResultGridModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid() && m_source)
        m_source->fetchMore();
}

// --- TResultGrid ---

TResultGrid::TResultGrid(QWidget *parent)
    : QWidget(parent), m_model(new ResultGridModel(this)), m_filterModel(new FilterModel(this)),
      m_table(new QTableView(this)), m_filterRow(new QWidget(this))
{
    m_filterModel->setSourceModel(m_model);
    m_filterModel->setDynamicSortFilter(false);
    m_table->setModel(m_filterModel);
    m_table->setItemDelegate(new GridDelegate(m_model, m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSortingEnabled(false);   // the rows come sorted from the query
    m_table->setMouseTracking(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(20);
    m_table->setWordWrap(false);
    QHeaderView *h = m_table->horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    h->setHighlightSections(false);
    // Black header with white bold text; a palette, not a style sheet, keeps the sort mark.
    QPalette hp = h->palette();
    hp.setColor(QPalette::Button, Qt::black);
    hp.setColor(QPalette::Window, Qt::black);
    hp.setColor(QPalette::ButtonText, Qt::white);
    hp.setColor(QPalette::WindowText, Qt::white);
    h->setPalette(hp);
    QFont hf(QStringLiteral("Tahoma"));
    hf.setPixelSize(11);
    hf.setBold(true);
    h->setFont(hf);
    QPalette pal = m_table->palette();
    pal.setColor(QPalette::Highlight, colourFromBGR(kGridSelectionColour));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    m_table->setPalette(pal);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    m_table->setFont(f);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_filterRow);
    lay->addWidget(m_table);
    m_filterRow->setFixedHeight(QLineEdit().sizeHint().height());

    connect(h, &QHeaderView::sectionClicked, this, &TResultGrid::headerClicked);
    connect(h, &QHeaderView::sectionResized, this, [this] { layoutFilterRow(); });
    connect(h, &QHeaderView::geometriesChanged, this, [this] { layoutFilterRow(); });
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutFilterRow(); });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        emit cellDoubleClicked(m_filterModel->mapToSource(i).row(), i.column());
    });
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &i) {
        emit cellSelected(m_filterModel->mapToSource(i).row(), i.column());
    });
}

void TResultGrid::showView(ResultSetModel *source, std::vector<GridColumn> columns, int viewId, int sortColumn,
                           bool descending)
{
    std::vector<int> widths;
    for (const auto &c : columns)
        widths.push_back(c.width);
    m_model->setSource(source, std::move(columns), viewId);
    rebuildFilterRow();
    QHeaderView *h = m_table->horizontalHeader();
    if (sortColumn >= 0 && sortColumn < m_model->columnCount())
        h->setSortIndicator(sortColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        h->setSortIndicator(-1, Qt::AscendingOrder);
    for (size_t i = 0; i < widths.size(); ++i)
        if (widths[i] > 0)
            m_table->setColumnWidth(int(i), widths[i]);
    m_table->scrollToTop();
}

void TResultGrid::clearGrid()
{
    m_model->clear();
    rebuildFilterRow();
}

void TResultGrid::autoFitColumns()
{
    const auto &cols = m_model->columns();
    QHeaderView *h = m_table->horizontalHeader();
    int total = 0;
    for (int c = 0; c < int(cols.size()); ++c) {
        if (cols[size_t(c)].width > 0)
            m_table->setColumnWidth(c, cols[size_t(c)].width);
        else
            m_table->resizeColumnToContents(c);
        // Crawled texts can be very long; a fitted column never takes more than the view.
        if (m_table->columnWidth(c) > 600)
            m_table->setColumnWidth(c, 600);
        total += m_table->columnWidth(c);
    }
    const int avail = m_table->viewport()->width();
    if (!cols.empty() && total < avail) {
        const int last = int(cols.size()) - 1;
        m_table->setColumnWidth(last, m_table->columnWidth(last) + avail - total);
    }
    h->setStretchLastSection(false);
    layoutFilterRow();
}

void TResultGrid::setFilterVisible(bool visible) { m_filterRow->setVisible(visible); }

QLineEdit *TResultGrid::filterEdit(int column) const
{
    return column >= 0 && column < int(m_filterEdits.size()) ? m_filterEdits[size_t(column)] : nullptr;
}

int TResultGrid::visibleRowCount() const { return m_filterModel->rowCount(); }

QString TResultGrid::selectedValue(const QString &fieldName) const
{
    const QModelIndex cur = m_table->currentIndex();
    if (!cur.isValid())
        return {};
    const int row = m_filterModel->mapToSource(cur).row();
    const auto &cols = m_model->columns();
    for (int c = 0; c < int(cols.size()); ++c)
        if (cols[size_t(c)].field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return m_model->rawText(row, c);
    return m_model->fieldText(row, fieldName);
}

void TResultGrid::rebuildFilterRow()
{
    for (QLineEdit *e : m_filterEdits)
        delete e;
    m_filterEdits.clear();
    auto *fm = static_cast<FilterModel *>(m_filterModel);
    fm->filters.assign(size_t(m_model->columnCount()), QString());
    fm->refilter();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        auto *e = new QLineEdit(m_filterRow);
        e->setClearButtonEnabled(true);
        e->setObjectName(QStringLiteral("filter%1").arg(c));
        connect(e, &QLineEdit::textChanged, this, [this] { applyFilters(); });
        e->show();
        m_filterEdits.push_back(e);
    }
    layoutFilterRow();
}

void TResultGrid::layoutFilterRow()
{
    QHeaderView *h = m_table->horizontalHeader();
    const int x0 = m_table->viewport()->mapTo(this, QPoint(0, 0)).x();
    for (int c = 0; c < int(m_filterEdits.size()); ++c)
        m_filterEdits[size_t(c)]->setGeometry(x0 + h->sectionViewportPosition(c), 0, h->sectionSize(c),
                                              m_filterRow->height());
}

void TResultGrid::applyFilters()
{
    auto *fm = static_cast<FilterModel *>(m_filterModel);
    fm->filters.resize(m_filterEdits.size());
    for (size_t c = 0; c < m_filterEdits.size(); ++c)
        fm->filters[c] = m_filterEdits[c]->text();
    fm->refilter();
}

} // namespace ovl
