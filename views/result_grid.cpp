/*
 * Shows a result set in a filterable grid. ResultGridModel maps the chosen GridColumn list onto
 * the fields of a ResultSetModel. It serves raw text for the colour rules and URL commands, local
 * text for display, and the row's status for GridDelegate's font colour. TResultGrid lays a row of
 * operation buttons and filter edits over the header sections; their texts become ColumnFilter
 * entries handed to the source, which filters and resets, and the model follows that reset.
 * showView must run before the query opens, since it passes the filters the source applies then.
 */
#include "views/result_grid.h"

#include "crawler/crawl_types.h"
#include "analysis/result_query.h"
#include "analysis/result_set_model.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovl {

namespace {

// A role used only inside this file: the raw text of the row's status cell, or an invalid value
// when the view has no status column, which the delegate reads as having none.
constexpr int StatusTextRole = Qt::UserRole + 2;

// The stored value as plain text: what the colour rules and the URL commands read.
QString cellText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Two fixed decimals whatever the language, e.g. 3.14159 gives "3.14" and 2 gives "2.00";
        // dates use a fixed pattern, so this text does not depend on the locale.
        return QString::number(v.toDouble(), 'f', 2);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

// The value as the chosen language writes it.
QString localCellText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // The default QLocale: a double 0.5 reads "0.50" in an English locale and "0,50" in a German
    // one, and dates and times use the locale's short format.
    const QLocale l;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return l.toString(v.toDouble(), 'f', 2);
    case QMetaType::QDateTime:
        return l.toString(v.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QDate:
        return l.toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return l.toString(v.toTime(), QLocale::ShortFormat);
    default:
        return v.toString();
    }
}

// The filter operations in the order of the filter words; the ninth word clears.
constexpr FilterOperation kFilterOrder[] = {
    FilterOperation::StartsWith, FilterOperation::EndsWith,      FilterOperation::Contains,
    FilterOperation::NotContains, FilterOperation::Equal,        FilterOperation::NotEqual,
    FilterOperation::LargerOrEqual, FilterOperation::SmallerOrEqual,
};
const char *const kFilterMarks[] = {"a…", "…a", "∋", "∌", "=", "≠", "≥", "≤"};

int filterIndex(FilterOperation op)
{
    for (int i = 0; i < 8; ++i)
        if (kFilterOrder[i] == op)
            return i;
    // An operation missing from kFilterOrder falls back to index 2, the Contains entry, so a
    // button always gets a mark and a word.
    return 2;
}

// Bold on the selected and hovered row; font colour by the row's status.
class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(ResultGridModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Selected, hovered and focused cells all count as highlighted: they are drawn bold and
        // passed as such to CellFontColour, which hides a -1 against the selection colour.
        const bool highlighted = option->state & (QStyle::State_Selected | QStyle::State_MouseOver |
                                                  QStyle::State_HasFocus);
        option->font.setBold(highlighted);
        const QVariant status = index.data(StatusTextRole);
        QString cell = index.data(ResultGridModel::RawTextRole).toString();
        // A stored -1 is hidden, unless the cell says something else in its place (the
        // status of a link the crawl does not check: "not checked (ftp)").
        if (cell == QLatin1String("-1")) {
            const QString shown = index.data(Qt::DisplayRole).toString();
            if (!shown.isEmpty() && shown.at(0).isLetter())
                cell = shown;
        }
        // status.isValid() tells whether the view has a status column; see StatusTextRole.
        const QColor c = CellFontColour(cell, status.isValid(), status.toString(), highlighted, m_model->statusColours);
        if (c.isValid()) {
            // Both roles get the colour, so a selected row keeps its status colour; an invalid
            // colour leaves the palette as it is, whose highlighted text is white.
            option->palette.setColor(QPalette::Text, c);
            option->palette.setColor(QPalette::HighlightedText, c);
        }
    }

private:
    ResultGridModel *m_model;
};

} // namespace

QString LocalCellText(const QVariant &value) { return localCellText(value); }

// --- ResultGridModel ---

