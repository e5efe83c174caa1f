#pragma once
// The summary chart above a result grid: one bar per point, each in its own colour,
// with its value on the bar and its label on the X axis.
#include "views/view_definitions.h"

#include <QFontMetrics>
#include <QWidget>

class QChart;
class QChartView;

namespace ovl {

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
