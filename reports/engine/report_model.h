#pragma once
// The report engine (library ovl_reports, GUI-free; ovl_reports_gui adds what needs
// widgets):
//   report_model.h      this model: report, pages, bands, objects
//   data_source.h       SQL, counted and one-record sources
//   report_charts.h     what a chart shows, and the three chart set-ups
//   layout.h            prepare(): the model laid out into prepared pages
//   prepared_report.h   prepared pages as a display list (how exporters walk them)
//   prepare_job.h       preparation off the window's thread, with progress and cancel
//   page_painter.h      drawing a prepared page on any QPainter
//   memo_text.h         tokens, the HTML subset and text layout
//   report_framework.h  what every builder shares: set-up, header, footer, cell styles
//   report_events.h     to-do and URL detail values from snapshots, progress, notices
//   chart_painter.h, report_preview.h, report_printer.h   (ovl_reports_gui)
//
// The report engine's design model: a Report holds report pages, each page holds
// bands, each band holds objects (memo, picture, line, shape, chart). Builders create
// this model on the window's thread; prepare() (layout.h) turns it into prepared
// pages (prepared_report.h), which the preview, printing and every export read.
//
// Units: positions and sizes are report units of 1/96 inch (an A4 page is 794 x 1123);
// page margins are millimetres; font sizes are points. Colours are QColor; program
// colours held as blue-green-red values convert through tcolor().
//
// Text: a memo's text may hold tokens in square brackets when allowExpressions is on:
// [PAGE], [PAGE#], [TOTALPAGES], [TOTALPAGES#], [LINE#], [ANCHORPAGE:name] and named
// values answered by Report::valueCallback. Anything else in brackets prints as written,
// and so does every value that comes from outside (data fields, named values): they
// are never read as tokens or as HTML. With allowHtml on, the memo's own text may use
// <b>, <i>, <u>, <s>, <br>, <font color=...> and the entities &amp; &lt; &gt; &quot;
// &nbsp;; other tags print as written.
//
// Layout: bands of a report page flow in the order of their design tops (creation
// order among equal tops); the design top only orders them. See layout.h.
//
// Threads: the model is built on one thread and then only read while it is prepared,
// possibly on another thread. Callbacks it holds (valueCallback, afterData) run on the
// preparing thread and must read only snapshots.
#include "reports/engine/report_charts.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

namespace ovl::report {

class DataSource;
class Report;
class ReportPage;
class Band;

// A colour written as 0x00BBGGRR (red in the low byte) as a QColor, and back.
QColor tcolor(quint32 bgr);
quint32 toTColor(const QColor &color);

constexpr double kUnitsPerMm = 96.0 / 25.4;   // 3.7795...
constexpr double kUnitsPerPoint = 96.0 / 72.0;

enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };
// DontStretch: the designed height. ActualHeight: grows to the text. MaxHeight: grows
// to the text and then to the bottom of the band, so a row's cells end together.
enum class StretchMode { DontStretch, ActualHeight, MaxHeight };
// Placement inside the band's width; Width spans it.
enum class ObjectAlign { None, Left, Right, Center, Width };
enum class BandKind { PageHeader, PageFooter, ReportTitle, Header, MasterData };

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double size = 10;   // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;
    bool operator==(const FontSpec &) const = default;
};

struct FrameLine
{
    bool visible = false;
    QColor color = Qt::black;
    double width = 1;
    bool operator==(const FrameLine &) const = default;
};

struct Frame
{
    FrameLine left, top, right, bottom;
    Qt::PenStyle style = Qt::SolidLine;
    // Shows or hides all four lines with one colour and width.
    void setAll(bool visible, const QColor &color, double width = 1);
    bool any() const { return left.visible || top.visible || right.visible || bottom.visible; }
    bool operator==(const Frame &) const = default;
};

// No brush: transparent.
struct Fill
{
    bool brush = false;
    QColor color = Qt::white;
    bool operator==(const Fill &) const = default;
};

