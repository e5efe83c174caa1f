#include "views/summary_chart.h"

#include "views/grid_display.h"
#include "reports/engine/report_charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLocale>
#include <QChartView>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ovl {

QString wrapChartLabel(const QString &label, const QFontMetrics &metrics, int width)
{
    const QStringList words = label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    QString line;
    for (const QString &w : words) {
        const QString candidate = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            lines << line;
            line = w;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines << line;
    QStringList escaped;
    for (const QString &l : lines)
        escaped << l.toHtmlEscaped();
    return escaped.join(QStringLiteral("<br>"));
}

TSummaryChart::TSummaryChart(QWidget *parent) : QWidget(parent), m_view(new QChartView(this))
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_view);
    m_view->setRenderHint(QPainter::Antialiasing);
    auto *c = new QChart;
    c->setBackgroundBrush(Qt::white);
    c->legend()->hide();
    // Axis numbers and the values on the bars in the interface language's notation.
    c->setLocalizeNumbers(true);
    m_view->setChart(c);
    // The labels are wrapped to the categories' width, known once the chart is laid out.
    connect(c, &QChart::plotAreaChanged, this, [this] { layoutLabels(); });
    setFixedHeight(300);
}

QChart *TSummaryChart::chart() const { return m_view->chart(); }

void TSummaryChart::clearChart()
{
    m_data = {};
    QChart *c = chart();
    c->setTitle(QString());
    c->removeAllSeries();
    for (QAbstractAxis *a : c->axes())
        c->removeAxis(a);
    c->setBackgroundBrush(Qt::white);
}

void TSummaryChart::setChartData(const SummaryChartData &data)
{
    clearChart();
    m_data = data;
    QChart *c = chart();
    // The chart took the locale in force when it was made; the language may have
    // changed since.
    c->setLocale(QLocale());
    QFont tf = c->titleFont();
    tf.setPointSize(12);
    c->setTitleFont(tf);
    c->setTitle(data.title);

    // One set per point, holding its value at its own category only: so every bar has
    // a colour of its own while the bars stand in one row.
    auto *series = new QStackedBarSeries;
    QStringList categories;
    double top = 0;
    const int n = int(data.points.size());
    for (int i = 0; i < n; ++i) {
        const SummaryPoint &p = data.points[size_t(i)];
        categories << p.label;
        auto *set = new QBarSet(p.label);
        for (int k = 0; k < n; ++k)
            *set << (k == i ? p.value : 0.0);
        set->setColor(colourFromBGR(p.colour));
        set->setBorderColor(colourFromBGR(p.colour));
        set->setLabelColor(Qt::black);
        series->append(set);
        top = std::max(top, p.value);
    }
    series->setLabelsVisible(true);
    // Above the bar: a low bar has no room for its value inside.
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(15);
    c->addSeries(series);

    auto *x = new QBarCategoryAxis;
    x->append(categories);   // wrapped to the width of a bar by layoutLabels()
    x->setTitleText(QString());
    QFont lf = x->labelsFont();
    lf.setPixelSize(10);
    x->setLabelsFont(lf);
    c->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setTitleText(QString());
    y->setGridLineVisible(true);
    y->setLabelFormat(QStringLiteral("%.0f"));
    const report::ValueAxisSteps steps = report::roundValueAxis(top);
    y->setRange(0, steps.max);
    y->setTickCount(steps.tickCount);
    c->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    c->legend()->hide();
    layoutLabels();
}

void TSummaryChart::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutLabels();
}

void TSummaryChart::layoutLabels()
{
    const auto axes = chart()->axes(Qt::Horizontal);
    auto *x = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
    const int n = int(m_data.points.size());
    if (!x || n == 0 || x->count() != n)
        return;
    // Each label gets the width of its category, less a small gap; category texts are
    // unique, so the old text finds its slot.
    const QFontMetrics fm(x->labelsFont());
    const int plot = int(chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width() - 80);
    // The axis elides a label that comes near its category's width: keep a margin.
    const int slot = std::max(40, plot * 3 / (4 * n));
    for (int i = 0; i < n; ++i) {
        const QString wrapped = wrapChartLabel(m_data.points[size_t(i)].label, fm, slot);
        const QString old = x->at(i);
        if (old != wrapped)
            x->replace(old, wrapped);
    }
}

} // namespace ovl
