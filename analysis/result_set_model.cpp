/*
 * Shows the rows of a TResultQuery as a table, read lazily in windows of m_batch rows inside the
 * query's own snapshot. When the query opens, its SQL is split into the select and its sort. The
 * select is wrapped as the derived table OVL_V and prepared once to learn the field names and
 * types, and the sort is rebuilt as an ORDER BY on the sort key with ID as a tie-break. Filters
 * become a WHERE on that derived table with bound parameters. recount reads the first window with
 * the filtered count riding along; later windows come from one reused cursor with an OFFSET, which
 * is read on when the target is near. Windows beyond m_windowLimit are evicted unless fetchAll
 * asked to keep all, and aboutToClose drops the cursor before the snapshot ends.
 */
#include "analysis/result_set_model.h"

#include "analysis/analysis_object.h"
#include "analysis/result_query.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

namespace ovl {

namespace {

// The derived table's alias: every generated statement names its columns as OVL_V.<field>.
const QLatin1String kAlias("OVL_V");
// How far the open cursor is read on (without its values) instead of running the
// statement again from a new start: re-running means sorting every row again.
constexpr qint64 kSkipByReading = 1000;

// Only a plain name goes into a statement; the filters' fields are column names of the
// statement itself.
bool isPlainName(const QString &s)
{
    // At most 63 characters, starting with an ASCII letter and then only ASCII letters, digits,
    // "_" or "$": "HOST_NAME" passes, "1X" and "a b" do not.
    if (s.isEmpty() || s.size() > 63 || !(s[0].isLetter() && s[0].unicode() < 128))
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'));
    });
}

bool isNumberType(QMetaType::Type t)
{
    // Only these three take the numeric path in condition; any other type is compared by its text.
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double;
}

bool isTimeType(QMetaType::Type t)
{
    return t == QMetaType::QDateTime || t == QMetaType::QDate || t == QMetaType::QTime;
}

// A filter text as a number: in the chosen language first ("12,5" in German), then
// plainly ("12.5").
std::optional<QVariant> readNumber(const QString &text, QMetaType::Type type)
{
    const QString t = text.trimmed();
    // Tries the current locale, then C. An integer is tried first unless the column is Double, so
    // "12" binds as a qlonglong 12 on an Int column and as 12.0 on a Double column.
    for (const QLocale &l : {QLocale(), QLocale::c()}) {
        bool ok = false;
        if (type != QMetaType::Double) {
            const qlonglong i = l.toLongLong(t, &ok);
            if (ok)
                return QVariant(i);
        }
        const double d = l.toDouble(t, &ok);
        if (ok)
            return QVariant(d);
    }
    return std::nullopt;
}

std::optional<QVariant> readTime(const QString &text, QMetaType::Type type)
{
    const QString t = text.trimmed();
    const QLocale l;
    // A time column tries the short, long and ISO forms in that order; the first valid one wins.
    if (type == QMetaType::QTime) {
        for (QTime v : {l.toTime(t, QLocale::ShortFormat), l.toTime(t, QLocale::LongFormat),
                        QTime::fromString(t, Qt::ISODate)})
            if (v.isValid())
                return QVariant(v);
        return std::nullopt;
    }
    for (QDateTime v : {l.toDateTime(t, QLocale::ShortFormat), l.toDateTime(t, QLocale::LongFormat),
                        QDateTime::fromString(t, Qt::ISODate), QDateTime::fromString(t, Qt::ISODateWithMs)})
        if (v.isValid())
            return type == QMetaType::QDate ? QVariant(v.date()) : QVariant(v);
    // Only reached when no date-time form parsed; for a date-time column a plain date becomes
    // midnight of that day.
    for (QDate v : {l.toDate(t, QLocale::ShortFormat), l.toDate(t, QLocale::LongFormat),
                    QDate::fromString(t, Qt::ISODate)})
        if (v.isValid())
            return type == QMetaType::QDate ? QVariant(v) : QVariant(QDateTime(v, QTime(0, 0)));
    return std::nullopt;
}

// LIKE wildcards in a filter text stand for themselves.
QString escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // "50%" becomes "50\%", matching the ESCAPE '\' that the EndsWith condition declares.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

struct Condition
{
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;
};

