#include "reports/engine/chart_painter.h"

#include "reports/engine/report_fonts.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QGraphicsScene>
#include <QLegend>
#include <QLegendMarker>
#include <QPainter>
#include <QFontMetricsF>
#include <QPieSeries>
#include <QPieSlice>
#include <cmath>
#include <QStackedBarSeries>
#include <QBarSet>
#include <QValueAxis>

namespace ovl::report {

namespace {

// Pixel sizes: a chart is laid out in report units (96 per inch) whatever the device.
QFont unitFont(double points, bool bold = false)
{
    QFont font;
    font.setFamilies({layoutFamily(QStringLiteral("Arial"))});
    font.setPixelSize(std::max(1, int(points * kUnitsPerPoint + 0.5)));
    font.setBold(bold);
    return font;
}

QString labelText(QString label)
{
    label.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return label;
}

} // namespace

std::unique_ptr<QChart> makeChart(const ChartSpec &spec, const QSizeF &size)
{
    auto chart = std::make_unique<QChart>();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setMargins(QMargins(int(spec.marginLeft * size.width() / 100), int(spec.marginTop * size.height() / 100),
                               int(spec.marginRight * size.width() / 100),
                               int(spec.marginBottom * size.height() / 100)));
    if (spec.titleVisible) {
        QFont font = unitFont(spec.titleSize, spec.titleBold);
        chart->setTitleFont(font);
        chart->setTitleBrush(spec.titleColor);
        // an empty title keeps its line
        chart->setTitle(spec.title.isEmpty() ? QStringLiteral(" ") : spec.title.toHtmlEscaped());
    }
    QLegend *legend = chart->legend();
    legend->setVisible(spec.legendVisible);
    legend->setAlignment(Qt::AlignBottom);
    legend->setFont(unitFont(8));

    const ChartSeries empty;
    const ChartSeries &series = spec.series.empty() ? empty : spec.series.front();
    const QFont marksFont = unitFont(spec.marks.fontSize, spec.marks.fontBold);
    if (series.kind == SeriesKind::Pie) {
        auto *pie = new QPieSeries();
        for (const ChartPoint &point : series.points) {
            QPieSlice *slice = pie->append(labelText(point.label), point.value);
            if (point.color.isValid())
                slice->setColor(point.color);
            slice->setBorderColor(Qt::white);
            slice->setLabelVisible(spec.marks.visible && point.value > 0);
            slice->setLabelFont(marksFont);
            slice->setLabelColor(spec.marks.arrowColor.darker(200));
            slice->setLabel(QStringLiteral("%1").arg(point.value));
        }
        chart->addSeries(pie);
        // The legend names the slices by what tells them apart (six "HTTP Statuscode
        // ..." entries would each be cut to "HTT..." in one row); the marks give values.
        QStringList names;
        for (const ChartPoint &point : series.points)
            names << labelText(point.label).replace(u'\n', u' ').simplified();
        names = distinctLegendTexts(names);
        const auto markers = legend->markers(pie);
        for (int i = 0; i < markers.size() && i < int(names.size()); ++i)
            markers[i]->setLabel(names[i]);
        // Entries that do not fit in one row below the pie stand one per line beside it
        // rather than each being cut to a few letters.
        const QFontMetricsF metrics(legend->font());
        double row = 0;
        for (const QString &name : names)
            row += metrics.horizontalAdvance(name) + 3 * metrics.height();
        if (row > size.width())
            legend->setAlignment(Qt::AlignRight);
    } else {
        // One set per bar, each with its value at its own category, so that every bar
        // has its own colour and its own legend entry.
        auto *bars = new QStackedBarSeries();
        QStringList categories, names;
        double maximum = 0;
        const int n = int(series.points.size());
        for (const ChartPoint &point : series.points)
            names << labelText(point.label).replace(u'\n', u' ').simplified();
        names = distinctLegendTexts(names);
        for (int i = 0; i < n; ++i) {
            const ChartPoint &point = series.points[size_t(i)];
            // Axis labels are rich text: a wrapped label keeps its lines as breaks.
            categories << labelText(point.label).toHtmlEscaped().replace(u'\n', QLatin1String("<br>"));
            auto *set = new QBarSet(names[i]);
            for (int j = 0; j < n; ++j)
                set->append(j == i ? point.value : 0);
            if (point.color.isValid()) {
                set->setColor(point.color);
                set->setBorderColor(point.color);
            }
            set->setLabelColor(spec.marks.fontColor);
            set->setLabelFont(marksFont);
            bars->append(set);
            maximum = std::max(maximum, point.value);
        }
        bars->setBarWidth(0.7);
        bars->setLabelsVisible(spec.marks.visible);
        bars->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
        chart->addSeries(bars);
        auto *x = new QBarCategoryAxis();
        x->append(categories);
        x->setLabelsFont(unitFont(8));
        x->setGridLineVisible(false);
        auto *y = new QValueAxis();
        y->setLabelsFont(unitFont(8));
        y->setLabelFormat(QStringLiteral("%.0f"));
        // From 0 in round steps, with room for the value at the tallest bar.
        const ValueAxisSteps steps = roundValueAxis(maximum);
        y->setRange(0, steps.max);
        y->setTickCount(steps.tickCount);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        bars->attachAxis(x);
        bars->attachAxis(y);
        // zero bars of other points would fill the legend with duplicates otherwise
        legend->setShowToolTips(false);
    }
    chart->resize(size);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    return chart;
}

void QtChartDrawer::draw(QPainter &painter, const QRectF &rect, const ChartSpec &spec) const
{
    if (rect.width() <= 1 || rect.height() <= 1)
        return;
    QGraphicsScene scene;
    std::unique_ptr<QChart> chart = makeChart(spec, rect.size());
    scene.addItem(chart.get());
    scene.setSceneRect(QRectF(QPointF(0, 0), rect.size()));
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    scene.render(&painter, rect, scene.sceneRect(), Qt::IgnoreAspectRatio);
    painter.restore();
    scene.removeItem(chart.get());
}

QPicture chartPicture(const ChartSpec &spec, const QSizeF &size)
{
    QPicture picture;
    QPainter painter(&picture);
    QtChartDrawer().draw(painter, QRectF(QPointF(0, 0), size), spec);
    painter.end();
    return picture;
}

} // namespace ovl::report
