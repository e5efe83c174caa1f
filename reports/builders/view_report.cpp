/*
 * Builds the report of one view. BuildViewReport sets up the engine page, adds a default or
 * profile header and a title band with the heading and description, builds one section chosen by
 * the mode, and then adds the footer. Every helper adds bands through a SectionContext and moves
 * its nextTop down, so that each band starts below the previous one. URL mode hands the work to
 * the URL detail sections. Analysis mode follows the view's SectionSpec: an optional chart grown
 * into the title band, then a dashboard, to-do, sitemap, panel or icon block, then a table over an
 * SQL source. AddTable is the shared table builder, and AddRowsTable feeds it fixed rows.
 */
#include "reports/builders/view_report.h"

#include "reports/builders/report_formatters.h"
#include "reports/engine/data_source.h"
#include "reports/engine/memo_text.h"
#include "reports/profiles/profile_decoration.h"
#include "texts/texts.h"
#include "views/grid_display.h"
#include "views/info_panels.h"
#include "views/view_texts.h"

#include <QBuffer>
#include <memory>
#include <utility>

namespace ovl::report {

namespace {


// Adds a gap of 1 only, unlike SectionBody's bands, which also add TitleTopCorrection.
Band *nextBand(SectionContext &ctx, BandKind kind, double height)
{
    Band *band = ctx.page->addBand(kind);
    band->top = ctx.nextTop;
    band->height = height;
    ctx.nextTop += height + 1;
    return band;
}

TFieldTablePos positionOf(size_t i, size_t n)
{
    // For n = 3, the cells get First, Normal and Last; for n = 1, the only cell is First, because
    // index 0 is tested first.
    return i == 0 ? tftpFirst : i + 1 == n ? tftpLast : tftpNormal;
}

// The header cell's look from the profile's table colours.
void styleHeader(MemoObject *cell, const TReportProfile &p, bool last)
{
    // The frame takes the background colour; left and top are 2 wide, and the last cell has no
    // right edge.
    cell->font.color = tcolor(p.FTableHeaderColor);
    cell->fill = Fill{true, tcolor(p.FTableHeaderBackgroundColor)};
    cell->frame.setAll(true, tcolor(p.FTableHeaderBackgroundColor));
    cell->frame.left.width = 2;
    cell->frame.top.width = 2;
    cell->frame.bottom.width = 1;
    cell->frame.right.width = last ? 0 : 1;
}

// Odd and even rows in the profile's colours, and its grid lines (vertical ones of the
// given widths, below 0: those of the cell's place in the row).
void styleData(MemoObject *cell, const TReportProfile &p, bool last, double left = -1, double right = -1)
{
    // Odd rows use the cell's colours, and the evenLine highlight gives even rows theirs at font
    // size 8. Without the profile's grid, the cell gets no frame lines.
    cell->font.color = tcolor(p.FTableOddRowTextColor);
    cell->fill = Fill{true, tcolor(p.FTableOddRowBackgroundColor)};
    Highlight even;
    even.condition = Highlight::evenLine;
    even.font = cell->font;
    even.font.size = 8;
    even.font.color = tcolor(p.FTableEvenRowTextColor);
    even.fill = Fill{true, tcolor(p.FTableEvenRowBackgroundColor)};
    cell->highlight = even;
    if (!p.FShowTableGrid)
        return;
    const QColor grid = tcolor(p.FTableGridColor);
    if (p.FShowVerticalGridLines) {
        // Without given widths, a cell that is not last gets left 2 and right 1, and the last cell
        // gets left 1 and right 2.
        cell->frame.left = FrameLine{true, grid, left >= 0 ? left : last ? 1.0 : 2.0};
        cell->frame.right = FrameLine{true, grid, right >= 0 ? right : last ? 2.0 : 1.0};
    }
    if (p.FShowHorizontalGridLines) {
        cell->frame.top = FrameLine{true, grid, 1};
        cell->frame.bottom = FrameLine{true, grid, 1};
    }
}

MemoObject *plainMemo(Band *band)
{
    MemoObject *m = band->addMemo();
    m->allowExpressions = false;   // crawled and user text prints as written
    m->allowHtml = false;
    return m;
}

// A fraction of a chart's points as the chart reads them: labels, values, colours.
ChartSeries barSeries(const SummaryChartData &chart)
{
    // Each summary point becomes one bar with its label, value and colour, in the chart's order.
    ChartSeries series;
    series.kind = SeriesKind::Bar;
    for (const SummaryPoint &p : chart.points)
        series.points.push_back({p.label, p.value, tcolor(p.colour)});
    return series;
}

QString domainText(const CrawlFigures &figures, const QString &column)
{
    return figures.domain ? figures.domain->text(column) : QString();
}

// The dashboard's blocks as the report prints them: its panels in the report's order,
// the H tags panel in two (the levels H4 to H6 on a page of their own), IMG tags last.
// A block prints its rows' captions and values (in the page's colours), separator
// lines, and the panel's pie with a legend square beside each slice's row.
struct DashboardBlock
{
    // The panel's name, as FindDashboardPanel looks it up.
    const char *panel;
    const char *fromRow;    // first row of the block; nullptr: the panel's first
    const char *untilRow;   // the row the next block starts with; nullptr: to the end
    // The page break before the block: the first flag applies outside rmAnalysis, the second in
    // rmAnalysis.
    bool newPageView, newPageFull;
    double valueLeft;
    bool narrowCaptions;    // captions 170 wide (the blocks with long values)
};

// The blocks print in this order. The H tags panel is split at row dbplblURLsWithOutH4Tag, which
// opens the second part, and both parts start a new page in either mode.
const DashboardBlock kDashboardBlocks[] = {
    {"dbpAnalysis", nullptr, nullptr, false, false, 200, true},
    {"dbpGeneral", nullptr, nullptr, false, false, 200, true},
    {"dbpRobots", nullptr, nullptr, true, true, 250, false},
    {"dbpHTTPStatus", nullptr, nullptr, false, true, 250, false},
    {"dbpLinkage", nullptr, nullptr, true, false, 250, true},
    {"dbpMETATags", nullptr, nullptr, false, true, 250, true},
    {"dbpMIMETypes", nullptr, nullptr, true, false, 275, false},
    {"dbpSocialNetworks", nullptr, nullptr, false, true, 275, false},
    {"dbpTitle", nullptr, nullptr, true, false, 275, false},
    {"dbpDescription", nullptr, nullptr, false, true, 275, false},
    {"dbpKeywords", nullptr, nullptr, true, false, 275, false},
    {"dbpContent", nullptr, nullptr, false, true, 275, false},
    {"dbpHTags", nullptr, "dbplblURLsWithOutH4Tag", true, true, 275, false},
    {"dbpHTags", "dbplblURLsWithOutH4Tag", nullptr, true, true, 275, false},
    {"dbpImages", nullptr, nullptr, false, false, 275, false},
};

void addDashboardBlock(SectionContext &ctx, const DashboardPanelDef &panel, const DashboardBlock &block)
{
    const CrawlFigures &figures = ctx.in->figures;
    const bool full = ctx.in->mode == rmAnalysis;
    const double W = ctx.tableWidth;
    const QColor grey(128, 128, 128);

    // the rows of this block
    std::vector<const DashboardRowDef *> rows;
    // Without a fromRow, the block takes rows from the panel's start; it stops before untilRow, so
    // that row opens the next block.
    bool inside = block.fromRow == nullptr;
    for (const DashboardRowDef &row : panel.rows) {
        if (block.fromRow && row.name == QLatin1String(block.fromRow))
            inside = true;
        if (block.untilRow && row.name == QLatin1String(block.untilRow))
            break;
        if (inside)
            rows.push_back(&row);
    }
    // Trailing separators and blanks are dropped, so the block ends on a real row.
    while (!rows.empty() && rows.back()->kind != DashboardRowDef::Row)
        rows.pop_back();   // no line under the last row
    bool hasChart = false;
    for (const DashboardRowDef *row : rows)
        hasChart = hasChart || row->hasSwatch;
    // A pie needs both a row with a swatch and a panel that has a chart.
    hasChart = hasChart && panel.hasChart();

    TableLook look;
    look.title = panel.title();
    look.captions = false;
    look.reprintHeader = false;
    look.startNewPage = full ? block.newPageFull : block.newPageView;
    Band *header = nextBand(ctx, BandKind::Header, TitleTopCorrection + 20);
    header->reprintOnNewPage = false;
    header->startNewPage = look.startNewPage;
    header->fill.brush = true;
    MemoObject *title = plainMemo(header);
    // The title is one 19-tall cell, styled as a last header cell, so it has no right frame edge.
    title->setBounds(0, TitleTopCorrection, W, 19);
    title->text = look.title;
    title->vAlign = VAlign::Center;
    title->font.size = 8;
    title->font.bold = true;
    title->fill.brush = true;
    if (ctx.profile)
        styleHeader(title, *ctx.profile, true);
    else
        PrepareHeaderField(title, tftpLast);

    Band *data = nextBand(ctx, BandKind::MasterData, 20);
    data->header = header;
    data->stretched = true;
    // The pie fills the right half; for W = 700 it is 350 + TitleTopCorrection + 1 tall.
    const double chartHeight = W / 2 + TitleTopCorrection + 1;
    if (hasChart) {
        ChartObject *chart = data->addChart();
        InitializeDashboardChart(chart);
        chart->align = ObjectAlign::None;
        chart->setBounds(W / 2, 0, W / 2, chartHeight);
        ChartSeries &series = chart->chart.series.front();
        series.kind = SeriesKind::Pie;
        series.points.clear();
        for (const DashboardRowDef *row : rows)
            if (row->hasSwatch)   // every slice, also one of 0
                series.points.push_back({row->caption(), double(figures.counter(row->source)), tcolor(row->swatch)});
    }
    double top = 20, bottom = 20;
    for (const DashboardRowDef *row : rows) {
        if (row->kind == DashboardRowDef::Separator) {
            LineObject *line = data->addLine();
            line->setBounds(25, top + 2, W / 2 - 50, 3);
            line->color = grey;
            top += 10;
            continue;
        }
        if (row->kind == DashboardRowDef::Blank) {
            top += 20;
            continue;
        }
        // A swatch square shows only beside a pie, and the caption then moves from x 25 to 50.
        if (row->hasSwatch && hasChart) {
            ShapeObject *square = data->addShape();
            square->setBounds(25, top + 2, 11, 11);
            square->fill = Fill{true, tcolor(row->swatch)};
            square->lineColor = grey;
        }
        MemoObject *caption = plainMemo(data);
        const bool square = row->hasSwatch && hasChart;
        caption->setBounds(square ? 50 : 25, top, square ? 250 : block.narrowCaptions ? 170 : 250, 20);
        caption->text = row->caption();
        caption->font.size = 8;
        const DashboardValue value = EvaluateDashboardRow(*row, figures, ctx.locale);
        MemoObject *cell = plainMemo(data);
        // beside a pie the value keeps to the left half
        const double width = hasChart ? std::max(60.0, W / 2 - block.valueLeft) : 400;
        cell->setBounds(block.valueLeft, top, width, 20);
        cell->text = value.text;
        cell->font.size = 8;
        cell->font.color = value.colour == DashboardColour::Red ? QColor(Qt::red) : QColor(Qt::black);
        top += 20;
        bottom = top;
    }
    // The band is as tall as its rows plus 10 or as its pie, whichever is taller. nextTop is then
    // reset from the final height, replacing the 20 that nextBand counted.
    data->height = std::max(bottom + 10, hasChart ? TitleTopCorrection + chartHeight : 0.0);
    ctx.nextTop = data->top + data->height + 1;
}

void addDashboard(SectionContext &ctx)
{
    const bool full = ctx.in->mode == rmAnalysis;
    for (const DashboardBlock &block : kDashboardBlocks) {
        const DashboardPanelDef *panel = FindDashboardPanel(QLatin1String(block.panel));
        if (!panel)
            continue;
        // The full report has the robots block only for a crawl that applied robots.txt.
        if (full && QLatin1String(block.panel) == QLatin1String("dbpRobots") && !ctx.in->figures.usedRobotsLists)
            continue;
        addDashboardBlock(ctx, *panel, block);
    }
}

void addTodo(SectionContext &ctx)
{
    // Each group that has items becomes its own one-column table, titled by the group header,
    // without captions, and printed once.
    for (const ToDoGroup &group : ctx.in->todo) {
        if (group.items.empty())
            continue;
        // The group's name heads its rows in the header cell; the rows print once.
        std::vector<QStringList> rows;
        for (const ToDoItem &item : group.items)
            rows.push_back({item.Caption});
        TableLook look;
        look.title = group.Header;
        look.captions = false;
        look.reprintHeader = false;
        look.allLast = true;
        look.dataVAlign = VAlign::Center;
        AddRowsTable(ctx, {{{}, {}, 1.0, HAlign::Left, {}}}, rows, look);
    }
}

// Caption and value columns of a key-value block; the block's title heads them.
const std::vector<ReportColumn> &keyValueColumns()
{
    // Caption and value share the width 35 to 65; for W = 700 that is 245 and 455.
    static const std::vector<ReportColumn> columns = {{{}, {}, 0.35, HAlign::Left, {}}, {{}, {}, 0.65, HAlign::Left, {}}};
    return columns;
}

TableLook blockLook(const QString &title)
{
    TableLook look;
    look.title = title;
    look.captions = false;
    look.reprintHeader = false;
    return look;
}

// The rows of a panel in the order the report prints them, where it differs from the
// order the page fills them: the domain block reads URL, protocol, host; the GEO IP
// block ends with the lookup's status.
std::vector<InfoPanelRow> reportPanelRows(const QString &panel)
{
    // Rows of DOMAINURL, PROTOCOL and HOST rank -10, -9 and -8, GEOINFOSTATUS ranks 1, and all
    // others rank 0. The stable sort keeps the others in page order.
    std::vector<InfoPanelRow> rows = infoPanelRows(panel);
    static const QStringList first = {QStringLiteral("DOMAINURL"), QStringLiteral("PROTOCOL"), QStringLiteral("HOST")};
    static const QStringList last = {QStringLiteral("GEOINFOSTATUS")};
    auto rank = [](const InfoPanelRow &row) {
        const qsizetype at = first.indexOf(row.source);
        return at >= 0 ? int(at) - 10 : last.contains(row.source) ? 1 : 0;
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const InfoPanelRow &a, const InfoPanelRow &b) { return rank(a) < rank(b); });
    return rows;
}

void addPanel(SectionContext &ctx, const QString &panel)
{
    const CrawlFigures &figures = ctx.in->figures;
    QString group;
    std::vector<QStringList> rows;
    // Consecutive rows of one group form one block titled by the group's caption; an unknown group
    // gives an untitled block. A group that comes back later starts a new block.
    auto flush = [&] {
        if (!rows.empty()) {
            const InfoPanelGroup *g = infoPanelGroup(group);
            AddRowsTable(ctx, keyValueColumns(), rows, blockLook(g ? g->caption() : QString()));
        }
        rows.clear();
    };
    for (const InfoPanelRow &row : reportPanelRows(panel)) {
        if (row.group != group) {
            flush();
            group = row.group;
        }
        // Without a domain row, every value is built from an empty text.
        rows.push_back({row.caption(), panelValue(domainText(figures, row.source))});
    }
    flush();
    if (panel == QLatin1String("location")) {
        // The map block always prints: the map, or the note that there is none.
        if (ctx.in->mapPicture.isNull()) {
            AddRowsTable(ctx, {{{}, {}, 1.0, HAlign::Left, {}}},
                         {{texts::text(TextId::txtThereIsNoDataToDisplayInTheReport)}},
                         blockLook(texts::text(TextId::txtServerGEOIPMap)));
        } else {
            // The table has no rows and prints only its title; the map follows, scaled to at most
            // 575 tall.
            AddRowsTable(ctx, {{{}, {}, 1.0, HAlign::Left, {}}}, {}, blockLook(texts::text(TextId::txtServerGEOIPMap)));
            AddPicture(ctx, ctx.in->mapPicture, 575);
        }
    }
}

// The icon at its own size in the middle of a framed 150 x 150 box, its type, size and
// colour format beside it ("-" each without a file name), under its file name.
void addIcon(SectionContext &ctx, const QString &column)
{
    const CrawlFigures &figures = ctx.in->figures;
    // The icon's bytes come from the column itself, and its file name comes from the column's name
    // followed by "FILE".
    const QByteArray bytes = figures.domain ? figures.domain->columns.value(column).toByteArray() : QByteArray();
    const QString fileName = domainText(figures, column + QStringLiteral("FILE"));
    const SiteIconInfo icon = describeSiteIcon(bytes, fileName);
    // A table with no rows, whose only print is the file name as its title.
    AddRowsTable(ctx, {{{}, {}, 1.0, HAlign::Left, {}}}, {}, blockLook(fileName));
    Band *band = nextBand(ctx, BandKind::MasterData, 500);
    band->stretched = true;
    ShapeObject *box = band->addShape();
    // The box and the picture share the same 150 by 150 bounds; the picture is not stretched, so
    // it keeps its own size, centred.
    box->setBounds(25, 25, 150, 150);
    box->lineColor = Qt::black;
    if (!icon.image.isNull()) {
        PictureObject *picture = band->addPicture();
        picture->setBounds(25, 25, 150, 150);
        picture->stretched = false;
        picture->center = true;
        picture->image = icon.image;
    }
    double top = 25;
    for (const InfoPanelRow &row : infoPanelRows(QStringLiteral("icon"))) {
        QString caption = row.caption();
        if (!caption.endsWith(u':'))
            caption += u':';
        MemoObject *label = plainMemo(band);
        label->setBounds(200, top, 100, 20);
        label->text = caption;
        label->font.size = 8;
        MemoObject *value = plainMemo(band);
        value->setBounds(275, top, 200, 20);
        value->text = fileName.isEmpty() ? QStringLiteral("-") : icon.value(row.source);
        value->font.size = 8;
        // Caption and value lines are 25 apart, starting level with the box.
        top += 25;
    }
}

bool buildAnalysisSection(SectionContext &ctx)
{
    const int viewId = ctx.in->id;
    // A view without a section spec returns false and adds nothing.
    const SectionSpec *spec = ViewReportSection(ViewReportLayout(viewId));
    if (!spec)
        return false;
    if (spec->chart) {
        AddSummaryChart(ctx, SectionChart(*spec, ctx.in->figures));
        // With a chart but no query rows, the chart is all that prints.
        if (!ctx.in->queryHasRows)
            return true;
    }
    // The dashboard and to-do sections print whether or not the query has rows. Every later kind
    // needs rows, and an unknown kind adds no block but still reaches the table below.
    if (spec->kind == QLatin1String("dashboard"))
        addDashboard(ctx);
    else if (spec->kind == QLatin1String("todo"))
        addTodo(ctx);
    else if (!ctx.in->queryHasRows)
        return true;   // the site-wide sections print the crawl's row: none, nothing
    else if (spec->kind == QLatin1String("sitemaps"))
        AddSitemapBlocks(ctx);
    else if (spec->kind == QLatin1String("panel"))
        addPanel(ctx, spec->argument);
    else if (spec->kind == QLatin1String("icon"))
        addIcon(ctx, spec->argument);
    const ViewDefinition *def = viewDefinition(viewId);
    // No table prints when the spec has no columns and the view has no definition, is chart-only,
    // or has no columns.
    const bool gridOnly = spec->columns.empty() && (!def || def->chart.chartOnly || def->columns.empty());
    if (spec->table && !gridOnly && !ctx.in->sql.isEmpty()) {
        QString sql = ctx.in->sql.trimmed();
        // A trailing semicolon is removed from the trimmed SQL before the data source gets it.
        if (sql.endsWith(u';'))
            sql.chop(1);
        auto *source = ctx.report->addDataSource<SqlDataSource>(QStringLiteral("ResultDBReportDataSet"),
                                                                ctx.in->database, sql,
                                                                SqlDataSource::Params{}, ctx.in->options);
        TableLook look;
        look.header = spec->columnHeader;
        look.headerHeight = spec->headerHeight - TitleTopCorrection;
        look.reprintHeader = spec->reprintHeader;
        look.gap = spec->gap;
        // A single column is styled as the last cell.
        look.allLast = spec->columns.size() == 1;
        AddTable(ctx, SectionColumns(*spec, viewId), source, look);
    }
    return true;
}

// The detail kind on screen, as the URL report prints it; the lists' data sources
// hold every row (the view report has no row limits).
bool buildUrlSection(SectionContext &ctx)
{
    if (!HasUrlDetailSection(ctx.in->id))
        return false;
    const UrlDetailSources sources = AddUrlDetailSources(*ctx.report, ctx.in->url, nullptr);
    return BuildUrlDetailSection(ctx, ctx.in->url, sources, ctx.in->id);
}

void addTitle(ReportPage *page, Band *title, const QString &heading, const QString &description)
{
    // The heading and description span the band width less RightMarginCorrector.
    const double w = page->bandWidth() - RightMarginCorrector;
    MemoObject *t = plainMemo(title);
    t->setBounds(0, TitleTopCorrection, w, 20);
    t->text = heading;
    t->font.size = 10;
    t->font.bold = true;
    t->align = ObjectAlign::Center;
    t->hAlign = HAlign::Center;
    t->wordWrap = false;
    MemoObject *d = plainMemo(title);
    // The description starts one unit below the 20-tall heading.
    d->setBounds(0, 1 + 20 + TitleTopCorrection, w, 20);
    d->text = description;
    d->font.size = 8;
    d->align = ObjectAlign::Width;
    d->hAlign = HAlign::Block;
    d->wordWrap = true;
    d->stretchMode = StretchMode::ActualHeight;
    // A description longer than a line makes the band taller now, so that a chart the
    // section puts below it does not overlap it.
    const RichText plain{description, {}};
    d->height = std::max(20.0, layoutText(plain, d->font, w, true, HAlign::Block).height);
    title->stretched = true;
    // The title band spans the heading, the measured description (at least 20) and the correction.
    title->height = 20 + d->height + TitleTopCorrection;
}

} // namespace

