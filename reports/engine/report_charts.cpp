/*
 * Chart helpers: rounding the value axis to even steps, trimming legend labels to the words that
 * tell them apart, comparing chart specs so a prepared report can share them, setting up new chart
 * objects, and reading a series from semicolon-separated text.
 */
#include "reports/engine/report_charts.h"

#include "reports/engine/report_model.h"

#include <algorithm>
#include <cmath>

namespace ovl::report {

ValueAxisSteps roundValueAxis(double top)
{
    ValueAxisSteps a;
    // Zero, negative and NaN tops fail this test and return the default steps.
    if (!(top > 0))
        return a;
    // Room above the tallest bar for its value, then about five or six steps.
    const double want = top * 1.12;
    const double rough = want / 6;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // The step is the first of 1, 2, 5 or 10 times a power of ten that is not below a sixth of the
    // padded top. For 83, want is 92.96 and rough is 15.49, giving step 20, max 100 and 6 ticks.
    // Steps under 1 are raised to 1, so a top of 2 gives step 1 and max 3.
    double step = power;
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * power >= rough) {
            step = f * power;
            break;
        }
    step = std::max(step, 1.0);
    a.step = step;
    a.max = std::ceil(want / step) * step;
    a.tickCount = int(std::lround(a.max / step)) + 1;
    return a;
}

QStringList distinctLegendTexts(const QStringList &labels)
{
    if (labels.size() < 2)
        return labels;
    std::vector<QStringList> words;
    for (const QString &label : labels)
        words.push_back(label.simplified().split(u' ', Qt::SkipEmptyParts));
    // Counts the leading words that all labels share, compared without regard to case; Total Bikes
    // and Total Cars share one word and become Bikes and Cars.
    qsizetype common = words.front().size();
    for (const QStringList &w : words) {
        qsizetype n = 0;
        while (n < common && n < w.size() && w[n].compare(words.front()[n], Qt::CaseInsensitive) == 0)
            ++n;
        common = n;
    }
    // A label made only of shared words would come out empty, so the labels are returned
    // unchanged, as they also are when no word is shared.
    for (const QStringList &w : words)
        if (w.size() <= common)
            return labels;
    if (common == 0)
        return labels;
    QStringList out;
    for (const QStringList &w : words)
        out << w.mid(common).join(u' ');
    return out;
}

bool ChartSpec::operator==(const ChartSpec &o) const
{
    auto samePoints = [](const ChartSeries &a, const ChartSeries &b) {
        if (a.kind != b.kind || a.points.size() != b.points.size())
            return false;
        for (size_t i = 0; i < a.points.size(); ++i)
            if (a.points[i].label != b.points[i].label || a.points[i].value != b.points[i].value
                || a.points[i].color != b.points[i].color)
                return false;
        return true;
    };
    // Compares the 3D view, legend, margins, title visibility and text, and each point's label,
    // value and colour; internChart relies on this to reuse an equal spec.
    if (view3D != o.view3D || legendVisible != o.legendVisible || legendMaxRows != o.legendMaxRows
        || marginTop != o.marginTop || marginBottom != o.marginBottom || marginLeft != o.marginLeft
        || marginRight != o.marginRight || titleVisible != o.titleVisible || title != o.title
        || series.size() != o.series.size())
        return false;
    for (size_t i = 0; i < series.size(); ++i)
        if (!samePoints(series[i], o.series[i]))
            return false;
    return true;
}

namespace {

struct SetUp
{
    bool view3D;
    int legendRows;
    ObjectAlign align;
    double margins[4];   // top, bottom, left, right
    SeriesKind kind;
};

void initialise(ChartObject *chart, const SetUp &setUp)
{
    if (!chart)
        return;
    // Starts from a default spec with one empty series of the given kind; a chart already on a
    // band also gets a name unique within its report.
    chart->chart = ChartSpec();
    if (Band *band = chart->band())
        chart->name = band->page()->report()->uniqueName(QStringLiteral("Chart"));
    ChartSpec &spec = chart->chart;
    spec.view3D = setUp.view3D;
    spec.legendVisible = true;
    spec.legendMaxRows = setUp.legendRows;
    chart->align = setUp.align;
    spec.marginTop = setUp.margins[0];
    spec.marginBottom = setUp.margins[1];
    spec.marginLeft = setUp.margins[2];
    spec.marginRight = setUp.margins[3];
    spec.series.push_back(ChartSeries{setUp.kind, {}});
}

} // namespace

void InitializeChart(ChartObject *chart)
{
    initialise(chart, {false, 100, ObjectAlign::Center, {5, 5, 2, 2}, SeriesKind::Bar});
}

void InitializeDashboardChart(ChartObject *chart)
{
    initialise(chart, {true, 100, ObjectAlign::Right, {5, 5, 2, 2}, SeriesKind::Pie});
}

void InitializeReportChart(ChartObject *chart, const QString &title)
{
    initialise(chart, {true, 2, ObjectAlign::Center, {0, 0, 0, 0}, SeriesKind::Pie});
    if (!chart)
        return;
    chart->chart.titleVisible = true;   // an empty title still takes its line
    chart->chart.title = title;
    chart->chart.titleSize = 9;
    chart->chart.titleBold = true;
    chart->chart.titleColor = Qt::black;
}

void setSeriesSources(ChartSeries &series, const QString &labels, const QString &values, const QString &colours)
{
    const QStringList l = labels.split(u';');
    const QStringList v = values.split(u';');
    const QStringList c = colours.isEmpty() ? QStringList() : colours.split(u';');
    // Splitting an empty text still gives one empty entry, so empty texts count as zero. Labels
    // A;B;C with values 1;2 give three points, the third valued 0.
    const qsizetype count = std::max({values.isEmpty() ? 0 : v.size(), labels.isEmpty() ? 0 : l.size(), c.size()});
    series.points.clear();
    for (qsizetype i = 0; i < count; ++i) {
        ChartPoint point;
        point.label = i < l.size() ? l[i] : QString();
        point.value = i < v.size() ? v[i].trimmed().toDouble() : 0;
        if (i < c.size()) {
            QString text = c[i].trimmed();
            // A leading $ is allowed, and the rest is read as hexadecimal and passed to tcolor;
            // text that cannot be read leaves the point's colour untouched.
            if (text.startsWith(u'$'))
                text = text.mid(1);
            bool ok = false;
            const quint32 bgr = text.toUInt(&ok, 16);
            if (ok && !text.isEmpty())
                point.color = tcolor(bgr);
        }
        series.points.push_back(point);
    }
}

QString colourToText(const QColor &color)
{
    // Writes the toTColor value as $ followed by eight zero-padded upper-case hexadecimal digits,
    // the form that setSeriesSources reads back.
    return QStringLiteral("$%1").arg(toTColor(color), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace ovl::report
