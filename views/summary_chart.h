#pragma once
// The summary chart above a result grid: one bar per point, each in its own colour,
// with its value on the bar and its label on the X axis.
#include "views/view_definitions.h"

#include <QFontMetrics>
#include <QWidget>

class QChart;
class QChartView;

namespace ovl {

// The value axis of a chart whose tallest bar is top: from 0 in round steps (1, 2 or 5
// times a power of ten, at least 1) up to the first step that leaves room for the value
// written above the tallest bar.
struct ValueAxisSteps
{
    double max = 1;
    double step = 1;
    int tickCount = 2;
};
ValueAxisSteps niceValueAxis(double top);

// A category label broken into lines at blanks (rich text, "<br>" between lines) so
// that each line fits width pixels where it can; a single word longer than that stays
// whole. The text is escaped: labels are never markup.
QString wrapChartLabel(const QString &label, const QFontMetrics &metrics, int width);

class TSummaryChart : public QWidget
{
    Q_OBJECT
public:
    explicit TSummaryChart(QWidget *parent = nullptr);

    // Replaces the chart's title, range and bars.
    void setChartData(const SummaryChartData &data);
    // Removes title and bars (the reset before a view opens).
    void clearChart();

    const SummaryChartData &chartData() const { return m_data; }
    QChart *chart() const;
    QChartView *chartView() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void layoutLabels();

    QChartView *m_view;
    SummaryChartData m_data;
};

} // namespace ovl
