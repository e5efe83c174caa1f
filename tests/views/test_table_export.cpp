// Table export: every format written from a real result database through the grid's
// statement, and read back by a reader of that format.
#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "analysis/analysis_view_ids.h"
#include "crawler/domain_crawler.h"
#include "tests/analysis/result_fixture.h"
#include "settings/app_settings.h"
#include "settings/secret_store.h"
#include "tests/support/temp_home.h"
#include "texts/texts.h"
#include "views/result_grid.h"
#include "views/table_export.h"
#include "views/view_dispatcher.h"
#include "platform/io/atomic_file.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <QPageLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <memory>

using namespace ovl;

namespace {

// One title combining quotes, markup, an already escaped entity, non-ASCII letters, CJK characters
// and a newline, so every writer's escaping and encoding is checked on a single cell.
const QString kTricky = QStringLiteral("He said \"hi\" <b>&amp; Ümlaut 漢字\nline2");
// A title that begins with "=" like a spreadsheet formula; the XLS test expects it back as a text
// cell holding exactly this string.
const QString kFormula = QStringLiteral("=cmd|' /C calc'!A0");

// Runs an external program, waits up to 60 seconds and returns its standard output as UTF-8; a
// nonzero exit is reported with standard error but the test goes on with whatever output there is.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A file that cannot be opened reads as an empty array, so it compares unequal instead of raising
// an error.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One database of 200 URL rows is built for the whole suite; each test gets its own crawler,
// module, dispatcher and view area, showing the URLs-with-title view.
class TableExport : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_file = s_dir->filePath(QStringLiteral("export.db"));
        fixture::createResultDatabase(s_file);
        fixture::Writer w(s_file);
        // Rows 1 to 3 carry the special titles, row 3 holding both ";" and ",", and the rest
        // "Title of page N"; URLs are zero-padded, p001 to p200, and TITLELENGTH is the title's
        // length.
        for (int i = 1; i <= 200; ++i) {
            QString title = QStringLiteral("Title of page %1").arg(i);
            if (i == 1)
                title = kTricky;
            else if (i == 2)
                title = kFormula;
            else if (i == 3)
                title = QStringLiteral("a;b,c");
            w.insertUrl({{"ID", i}, {"URL", QStringLiteral("https://www.example.test/p%1.html").arg(i, 3, 10, QLatin1Char('0'))},
                         {"STATUS", 2}, {"LOCATION", 0}, {"HTTPSTATUS", 200}, {"MIMETYPE", QStringLiteral("text/html")},
                         {"TITLE", title}, {"TITLELENGTH", int(title.size())}});
        }
        w.commit();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // The grid is whichever of AV1DBGrid and AV2DBGrid received rows; a batch size of 16 leaves
    // most of the 200 rows unread, so an export must fetch every row through the statement, not
    // copy what the grid holds.
    void SetUp() override
    {
        ApplyEnglishTexts();
        crawler.FResultDataBaseFileName = s_file;
        area.reset(dispatcher.createViewArea());
        area->resize(1000, 600);
        area->show();
        dispatcher.LoadTree(catalogue);
        ASSERT_TRUE(dispatcher.ShowSelectedAnalysisView(avURLsWithTITLETag));
        grid = dispatcher.AV1DBGrid->model()->rowCount() > 0 ? dispatcher.AV1DBGrid : dispatcher.AV2DBGrid;
        ASSERT_EQ(grid->model()->rowCount(), 200);
        // The grid reads few rows at a time: the export must not depend on them.
        grid->model()->source()->setBatchSize(16);
        // The title contains a script tag so the HTML test can check it is escaped.
        options.title = QStringLiteral("<script>alert(1)</script> titles");
    }
    void TearDown() override { ApplyGermanTexts(); }

    // Built anew on each call from the grid's current state, so a filter set on the grid just
    // before is part of the export.
    TableExportSource source() const
    {
        return TableExportSource::fromGrid(*grid, s_file, module.connectionOptions());
    }
    QString out(const QString &name) const { return s_dir->filePath(name); }
    // A field missing from the source's list gives -1.
    int column(const QString &field) const { return int(source().fields.indexOf(field)); }

    static QTemporaryDir *s_dir;
    static QString s_file;
    TDomainCrawler crawler;
    TAnalysisDataModule module;
    // Declared after the crawler and module it is given, so both exist before it is built and are
    // destroyed after it.
    ViewDispatcher dispatcher{&module, &crawler};
    TAnalysisObject catalogue;
    // Declared after the dispatcher, so the view area is destroyed before the dispatcher that
    // built it.
    std::unique_ptr<QWidget> area;
    TResultGrid *grid = nullptr;
    TableExportOptions options;
};

