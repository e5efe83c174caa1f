#pragma once
// The figures of one crawl as the dashboard, the to-do list and their report sections
// read them, and the dashboard's panels and counter rows as data (views/data/dashboard.tsv).
// Nothing here touches a widget: a report takes a CrawlFigures snapshot on the window's
// thread and may evaluate the rows anywhere.
#include "crawler/crawl_types.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace ovl {

class TAnalysisDataModule;
class TDomainCrawler;
namespace db {
class Connection;
}

// The crawl's one row of DomainTable, the columns these pages read.
struct DomainRowValues
{
    QHash<QString, QVariant> columns;   // by upper-case column name
    QString text(const QString &column) const { return columns.value(column).toString(); }
    qint64 number(const QString &column) const { return columns.value(column).toLongLong(); }
    QDateTime dateTime(const QString &column) const { return columns.value(column).toDateTime(); }
};

// A copy of everything the dashboard and the to-do list show of a crawl.
struct CrawlFigures
{
    QString FAnalyseURL;
    QDateTime FStartTime;        // invalid: no crawl was started
    qint64 FNeededSeconds = 0;
    qint64 FAdded = 0, FAnalysed = 0, FProcessed = 0;
    TGlobalAnalysisCounters counters;
    // Entry counts of the controller's robots lists.
    qint64 RobotsExcludeURLList = 0, RobotsIncludeURLList = 0, FRobotsExcludeList = 0, FRobotsIncludeList = 0;
    // The crawl applied robots.txt's exclude or include statements.
    bool usedRobotsLists = false;
    // None when the result database has no row for FAnalyseURL.
    std::optional<DomainRowValues> domain;
    QDateTime now = QDateTime::currentDateTime();   // end of the registration period

    // A counter by name: a site-wide counter ("FHTTP4URLS"), a progress counter
    // ("FAdded", "FAnalysed", "FProcessed") or a robots list; 0 for an unknown name.
    qint64 counter(const QString &name) const;
    double doubleCounter(const QString &name) const;
    static bool isCounterName(const QString &name);
};

// The controller's counters and lists, copied under their locks.
CrawlFigures TakeCrawlFigures(TDomainCrawler &crawler);
// The same with the domain row of the crawl's result database, read through the data
// module's connection when it is open, else through one of its own that is closed at
// once (a connection left open would keep the file from being checked when the same
// stored crawl is opened again). No row without a module or an existing file.
CrawlFigures TakeCrawlFigures(TDomainCrawler &crawler, TAnalysisDataModule *module);
// The DomainTable row whose DOMAINURL equals url (bound as a parameter), or none.
// Throws db::DbError when the statement fails.
std::optional<DomainRowValues> ReadDomainRow(db::Connection &connection, const QString &url);

// The count text of x: its digits with the locale's thousands separator.
QString CountText(qint64 x, const QLocale &locale);

// --- the dashboard's table ------------------------------------------------------------

enum class DashboardColour {
    Default,   // no colour rule: the page's own dark text colour
    Black,
    Red,
};

struct DashboardValue
{
    QString text;
    DashboardColour colour = DashboardColour::Default;
};

struct DashboardRowDef
{
    enum Kind { Row, Separator, Blank };
    Kind kind = Row;
    QString name;          // caption label "dbplbl..."; its value label adds "Text"
    QString captionId;     // UI text id of the caption
    QString rule;          // count, text, datetime, duration, regdate, regspan, status, flag, present, average, ratio
    QString source;        // counter or domain column(s)
    QString suffix;        // literal suffix
    QString suffixTextId;  // or a UI text after one blank
    QString colourRule;    // "", red>0, red<1, progress, value
    int view = -1;         // opened by a click; -1: none
    bool hasSwatch = false;
    quint32 swatch = 0;    // 00BBGGRR

    // The caption in the current language, with its colon.
    QString caption() const;
    bool clickable() const { return kind == Row && view >= 0; }
};

struct DashboardPanelDef
{
    QString name;          // "dbpAnalysis"
    int height = 0;
    QString titleId;
    QString chartName;     // empty: no chart
    QString chartTitleId;
    int chartView = -1;
    std::vector<DashboardRowDef> rows;

    bool hasChart() const { return !chartName.isEmpty(); }
    QString title() const;        // in the current language
    QString chartTitle() const;
};

struct DashboardSlice
{
    QString row;           // the row whose swatch shares its colour
    qint64 value = 0;
    quint32 colour = 0;    // 00BBGGRR
};

// The fourteen panels in their table order.
const std::vector<DashboardPanelDef> &DashboardPanels();
const DashboardPanelDef *FindDashboardPanel(const QString &name);
const DashboardRowDef *FindDashboardRow(const QString &name);

// The value text and colour of a row from the figures, in the current language.
DashboardValue EvaluateDashboardRow(const DashboardRowDef &row, const CrawlFigures &figures,
                                    const QLocale &locale = QLocale());
// The slices of a panel's chart: its swatch rows whose counter is above 0, in order.
std::vector<DashboardSlice> DashboardChartSlices(const DashboardPanelDef &panel, const CrawlFigures &figures);

// --- the dashboard's layout -------------------------------------------------------------

constexpr int kDashboardPanelWidth = 325;
constexpr int kDashboardPanelGap = 8;

// The columns that fit into a back panel of that width (0 when not even one does).
int DashboardColumnCount(int backPanelWidth);
// The height the back panel gets: all panels stacked, plus room below.
int DashboardBackPanelHeight();
// The panels' rectangles inside the back panel for that many columns (1 to 8 and
// above), in table order.
std::vector<QRect> DashboardPanelRects(int columns);

} // namespace ovl