// Another look for some rows of a data band: when condition(line) holds (line counted
// from 1 within the band's records), the font and/or fill replace the memo's own.
struct Highlight
{
    std::function<bool(int line)> condition;
    FontSpec font;
    Fill fill;
    bool applyFont = true;
    bool applyFill = true;
    bool visible = true;
    static bool evenLine(int line) { return line % 2 == 0; }
};

struct Hyperlink
{
    enum class Kind { None, Url, Anchor };
    Kind kind = Kind::None;
    QString value;   // the URL, or the anchor's name
    bool operator==(const Hyperlink &) const = default;
};

enum class ObjectKind { Memo, Picture, Line, Shape, Chart };

class ReportObject
{
public:
    virtual ~ReportObject() = default;
    ObjectKind kind() const { return m_kind; }
    Band *band() const { return m_band; }

    QString name;
    double left = 0, top = 0, width = 0, height = 0;   // in the band
    ObjectAlign align = ObjectAlign::None;
    // When set, the page the object is printed on is recorded under this name:
    // [ANCHORPAGE:name] prints it and anchor hyperlinks jump to it.
    QString anchor;

    void setBounds(double l, double t, double w, double h)
    {
        left = l;
        top = t;
        width = w;
        height = h;
    }

protected:
    ReportObject(ObjectKind kind, Band *band) : m_kind(kind), m_band(band) {}

private:
    ObjectKind m_kind;
    Band *m_band;
};

// Read access to the current record while a memo's text is made.
class RowAccess
{
public:
    virtual ~RowAccess() = default;
    virtual QString field(const QString &name) const = 0;   // of the memo's data source
    virtual int line() const = 0;                           // line of the band, from 1
};

class MemoObject : public ReportObject
{
public:
    explicit MemoObject(Band *band) : ReportObject(ObjectKind::Memo, band) {}

    QString text;
    // A bound memo prints the field of the source's current record (plain text);
    // with no field it prints its text.
    DataSource *dataSet = nullptr;
    QString dataField;
    bool allowExpressions = true;   // off: brackets print as written
    bool allowHtml = false;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    StretchMode stretchMode = StretchMode::DontStretch;
    // A word wider than the memo makes its font smaller until every word fits, so the
    // text wraps only at blanks and no letter is cut (narrow column captions).
    bool shrinkToFit = false;
    double gapX = 2, gapY = 1;
    Frame frame;
    Fill fill;
    std::optional<Highlight> highlight;
    Hyperlink hyperlink;
    // Called for each record once the text is made (per-row text processing);
    // returns the text to print. Runs on the preparing thread.
    std::function<QString(const QString &text, const RowAccess &row)> afterData;
};

class PictureObject : public ReportObject
{
public:
    explicit PictureObject(Band *band) : ReportObject(ObjectKind::Picture, band) {}
    QImage image;
    bool stretched = true;        // off: natural size (1 pixel = 1 unit), clipped
    bool keepAspectRatio = true;  // when stretched
    bool center = false;
    bool transparent = true;      // off: white behind the picture
    bool highQuality = true;
};

// A line along the top edge (width >= height) or the left edge; diagonal: corner to corner.
class LineObject : public ReportObject
{
public:
    explicit LineObject(Band *band) : ReportObject(ObjectKind::Line, band) {}
    QColor color = Qt::black;
    double lineWidth = 1;
    bool diagonal = false;
};

enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond };

class ShapeObject : public ReportObject
{
public:
    explicit ShapeObject(Band *band) : ReportObject(ObjectKind::Shape, band) {}
    ShapeKind shape = ShapeKind::Rectangle;
    QColor lineColor = Qt::black;
    double lineWidth = 1;
    Fill fill;
};

class ChartObject : public ReportObject
{
public:
    explicit ChartObject(Band *band) : ReportObject(ObjectKind::Chart, band) {}
    ChartSpec chart;
};

class Band
{
public:
    Band(BandKind kind, ReportPage *page) : m_kind(kind), m_page(page) {}
    BandKind kind() const { return m_kind; }
    ReportPage *page() const { return m_page; }

    QString name;
    double top = 0;      // orders the bands of a page
    double height = 0;
    bool stretched = false;   // memos with a stretch mode may grow it
    Fill fill;
    bool startNewPage = false;   // begins on a fresh page (unless the page has no body yet)
    bool printOnFirstPage = true;   // page header and footer
    bool allowSplit = true;   // a band taller than a page is split; off: it is clipped