std::vector<ReportColumn> ViewReportColumns(int viewId, const std::vector<double> &widths)
{
    std::vector<ReportColumn> out;
    const ViewDefinition *def = viewDefinition(viewId);
    if (!def)
        return out;
    std::vector<int> gridWidths;
    for (const GridColumn &c : def->columns)
        gridWidths.push_back(c.width);
    const std::vector<double> fractions = ColumnFractions(gridWidths, widths);
    for (size_t i = 0; i < def->columns.size(); ++i) {
        const GridColumn &c = def->columns[i];
        // Center is tested before Right, so a column that has both flags is centred.
        const HAlign align = c.alignment & Qt::AlignHCenter  ? HAlign::Center
                             : c.alignment & Qt::AlignRight ? HAlign::Right
                                                            : HAlign::Left;
        const int column = int(i);
        out.push_back({c.caption(), c.field, fractions[i], align,
                       [viewId, column](const QString &v) { return GridDisplayText(viewId, column, v); }});
    }
    return out;
}

std::vector<ReportColumn> SectionColumns(const SectionSpec &spec, int viewId)
{
    // A spec without columns of its own uses the view's grid columns.
    if (spec.columns.empty())
        return ViewReportColumns(viewId);
    std::vector<ReportColumn> out;
    for (const ReportColumnDef &c : spec.columns) {
        const HAlign align = c.align & Qt::AlignHCenter ? HAlign::Center
                             : c.align & Qt::AlignRight ? HAlign::Right
                                                        : HAlign::Left;
        out.push_back({c.caption.text(), c.field, c.fraction, align, ReportFormatter(c.formatter, viewId, c.field)});
    }
    return out;
}