ResultGridModel::ResultGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void ResultGridModel::clear()
{
    // The connections to the old source are dropped inside the reset, so its later resets no
    // longer reach this model.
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
    // clear() does its own reset and empties the column maps first, so the push_back below starts
    // from an empty m_sourceColumns and the status search starts from -1.
    clear();
    beginResetModel();
    m_source = source;
    m_columns = std::move(columns);
    m_viewId = viewId;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // A field the source does not have maps to -1, and its cells read empty; the first
        // HTTPSTATUS column becomes the status column.
        m_sourceColumns.push_back(source ? source->fieldColumn(m_columns[i].field) : -1);
        if (m_statusColumn < 0 && m_columns[i].field == QLatin1String("HTTPSTATUS"))
            m_statusColumn = int(i);
    }
    if (source) {
        // The source's reset is mirrored in two halves: the model begins its reset when the source
        // starts, and remaps and ends it when the source is done. Both signals must come for every
        // reset.
        m_connections.push_back(connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                                        [this] { beginResetModel(); }));
        m_connections.push_back(connect(source, &QAbstractItemModel::modelReset, this, [this] {
            // The query was opened again, filtered or closed: the field positions may
            // have changed.
            for (size_t i = 0; i < m_columns.size(); ++i)
                m_sourceColumns[i] = m_source ? m_source->fieldColumn(m_columns[i].field) : -1;
            endResetModel();
        }));
    }
    endResetModel();
}

void ResultGridModel::refreshHeaders()
{
    // Tells the views to read every caption again; with no columns nothing is emitted.
    if (!m_columns.empty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

QString ResultGridModel::rawText(int row, int column) const
{
    // Empty for no source, for a column outside the list or for an unmapped field.
    if (!m_source || column < 0 || column >= int(m_columns.size()) || m_sourceColumns[size_t(column)] < 0)
        return {};
    return cellText(m_source->value(row, m_sourceColumns[size_t(column)]));
}

QString ResultGridModel::localText(int row, int column) const
{
    if (!m_source || column < 0 || column >= int(m_columns.size()) || m_sourceColumns[size_t(column)] < 0)
        return {};
    return localCellText(m_source->value(row, m_sourceColumns[size_t(column)]));
}

QString ResultGridModel::fieldText(int row, const QString &fieldName) const
{
    // Reads a field by name straight from the source, whether it is shown as a column or not; it
    // supplies the URL beside the status.
    return m_source ? cellText(m_source->value(row, fieldName)) : QString();
}

int ResultGridModel::rowCount(const QModelIndex &parent) const
{
    // No columns means no rows, even when the source has some.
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
        // The status column's text is built from its local text and the row's URL; every other
        // column goes through GridDisplayText with the view id. The tooltip uses the same texts.
        if (col == m_statusColumn)
            return StatusTextOfRow(localText(index.row(), col), fieldText(index.row(), QStringLiteral("URL")));
        return GridDisplayText(m_viewId, col, localText(index.row(), col));
    case RawTextRole:
        return rawText(index.row(), col);
    case StatusTextRole:
        if (m_statusColumn < 0)
            return {};
        return rawText(index.row(), m_statusColumn);
    case Qt::ToolTipRole:
        if (col == m_statusColumn)
            return PlainTextToolTip(
                StatusTextOfRow(localText(index.row(), col), fieldText(index.row(), QStringLiteral("URL"))));
        return PlainTextToolTip(GridDisplayText(m_viewId, col, localText(index.row(), col)));
    case Qt::TextAlignmentRole:
        // The column's own horizontal alignment, always centred vertically.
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

// --- TResultGrid ---

TResultGrid::TResultGrid(QWidget *parent)
    : QWidget(parent), m_model(new ResultGridModel(this)), m_table(new QTableView(this)),
      m_filterRow(new QWidget(this)), m_filterDelay(new QTimer(this))
{
    m_table->setModel(m_model);
    // Typing pauses before the database filters every row of the view again.
    m_filterDelay->setSingleShot(true);
    // textChanged restarts this single-shot timer, so the filters apply 300 ms after the last
    // keystroke.
    m_filterDelay->setInterval(300);
    connect(m_filterDelay, &QTimer::timeout, this, &TResultGrid::applyFilters);
    // rowCountChanged fires on every model reset: a new view, or a source that was filtered or
    // opened again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TResultGrid::rowCountChanged);
    m_table->setItemDelegate(new GridDelegate(m_model, m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSortingEnabled(false);   // the rows come sorted from the query
    m_table->setMouseTracking(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(20);
    // Every row has the same height: the table never measures rows it does not show.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fitting a column measures the rows on screen only, not a thousand rows read for it.
    m_table->verticalHeader()->setResizeContentsPrecision(0);
    m_table->horizontalHeader()->setResizeContentsPrecision(0);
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
    // This is the kGridSelectionColour that CellFontColour uses to hide -1 on a selected row, so
    // the two must stay the same value.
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
    // The filter row is as high as a line edit, and that height also caps the width of each
    // operation button.
    m_filterRow->setFixedHeight(QLineEdit().sizeHint().height());

    connect(h, &QHeaderView::sectionClicked, this, &TResultGrid::headerClicked);
    // A change to a section's size, to the header's geometry or to the horizontal scroll moves the
    // filter widgets, so each stays over its column.
    connect(h, &QHeaderView::sectionResized, this, [this] { layoutFilterRow(); });
    connect(h, &QHeaderView::geometriesChanged, this, [this] { layoutFilterRow(); });
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutFilterRow(); });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        emit cellDoubleClicked(i.row(), i.column());
    });
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &i) {
        emit cellSelected(i.row(), i.column());
    });
}

