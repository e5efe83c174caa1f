#pragma once
// What a chart object of a report shows: one series of fixed data (bar or pie) with
// its labels, values and colours, the legend, the marks and the title. GUI-free; the
// chart is drawn by chart_painter.h.
#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

namespace ovl::report {

class ChartObject;

enum class SeriesKind { Bar, Pie };

struct ChartPoint
{
    QString label;   // may hold line breaks (CR LF or LF)
    double value = 0;
    QColor color;    // invalid: the chart's own colour for the point
};

struct ChartSeries
{
    SeriesKind kind = SeriesKind::Bar;
    std::vector<ChartPoint> points;
};

struct ChartMarks
{
    bool visible = true;
    double fontSize = 8;
    QColor fontColor = Qt::white;
    bool fontBold = true;
    QColor backColor = QColor(0x80, 0x80, 0x80);
    QColor frameColor = Qt::black;
    int margin = 4;
    double arrowLength = 10;
    QColor arrowColor = QColor(0x80, 0x80, 0x80);
};

struct ChartSpec
{
    bool view3D = false;
    bool legendVisible = true;
    int legendMaxRows = 100;   // legend at the bottom
    double marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;   // percent of the chart
    bool titleVisible = false;
    QString title;
    double titleSize = 9;
    bool titleBold = true;
    QColor titleColor = Qt::black;
    ChartMarks marks;
    std::vector<ChartSeries> series;

    bool operator==(const ChartSpec &) const;
};

// The three set-ups of report charts. Each clears the chart, gives the object a new
// unique name and leaves exactly one empty series (index 0) of fixed data.
// The value axis of a bar chart whose tallest bar is top: from 0 in round steps (1, 2
// or 5 times a power of ten, at least 1) up to the first step that leaves room for the
// value written at the tallest bar.
struct ValueAxisSteps
{
    double max = 1;
    double step = 1;
    int tickCount = 2;
};
ValueAxisSteps roundValueAxis(double top);

// Legend texts that tell the entries apart: the words all labels begin with are left
// out ("HTTP status 200", "HTTP status 404" become "200", "404"); labels that share
// nothing, or a label that would be left empty, keep the whole text.
QStringList distinctLegendTexts(const QStringList &labels);

void InitializeChart(ChartObject *chart);                 // bar, 2D, centred
void InitializeDashboardChart(ChartObject *chart);        // pie, 3D look, right-aligned
void InitializeReportChart(ChartObject *chart, const QString &title);   // pie with title, centred

// Fills a series from three lists joined by ";": labels, values (decimal numbers) and
// colours ("$00BBGGRR" or "clXxx"-free hex as written by the program); a missing
// colour leaves the point's colour unset. Extra or missing items are padded as empty.
void setSeriesSources(ChartSeries &series, const QString &labels, const QString &values, const QString &colours);

// "$00BBGGRR" of a colour, as the report's colour lists write it.
QString colourToText(const QColor &color);

} // namespace ovl::report
