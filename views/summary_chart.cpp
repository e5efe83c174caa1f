#include "views/summary_chart.h"

#include "views/grid_display.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace ovl {

TSummaryChart::TSummaryChart(QWidget *parent) : QWidget(parent), m_view(new QChartView(this))
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_view);
    m_view->setRenderHint(QPainter::Antialiasing);
    auto *c = new QChart;
    c->setBackgroundBrush(Qt::white);
    c->legend()->hide();
    m_view->setChart(c);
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
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    c->addSeries(series);

    auto *x = new QBarCategoryAxis;
    x->append(categories);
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
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    c->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    c->legend()->hide();
}

} // namespace ovl
