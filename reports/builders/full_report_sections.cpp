#include "reports/builders/full_report_sections.h"

namespace ovl::report {

namespace {

// The view's summary chart with the counters of the crawl's figures.
SummaryChartData chartOf(int viewId, const CrawlFigures &figures)
{
    SummaryChartData d;
    const ViewDefinition *v = viewDefinition(viewId);
    if (!v || !v->hasChart)
        return d;
    d.title = v->chart.title.text();
    for (const ChartPointDef &p : v->chart.points)
        d.points.push_back({p.label.text(), double(figures.counter(p.counter)), p.colour});
    d.rangeTo = int(d.points.size()) - 1;
    return d;
}

} // namespace

bool AddFullReportSection(SectionContext &ctx, const FullReportView &view)
{
    ViewReportInputs in = *ctx.in;
    in.mode = rmAnalysis;
    in.id = view.viewId;
    in.sql = view.sql;
    in.chart = chartOf(view.viewId, in.figures);
    SectionContext local = ctx;
    local.in = &in;
    const bool built = BuildReportSection(local);
    ctx.nextTop = local.nextTop;
    return built;
}

} // namespace ovl::report