void TResultGrid::showView(ResultSetModel *source, std::vector<GridColumn> columns, int viewId, int sortColumn,
                           bool descending)
{
    // The widths are copied out first, because the column list is moved into the model below.
    std::vector<int> widths;
    for (const auto &c : columns)
        widths.push_back(c.width);
    // A new sort of the same view keeps its filters; another view starts without.
    std::vector<std::pair<FilterOperation, QString>> kept;
    // Only the same valid view keeps its filters: a view id of -1 never does. Each kept entry goes
    // to the column at the same position, so re-sorting a view with Contains "foo" in column 2
    // brings that filter back on column 2.
    if (viewId == m_filterView && viewId >= 0)
        for (size_t c = 0; c < m_filterEdits.size(); ++c)
            kept.emplace_back(m_filterOps[c], m_filterEdits[c]->text());
    m_model->setSource(source, std::move(columns), viewId);
    m_filterView = viewId;
    rebuildFilterRow();
    std::vector<ColumnFilter> filters;
    for (size_t c = 0; c < kept.size() && c < m_filterEdits.size(); ++c) {
        m_filterOps[c] = kept[c].first;
        // Signals are blocked so that restoring the text does not start the delay timer and filter
        // a second time.
        m_filterEdits[c]->blockSignals(true);
        m_filterEdits[c]->setText(kept[c].second);
        m_filterEdits[c]->blockSignals(false);
        updateFilterButton(int(c));
        // Only columns with text become filters; when nothing was kept, an empty list is still
        // passed to the source.
        if (!kept[c].second.isEmpty())
            filters.push_back({m_model->columns()[c].field, kept[c].first, kept[c].second});
    }
    // The query opens after this; the source applies the filters then.
    if (source)
        source->setFilters(std::move(filters));
    QHeaderView *h = m_table->horizontalHeader();
    // A sort column outside the column list clears the sort mark.
    if (sortColumn >= 0 && sortColumn < m_model->columnCount())
        h->setSortIndicator(sortColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        h->setSortIndicator(-1, Qt::AscendingOrder);
    // Widths of zero or less leave the column as it is; autoFitColumns sizes those.
    for (size_t i = 0; i < widths.size(); ++i)
        if (widths[i] > 0)
            m_table->setColumnWidth(int(i), widths[i]);
    m_table->scrollToTop();
}

void TResultGrid::clearGrid()
{
    // The filter texts stay until the next view shows: a new sort of the same view
    // takes them over.
    m_model->clear();
}

void TResultGrid::autoFitColumns()
{
    const auto &cols = m_model->columns();
    QHeaderView *h = m_table->horizontalHeader();
    int total = 0;
    // Measured over the first rows and the header, not over what happens to be on
    // screen: right after the grid is shown its viewport may not be laid out yet and
    // the view's own fit would see a row or none.
    const int measured = std::min(m_model->rowCount(), 100);
    for (int c = 0; c < int(cols.size()); ++c) {
        if (cols[size_t(c)].width > 0) {
            m_table->setColumnWidth(c, cols[size_t(c)].width);
        } else {
            // A visible header adds its own size hint, so a fitted column is never narrower than
            // its caption; a hidden header adds nothing. One pixel per cell is added for the grid
            // line when it is drawn.
            int width = h->isHidden() ? 0 : h->sectionSizeHint(c);
            for (int r = 0; r < measured; ++r)
                width = std::max(width, m_table->sizeHintForIndex(m_model->index(r, c)).width() +
                                            (m_table->showGrid() ? 1 : 0));
            m_table->setColumnWidth(c, std::max(width, h->minimumSectionSize()));
        }
        // Crawled texts can be very long; a fitted column never takes more than the view.
        if (m_table->columnWidth(c) > 600)
            m_table->setColumnWidth(c, 600);
        // The 600-pixel cap applies to widths given by the column as well, and total sums the
        // capped widths.
        total += m_table->columnWidth(c);
    }
    const int avail = m_table->viewport()->width();
    // Leftover space goes to the last column: columns totalling 500 pixels in an 800-pixel
    // viewport make the last one 300 pixels wider. Stretching is then switched off so the header
    // does not resize it again, and the filter row follows the new widths.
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

QToolButton *TResultGrid::filterButton(int column) const
{
    return column >= 0 && column < int(m_filterButtons.size()) ? m_filterButtons[size_t(column)] : nullptr;
}

int TResultGrid::visibleRowCount() const { return m_model->rowCount(); }

FilterOperation TResultGrid::filterOperation(int column) const
{
    // Contains for a column outside the filter row, the same operation a new filter row starts
    // with.
    return column >= 0 && column < int(m_filterOps.size()) ? m_filterOps[size_t(column)] : FilterOperation::Contains;
}

void TResultGrid::setFilter(int column, FilterOperation operation, const QString &text)
{
    if (column < 0 || column >= int(m_filterEdits.size()))
        return;
    // Unlike typing, this applies at once; the text is set with signals blocked, so the delay
    // timer does not run a second apply.
    m_filterOps[size_t(column)] = operation;
    updateFilterButton(column);
    m_filterEdits[size_t(column)]->blockSignals(true);
    m_filterEdits[size_t(column)]->setText(text);
    m_filterEdits[size_t(column)]->blockSignals(false);
    applyFilters();
}

QStringList TResultGrid::filterWords() const
{
    QStringList words = property("filterWords").toStringList();
    // The words come from the dynamic property filterWords: eight operations, then the word that
    // clears. A list of fewer than nine falls back to the English words.
    if (words.size() < 9)
        words = {QStringLiteral("Starts with"), QStringLiteral("Ends with"),    QStringLiteral("Contains"),
                 QStringLiteral("Not contains"), QStringLiteral("Equal"),      QStringLiteral("Not equal"),
                 QStringLiteral("Larger than"), QStringLiteral("Smaller than"), QStringLiteral("Clear")};
    return words;
}

void TResultGrid::updateFilterButton(int column)
{
    QToolButton *b = filterButton(column);
    if (!b)
        return;
    const int i = filterIndex(m_filterOps[size_t(column)]);
    b->setText(QString::fromUtf8(kFilterMarks[i]));
    b->setToolTip(filterWords().value(i));
}

bool TResultGrid::event(QEvent *e)
{
    // Any dynamic property change, such as a new filterWords list, refreshes every button's mark
    // and tooltip.
    if (e->type() == QEvent::DynamicPropertyChange)
        for (int c = 0; c < int(m_filterButtons.size()); ++c)
            updateFilterButton(c);
    return QWidget::event(e);
}

QString TResultGrid::selectedValue(const QString &fieldName) const
{
    const QModelIndex cur = m_table->currentIndex();
    if (!cur.isValid())
        return {};
    const int row = cur.row();
    const auto &cols = m_model->columns();
    // Shown columns are matched first, case-insensitively, by their field; a field that is not
    // shown is read from the source directly. Without a current cell the result is empty.
    for (int c = 0; c < int(cols.size()); ++c)
        if (cols[size_t(c)].field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return m_model->rawText(row, c);
    return m_model->fieldText(row, fieldName);
}

void TResultGrid::rebuildFilterRow()
{
    // A pending delayed apply is stopped so that it cannot run against the new columns; every new
    // column then starts with Contains.
    m_filterDelay->stop();
    for (QLineEdit *e : m_filterEdits)
        delete e;
    for (QToolButton *b : m_filterButtons)
        delete b;
    m_filterEdits.clear();
    m_filterButtons.clear();
    m_filterOps.assign(size_t(m_model->columnCount()), FilterOperation::Contains);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        auto *b = new QToolButton(m_filterRow);
        b->setObjectName(QStringLiteral("filterOperation%1").arg(c));
        b->setPopupMode(QToolButton::InstantPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        auto *menu = new QMenu(b);
        // The words follow the interface language; the menu is filled when it opens.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, c] {
            menu->clear();
            const QStringList words = filterWords();
            for (int i = 0; i < 9; ++i) {
                QAction *a = menu->addAction(words.value(i));
                if (i < 8) {
                    a->setCheckable(true);
                    a->setChecked(filterIndex(m_filterOps[size_t(c)]) == i);
                }
                connect(a, &QAction::triggered, this, [this, c, i] {
                    if (i == 8)
                        setFilter(c, FilterOperation::Contains, QString());
                    else
                        setFilter(c, kFilterOrder[i], m_filterEdits[size_t(c)]->text());
                });
            }
        });
        b->setMenu(menu);
        b->show();
        m_filterButtons.push_back(b);
        auto *e = new QLineEdit(m_filterRow);
        e->setClearButtonEnabled(true);
        e->setObjectName(QStringLiteral("filter%1").arg(c));
        // Typing restarts the delay, while Return applies at once; applyFilters stops the timer,
        // so no delayed apply follows.
        connect(e, &QLineEdit::textChanged, this, [this] { m_filterDelay->start(); });
        connect(e, &QLineEdit::returnPressed, this, &TResultGrid::applyFilters);
        e->show();
        m_filterEdits.push_back(e);
        updateFilterButton(c);
    }
    layoutFilterRow();
}

void TResultGrid::layoutFilterRow()
{
    QHeaderView *h = m_table->horizontalHeader();
    // x0 is where the table's viewport starts within this widget, which allows for the table's
    // frame; sectionViewportPosition already allows for horizontal scrolling.
    const int x0 = m_table->viewport()->mapTo(this, QPoint(0, 0)).x();
    const int height = m_filterRow->height();
    for (int c = 0; c < int(m_filterEdits.size()); ++c) {
        const int x = x0 + h->sectionViewportPosition(c);
        const int w = h->sectionSize(c);
        // The button is as wide as the row is high, but never wider than a third of the section.
        // At height 22, a 120-pixel section gives a 22-pixel button and a 98-pixel edit, and a
        // 45-pixel section gives a 15-pixel button and a 30-pixel edit.
        const int bw = std::min(height, w / 3);
        m_filterButtons[size_t(c)]->setGeometry(x, 0, bw, height);
        m_filterEdits[size_t(c)]->setGeometry(x + bw, 0, w - bw, height);
    }
}

void TResultGrid::applyFilters()
{
    m_filterDelay->stop();
    ResultSetModel *source = m_model->source();
    if (!source)
        return;
    std::vector<ColumnFilter> filters;
    const auto &cols = m_model->columns();
    // Empty edits add no filter; each filter takes the field of the column at the same position.
    for (size_t c = 0; c < m_filterEdits.size() && c < cols.size(); ++c)
        if (!m_filterEdits[c]->text().isEmpty())
            filters.push_back({cols[c].field, m_filterOps[c], m_filterEdits[c]->text()});
    // Unchanged filters neither reach the source nor scroll the grid, so Return after the timer
    // has already applied them does nothing more.
    if (filters == source->filters())
        return;
    source->setFilters(std::move(filters));
    m_table->scrollToTop();
}

} // namespace ovl