SummaryChartData SectionChart(const SectionSpec &spec, const CrawlFigures &figures)
{
    SummaryChartData d;
    for (const ChartPointDef &p : spec.chartPoints)
        d.points.push_back({WrapChartLabel(p.label.text()), double(figures.counter(p.counter)), p.colour});
    // rangeTo is the last point's index, which is -1 when there are no points.
    d.rangeTo = int(d.points.size()) - 1;
    return d;
}

void AddTable(SectionContext &ctx, const std::vector<ReportColumn> &columns, DataSource *source, const TableLook &look)
{
    // Without columns, no band is added at all.
    if (columns.empty())
        return;
    const TReportProfile *p = ctx.profile;
    const size_t n = columns.size();
    // With allLast, every cell takes the last cell's look.
    auto place = [&](size_t i) { return look.allLast ? tftpLast : positionOf(i, n); };
    Band *header = nullptr;
    const bool titled = !look.title.isEmpty();
    // A header band is added only for a title or for captions, and captions need both the header
    // and captions flags.
    const bool captions = look.header && look.captions;
    if (titled || captions) {
        // The title row across the table, then the column captions below it.
        const double titleHeight = titled ? 20 : 0;
        // For example, a titled table with captions of headerHeight 30 gets a header of
        // TitleTopCorrection + 50.
        const double height = TitleTopCorrection + titleHeight + (captions ? look.headerHeight : 0);
        header = nextBand(ctx, BandKind::Header, height);
        header->reprintOnNewPage = look.reprintHeader;
        header->startNewPage = look.startNewPage;
        header->stretched = true;
        header->fill.brush = true;
        auto headerCell = [&](double x, double top, double w, double h, const QString &text, HAlign align,
                              TFieldTablePos pos) {
            MemoObject *cell = plainMemo(header);
            cell->setBounds(x, top, w, h);
            cell->text = text;
            cell->hAlign = align;
            cell->vAlign = VAlign::Center;
            cell->font.size = 8;
            cell->font.bold = true;
            cell->fill.brush = true;
            // A caption wraps at its blanks and the row grows; a word too wide for
            // its column prints smaller rather than lose letters.
            cell->shrinkToFit = true;
            cell->stretchMode = StretchMode::MaxHeight;
            if (p)
                styleHeader(cell, *p, pos == tftpLast);
            else
                PrepareHeaderField(cell, pos);
        };
        if (titled) {
            headerCell(0, TitleTopCorrection, ctx.tableWidth, titleHeight - 1, look.title, HAlign::Left, tftpLast);
            // the title keeps to its own row; a long one pushes the captions down
            static_cast<MemoObject *>(header->objects().back().get())->stretchMode = StretchMode::ActualHeight;
        }
        double x = 0;
        for (size_t i = 0; captions && i < n; ++i) {
            const ReportColumn &c = columns[i];
            const double w = c.fraction * ctx.tableWidth;
            // Captions sit below the title and advance by fraction × width; with 0.35 and 0.65 at
            // W = 700, the second caption starts at 245.
            headerCell(x, TitleTopCorrection + titleHeight, w, look.headerHeight - 1, c.caption, c.align, place(i));
            x += w;
        }
    }
    Band *data = nextBand(ctx, BandKind::MasterData, look.dataHeight);
    data->header = header;
    // Without a header band, the data band starts the new page itself.
    data->startNewPage = look.startNewPage && !header;
    data->dataSet = source;
    data->stretched = true;
    // With no rows the band still prints once, so the header does not stand alone.
    data->printIfDetailEmpty = true;
    double x = 0;
    for (size_t i = 0; i < n; ++i) {
        const ReportColumn &c = columns[i];
        MemoObject *cell = plainMemo(data);
        if (!look.cellNames.value(qsizetype(i)).isEmpty())
            cell->name = look.cellNames.value(qsizetype(i));
        cell->dataSet = source;
        cell->dataField = c.field;
        const double w = c.fraction * ctx.tableWidth;
        cell->setBounds(x, 0, w, look.dataHeight - 1);
        x += w;
        cell->hAlign = c.align;
        cell->vAlign = look.dataVAlign;
        cell->font.size = 8;
        cell->font.bold = c.bold;
        cell->wordWrap = true;
        cell->stretchMode = StretchMode::MaxHeight;
        if (c.format) {
            auto format = c.format;
            // The column's format runs on each value after it is read from the source.
            cell->afterData = [format](const QString &text, const RowAccess &) { return format(text); };
        }
        // Without per-column flags, only the first column links, and only when linkFirst is set;
        // with flags, a column past their end does not link.
        if (look.linked.empty() ? i == 0 && look.linkFirst : i < look.linked.size() && look.linked[i])
            cell->hyperlink.kind = Hyperlink::Kind::Url;
        // Before the style: the default style sets gaps of its own, a profile none.
        if (look.gap >= 0) {
            cell->gapX = look.gap;
            cell->gapY = look.gap;
        }
        if (p)
            styleData(cell, *p, place(i) == tftpLast, look.profileLeft, look.profileRight);
        else
            PrepareDataField(cell, place(i));
        if (look.rowsPerStripe > 1 && cell->highlight) {
            const int stripe = look.rowsPerStripe;
            cell->highlight->condition = [stripe](int line) { return (line - 1) / stripe % 2 == 1; };
        }
    }
}