// One filter as a condition on the derived table's column; the value stays a
// parameter. The field name was checked against the statement's own columns.
Condition condition(const ColumnFilter &f, QMetaType::Type type, const QString &param)
{
    const QString column = kAlias + QLatin1Char('.') + f.field.toUpper();
    const QString p = QLatin1Char(':') + param;
    const bool compare = f.operation == FilterOperation::Equal || f.operation == FilterOperation::NotEqual ||
                         f.operation == FilterOperation::LargerOrEqual ||
                         f.operation == FilterOperation::SmallerOrEqual;
    std::optional<QVariant> typed;
    // Only the four comparisons try a typed value; a text that does not parse as the column's type
    // falls through to the text comparison below.
    if (compare && isNumberType(type))
        typed = readNumber(f.value, type);
    else if (compare && isTimeType(type))
        typed = readTime(f.value, type);
    if (typed) {
        switch (f.operation) {
        case FilterOperation::Equal:
            return {column + QStringLiteral(" = ") + p, {{param, *typed}}};
        case FilterOperation::NotEqual:
            // NULL rows are kept, since NULL <> x is never true.
            return {QStringLiteral("(%1 IS NULL OR %1 <> %2)").arg(column, p), {{param, *typed}}};
        case FilterOperation::LargerOrEqual:
            return {column + QStringLiteral(" >= ") + p, {{param, *typed}}};
        default:
            return {column + QStringLiteral(" <= ") + p, {{param, *typed}}};
        }
    }
    // As text: numbers and dates by their stored text, texts ignoring letter case.
    // CONTAINING ignores letter case without making a copy of each value, so it goes
    // first and UPPER only sees the rows that contain the text at all.
    const bool text = type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::UnknownType;
    // A non-text column is compared by its value cast to VARCHAR(64), so "Contains 12" also
    // matches 312.
    const QString value = text ? column : QStringLiteral("CAST(%1 AS VARCHAR(64))").arg(column);
    auto arg = [](const QString &name) {
        // The cast gives the parameter a known type and character set for CONTAINING, STARTING
        // WITH, LIKE and the comparisons.
        return QStringLiteral("CAST(:%1 AS VARCHAR(8191) CHARACTER SET UTF8)").arg(name);
    };
    const QString a = arg(param);
    // EndsWith binds two values: the raw text (e.g. OVL_F0) for CONTAINING and the escaped text
    // under the name plus "L" (OVL_F0L) for LIKE.
    const QString like = param + QStringLiteral("L");
    switch (f.operation) {
    case FilterOperation::StartsWith:
        return {QStringLiteral("%1 CONTAINING %2 AND UPPER(%1) STARTING WITH UPPER(%2)").arg(value, a),
                {{param, f.value}}};
    case FilterOperation::EndsWith:
        return {QStringLiteral("%1 CONTAINING %2 AND UPPER(%1) LIKE '%' || UPPER(%3) ESCAPE '\\'")
                    .arg(value, a, arg(like)),
                {{param, f.value}, {like, escapeLike(f.value)}}};
    case FilterOperation::Contains:
        return {QStringLiteral("%1 CONTAINING %2").arg(value, a), {{param, f.value}}};
    case FilterOperation::NotContains:
        // The NULL test uses the raw column so that rows without a value pass a negative filter.
        return {QStringLiteral("(%1 IS NULL OR NOT (%2 CONTAINING %3))").arg(column, value, a), {{param, f.value}}};
    case FilterOperation::Equal:
        return {QStringLiteral("%1 CONTAINING %2 AND UPPER(%1) = UPPER(%2)").arg(value, a), {{param, f.value}}};
    case FilterOperation::NotEqual:
        return {QStringLiteral("(%1 IS NULL OR UPPER(%2) <> UPPER(%3))").arg(column, value, a), {{param, f.value}}};
    case FilterOperation::LargerOrEqual:
        return {QStringLiteral("%1 >= %2").arg(value, a), {{param, f.value}}};
    case FilterOperation::SmallerOrEqual:
        return {QStringLiteral("%1 <= %2").arg(value, a), {{param, f.value}}};
    }
    return {};
}

} // namespace

// The open cursor of the row statement: where it stands in the filtered rows.
struct ResultSetModel::Reader
{
    db::Query query;
    // It can fall behind a window's first row; readWindow then either reads on or re-runs the
    // statement.
    qint64 position = 0;   // index of the row next() gives next
    bool open = false;
    Reader(db::Connection &c, const QString &sql) : query(c, sql) {}
};

ResultSetModel::ResultSetModel(QObject *parent) : QAbstractTableModel(parent) {}

ResultSetModel::~ResultSetModel() { dropReader(); }

