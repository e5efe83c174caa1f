/*
 * Reads the compiled-in view table once, on first use, into a map keyed by view id, and answers
 * lookups of grid columns and summary charts from it. Each table line is a "set" (a named column
 * list), a "view" (its grid columns) or a "chart" (title, points and an optional "nogrid"). A
 * view's column list may splice in a set with "@name", so a set has to come earlier in the table
 * than any line using it. Chart values are not stored in the table: BuildSummaryChart reads them
 * from the crawl controller on each call, through chartCounterValue.
 */
#include "views/view_definitions.h"

#include "crawler/domain_crawler.h"
#include "views/table_lines.h"
#include "views/view_texts.h"

#include <QHash>
#include <map>
#include <stdexcept>

namespace ovl {

// Example: "\"Top \"+txtPages" gives literal "Top " and text id "txtPages". Text after the closing
// quote that does not start with '+' is dropped. Without a closing quote, close is -1, so the
// literal is everything after the opening quote and no text id is set.
ViewLabel ParseViewLabel(const QString &text)
{
    ViewLabel l;
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype close = text.indexOf(QLatin1Char('"'), 1);
        l.literal = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (rest.startsWith(QLatin1Char('+')))
            l.textId = rest.mid(1);
    } else {
        l.textId = text;
    }
    return l;
}

bool ParseChartPoint(const QString &item, ChartPointDef &point)
{
    // The last '>' and the last ':' are used, so only the counter and the colour are cut off the
    // end. The colour must come after the '>'.
    const qsizetype gt = item.lastIndexOf(QLatin1Char('>'));
    const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
    if (gt < 0 || colon < gt)
        return false;
    // Example: "txtLinks>FCountLinks:FF8000" gives text id txtLinks, counter FCountLinks and
    // colour 0xFF8000. An empty or non-hex colour makes toUInt fail, and the point is refused.
    point.label = ParseViewLabel(item.left(gt));
    point.counter = item.mid(gt + 1, colon - gt - 1);
    bool ok = false;
    point.colour = item.mid(colon + 1).toUInt(&ok, 16);
    return ok;
}