void AddRowsTable(SectionContext &ctx, const std::vector<ReportColumn> &columns, const std::vector<QStringList> &rows,
                  const TableLook &look)
{
    // The rows are copied into a shared vector so the source outlives the caller's list. Fields
    // become 0 to n - 1, and a short row gives empty cells.
    auto held = std::make_shared<const std::vector<QStringList>>(rows);
    std::vector<ReportColumn> bound = columns;
    for (size_t i = 0; i < bound.size(); ++i)
        bound[i].field = QString::number(i);
    auto *source = ctx.report->addDataSource<CountedDataSource>(
        ctx.report->uniqueName(QStringLiteral("Rows")), int(rows.size()),
        [held](int record, const QString &field) { return (*held)[size_t(record)].value(field.toInt()); });
    AddTable(ctx, bound, source, look);
}

void AddBarChart(SectionContext &ctx, const SummaryChartData &chart)
{
    if (chart.points.empty())
        return;
    // The chart sits 10 below the band's top, 250 tall, in a band of 270.
    Band *band = nextBand(ctx, BandKind::MasterData, 270);
    ChartObject *c = band->addChart();
    InitializeChart(c);
    c->setBounds(0, 10, ctx.tableWidth, 250);
    c->align = ObjectAlign::Center;
    c->chart.titleVisible = !chart.title.isEmpty();
    c->chart.title = chart.title;
    c->chart.series.assign(1, barSeries(chart));
}