void ResultSetModel::setQuery(TResultQuery *query)
{
    // Signals of the previous query are detached so that its later opened/closed no longer reset
    // this model.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (m_query) {
        connect(m_query, &TResultQuery::opened, this, &ResultSetModel::queryOpened);
        connect(m_query, &TResultQuery::aboutToClose, this, &ResultSetModel::queryAboutToClose);
        connect(m_query, &TResultQuery::closed, this, &ResultSetModel::queryClosed);
    }
    // Syncs with the query's present state at once: an already open query is read now, and
    // anything else empties the model.
    if (m_query && m_query->Active())
        queryOpened();
    else
        queryClosed();
}

TResultQuery *ResultSetModel::query() const { return m_query; }

bool ResultSetModel::isFiltered() const { return !m_activeFilters.empty(); }

QString ResultSetModel::whereClause() const
{
    QStringList where;
    // Parameters are named OVL_F0, OVL_F1, … by index in m_activeFilters; bindFilters and
    // allRowsStatement rebuild them in the same order, so the names match. Indexing m_types by
    // fieldColumn holds because selectActiveFilters keeps only fields that are result columns.
    for (size_t i = 0; i < m_activeFilters.size(); ++i)
        where << condition(m_activeFilters[i], m_types[size_t(fieldColumn(m_activeFilters[i].field))],
                           QStringLiteral("OVL_F%1").arg(i))
                     .sql;
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

void ResultSetModel::bindFilters(db::Query &query) const
{
    for (size_t i = 0; i < m_activeFilters.size(); ++i) {
        const Condition c = condition(m_activeFilters[i], m_types[size_t(fieldColumn(m_activeFilters[i].field))],
                                      QStringLiteral("OVL_F%1").arg(i));
        for (const auto &[name, value] : c.params)
            query.setValue(name, value);
    }
}

QString ResultSetModel::countStatement() const
{
    if (m_select.isEmpty())
        return {};
    // The rows of the first window and the count of all rows in one pass: the count
    // rides on every row as an extra last column.
    return QStringLiteral("SELECT %1.*, COUNT(*) OVER () AS OVL_ROWS FROM (%2) %1%3%4 OFFSET 0 ROWS")
        .arg(kAlias, m_select, whereClause(), m_order);
}

QString ResultSetModel::rowStatement() const
{
    if (m_select.isEmpty())
        return {};
    // readWindow binds OVL_SKIP to the first row of the window it wants, so the server skips the
    // rows before it.
    return QStringLiteral("SELECT %1.* FROM (%2) %1%3%4 OFFSET :OVL_SKIP ROWS").arg(kAlias, m_select, whereClause(), m_order);
}

ResultSetModel::Statement ResultSetModel::allRowsStatement() const
{
    Statement s;
    if (m_select.isEmpty())
        return s;
    // No OFFSET: every row in the model's order, with the filter values for the caller to bind and
    // the column types as probed.
    s.sql = QStringLiteral("SELECT %1.* FROM (%2) %1%3%4").arg(kAlias, m_select, whereClause(), m_order);
    for (size_t i = 0; i < m_activeFilters.size(); ++i) {
        const Condition c = condition(m_activeFilters[i], m_types[size_t(fieldColumn(m_activeFilters[i].field))],
                                      QStringLiteral("OVL_F%1").arg(i));
        s.params.insert(s.params.end(), c.params.begin(), c.params.end());
    }
    s.types = m_types;
    return s;
}

void ResultSetModel::queryOpened()
{
    beginResetModel();
    dropReader();
    m_windows.clear();
    m_fields.clear();
    m_types.clear();
    m_lastError.clear();
    m_total = m_count = 0;
    m_keepAll = false;
    m_order.clear();
    // The sort is taken off so it can be applied outside the derived table, where the filters'
    // WHERE also goes.
    const SortedStatement statement = splitSortedStatement(m_query->SQL);
    m_select = statement.select;
    try {
        // Only prepared, never executed, to learn the columns; on failure m_select is cleared, so
        // every statement builder returns empty and the model stays at zero rows.
        db::Query probe(m_query->connection(), QStringLiteral("SELECT * FROM (%1) %2").arg(m_select, kAlias));
        for (int i = 0; i < probe.fieldCount(); ++i) {
            m_fields << probe.fieldName(i);
            m_types.push_back(probe.fieldType(i));
        }
    } catch (const db::DbError &e) {
        m_lastError = e.message();
        m_select.clear();
    }
    // A sort field that is not among the result's columns is dropped, and the rows come in the
    // server's order.
    if (!statement.sortField.isEmpty() && fieldColumn(statement.sortField) >= 0) {
        m_order = QStringLiteral(" ORDER BY ") + sortKeyExpression(statement.sortField, kAlias) +
                  (statement.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        // Rows that tie on the sort key keep one order between windows.
        if (statement.sortField != QLatin1String("ID") && fieldColumn(QStringLiteral("ID")) >= 0)
            m_order += QStringLiteral(", %1.ID ASC").arg(kAlias);
    }
    selectActiveFilters();
    // m_total is the unfiltered count and m_count the filtered one: with 500 rows and 20 matching,
    // the grid can show 20 of 500.
    if (!m_select.isEmpty() && m_activeFilters.size() != 0) {
        // The count without filters too, for "n of N".
        std::vector<ColumnFilter> active;
        active.swap(m_activeFilters);
        m_total = plainCount();
        m_activeFilters.swap(active);
        recount();
    } else if (!m_select.isEmpty()) {
        recount();
        m_total = m_count;
    }
    endResetModel();
    emit rowCountChanged();
}

bool ResultSetModel::recount()
{
    m_count = 0;
    m_windows.clear();
    // Without an open snapshot nothing is read, and the model reports zero rows.
    db::Transaction *tra = m_query ? m_query->transaction() : nullptr;
    if (m_select.isEmpty() || !tra)
        return false;
    try {
        db::Query first(m_query->connection(), countStatement());
        bindFilters(first);
        first.execute(*tra);
        ++m_windowReads;
        const int n = int(m_fields.size());
        std::vector<std::vector<QVariant>> rows;
        // At most m_batch rows are read; the count comes from column n (OVL_ROWS) of the first
        // row. When no row matches, the count stays 0 and window 0 is empty.
        while (int(rows.size()) < m_batch && first.next()) {
            if (rows.empty())
                m_count = first.getInt64(n);
            std::vector<QVariant> row;
            row.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                row.push_back(first.value(i));
            rows.push_back(std::move(row));
        }
        first.close();
        // Window 0 is ready, so the first paint needs no second statement.
        m_windows[0] = std::move(rows);
        return true;
    } catch (const db::DbError &e) {
        m_lastError = e.message();
        m_count = 0;
        m_windows.clear();
        return false;
    }
}

qint64 ResultSetModel::plainCount()
{
    db::Transaction *tra = m_query ? m_query->transaction() : nullptr;
    if (m_select.isEmpty() || !tra)
        return 0;
    try {
        db::Query count(m_query->connection(), QStringLiteral("SELECT COUNT(*) FROM (%1) %2").arg(m_select, kAlias));
        count.execute(*tra);
        const qint64 n = count.next() ? count.getInt64(0) : 0;
        count.close();
        return n;
    } catch (const db::DbError &e) {
        m_lastError = e.message();
        return 0;
    }
}

bool ResultSetModel::setFilters(std::vector<ColumnFilter> filters)
{
    // Filters are stored even without a statement; selectActiveFilters applies them when the query
    // next opens.
    m_filters = std::move(filters);
    if (m_select.isEmpty())
        return true;
    beginResetModel();
    dropReader();
    m_windows.clear();
    m_lastError.clear();
    selectActiveFilters();
    const bool ok = recount();
    endResetModel();
    emit rowCountChanged();
    return ok;
}

void ResultSetModel::selectActiveFilters()
{
    m_activeFilters.clear();
    // A filter counts only with a non-empty value, a field that is a result column and a plain
    // name; the others are kept in m_filters but ignored.
    for (const ColumnFilter &f : m_filters)
        if (!f.value.isEmpty() && fieldColumn(f.field) >= 0 && isPlainName(f.field))
            m_activeFilters.push_back(f);
}

void ResultSetModel::queryAboutToClose() { dropReader(); }

void ResultSetModel::dropReader()
{
    if (!m_reader)
        return;
    try {
        // The cursor is closed only while it is open; any close error is ignored, and the reader
        // is freed regardless.
        if (m_reader->open)
            m_reader->query.close();
    } catch (const db::DbError &) {
        // The snapshot is ending anyway.
    }
    m_reader.reset();
}

void ResultSetModel::queryClosed()
{
    beginResetModel();
    dropReader();
    m_windows.clear();
    m_fields.clear();
    m_types.clear();
    m_select.clear();
    m_order.clear();
    m_activeFilters.clear();
    m_total = m_count = 0;
    m_keepAll = false;
    endResetModel();
    emit rowCountChanged();
}

int ResultSetModel::rowCount(const QModelIndex &parent) const
{
    // Counts above INT_MAX are clamped, because Qt row indexes are int.
    return parent.isValid() ? 0 : int(std::min<qint64>(m_count, INT_MAX));
}

int ResultSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

bool ResultSetModel::readWindow(qint64 window) const
{
    db::Transaction *tra = m_query ? m_query->transaction() : nullptr;
    // After any error nothing more is read until queryOpened or setFilters clears m_lastError.
    if (m_select.isEmpty() || !tra || !m_lastError.isEmpty())
        return false;
    // With m_batch 100, window 3 starts at row 300.
    const qint64 first = window * m_batch;
    try {
        if (!m_reader) {
            m_reader = std::make_unique<Reader>(m_query->connection(), rowStatement());
            bindFilters(m_reader->query);
        }
        Reader &r = *m_reader;
        // Re-run when the cursor is closed, the target lies behind it, or it is more than
        // kSkipByReading rows ahead: from position 200, row 300 is reached by reading 100 rows on,
        // while row 1500 re-runs with OVL_SKIP 1500.
        if (!r.open || first < r.position || first - r.position > kSkipByReading) {
            if (r.open)
                r.query.close();
            r.open = false;
            r.query.setInt64(QStringLiteral("OVL_SKIP"), first);
            r.query.execute(*tra);
            r.open = true;
            r.position = first;
            ++m_windowReads;
        }
        // Rows between the cursor and the window are read and discarded; running out first means
        // the data no longer matches m_count.
        while (r.position < first) {
            if (!r.query.next()) {
                r.query.close();
                r.open = false;
                return false;
            }
            ++r.position;
        }
        std::vector<std::vector<QVariant>> rows;
        const int n = int(m_fields.size());
        // Reading stops at m_count, so the last window may be short and the cursor is not pulled
        // past the counted rows.
        while (int(rows.size()) < m_batch && first + qint64(rows.size()) < m_count) {
            if (!r.query.next()) {
                r.query.close();
                r.open = false;
                break;
            }
            ++r.position;
            std::vector<QVariant> row;
            row.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                row.push_back(r.query.value(i));
            rows.push_back(std::move(row));
        }
        m_windows[window] = std::move(rows);
        evict(window);
        return true;
    } catch (const db::DbError &e) {
        // A grid asks for rows from inside its painting: keep what was read and stop.
        m_lastError = e.message();
        // The reader is freed without a close call; a window already in m_windows is still served.
        m_reader.reset();
        return false;
    }
}

void ResultSetModel::evict(qint64 keep) const
{
    if (m_keepAll)
        return;
    // The map is ordered by window, so the farthest window is at one of its ends. With windows
    // {0,1,2,9}, keep 2 and limit 3, window 0 is 2 away and window 9 is 7 away, so 9 goes.
    while (int(m_windows.size()) > m_windowLimit) {
        // The window farthest from the one in use goes.
        auto far = m_windows.begin();
        if (std::llabs(std::prev(m_windows.end())->first - keep) > std::llabs(far->first - keep))
            far = std::prev(m_windows.end());
        m_windows.erase(far);
    }
}

const std::vector<QVariant> *ResultSetModel::row(int r) const
{
    // Out-of-range rows, and rows of a window that cannot be read or is short, give nullptr, which
    // value() turns into an empty QVariant.
    if (r < 0 || r >= m_count)
        return nullptr;
    const qint64 window = r / m_batch;
    auto it = m_windows.find(window);
    if (it == m_windows.end()) {
        if (!readWindow(window))
            return nullptr;
        it = m_windows.find(window);
        if (it == m_windows.end())
            return nullptr;
    }
    const size_t offset = size_t(r - window * m_batch);
    return offset < it->second.size() ? &it->second[offset] : nullptr;
}

QVariant ResultSetModel::value(int r, int column) const
{
    const std::vector<QVariant> *values = row(r);
    if (!values || column < 0 || size_t(column) >= values->size())
        return {};
    return (*values)[size_t(column)];
}

QVariant ResultSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return value(index.row(), index.column());
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_fields.size() ? QVariant(m_fields[section]) : QVariant();
    // The vertical header numbers rows from 1.
    return section + 1;
}

void ResultSetModel::fetchAll()
{
    // m_keepAll turns eviction off until the next open or close of the query; reading stops at the
    // first window that fails.
    m_keepAll = true;
    for (qint64 w = 0; w * m_batch < m_count; ++w)
        if (!m_windows.count(w) && !readWindow(w))
            break;
}

int ResultSetModel::fieldColumn(const QString &name) const
{
    // Case-insensitive; the first matching column wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultSetModel::value(int r, const QString &fieldName) const
{
    return value(r, fieldColumn(fieldName));
}

} // namespace ovl