    // Header: printed before the first record of its data band.
    bool reprintOnNewPage = false;
    // MasterData: one print per record of dataSet (once when none).
    DataSource *dataSet = nullptr;
    Band *header = nullptr;   // a Header band; an unlinked Header goes with the next data band
    bool printIfDetailEmpty = false;   // header printed even when the source has no record

    MemoObject *addMemo();
    PictureObject *addPicture();
    LineObject *addLine();
    ShapeObject *addShape();
    ChartObject *addChart();
    const std::vector<std::unique_ptr<ReportObject>> &objects() const { return m_objects; }
    ReportObject *findObject(const QString &name) const;

private:
    template<class T> T *add(const char *prefix);
    BandKind m_kind;
    ReportPage *m_page;
    std::vector<std::unique_ptr<ReportObject>> m_objects;
};

class ReportPage
{
public:
    explicit ReportPage(Report *report) : m_report(report) {}
    Report *report() const { return m_report; }

    QString name;
    double paperWidthMm = 210, paperHeightMm = 297;
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;   // mm
    bool titleBeforeHeader = true;
    // Off: the page's output is left out when none of its data bands got a record.
    bool printIfEmpty = true;

    // The page in report units, as builders compute widths from it.
    double width() const { return paperWidthMm * kUnitsPerMm; }
    double height() const { return paperHeightMm * kUnitsPerMm; }
    // The width bands span: page width less both margins, all in report units.
    double bandWidth() const { return (paperWidthMm - leftMargin - rightMargin) * kUnitsPerMm; }

    Band *addBand(BandKind kind);
    const std::vector<std::unique_ptr<Band>> &bands() const { return m_bands; }
    Band *findBand(BandKind kind) const;   // the first of that kind

private:
    Report *m_report;
    std::vector<std::unique_ptr<Band>> m_bands;
};

// What a named-value callback may ask about the record being printed.
class ValueContext
{
public:
    virtual ~ValueContext() = default;
    virtual int recordNo(const QString &dataSetName) const = 0;   // from 0; -1 unknown
    virtual int page() const = 0;   // from 1
    virtual int line() const = 0;   // line of the band being printed, from 1
};

// Answers a named token ("[NAME]" with NAME given without brackets); nullopt leaves
// the token printed as written. The answer prints as plain text.
using ValueCallback = std::function<std::optional<QString>(const QString &name, const ValueContext &context)>;

struct EngineOptions
{
    bool doublePass = true;   // needed for [TOTALPAGES] and anchor pages
    int maxMemoryMiB = 0;     // 0: no limit is checked
};

class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    EngineOptions options;
    ValueCallback valueCallback;

    ReportPage *addPage();
    const std::vector<std::unique_ptr<ReportPage>> &pages() const { return m_pages; }

    // Sources are owned by the report; bands and memos point at them.
    template<class T, class... Args> T *addDataSource(Args &&...args)
    {
        auto source = std::make_unique<T>(std::forward<Args>(args)...);
        T *raw = source.get();
        m_sources.push_back(std::move(source));
        return raw;
    }
    const std::vector<std::unique_ptr<DataSource>> &dataSources() const { return m_sources; }
    DataSource *findDataSource(const QString &name) const;

    // "Memo1", "Memo2", ...: names unique in the report, as objects get them.
    QString uniqueName(const QString &prefix);

    // Empties the report: pages, sources, callback, name counters and its temporary
    // folder (removed with its contents: the folder is the report's own).
    void clear();

    // A private folder for files of this build (pictures, caches), or empty.
    void setTempFolder(std::shared_ptr<QTemporaryDir> folder) { m_temp = std::move(folder); }
    QString tempFolder() const;

private:
    std::vector<std::unique_ptr<ReportPage>> m_pages;
    std::vector<std::unique_ptr<DataSource>> m_sources;
    std::vector<std::pair<QString, int>> m_counters;
    std::shared_ptr<QTemporaryDir> m_temp;
};

} // namespace ovl::report