namespace {

// Any value other than "c" or "r", including an empty one, means left.
Qt::Alignment parseAlignment(const QString &a)
{
    if (a == QLatin1String("c"))
        return Qt::AlignHCenter;
    if (a == QLatin1String("r"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

struct Table
{
    std::map<int, ViewDefinition> views;
};

const Table &table()
{
    // Function-local static: built once, on the first call from any accessor, and read-only
    // afterwards. This is why viewDefinition can hand out pointers into the map.
    static const Table t = [] {
        Table r;
        QHash<QString, std::vector<GridColumn>> sets;
        const std::vector<TableLine> lines = ReadTableLines(QStringLiteral(":/views/view_columns.tsv"), "view column table");
        const TableLine *current = nullptr;
        // Reports an error against the line currently being read; the lambdas see `current` as the
        // loop moves it.
        auto fail = [&current](const char *what) { current->fail(what); };
        auto columnsOf = [&](const QStringList &items, qsizetype from) {
            std::vector<GridColumn> cols;
            for (qsizetype i = from; i < items.size(); ++i) {
                const QString &item = items[i];
                // "@name" inserts a copy of the columns of a set defined on an earlier line.
                if (item.startsWith(QLatin1Char('@'))) {
                    const auto it = sets.constFind(item.mid(1));
                    if (it == sets.constEnd())
                        fail("unknown column set");
                    cols.insert(cols.end(), it->begin(), it->end());
                    continue;
                }
                const qsizetype gt = item.indexOf(QLatin1Char('>'));
                if (gt < 0)
                    fail("column without field");
                // A column is written "textid>FIELD:align[:width]". For example
                // "txtURL_2>URL:l:300" gives field URL, left alignment and width 300. Without a
                // width, or with one that is not a number, the width is 0 (fitted).
                const QStringList rest = item.mid(gt + 1).split(QLatin1Char(':'));
                if (rest.size() < 2)
                    fail("column without alignment");
                GridColumn c;
                c.textId = item.left(gt);
                c.field = rest[0];
                c.alignment = parseAlignment(rest[1]);
                c.width = rest.size() > 2 ? rest[2].toInt() : 0;
                cols.push_back(c);
            }
            return cols;
        };
        for (const TableLine &line : lines) {
            current = &line;
            const QStringList &items = line.items;
            // Every kind needs at least its kind, a name or id, and one more item: a column, or a
            // chart's title.
            if (items.size() < 3)
                fail("too few items");
            const QString &kind = items[0];
            if (kind == QLatin1String("set")) {
                sets.insert(items[1], columnsOf(items, 2));
            } else if (kind == QLatin1String("view")) {
                // operator[] creates the entry, so a view line and a chart line with the same id
                // fill one ViewDefinition, in either order.
                ViewDefinition &v = r.views[items[1].toInt()];
                v.id = items[1].toInt();
                v.columns = columnsOf(items, 2);
            } else if (kind == QLatin1String("chart")) {
                ViewDefinition &v = r.views[items[1].toInt()];
                v.id = items[1].toInt();
                v.hasChart = true;
                v.chart.title = ParseViewLabel(items[2]);
                for (qsizetype i = 3; i < items.size(); ++i) {
                    // "nogrid" may appear anywhere among the points; it sets chartOnly and is not
                    // itself a point.
                    if (items[i] == QLatin1String("nogrid")) {
                        v.chart.chartOnly = true;
                        continue;
                    }
                    ChartPointDef p;
                    if (!ParseChartPoint(items[i], p))
                        fail("malformed chart point");
                    v.chart.points.push_back(p);
                }
            } else {
                fail("unknown line kind");
            }
        }
        return r;
    }();
    return t;
}

} // namespace

QString GridColumn::caption() const { return textByName(textId); }

// A literal followed by the UI text, or either one alone.
QString ViewLabel::text() const { return literal + (textId.isEmpty() ? QString() : textByName(textId)); }

const ViewDefinition *viewDefinition(int id)
{
    const auto &v = table().views;
    const auto it = v.find(id);
    return it == v.end() ? nullptr : &it->second;
}

std::vector<int> definedViewIds()
{
    std::vector<int> ids;
    // In ascending id order, since the table is a std::map.
    for (const auto &[id, def] : table().views)
        ids.push_back(id);
    return ids;
}

qint64 chartCounterValue(const QString &counter, const TDomainCrawler *crawler)
{
    if (!crawler)
        return 0;
    // The four robots names count the entries of the controller's lists; a list that does not
    // exist counts 0.
    auto listCount = [](const std::unique_ptr<TSortedStringList> &l) -> qint64 { return l ? l->Count() : 0; };
    if (counter == QLatin1String("FRobotsIncludeList"))
        return listCount(crawler->FRobotsIncludeList);
    if (counter == QLatin1String("FRobotsExcludeList"))
        return listCount(crawler->FRobotsExcludeList);
    if (counter == QLatin1String("RobotsIncludeURLList"))
        return listCount(crawler->RobotsIncludeURLList);
    if (counter == QLatin1String("RobotsExcludeURLList"))
        return listCount(crawler->RobotsExcludeURLList);
    const QByteArray name = counter.toLatin1();
    // Any other name is looked up among the site-wide counter fields and read through its member
    // pointer. Unknown names give 0, and doubles are truncated toward zero.
    const auto *field = TGlobalAnalysisCounters::FindField(name.constData());
    if (!field)
        return 0;
    const TGlobalAnalysisCounters &c = crawler->FGlobalAnalysisData;
    switch (field->type) {
    case TGlobalAnalysisCounters::FieldType::Int64: return c.*(field->i64);
    case TGlobalAnalysisCounters::FieldType::Int32: return c.*(field->i32);
    case TGlobalAnalysisCounters::FieldType::Double: return static_cast<qint64>(c.*(field->dbl));
    }
    return 0;
}

SummaryChartData BuildSummaryChart(int id, const TDomainCrawler *crawler)
{
    SummaryChartData d;
    const ViewDefinition *v = viewDefinition(id);
    if (!v || !v->hasChart)
        return d;
    d.title = v->chart.title.text();
    for (const ChartPointDef &p : v->chart.points)
        d.points.push_back({p.label.text(), static_cast<double>(chartCounterValue(p.counter, crawler)), p.colour});
    // The value axis ends at the number of points less one: four points give 3. A chart defined
    // with no points gives -1.
    d.rangeTo = static_cast<int>(d.points.size()) - 1;
    return d;
}

} // namespace ovl
