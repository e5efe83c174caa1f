/*
 * Builds one analysis view's section of the full report from a compiled-in tab-separated table
 * that says, per view, which columns, chart, header height and cell style the section prints, and
 * which guard hides it. The table is parsed once into two maps, one keyed by view id for sections
 * and one for guards; the public lookups read only those maps. AddFullReportSection checks the
 * guard, then either hands views without a section of their own to the view report's builder, adds
 * sitemap blocks, or adds an optional summary chart followed by a SQL-backed table or one empty
 * band per row. Every build step moves the shared context's nextTop down past what it added, so
 * the caller's next band starts below it.
 */
#include "reports/builders/full_report_sections.h"

#include "reports/builders/report_formatters.h"
#include "reports/engine/data_source.h"
#include "views/view_texts.h"

#include <QFile>
#include <map>
#include <stdexcept>

namespace ovl::report {

namespace {

// The parsed table: sections holds one copy of the spec per listed view id, and guards maps a view
// id to its guard name.
struct Tables
{
    std::map<int, FullReportSectionSpec> sections;   // by view id (copies per view)
    // A view named on several guard lines keeps the name of the last one read.
    std::map<int, QString> guards;
};

// Every parse error goes through here with the offending line attached, so a bad table stops the
// first lookup with an exception instead of yielding a partial table.
[[noreturn]] void fault(const QString &line, const char *what)
{
    throw std::runtime_error(std::string("full report sections: ") + what + ": " + line.toStdString());
}

// A caption or label: a "quoted literal" or a UI text id.
void readLabel(const QString &text, QString &id, QString &literal)
{
    // Only text wrapped in a pair of double quotes is literal: "Size" becomes the literal Size,
    // while Size without quotes is stored as a text id and translated later by
    // FullReportColumn::text.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        literal = text.mid(1, text.size() - 2);
    else
        id = text;
}

// Maps the one-letter alignment codes l, c and r; any other code, an empty one included, faults.
HAlign alignOf(const QString &a, const QString &line)
{
    if (a == QLatin1String("l"))
        return HAlign::Left;
    if (a == QLatin1String("c"))
        return HAlign::Center;
    if (a == QLatin1String("r"))
        return HAlign::Right;
    fault(line, "unknown alignment");
}

// Parses CAPTION>FIELD:WIDTH:ALIGN followed by options such as name=X, format=Y or link, where
// WIDTH is a fraction of the table width.
FullReportColumn readColumn(const QString &text, const QString &line)
{
    // A literal caption may hold ">" itself: the field follows its closing quote.
    const qsizetype from = text.startsWith(u'"') ? text.indexOf(u'"', 1) : 0;
    // With a quoted caption the arrow search starts at the closing quote, so for
    // "A>B">url:0.3:l:link it finds the '>' at index 5 rather than index 2, and the literal
    // caption becomes A>B; an unclosed quote leaves from at -1 and faults.
    const qsizetype arrow = from < 0 ? -1 : text.indexOf(u'>', from);
    if (arrow < 0)
        fault(line, "column without field");
    FullReportColumn c;
    readLabel(text.left(arrow), c.captionId, c.caption);
    const QStringList parts = text.mid(arrow + 1).split(u':');
    // Field, width and alignment are required; options after the third part are optional.
    if (parts.size() < 3)
        fault(line, "column without width or alignment");
    c.field = parts[0];
    bool ok = false;
    c.fraction = parts[1].toDouble(&ok);
    if (!ok)
        fault(line, "bad width");
    c.align = alignOf(parts[2], line);
    // Options may come in any order, and a repeated name= or format= keeps the last value.
    for (qsizetype i = 3; i < parts.size(); ++i) {
        if (parts[i].startsWith(QLatin1String("name=")))
            c.cellName = parts[i].mid(5);
        else if (parts[i].startsWith(QLatin1String("format=")))
            c.format = parts[i].mid(7);
        else if (parts[i] == QLatin1String("link"))
            c.link = true;
        else
            fault(line, "unknown column option");
    }
    return c;
}

// Reads the table line by line, fills the two maps and faults on anything it does not recognise.
Tables load()
{
    Tables t;
    QFile file(QStringLiteral(":/reports/data/full_report_sections.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the full report section table is missing");
    const QString all = QString::fromUtf8(file.readAll());
    for (const QString &line : all.split(u'\n')) {
        // Blank or whitespace-only lines and lines starting with '#' are skipped.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'\t');
        const QString &what = f[0];
        // A guard line is guard, NAME, then at least one view id; with fewer fields it falls
        // through to the unknown-line fault.
        if (what == QLatin1String("guard") && f.size() >= 3) {
            for (qsizetype i = 2; i < f.size(); ++i)
                t.guards[f[i].toInt()] = f[1];
        } else if (what == QLatin1String("section") && f.size() >= 6) {
            // A section line has six fixed fields (views, kind, chart flag, header height, style,
            // '-' placeholders) followed by zero or more columns.
            FullReportSectionSpec s;
            // The first field is a comma list of view ids that share this spec; each id gets its
            // own copy in sections.
            for (const QString &v : f[1].split(u','))
                s.views.push_back(v.toInt());
            s.kind = f[2];
            // For a chart the view report's layout is checked here, at load time, so
            // FullReportChartData can later dereference that layout without a null check.
            if (f[3] == QLatin1String("chart")) {
                // the chart is the view report's: every view of the line must have one
                for (int v : s.views) {
                    const SectionSpec *layout = ViewReportSection(ViewReportLayout(v));
                    if (!layout || layout->chartPoints.empty())
                        fault(line, "no chart in the view report's layout");
                }
                s.chart = true;
            } else if (f[3] != QLatin1String("-")) {
                fault(line, "unknown chart option");
            }
            s.headerHeight = f[4].toDouble();
            if (f[5] != QLatin1String("-"))
                s.style = f[5];
            for (qsizetype i = 6; i < f.size(); ++i)
                s.columns.push_back(readColumn(f[i], line));
            // emplace refuses an id that is already present, so a view may appear in only one
            // section line across the whole table.
            for (int v : s.views)
                if (!t.sections.emplace(v, s).second)
                    fault(line, "view listed twice");
        } else {
            fault(line, "unknown line");
        }
    }
    return t;
}

// The static local is initialised on first use only, and thread-safely; if load throws, the next
// call tries again.
const Tables &tables()
{
    static const Tables t = load();
    return t;
}

// The chart of the section: a band under the title as tall as the chart, which is as
// high as 0.56 of the table width plus the title band's height and gap.
void addChart(SectionContext &ctx, const SummaryChartData &data)
{
    // The band height adds TitleTopCorrection + 1 on top of the chart height, and nextTop then
    // advances by one more unit; for a table width of 700 the chart is 392 + 50 +
    // TitleTopCorrection + 1 high.
    constexpr double titleBandHeight = 50;
    const double chartHeight = ctx.tableWidth * 0.8 * 0.7 + titleBandHeight + TitleTopCorrection + 1;
    Band *band = ctx.page->addBand(BandKind::MasterData);
    band->top = ctx.nextTop;
    band->height = chartHeight + TitleTopCorrection + 1;
    ctx.nextTop += band->height + 1;
    ChartObject *chart = band->addChart();
    // Only the first series is filled, from three parallel ';'-joined lists built in point order.
    InitializeChart(chart);
    chart->setBounds(0, 0, ctx.tableWidth, chartHeight);
    QStringList labels, values, colours;
    for (const SummaryPoint &p : data.points) {
        labels << p.label;
        // Values are cut to whole numbers toward zero, so a value of 12.9 prints as 12.
        values << QString::number(qint64(p.value));
        colours << colourToText(tcolor(p.colour));
    }
    setSeriesSources(chart->chart.series[0], labels.join(u';'), values.join(u';'), colours.join(u';'));
}

std::vector<ReportColumn> reportColumns(const FullReportSectionSpec &spec)
{
    // Only the formatter name is passed to ReportFormatter; viewId and field keep their defaults.
    std::vector<ReportColumn> out;
    for (const FullReportColumn &c : spec.columns)
        out.push_back({c.text(), c.field, c.fraction, c.align, ReportFormatter(c.format)});
    return out;
}

// Cuts surrounding blanks and then every trailing ';', so "SELECT 1;; " becomes "SELECT 1"; the
// result is empty when the text holds only blanks and semicolons.
QString statementOf(const QString &sql)
{
    QString s = sql.trimmed();
    while (s.endsWith(u';'))
        s.chop(1);
    return s;
}

} // namespace

QString FullReportColumn::text() const
{
    // An empty captionId means the column has a literal caption.
    return captionId.isEmpty() ? caption : textByName(captionId);
}

// The pointer refers into the static table and stays valid for the rest of the program.
const FullReportSectionSpec *FullReportSection(int viewId)
{
    const auto it = tables().sections.find(viewId);
    return it == tables().sections.end() ? nullptr : &it->second;
}

std::vector<int> FullReportSectionViews()
{
    std::vector<int> ids;
    // std::map iterates in key order, which is why the ids come out ascending.
    for (const auto &[id, spec] : tables().sections)
        ids.push_back(id);
    return ids;
}

QString FullReportGuard(int viewId)
{
    const auto it = tables().guards.find(viewId);
    return it == tables().guards.end() ? QString() : it->second;
}

SummaryChartData FullReportChartData(int viewId, const CrawlFigures &figures)
{
    const FullReportSectionSpec *spec = FullReportSection(viewId);
    // Returns empty data both for views without a section and for sections without a chart.
    if (!spec || !spec->chart)
        return {};
    return SectionChart(*ViewReportSection(ViewReportLayout(viewId)), figures);
}

bool AddFullReportSection(SectionContext &ctx, const FullReportView &view)
{
    // The guard is checked first, so a guarded view prints only its title even when it has no
    // section of its own.
    const QString guard = FullReportGuard(view.viewId);
    if ((guard == QLatin1String("headings") && !view.headingDetailsStored) ||
        (guard == QLatin1String("images") && !view.imageDetailsStored))
        return false;
    const FullReportSectionSpec *spec = FullReportSection(view.viewId);
    // The copies of the inputs and the context live only for this call; only nextTop is written
    // back, so the caller's context keeps its own inputs pointer.
    if (!spec) {
        // The dashboard, the to-do list, the panels and the icons print as in the view report.
        ViewReportInputs in = *ctx.in;
        in.mode = rmAnalysis;
        in.id = view.viewId;
        in.sql = view.sql;
        SectionContext local = ctx;
        local.in = &in;
        const bool built = BuildReportSection(local);
        ctx.nextTop = local.nextTop;
        return built;
    }
    // Sitemap sections ignore the view's statement entirely.
    if (spec->kind == QLatin1String("sitemaps")) {
        AddSitemapBlocks(ctx);
        return true;
    }
    const QString sql = statementOf(view.sql);
    // An empty statement adds nothing, the chart included, since the chart is added only after
    // this check.
    if (sql.isEmpty())
        return false;
    if (spec->chart)
        addChart(ctx, FullReportChartData(view.viewId, ctx.in->figures));
    // Each view gets a data source named after its id, for example AnalysisViewDataSet42 for view
    // 42.
    auto *source = ctx.report->addDataSource<SqlDataSource>(
        QStringLiteral("AnalysisViewDataSet%1").arg(view.viewId), ctx.in->database, sql,
        SqlDataSource::Params{}, ctx.in->options);
    // A limit of 0 or more is passed on as given; -1 and -2 leave the record count unlimited.
    if (view.rowLimit >= 0)
        source->setRecordLimit(view.rowLimit);
    // A chart-kind section has no columns: it gets one 16-high stretched band bound to the data
    // source, printed even when its detail is empty.
    if (spec->kind == QLatin1String("chart")) {
        // An empty band per row of the view: the chart says it all.
        Band *band = ctx.page->addBand(BandKind::MasterData);
        band->top = ctx.nextTop;
        band->height = 16;
        band->dataSet = source;
        band->stretched = true;
        band->printIfDetailEmpty = true;
        ctx.nextTop += band->height + 1;
        return true;
    }
    TableLook look;
    look.headerHeight = spec->headerHeight;
    bool anyLink = false;
    // cellNames and linked are filled in column order, so their indexes match the columns passed
    // to AddTable.
    for (const FullReportColumn &c : spec->columns) {
        look.cellNames << c.cellName;
        look.linked.push_back(c.link);
        anyLink = anyLink || c.link;
    }
    // When no column links, linked is emptied rather than left as a list of all-false flags.
    if (!anyLink)
        look.linked.clear();
    // Text sections print without a header, each row marked last, with a cell gap of 5 and a
    // profile border of 1 on both sides; other kinds link their first column, and the single style
    // widens the profile border to 2.
    if (spec->kind == QLatin1String("text")) {
        look.header = false;
        look.allLast = true;
        look.gap = 5;
        look.profileLeft = 1;
        look.profileRight = 1;
    } else {
        look.linkFirst = true;
        if (spec->style == QLatin1String("single")) {
            look.allLast = true;
            look.profileLeft = 2;
            look.profileRight = 2;
        }
    }
    AddTable(ctx, reportColumns(*spec), source, look);
    return true;
}

} // namespace ovl::report
