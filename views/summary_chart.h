#pragma once
// The summary chart above a result grid: one bar per point, each in its own colour,
// with its value on the bar and its label on the X axis.
#include "views/view_definitions.h"

#include <QWidget>

class QChart;
class QChartView;

namespace ovl {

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

private:
    QChartView *m_view;
    SummaryChartData m_data;
};

} // namespace ovl
