/*
 * Builds the crawl dashboard's content: a snapshot of the crawler's figures, the panel and row
 * definitions read once from a tab-separated resource, the text and colour of each row, a panel's
 * chart slices, and the panel rectangles for a column count. TakeCrawlFigures copies the figures,
 * so evaluation never reads the live crawler. Its second overload adds the domain's DomainTable
 * row when a database is at hand. EvaluateDashboardRow applies a row's value rule and then its
 * colour rule. The table is parsed on first use, and malformed lines are reported there.
 */
#include "views/dashboard_model.h"

#include "analysis/analysis_data_module.h"
#include "crawler/domain_crawler.h"
#include "crawler/url_rows.h"
#include "platform/db/database.h"
#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "texts/texts.h"
#include "views/table_lines.h"
#include "views/view_texts.h"


#include <QFileInfo>

#include <cmath>
#include <iterator>
#include <stdexcept>

namespace ovl {

// --- figures ------------------------------------------------------------------------------

namespace {

const TGlobalAnalysisCounters::FieldInfo *fieldOf(const QString &name)
{
    // Names are looked up as Latin-1, so a name with other characters cannot match any field.
    const QByteArray latin = name.toLatin1();
    return TGlobalAnalysisCounters::FindField(latin.constData());
}

// These counters live outside TGlobalAnalysisCounters. Their order must match the extras array in
// counter(), because index i in both names the same value.
const char *const kExtraCounters[] = {"FAdded", "FAnalysed", "FProcessed", "RobotsExcludeURLList",
                                      "RobotsIncludeURLList", "FRobotsExcludeList", "FRobotsIncludeList"};

} // namespace

bool CrawlFigures::isCounterName(const QString &name)
{
    for (const char *extra : kExtraCounters)
        if (name == QLatin1String(extra))
            return true;
    return fieldOf(name) != nullptr;
}

qint64 CrawlFigures::counter(const QString &name) const
{
    const qint64 extras[] = {FAdded, FAnalysed, FProcessed, RobotsExcludeURLList,
                             RobotsIncludeURLList, FRobotsExcludeList, FRobotsIncludeList};
    for (size_t i = 0; i < std::size(kExtraCounters); ++i)
        if (name == QLatin1String(kExtraCounters[i]))
            return extras[i];
    // An unknown name gives 0. For non-domain rules, the table check at load time rejects such
    // names.
    const auto *f = fieldOf(name);
    if (!f)
        return 0;
    switch (f->type) {
    case TGlobalAnalysisCounters::FieldType::Int64: return counters.*(f->i64);
    case TGlobalAnalysisCounters::FieldType::Int32: return counters.*(f->i32);
    // Double fields are truncated toward zero here: 2.9 gives 2.
    case TGlobalAnalysisCounters::FieldType::Double: return static_cast<qint64>(counters.*(f->dbl));
    }
    return 0;
}

double CrawlFigures::doubleCounter(const QString &name) const
{
    // Unlike counter, this keeps the fraction of double fields. Other fields are converted from
    // their integer value.
    const auto *f = fieldOf(name);
    if (f && f->type == TGlobalAnalysisCounters::FieldType::Double)
        return counters.*(f->dbl);
    return static_cast<double>(counter(name));
}

CrawlFigures TakeCrawlFigures(TDomainCrawler &crawler)
{
    CrawlFigures f;
    f.FAnalyseURL = crawler.FAnalyseURL;
    f.FStartTime = crawler.FStartTime;
    f.FNeededSeconds = crawler.FNeededSeconds;
    // The three progress counters are loaded one by one, so they can come from slightly different
    // moments.
    f.FAdded = crawler.FProgressData.FAdded.load();
    f.FAnalysed = crawler.FProgressData.FAnalysed.load();
    f.FProcessed = crawler.FProgressData.FProcessed.load();
    f.counters = crawler.FGlobalAnalysisData.Snapshot();
    // An absent robots list counts as 0.
    auto count = [](const std::unique_ptr<TSortedStringList> &l) -> qint64 { return l ? l->Count() : 0; };
    f.RobotsExcludeURLList = count(crawler.RobotsExcludeURLList);
    f.RobotsIncludeURLList = count(crawler.RobotsIncludeURLList);
    f.FRobotsExcludeList = count(crawler.FRobotsExcludeList);
    f.FRobotsIncludeList = count(crawler.FRobotsIncludeList);
    f.usedRobotsLists = crawler.FUseRobotsExcludeList || crawler.FUseRobotsIncludeList;
    return f;
}

CrawlFigures TakeCrawlFigures(TDomainCrawler &crawler, TAnalysisDataModule *module)
{
    CrawlFigures figures = TakeCrawlFigures(crawler);
    const QString file = crawler.DatabaseToRead();
    // Without a module or a database name, domain stays empty. It also stays empty when the file
    // is neither remote nor an existing local file.
    if (!module || file.isEmpty())
        return figures;
    // An open result connection is reused; otherwise a connection of its own is opened, read and
    // closed.
    if (module->ResultDBConnection.isOpen()) {
        figures.domain = ReadDomainRow(module->ResultDBConnection, figures.FAnalyseURL);
    } else if (db::isRemoteDatabaseName(file) || QFileInfo(file).isFile()) {
        db::Connection connection = db::Connection::open(file, module->connectionOptions());
        figures.domain = ReadDomainRow(connection, figures.FAnalyseURL);
        connection.close();
    }
    return figures;
}

std::optional<DomainRowValues> ReadDomainRow(db::Connection &connection, const QString &url)
{
    static const QStringList columns = {
        QStringLiteral("DOMAINCREATION"), QStringLiteral("DUPLICATECONTENT"),   QStringLiteral("HTTPSTATUS"),
        QStringLiteral("SITEMAPLIST"),    QStringLiteral("SITEMAPCONTENTLIST"), QStringLiteral("ROBOTSTXT"),
        QStringLiteral("HUMANSTXT"),      QStringLiteral("FAVICONFILE"),        QStringLiteral("MOBILEICONFILE"),
        QStringLiteral("REVERSEDNSLOOKUP")};
    // A read-only, read-committed transaction with a lock timeout of 0.
    db::TransactionOptions options;
    options.readOnly = true;
    options.isolation = db::Isolation::ReadCommitted;
    options.lockTimeout = 0;
    db::Transaction tx(connection, options);
    db::Query q(connection, QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                QStringLiteral(" FROM DomainTable WHERE DOMAINURL = :URL"));
    q.setString(QStringLiteral("URL"), url);
    q.execute(tx);
    // No row for the URL gives nullopt, which rows with domain rules show as unknown or "No".
    if (!q.next())
        return std::nullopt;
    DomainRowValues row;
    for (const QString &c : columns)
        row.columns.insert(c, q.isNull(c) ? QVariant() : q.value(c));
    q.close();
    tx.commit();
    return row;
}

QString CountText(qint64 x, const QLocale &locale)
{
    // A negative number is formatted as its magnitude with a leading minus: -1234567 with "," as
    // separator gives "-1,234,567". Only the first character of the locale's group separator is
    // used.
    if (x < 0)
        return QLatin1Char('-') + CountText(-x, locale);
    const QString sep = locale.groupSeparator();
    const QString digits = QString::number(x);
    return sep.isEmpty() ? digits : InsertThousandSeparators(digits, sep.at(0));
}

// --- the table ------------------------------------------------------------------------------

namespace {

struct DashboardTable
{
    std::vector<DashboardPanelDef> panels;
    // Indexed directly by column count, so index 0 stays unused.
    std::vector<QStringList> layouts[9];   // by column count 1 to 8: the panels of each column
};

const QStringList kRules = {QStringLiteral("count"),   QStringLiteral("text"),    QStringLiteral("datetime"),
                            QStringLiteral("duration"), QStringLiteral("regdate"), QStringLiteral("regspan"),
                            QStringLiteral("status"),  QStringLiteral("flag"),    QStringLiteral("present"),
                            QStringLiteral("average"), QStringLiteral("ratio")};
// The empty entry lets a row have no colour rule, since item turns "-" into an empty string.
const QStringList kColourRules = {QString(), QStringLiteral("red>0"), QStringLiteral("red<1"),
                                  QStringLiteral("progress"), QStringLiteral("value")};
// The rules whose source is one or more domain columns rather than a counter.
const QStringList kDomainRules = {QStringLiteral("regdate"), QStringLiteral("regspan"), QStringLiteral("flag"),
                                  QStringLiteral("present")};

const DashboardTable &table()
{
    // Parsed once, on first use, and then shared. Each check hands its message to the line's fail.
    static const DashboardTable t = [] {
        DashboardTable r;
        // A "-" in an optional column stands for empty.
        auto item = [](const QString &s) { return s == QLatin1String("-") ? QString() : s; };
        for (const TableLine &line : ReadTableLines(QStringLiteral(":/views/dashboard.tsv"), "the dashboard table")) {
            auto fail = [&line](const char *what) { line.fail(what); };
            const QStringList &items = line.items;
            const QString &kind = items[0];
            if (kind == QLatin1String("panel")) {
                if (items.size() != 4)
                    fail("a panel has four items");
                DashboardPanelDef p;
                p.name = items[1];
                p.height = items[2].toInt();
                p.titleId = items[3];
                r.panels.push_back(p);
                continue;
            }
            if (kind == QLatin1String("layout")) {
                // "layout 3 a,b c d" gives three columns: the first holds a and b, then c, then d.
                // The line must have exactly count + 2 items.
                const int c = items.value(1).toInt();
                if (c < 1 || c > 8 || items.size() != c + 2)
                    fail("a layout names its column count and as many columns");
                for (qsizetype i = 2; i < items.size(); ++i)
                    r.layouts[c].push_back(items[i].split(QLatin1Char(',')));
                continue;
            }
            // Chart, separator, blank and row lines all belong to the most recent panel line.
            if (r.panels.empty())
                fail("an entry before the first panel");
            DashboardPanelDef &p = r.panels.back();
            if (kind == QLatin1String("chart")) {
                if (items.size() != 4)
                    fail("a chart has four items");
                p.chartName = items[1];
                p.chartTitleId = items[2];
                p.chartView = items[3].toInt();
            } else if (kind == QLatin1String("sep") || kind == QLatin1String("blank")) {
                DashboardRowDef row;
                row.kind = kind == QLatin1String("sep") ? DashboardRowDef::Separator : DashboardRowDef::Blank;
                p.rows.push_back(row);
            } else if (kind == QLatin1String("row")) {
                if (items.size() != 9)
                    fail("a row has nine items");
                DashboardRowDef row;
                row.name = items[1];
                row.captionId = items[2];
                row.rule = items[3];
                row.source = items[4];
                const QString suffix = item(items[5]);
                // A quoted suffix is literal text with its quotes removed: "\"%\"" gives "%".
                // Anything else is a text id, looked up when the row is evaluated.
                if (suffix.startsWith(QLatin1Char('"'))) {
                    if (suffix.size() < 2 || !suffix.endsWith(QLatin1Char('"')))
                        fail("an unclosed suffix");
                    row.suffix = suffix.mid(1, suffix.size() - 2);
                } else {
                    row.suffixTextId = suffix;
                }
                row.colourRule = item(items[6]);
                // "-" means the row names no view, stored as -1.
                row.view = items[7] == QLatin1String("-") ? -1 : items[7].toInt();
                if (!items[8].isEmpty() && items[8] != QLatin1String("-")) {
                    bool ok = false;
                    // The swatch is read as hexadecimal, with or without leading zeros.
                    row.swatch = items[8].toUInt(&ok, 16);
                    if (!ok)
                        fail("a malformed swatch colour");
                    row.hasSwatch = true;
                }
                if (!kRules.contains(row.rule))
                    fail("an unknown value rule");
                if (!kColourRules.contains(row.colourRule))
                    fail("an unknown colour rule");
                // Domain rules name DomainTable columns and are not checked here. Every other rule
                // must name a counter or one of the three figure fields.
                if (!kDomainRules.contains(row.rule) &&
                    !CrawlFigures::isCounterName(row.source) && row.source != QLatin1String("FAnalyseURL") &&
                    row.source != QLatin1String("FStartTime") && row.source != QLatin1String("FNeededSeconds"))
                    fail("an unknown counter");
                p.rows.push_back(row);
            } else {
                fail("an unknown line kind");
            }
        }
        // Every count from 1 to 8 needs a layout, so DashboardPanelRects always finds one after
        // clamping.
        for (int c = 1; c <= 8; ++c)
            if (r.layouts[c].empty())
                throw std::runtime_error("the dashboard table lacks a layout");
        return r;
    }();
    return t;
}

QString dateTimeText(const QDateTime &dt, const QLocale &locale)
{
    // The locale's short form, but with the full year.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A format such as "M/d/yy" becomes "M/d/yyyy". The time is always 24-hour.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(dt.date(), format) + QLatin1Char(' ') + locale.toString(dt.time(), QStringLiteral("HH:mm:ss"));
}

TLanguageID textLanguage()
{
    TLanguageID language;
    // The language of the loaded texts, else the current language.
    return texts::loadedLanguage(&language) ? language : CurrentLanguage();
}

bool hasRegistrationDate(const QDateTime &dt)
{
    // An invalid date, or one not later than ZeroDateTime, counts as no registration date.
    return dt.isValid() && dt > ZeroDateTime();
}

} // namespace

QString DashboardRowDef::caption() const { return textByName(captionId) + QLatin1Char(':'); }
QString DashboardPanelDef::title() const { return textByName(titleId); }
QString DashboardPanelDef::chartTitle() const { return textByName(chartTitleId); }

const std::vector<DashboardPanelDef> &DashboardPanels() { return table().panels; }

const DashboardPanelDef *FindDashboardPanel(const QString &name)
{
    for (const DashboardPanelDef &p : table().panels)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Only Row entries match, so separators and blanks are never found. The first match across all
// panels wins.
const DashboardRowDef *FindDashboardRow(const QString &name)
{
    for (const DashboardPanelDef &p : table().panels)
        for (const DashboardRowDef &r : p.rows)
            if (r.kind == DashboardRowDef::Row && r.name == name)
                return &r;
    return nullptr;
}

DashboardValue EvaluateDashboardRow(const DashboardRowDef &row, const CrawlFigures &figures, const QLocale &locale)
{
    DashboardValue v;
    if (row.kind != DashboardRowDef::Row)
        return v;
    // A literal suffix is appended as it is; a text id's text gets a space before it.
    const QString suffix =
        row.suffixTextId.isEmpty() ? row.suffix : QLatin1Char(' ') + textByName(row.suffixTextId);
    const QString yes = textByName(QStringLiteral("txtYes"));
    const QString no = textByName(QStringLiteral("txtNo"));
    const QString &rule = row.rule;

    if (rule == QLatin1String("count")) {
        v.text = CountText(figures.counter(row.source), locale) + suffix;
    } else if (rule == QLatin1String("text")) {
        // Always the analysed URL, whatever the row's source names.
        v.text = figures.FAnalyseURL;
    } else if (rule == QLatin1String("datetime")) {
        v.text = figures.FStartTime.isValid() ? dateTimeText(figures.FStartTime, locale) : QStringLiteral("-");
    } else if (rule == QLatin1String("duration")) {
        v.text = SecondsToDurationText(figures.FNeededSeconds, textLanguage());
    } else if (rule == QLatin1String("regdate")) {
        // Without a domain row nothing is known of the registration.
        if (!figures.domain)
            v.text = QStringLiteral("-");
        else if (const QDateTime dt = figures.domain->dateTime(row.source); hasRegistrationDate(dt))
            v.text = dateTimeText(dt, locale);
        else
            v.text = textByName(QStringLiteral("txtNoRegistrationDateAvailable"));
    } else if (rule == QLatin1String("regspan")) {
        const QDateTime dt = figures.domain ? figures.domain->dateTime(row.source) : QDateTime();
        // The span runs from the snapshot's now to the registration date.
        v.text = hasRegistrationDate(dt) ? DateSpanToText(DateTimeToTDateTime(figures.now), DateTimeToTDateTime(dt),
                                                          textLanguage())
                                         : QStringLiteral("-");
    } else if (rule == QLatin1String("status")) {
        switch (figures.counter(row.source)) {
        case 0: v = {textByName(QStringLiteral("txtFailed_2")), DashboardColour::Red}; break;
        case 1: v = {textByName(QStringLiteral("txtIncomplete")), DashboardColour::Red}; break;
        case 2: v = {textByName(QStringLiteral("txtComplete")), DashboardColour::Black}; break;
        // A status this program does not know: shown as unknown rather than left as the
        // previous crawl's.
        default: v = {QStringLiteral("-"), DashboardColour::Default}; break;
        }
        // Status rows return at once, so their colour rule never applies; the same holds for flag
        // and present.
        return v;
    } else if (rule == QLatin1String("flag")) {
        // Only the value 1 counts as set, shown as Yes in red. A missing row, NULL or any other
        // number gives No in black.
        const bool set = figures.domain && figures.domain->number(row.source) == 1;
        return set ? DashboardValue{yes, DashboardColour::Red} : DashboardValue{no, DashboardColour::Black};
    } else if (rule == QLatin1String("present")) {
        // "A+B" needs every named column to be non-empty. When there is no domain row, all starts
        // false and the short-circuit keeps the missing row from being read.
        bool all = figures.domain.has_value();
        for (const QString &column : row.source.split(QLatin1Char('+')))
            all = all && !figures.domain->text(column).isEmpty();
        return all ? DashboardValue{yes, DashboardColour::Black} : DashboardValue{no, DashboardColour::Red};
    } else if (rule == QLatin1String("average")) {
        const qint64 sum = figures.counter(row.source);
        const qint64 n = figures.counter(QStringLiteral("FURLSWITHCONTENT"));
        // The integer division truncates: a sum of 1000 over 3 URLs gives 333. A zero or negative
        // sum or count leaves the text empty.
        if (sum > 0 && n > 0)
            v.text = CountText(sum / n, locale) + suffix;
    } else if (rule == QLatin1String("ratio")) {
        const double s = figures.doubleCounter(row.source);
        const qint64 n = figures.counter(QStringLiteral("FURLSWITHCONTENT"));
        if (s > 0 && n >= 1) {
            // The quotient is shown as a percentage and its complement: 250.0 over 3 gives 83.33,
            // truncated to 83, so the text is "83% / 17%".
            const auto c = static_cast<qint64>(std::trunc(s / static_cast<double>(n)));
            v.text = CountText(c, locale) + QStringLiteral("% / ") + CountText(100 - c, locale) + QLatin1Char('%');
        }
    }

    const QString &colour = row.colourRule;
    // Empty and "value" rules leave the colour the value rule set.
    if (colour == QLatin1String("red>0")) {
        v.colour = figures.counter(row.source) > 0 ? DashboardColour::Red : DashboardColour::Black;
    } else if (colour == QLatin1String("red<1")) {
        v.colour = figures.counter(row.source) < 1 ? DashboardColour::Red : DashboardColour::Black;
    } else if (colour == QLatin1String("progress")) {
        // Red as long as the analysed count differs from the added count.
        v.colour = figures.FAdded != figures.FAnalysed ? DashboardColour::Red : DashboardColour::Black;
    }
    return v;
}

std::vector<DashboardSlice> DashboardChartSlices(const DashboardPanelDef &panel, const CrawlFigures &figures)
{
    std::vector<DashboardSlice> slices;
    if (!panel.hasChart())
        return slices;
    for (const DashboardRowDef &r : panel.rows) {
        // Only rows with a swatch give slices, and only when their counter is positive, so a chart
        // can end up with no slices.
        if (r.kind != DashboardRowDef::Row || !r.hasSwatch)
            continue;
        const qint64 value = figures.counter(r.source);
        if (value > 0)
            slices.push_back({r.name, value, r.swatch});
    }
    return slices;
}

// --- layout -------------------------------------------------------------------------------

int DashboardColumnCount(int backPanelWidth)
{
    // Each column takes a panel and the gap before it; one more gap stays free at the
    // right, so the last column is never cut off.
    const int pitch = kDashboardPanelWidth + kDashboardPanelGap;
    // Each column takes a panel width plus one gap, and the first gap is taken off the width
    // beforehand. A width smaller than one gap gives a negative count, which is clamped to 0.
    const int c = (backPanelWidth - kDashboardPanelGap) / pitch;
    return c < 0 ? 0 : c;
}

int DashboardBackPanelHeight()
{
    int h = 0;
    for (const DashboardPanelDef &p : DashboardPanels())
        h += p.height;
    // The sum of all panel heights, plus a fixed 128.
    return h + 128;
}

std::vector<QRect> DashboardPanelRects(int columns)
{
    const DashboardTable &t = table();
    // The count is clamped to the layouts the table provides, 1 to 8.
    const int c = columns < 1 ? 1 : columns > 8 ? 8 : columns;
    // Panels that the layout does not name keep an empty QRect.
    std::vector<QRect> rects(t.panels.size());
    int left = kDashboardPanelGap;
    // Columns run left to right, and each column's panels stack top down, one gap apart.
    for (const QStringList &column : t.layouts[c]) {
        int top = kDashboardPanelGap;
        for (const QString &shortName : column) {
            // The layout uses short names: "X" refers to the panel "dbpX".
            const QString name = QStringLiteral("dbp") + shortName;
            // Every panel with a matching name is placed, each below the previous one.
            for (size_t i = 0; i < t.panels.size(); ++i) {
                if (t.panels[i].name != name)
                    continue;
                // With seven columns the META tag panel keeps a wider gap below the
                // linkage panel.
                if (c == 7 && name == QLatin1String("dbpMETATags"))
                    top += kDashboardPanelGap;
                rects[i] = QRect(left, top, kDashboardPanelWidth, t.panels[i].height);
                top += t.panels[i].height + kDashboardPanelGap;
            }
        }
        // The next column starts one panel width and one gap to the right.
        left += kDashboardPanelWidth + kDashboardPanelGap;
    }
    return rects;
}

} // namespace ovl