void AddSummaryChart(SectionContext &ctx, const SummaryChartData &chart)
{
    // Without a title band, the chart gets a band of its own instead.
    if (!ctx.title) {
        AddBarChart(ctx, chart);
        return;
    }
    Band *title = ctx.title;
    const double top = title->height + TitleTopCorrection + 1;
    // The chart sits below the title's contents; for W = 700 it is 392 plus that offset tall. The
    // title grows by that much, and nextTop is pushed below it when needed.
    const double height = ctx.tableWidth * 0.8 * 0.7 + top;
    ChartObject *c = title->addChart();
    InitializeChart(c);
    c->setBounds(0, top, ctx.tableWidth, height);
    c->chart.series.assign(1, barSeries(chart));
    title->height += height;
    ctx.nextTop = std::max(ctx.nextTop, title->top + title->height + 1 + 2 * TitleTopCorrection);
}

void AddPicture(SectionContext &ctx, const QImage &image, double maxHeight)
{
    // The scale never exceeds 1. For example, a 1400 × 500 image at W = 700 with a maximum of 575
    // gives min(1, 0.5, 1.15), which is 0.5, so it prints at 700 × 250 in a band of 260. max(1, …)
    // keeps an empty image from dividing by zero.
    const double scale = std::min({1.0, ctx.tableWidth / std::max(1, image.width()), maxHeight / std::max(1, image.height())});
    const double h = image.height() * scale;
    Band *band = nextBand(ctx, BandKind::MasterData, h + 10);
    PictureObject *pic = band->addPicture();
    pic->setBounds(0, 5, image.width() * scale, h);
    pic->image = image;
    pic->stretched = true;
    pic->keepAspectRatio = true;
}