QTemporaryDir *TableExport::s_dir = nullptr;
QString TableExport::s_file;

// Rows given by hand, for the writers' own rules.
std::function<bool(ExportRow &)> rowsOf(std::vector<ExportRow> rows)
{
    // Shared pointers let the returned function be copied while every copy moves the same cursor;
    // each call copies the next row into r and returns true, and returns false after the last.
    auto data = std::make_shared<std::vector<ExportRow>>(std::move(rows));
    auto at = std::make_shared<size_t>(0);
    return [data, at](ExportRow &r) {
        if (*at >= data->size())
            return false;
        r = (*data)[(*at)++];
        return true;
    };
}

} // namespace

// One row holds a cell with ";", an empty cell, embedded quotes, -1 flagged as a number, a text
// starting with "=" and a plain word, and each case sets the four CSV settings before writing it.
TEST(TableExportCsv, DelimiterAndQuotingMatrix)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    const ExportRow row{{QStringLiteral("a;b"), QString(), QStringLiteral("say \"x\""), QStringLiteral("-1"),
                         QStringLiteral("=SUM(A1)"), QStringLiteral("plain")},
                        {false, false, false, true, false, false},
                        {0, 0, 0, -1, 0, 0}};
    struct Case
    {
        QString delimiterSetting;
        bool noQuoting, quoteEmpty, alwaysQuote;
        QString expected;
    };
    // The first character of the delimiter setting is used, and an empty setting gives ","; a
    // formula-like text always gets a leading apostrophe, and no quoting still quotes cells with
    // the delimiter or a quote, doubling inner quotes.
    const Case cases[] = {
        {";", false, false, true, R"x("a;b";"";"say ""x""";"-1";"'=SUM(A1)";"plain")x"},
        {"", false, false, true, R"x("a;b","","say ""x""","-1","'=SUM(A1)","plain")x"},
        {"|;", true, false, true, R"x(a;b||"say ""x"""|-1|'=SUM(A1)|plain)x"},
        {";", false, true, false, R"x("a;b";"";"say ""x""";-1;'=SUM(A1);plain)x"},
        {";", true, true, true, R"x("a;b";;"say ""x""";-1;'=SUM(A1);plain)x"},
    };
    test::TempHome home;
    TApplicationSettingsObject settings(asmOvelmark, std::make_shared<MemorySecretStore>());
    for (const Case &c : cases) {
        settings.FCSVDelimiterChar = c.delimiterSetting;
        settings.FCSVNoQuoting = c.noQuoting;
        settings.FCSVQuoteEmptyCells = c.quoteEmpty;
        settings.FCSVAlwaysQuote = c.alwaysQuote;
        const TableExportOptions o = TableExportOptionsFromSettings(settings, {}, {}, {});
        WriteTable(TableExportFormat::Csv, path, {"A", "B", "C", "D", "E", "F"}, {}, rowsOf({row}), o, {});
        // mid(3) skips the three-byte UTF-8 byte order mark at the start; lines[1] is the data row
        // after the header.
        const QStringList lines = QString::fromUtf8(readFile(path).mid(3)).split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[1], c.expected) << c.delimiterSetting.toStdString() << c.noQuoting << c.quoteEmpty;
    }
    // With no CSV setting set, the switches keep their state from before.
    settings.FCSVNoQuoting = settings.FCSVQuoteEmptyCells = settings.FCSVAlwaysQuote = false;
    TableExportOptions before;
    before.csvAlwaysQuote = false;
    before.csvQuoteEmpty = true;
    const TableExportOptions kept = TableExportOptionsFromSettings(settings, before, {}, {});
    EXPECT_FALSE(kept.csvAlwaysQuote);
    EXPECT_TRUE(kept.csvQuoteEmpty);
}

TEST_F(TableExport, CsvHoldsEveryRowOfTheFilteredView)
{
    // "page 1" matches the titles of pages 10 to 19 and 100 to 199, 110 rows; row 1 has no such
    // title.
    grid->setFilter(column(QStringLiteral("TITLE")), FilterOperation::Contains, QStringLiteral("page 1"));
    ASSERT_EQ(grid->model()->rowCount(), 110);   // 10-19, 100-199
    const QString path = out(QStringLiteral("filtered.csv"));
    ExportTable(TableExportFormat::Csv, path, source(), options);
    // SkipEmptyParts drops the empty piece after the final CRLF, leaving the header plus 110 rows.
    const QStringList lines = QString::fromUtf8(readFile(path).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 111);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\"URL\""))) << lines[0].toStdString();
}

TEST_F(TableExport, JsonAndXmlParseBackWithEveryCharacter)
{
    const QString json = out(QStringLiteral("t.json")), xml = out(QStringLiteral("t.xml"));
    // The JSON is a top-level object whose "Record" array holds one object per row keyed by field
    // name; the XML has a Record element per row, and both must give back kTricky exactly.
    ExportTable(TableExportFormat::Json, json, source(), options);
    ExportTable(TableExportFormat::Xml, xml, source(), options);

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(json), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray records = doc.object()[QStringLiteral("Record")].toArray();
    ASSERT_EQ(records.size(), 200);
    QStringList titles;
    for (const QJsonValue &r : records)
        titles << r.toObject()[QStringLiteral("TITLE")].toString();
    EXPECT_TRUE(titles.contains(kTricky));

    QXmlStreamReader reader(readFile(xml));
    int records2 = 0;
    QStringList xmlTitles;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Record"))
            ++records2;
        if (reader.isStartElement() && reader.name() == QLatin1String("TITLE"))
            xmlTitles << reader.readElementText();
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(records2, 200);
    EXPECT_TRUE(xmlTitles.contains(kTricky));
}

// The HTML must escape the title option and escape the title's "&amp;" once more; Ü becomes the
// numeric entity &#220;, and 201 rows means the header plus 200.
TEST_F(TableExport, HtmlAndDocEscapeCrawledText)
{
    const QString html = out(QStringLiteral("t.html")), doc = out(QStringLiteral("t.doc"));
    ExportTable(TableExportFormat::Html, html, source(), options);
    ExportTable(TableExportFormat::Doc, doc, source(), options);
    const QString h = QString::fromUtf8(readFile(html));
    EXPECT_FALSE(h.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<title>&lt;script&gt;alert(1)&lt;/script&gt; titles</title>")));
    EXPECT_TRUE(h.contains(QStringLiteral("&lt;b&gt;&amp;amp;")));
    EXPECT_TRUE(h.contains(QStringLiteral("&#220;mlaut")));   // special characters as entities
    EXPECT_EQ(h.count(QStringLiteral("<tr>")), 201);

    const QByteArray d = readFile(doc);
    EXPECT_TRUE(d.startsWith("{\\rtf"));
    EXPECT_TRUE(d.contains("He said \"hi\" <b>&amp; \\u220?mlaut"));
    EXPECT_EQ(d.count("\\row"), 201);
    EXPECT_EQ(d.count('{'), d.count('}'));
}

TEST_F(TableExport, XlsReadsBackWithNumbersAndTextFormulasStayText)
{
    const QString path = out(QStringLiteral("t.xls"));
    ExportTable(TableExportFormat::Xls, path, source(), options);
    // xlrd reads the sheet back; its cell type 1 is text and 2 is a number, so the formula-like
    // title must be text and the HTTP status 200 a number.
    const QString script = QStringLiteral(
        "import sys, xlrd, json\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "print(json.dumps({'rows': s.nrows, 'head': s.row_values(0),"
        " 'cells': [[c.value, c.ctype] for r in range(1, s.nrows) for c in s.row(r)]}))\n");
    const QJsonObject o =
        QJsonDocument::fromJson(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}).toUtf8())
            .object();
    EXPECT_EQ(o[QStringLiteral("rows")].toInt(), 201);
    const QJsonArray head = o[QStringLiteral("head")].toArray();
    EXPECT_EQ(head[0].toString(), QStringLiteral("URL"));
    bool sawTricky = false, sawFormula = false, sawNumber = false;
    for (const QJsonValue &v : o[QStringLiteral("cells")].toArray()) {
        const QJsonArray c = v.toArray();
        sawTricky |= c[0].toString() == kTricky;
        sawFormula |= c[0].toString() == kFormula && c[1].toInt() == 1;   // a text cell
        sawNumber |= c[1].toInt() == 2 && c[0].toDouble() == 200;         // HTTP status as a number
    }
    EXPECT_TRUE(sawTricky);
    EXPECT_TRUE(sawFormula);
    EXPECT_TRUE(sawNumber);
}

TEST_F(TableExport, PdfHasTitleHeaderOnEveryPageAndPageNumbers)
{
    const QString path = out(QStringLiteral("t.pdf"));
    test::TempHome home;
    TApplicationSettingsObject settings(asmOvelmark, std::make_shared<MemorySecretStore>());
    // Orientation 1 and page size 4 must come out as A4 landscape, 842 by 595 points in pdfinfo's
    // output, with the header row repeated on every page.
    settings.FPDFPageOrientation = 1;
    settings.FPDFPageSizeFormat = 4;
    settings.FPDFRepeatHeaderRowOnEachPage = true;
    const TableExportOptions o = TableExportOptionsFromSettings(settings, {}, QStringLiteral("URLs with title"), {});
    ExportTable(TableExportFormat::Pdf, path, source(), o);
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595"))) << info.toStdString();   // A4 landscape
    EXPECT_TRUE(info.contains(QStringLiteral("Tenvoric Ovelmark")));
    const int pages = info.section(QStringLiteral("Pages:"), 1).trimmed().section(QLatin1Char('\n'), 0, 0).toInt();
    ASSERT_GE(pages, 2);
    const QString page2 = run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
                               QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(page2.contains(QStringLiteral("URLs with title")));
    EXPECT_TRUE(page2.contains(QStringLiteral("URL")));
    // Without the multiline option $ matches only at the end, so the last text on page 2 must be
    // the number 2.
    EXPECT_TRUE(page2.contains(QRegularExpression(QStringLiteral("(^|\\s)2\\s*$"))));
}

// Every cell's text is in the PDF whole: a column sized exactly to its widest text
// lost that text's last letter to a wrap. The subject is the view's description and
// the footer holds the view title.
TEST_F(TableExport, PdfHoldsEveryCellsFullTextASubjectAndAFooterTitle)
{
    const QString path = out(QStringLiteral("full.pdf"));
    test::TempHome home;
    TApplicationSettingsObject settings(asmOvelmark, std::make_shared<MemorySecretStore>());
    // Checked with and without fitting the table to the page, since the column widths are computed
    // differently in the two.
    for (bool fit : {false, true}) {
        settings.FPDFFitTableToPage = fit;
        const TableExportOptions o = TableExportOptionsFromSettings(settings, {}, QStringLiteral("URLs with title"),
                                                                    QStringLiteral("All URLs that have a TITLE tag."));
        ExportTable(TableExportFormat::Pdf, path, source(), o);
        const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        for (int i = 1; i <= 200; ++i) {
            const QString url = QStringLiteral("https://www.example.test/p%1.html").arg(i, 3, 10, QLatin1Char('0'));
            ASSERT_TRUE(text.contains(url)) << url.toStdString() << " fit " << fit;
            // Rows 1 to 3 have the special titles, so title text is checked from row 4 on.
            if (i > 3) {
                ASSERT_TRUE(text.contains(QStringLiteral("Title of page %1").arg(i))) << i << " fit " << fit;
            }
        }
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Subject: +All URLs that have a TITLE tag.")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title: +URLs with title")))) << info.toStdString();
        const QString last = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                                               QStringLiteral("2"), QStringLiteral("-layout"), path,
                                                               QStringLiteral("-")});
        // Page 2 holds the view title twice, once at the top and once in the footer.
        EXPECT_EQ(last.count(QStringLiteral("URLs with title")), 2) << last.toStdString();
        // qpdf --check validates the file's structure and exits 0 only if it passes.
        QProcess check;
        check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        ASSERT_TRUE(check.waitForFinished(60000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }
}

TEST_F(TableExport, WriteErrorsAndCancelLeaveNoFile)
{
    // A path inside a folder that does not exist must throw a runtime_error and leave no file
    // behind, in each of the three formats.
    for (TableExportFormat f : {TableExportFormat::Csv, TableExportFormat::Xls, TableExportFormat::Pdf}) {
        const QString missing = out(QStringLiteral("no/such/folder/t.out"));
        EXPECT_THROW(ExportTable(f, missing, source(), options), std::runtime_error);
        EXPECT_FALSE(QFile::exists(missing));
    }
    const QString path = out(QStringLiteral("cancelled.csv"));
    // The cancel flag is already set, so the export throws ExportCancelled and no partial file
    // remains.
    std::atomic<bool> cancel{true};
    EXPECT_THROW(ExportTable(TableExportFormat::Csv, path, source(), options, &cancel), ExportCancelled);
    EXPECT_FALSE(QFile::exists(path));
}

// A device that is full keeps the export that was there and says why, in every format.
TEST_F(TableExport, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    for (TableExportFormat f : {TableExportFormat::Csv, TableExportFormat::Xls, TableExportFormat::Pdf,
                                TableExportFormat::Doc, TableExportFormat::Html}) {
        const QString path = out(QStringLiteral("full.out"));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the export from before");
        }
        // Writes through AtomicFile fail with ENOSPC once the given threshold is passed; the
        // thrown message must carry the system's text for that error.
        AtomicFile::failWritesAfterForTesting(1000, ENOSPC);
        try {
            ExportTable(f, path, source(), options);
            ADD_FAILURE() << "no error for format " << int(f);
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << e.what();
        }
        // Turned off before the checks, so the next format and later tests write normally even
        // when no error was thrown.
        AtomicFile::failWritesAfterForTesting(-1, 0);
        EXPECT_EQ(readFile(path), QByteArray("the export from before"));
        // No hidden ".full.out" working file may be left next to the old export.
        EXPECT_EQ(QDir(s_dir->path()).entryList({QStringLiteral(".full.out*")}, QDir::Hidden | QDir::Files).size(), 0);
    }
}

// Control characters of crawled titles never reach a CSV or text export raw, and a
// line break in a cell never splits a text export's row.
TEST(TableExportText, ControlCharactersAndLineBreaks)
{
    QTemporaryDir dir;
    ExportRow r;
    // NUL and ESC inside one cell, and CRLF, CR and LF breaks inside the other.
    r.texts = {QStringLiteral("a\u0000b\u001Bc"), QStringLiteral("one\r\ntwo\rthree\nfour")};
    r.isNumber = {false, false};
    r.numbers = {0, 0};
    const QString csv = dir.filePath(QStringLiteral("c.csv")), txt = dir.filePath(QStringLiteral("c.txt"));
    WriteTable(TableExportFormat::Csv, csv, {QStringLiteral("A"), QStringLiteral("B")}, {}, rowsOf({r}), {}, {});
    WriteTable(TableExportFormat::Ascii, txt, {QStringLiteral("A"), QStringLiteral("B")}, {}, rowsOf({r}), {}, {});
    const QByteArray c = readFile(csv);
    EXPECT_FALSE(c.contains('\0'));
    EXPECT_FALSE(c.contains('\x1b'));
    // Each control character becomes a space, and the cell is quoted.
    EXPECT_TRUE(c.contains("\"a b c\""));
    const QStringList lines = QString::fromUtf8(readFile(txt).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Columns are separated by a tab, and each break character becomes one space, so CRLF gives
    // two.
    EXPECT_EQ(lines[1], QStringLiteral("a b c\tone  two three four"));
    EXPECT_EQ(OneLineCellText(QStringLiteral("x\ny")), QStringLiteral("x y"));
}

// With no settings file, a first start's table printout is landscape, fitted to the page,
// with 10 mm margins and the title at the top right.
TEST(TablePrintSettings, AFirstStartPrintsLandscapeWithMarginsAndATitle)
{
    // A first settings object loads with no settings file, then a second object on the same store
    // loads; the page setup read from the second must still hold the first-start defaults.
    ovl::test::TempHome home;
    auto store = std::make_shared<ovl::MemorySecretStore>();
    ovl::TApplicationSettingsObject first(ovl::asmOvelmark, store);
    ASSERT_FALSE(QFile::exists(first.SettingsFileName));
    first.LoadSettings();
    ovl::TApplicationSettingsObject next(ovl::asmOvelmark, store);
    next.LoadSettings();
    const ovl::TablePageSetup p = ovl::TablePrintSetupFromSettings(next, QStringLiteral("URL list"));
    EXPECT_TRUE(p.landscape);
    EXPECT_EQ(p.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(p.fitToPage, 3);
    // Margins are in tenths of a millimetre, so 100 is 10 mm; title position 2 is the top right.
    EXPECT_EQ(p.topMargin, 100);
    EXPECT_EQ(p.leftMargin, 100);
    EXPECT_EQ(p.bottomMargin, 100);
    EXPECT_EQ(p.rightMargin, 100);
    EXPECT_EQ(p.titlePosition, 2);
    EXPECT_EQ(p.titleSpacing, 100);
    EXPECT_EQ(p.title, QStringLiteral("URL list"));
}
