#pragma once
// The grid columns and summary charts of the analysis views, read from the compiled-in
// table views/data/view_columns.tsv.
#include <QString>
#include <QStringList>
#include <Qt>
#include <vector>

namespace ovl {

class TDomainCrawler;

// One column of a result grid: its header text, the field it shows, the alignment of
// header and cells, and a fixed width (0: fitted).
struct GridColumn
{
    QString textId;   // header text id ("txtURL_2")
    QString field;    // field name of the view's statement
    Qt::Alignment alignment = Qt::AlignLeft;
    int width = 0;

    QString caption() const;   // header in the current language
};

// A text that is a UI text, a literal, or a literal followed by a UI text.
struct ViewLabel
{
    QString literal;
    QString textId;
    QString text() const;   // in the current language
};

struct ChartPointDef
{
    ViewLabel label;
    QString counter;   // site-wide counter field, or a list of the crawl controller
    quint32 colour = 0;   // 0x00BBGGRR
};

struct ChartDef
{
    ViewLabel title;
    std::vector<ChartPointDef> points;
    bool chartOnly = false;   // the view has no grid under its chart
};

// A label as the tables write it: a text id, a "quoted literal", or "literal"+textid.
ViewLabel ParseViewLabel(const QString &text);
// A chart point as the tables write it: LABEL>COUNTER:BBGGRR. False when malformed.
bool ParseChartPoint(const QString &item, ChartPointDef &point);

struct ViewDefinition
{
    int id = -1;
    std::vector<GridColumn> columns;
    bool hasChart = false;
    ChartDef chart;
};

// The definition of a view, or nullptr when the table has none.
const ViewDefinition *viewDefinition(int id);
// Every view id the table defines.
std::vector<int> definedViewIds();

// A summary chart ready to draw: values read from the crawl controller now.
struct SummaryPoint
{
    QString label;
    double value = 0;
    quint32 colour = 0;   // 0x00BBGGRR
};
struct SummaryChartData
{
    QString title;
    int rangeTo = 0;   // upper end of the value range: the number of points less one
    std::vector<SummaryPoint> points;
};

// The chart of the view in the current language with the crawl's counters (zeros
// without a crawl controller). Empty points when the view has no chart.
SummaryChartData BuildSummaryChart(int id, const TDomainCrawler *crawler);
// The value of a counter name as a chart reads it.
qint64 chartCounterValue(const QString &counter, const TDomainCrawler *crawler);

} // namespace ovl