void AddSitemapBlocks(SectionContext &ctx)
{
    const CrawlFigures &figures = ctx.in->figures;
    if (!figures.domain)
        return;
    const QString names = figures.domain->text(QStringLiteral("SITEMAPLIST"));
    const QString contents = figures.domain->text(QStringLiteral("SITEMAPCONTENTLIST"));
    if (names.isEmpty() || contents.isEmpty())
        return;
    const QString separator = QStringLiteral("#|SMS|#");
    QStringList nameList = names.split(separator);
    QStringList contentList = contents.split(separator);
    // A separator after the last entry adds none.
    if (names.endsWith(separator))
        nameList.removeLast();
    if (contents.endsWith(separator))
        contentList.removeLast();
    // More sitemaps than contents: the rest get a blank cell; extra contents are dropped.
    for (qsizetype i = 0; i < nameList.size(); ++i) {
        const QString content = i < contentList.size() ? contentList[i] : QStringLiteral(" ");
        ReportColumn column{nameList[i], QStringLiteral("0"), 1.0, HAlign::Left, {}};
        auto *source = ctx.report->addDataSource<CountedDataSource>(
            ctx.report->uniqueName(QStringLiteral("Sitemap")), 1,
            [content](int, const QString &) { return content; });
        TableLook look;
        look.allLast = true;
        look.gap = 5;
        look.profileLeft = 2;
        look.profileRight = 1;
        look.dataHeight = 50;
        look.cellNames << QStringLiteral("SITEMAPCONTENTITEM%1").arg(i);
        // The band count before the call finds the bands AddTable adds; they are named only when
        // exactly two were added, a header and a data band.
        const size_t before = ctx.page->bands().size();
        AddTable(ctx, {column}, source, look);
        // The blocks carry names of their own, each with its number.
        const auto &bands = ctx.page->bands();
        if (bands.size() == before + 2) {
            bands[before]->name = QStringLiteral("SITEMAPHEADER%1").arg(i);
            bands[before]->objects().front()->name = QStringLiteral("SITEMAPNAMEMEMO%1").arg(i);
            bands[before + 1]->name = QStringLiteral("SITEMAPDATABAND%1").arg(i);
        }
    }
}


