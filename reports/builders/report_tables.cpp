/*
 * Parses the view report's compiled-in table into lookups: which layout each view id uses, what
 * each layout's section prints, named column sets, and which views print even without rows. The
 * table is read once through a function-local static, and the public functions read only that
 * parsed result. Section, columns and chart lines for one layout all write into the same map
 * entry, so they may come in any order. A set, however, must be defined before a columns line
 * refers to it with @NAME.
 */
#include "reports/builders/report_tables.h"

#include <QFile>
#include <QStringView>
#include <array>
#include <bitset>
#include <map>
#include <stdexcept>

namespace ovl::report {

namespace {

struct Tables
{
    // Indexed by view id; -1, set at load, marks an id without a layout.
    std::array<int, kViewReportViewCount> layoutOf{};
    std::map<int, SectionSpec> sections;
    // Bit n set means view n is reported even with an empty query.
    std::bitset<256> emptyOk;
    // Named column lists that columns and set lines expand through @NAME references.
    std::map<QString, std::vector<ReportColumnDef>> sets;
};

// CAPTION>FIELD:ALIGN:FRACTION[:FORMATTER] items and @SET references from index from on.
std::vector<ReportColumnDef> columnsOf(const Tables &t, const QStringList &f, qsizetype from)
{
    std::vector<ReportColumnDef> columns;
    for (qsizetype i = from; i < f.size(); ++i) {
        const QString &item = f[i];
        // A reference copies the set's columns in place, so only sets defined on earlier lines can
        // be used.
        if (item.startsWith(u'@')) {
            const auto it = t.sets.find(item.mid(1));
            if (it == t.sets.end())
                throw std::runtime_error("view report table: unknown column set " + item.toStdString());
            columns.insert(columns.end(), it->second.begin(), it->second.end());
            continue;
        }
        // The last '>' is the split point, so a caption may contain '>' but a field may not.
        const qsizetype gt = item.lastIndexOf(u'>');
        const QStringList rest = gt < 0 ? QStringList() : item.mid(gt + 1).split(u':');
        if (rest.size() < 3)
            throw std::runtime_error("view report table: malformed column " + item.toStdString());
        ReportColumnDef c;
        c.caption = ParseViewLabel(item.left(gt));
        c.field = rest[0];
        // Any alignment code other than c or r, including an empty one, gives left alignment.
        c.align = rest[1] == QLatin1String("c")   ? Qt::AlignHCenter
                  : rest[1] == QLatin1String("r") ? Qt::AlignRight
                                                  : Qt::AlignLeft;
        c.fraction = rest[2].toDouble();
        // A column without a fourth part uses the "grid" formatter.
        c.formatter = rest.value(3, QStringLiteral("grid"));
        columns.push_back(c);
    }
    return columns;
}

Tables load()
{
    Tables t;
    t.layoutOf.fill(-1);
    QFile file(QStringLiteral(":/reports/data/view_report.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the view report table is missing");
    const QString all = QString::fromUtf8(file.readAll());
    for (const QString &line : all.split(u'\n')) {
        // Unlike the full report table, a line holding only blanks is not skipped here; it falls
        // through and, having no known keyword, is ignored.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'\t');
        const QString &what = f[0];
        if (what == QLatin1String("layout")) {
            const int layout = f.value(1).toInt();
            // Ids outside 0 to 219 are dropped silently, and a view listed again in a later layout
            // line moves to that layout.
            for (int i = 2; i < f.size(); ++i) {
                const int id = f[i].toInt();
                if (id >= 0 && id < kViewReportViewCount)
                    t.layoutOf[size_t(id)] = layout;
            }
        } else if (what == QLatin1String("emptyok")) {
            // Ids must lie in 0 to 255: std::bitset::set throws std::out_of_range for any other, a
            // negative id included.
            for (int i = 1; i < f.size(); ++i)
                t.emptyOk.set(size_t(f[i].toInt()));
        } else if (what == QLatin1String("section") && f.size() >= 5) {
            // operator[] creates the entry when needed, so columns and chart lines written before
            // the section line are kept.
            SectionSpec &s = t.sections[f[1].toInt()];
            s.layout = f[1].toInt();
            s.chart = f[2] == QLatin1String("chart");
            s.table = f[3] == QLatin1String("table");
            // An entry such as panel:servers splits at its first colon into kind panel and
            // argument servers; '-' leaves both empty.
            if (f[4] != QLatin1String("-")) {
                const qsizetype colon = f[4].indexOf(u':');
                s.kind = colon < 0 ? f[4] : f[4].left(colon);
                s.argument = colon < 0 ? QString() : f[4].mid(colon + 1);
            }
            for (qsizetype i = 5; i < f.size(); ++i) {
                const QString &o = f[i];
                if (o == QLatin1String("noreprint"))
                    s.reprintHeader = false;
                else if (o == QLatin1String("noheader"))
                    s.columnHeader = false;
                else if (o.startsWith(QLatin1String("header=")))
                    s.headerHeight = o.mid(7).toDouble();
                else if (o.startsWith(QLatin1String("gap=")))
                    s.gap = o.mid(4).toDouble();
                else
                    throw std::runtime_error("view report table: unknown section option " + o.toStdString());
            }
        } else if (what == QLatin1String("set")) {
            // Lines with an unknown keyword, and section lines with fewer than five fields, are
            // skipped without an error.
            t.sets[f.value(1)] = columnsOf(t, f, 2);
        } else if (what == QLatin1String("columns")) {
            // A later columns line for the same layout replaces the earlier one's columns.
            t.sections[f.value(1).toInt()].columns = columnsOf(t, f, 2);
        } else if (what == QLatin1String("chart")) {
            // Chart points are appended, so several chart lines for one layout add up.
            std::vector<ChartPointDef> &points = t.sections[f.value(1).toInt()].chartPoints;
            for (qsizetype i = 2; i < f.size(); ++i) {
                ChartPointDef p;
                if (!ParseChartPoint(f[i], p))
                    throw std::runtime_error("view report table: malformed chart point " + f[i].toStdString());
                points.push_back(p);
            }
        }
    }
    return t;
}

const Tables &tables()
{
    static const Tables t = load();
    return t;
}

} // namespace

int ViewReportLayout(int viewId)
{
    // Ids outside the table and ids no layout line lists both give 0.
    if (viewId < 0 || viewId >= kViewReportViewCount)
        return 0;
    const int layout = tables().layoutOf[size_t(viewId)];
    return layout < 0 ? 0 : layout;
}

std::vector<int> ViewReportLayoutViews(int layout)
{
    std::vector<int> ids;
    // Scans ids 0 to 219 in ascending order.
    for (int id = 0; id < kViewReportViewCount; ++id)
        if (tables().layoutOf[size_t(id)] == layout)
            ids.push_back(id);
    return ids;
}

const SectionSpec *ViewReportSection(int layout)
{
    const auto it = tables().sections.find(layout);
    return it == tables().sections.end() ? nullptr : &it->second;
}

bool ReportedWhenEmpty(int viewId)
{
    // The range check keeps test() from throwing for ids outside the bitset.
    return viewId >= 0 && viewId < 256 && tables().emptyOk.test(size_t(viewId));
}

// For grid widths {100,0,0,80} and no explicit widths, the result is {0.1,0.4,0.4,0.1}: the fixed
// columns take 0.2 and the two fitted ones share the remaining 0.8.
std::vector<double> ColumnFractions(const std::vector<int> &gridWidths, const std::vector<double> &explicitWidths)
{
    const size_t n = gridWidths.size();
    std::vector<double> out(n, 0);
    if (n == 0)
        return out;
    double fixed = 0;
    int fitted = 0;
    for (size_t i = 0; i < n; ++i) {
        // Explicit widths apply by position; any beyond the number of grid columns are ignored.
        if (i < explicitWidths.size())
            out[i] = explicitWidths[i];
        else if (gridWidths[i] > 0)
            out[i] = 0.1;
        else {
            ++fitted;
            continue;
        }
        fixed += out[i];
    }
    // Fitted columns share what is left; with none left each still gets a tenth.
    const double share = fitted ? std::max(0.1, (1.0 - fixed) / fitted) : 0;
    for (size_t i = 0; i < n; ++i)
        if (i >= explicitWidths.size() && gridWidths[i] <= 0)
            out[i] = share;
    // A table never runs past the page: scale down when the fractions add up to more.
    double sum = 0;
    for (double f : out)
        sum += f;
    // For explicit widths {0.5,0.5} with two fitted columns, the fitted ones still get 0.1 each,
    // the sum of 1.2 is scaled, and the result is about {0.417,0.417,0.083,0.083}.
    if (sum > 1.0)
        for (double &f : out)
            f /= sum;
    return out;
}

} // namespace ovl::report