std::optional<DomainRowValues> ReadReportDomainRow(db::Connection &connection, const QString &url)
{
    db::TransactionOptions options;
    options.readOnly = true;
    // The row is read in a read-only transaction. Only the first matching row is used, column
    // names are stored in upper case, and NULL becomes an invalid QVariant. With no row, the
    // result is nullopt.
    db::Transaction tx(connection, options);
    db::Query q(connection, QStringLiteral("SELECT * FROM DomainTable WHERE DOMAINURL = :URL"));
    q.setString(QStringLiteral("URL"), url);
    q.execute(tx);
    if (!q.next())
        return std::nullopt;
    DomainRowValues row;
    for (int i = 0; i < q.fieldCount(); ++i)
        row.columns.insert(q.fieldName(i).toUpper(), q.isNull(i) ? QVariant() : q.value(i));
    q.close();
    tx.commit();
    return row;
}

bool BuildReportSection(SectionContext &ctx)
{
    // rmUrl builds the URL detail kind on screen; every other mode builds the view's analysis
    // section.
    return ctx.in->mode == rmUrl ? buildUrlSection(ctx) : buildAnalysisSection(ctx);
}

bool BuildViewReport(Report &report, const ViewReportInputs &in)
{
    std::optional<ProfileDecoration> decoration;
    if (in.profile)
        decoration = decorationOf(*in.profile);
    ReportTextContext textContext = in.texts;
    textContext.mode = in.mode;
    textContext.profile = decoration ? &*decoration : nullptr;
    ReportPage *page = SetUpReportEngine(report, decoration ? &*decoration : nullptr, in.tempRoot);
    double top = 0;
    // Without a profile the default header prints, and with one its header prints only when
    // FUseHeaderInReport is set; top starts the title band below it.
    if (!decoration) {
        Band *header = page->addBand(BandKind::PageHeader);
        PrepareReportHeader(page, header, textContext);
        top = header->height;
    } else if (decoration->FUseHeaderInReport) {
        Band *header = page->addBand(BandKind::PageHeader);
        PrepareProfileHeader(page, header, *decoration, textContext);
        top = header->height;
    }
    Band *title = page->addBand(BandKind::ReportTitle);
    title->name = report.uniqueName(QStringLiteral("ReportTitle"));
    title->top = top;
    addTitle(page, title, in.title, in.description);

    SectionContext ctx;
    ctx.report = &report;
    ctx.page = page;
    ctx.title = title;
    ctx.in = &in;
    ctx.profile = in.profile ? &*in.profile : nullptr;
    ctx.tableWidth = page->bandWidth() - RightMarginCorrector;
    // Section bands start below the title band, with the same gap that AddSummaryChart keeps when
    // it grows the title.
    ctx.nextTop = top + title->height + 1 + TitleTopCorrection;
    ctx.locale = in.texts.locale;
    // The section is built before the footer band is added.
    const bool built = BuildReportSection(ctx);

    if (!decoration) {
        Band *footer = page->addBand(BandKind::PageFooter);
        PrepareReportFooter(page, footer, textContext);
    } else if (decoration->FUseFooterInReport) {
        Band *footer = page->addBand(BandKind::PageFooter);
        PrepareProfileFooter(page, footer, *decoration, textContext);
    }
    // Gives false when the view or detail kind has no section, though the header, title and footer
    // are still added.
    return built;
}

} // namespace ovl::report
