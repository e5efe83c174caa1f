// What needs widgets: charts drawn with Qt Charts, the preview and printing.
#include "tests/reports/report_test_helpers.h"

#include "reports/engine/chart_painter.h"
#include "reports/engine/report_preview.h"
#include "reports/engine/report_printer.h"

#include <QBarSet>
#include <QChart>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSpinBox>
#include <QLegendMarker>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QPainter>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace ovl::report;

namespace {

// n pages, each with "Page k" and a link to the anchor on the last page.
std::shared_ptr<const PreparedReport> pagesReport(int n)
{
    // Each record's band is 1000 units high, and the page body is 1047.4 units (1123 less two 37.8
    // margins), so only one record fits per page and n records give n pages.
    Report report;
    Band *band = report.addPage()->addBand(BandKind::MasterData);
    band->height = 1000;
    // The source counts n records, so the band prints once per record.
    band->dataSet = report.addDataSource<CountedDataSource>(QStringLiteral("Pages"), n);
    MemoObject *text = band->addMemo();
    text->setBounds(0, 0, 300, 30);
    // Both tokens are filled in at preparation; the total needs the full page count, so it is
    // known only once every page has been laid out.
    text->text = QStringLiteral("Page [PAGE] of [TOTALPAGES]");
    text->font.size = 14;
    MemoObject *link = band->addMemo();
    link->setBounds(0, 100, 300, 30);
    link->text = QStringLiteral("to the end");
    // An anchor link carries only the anchor's name; the preview looks that name up in the
    // prepared report's anchors to find the page to show.
    link->hyperlink = {Hyperlink::Kind::Anchor, QStringLiteral("END")};
    MemoObject *web = band->addMemo();
    web->setBounds(0, 200, 300, 30);
    web->text = QStringLiteral("the site");
    // A URL link does not move the preview: the preview test expects a urlActivated signal
    // carrying this address, with the current page unchanged.
    web->hyperlink = {Hyperlink::Kind::Url, QStringLiteral("https://www.example.org/page")};
    // Its top of 2000 puts it below the master band's design rectangle, and the preview test
    // expects its anchor on the last page, under the last record.
    Band *end = report.pages()[0]->addBand(BandKind::Header);
    end->top = 2000;
    end->height = 20;
    MemoObject *target = end->addMemo();
    target->text = QStringLiteral("end");
    // This name is the target of the anchor link above, and the key the test reads back from
    // anchors().
    target->anchor = QStringLiteral("END");
    return prepare(report);
}

TEST(ReportCharts, SixBarsShowTheirColoursInOrder)
{
    // Only the chart spec is drawn in this test; the report is just the owner of the chart object.
    Report report;
    ChartObject *chart = report.addPage()->addBand(BandKind::ReportTitle)->addChart();
    // A fresh set-up gives one series with no points, as the check after the copy below shows.
    InitializeChart(chart);
    const std::vector<QColor> colours = {QColor(0x27, 0xAE, 0x60), QColor(0xC0, 0x39, 0x2B), QColor(0x29, 0x80, 0xB9),
                                         QColor(0x92, 0x2B, 0x21), QColor(0xF3, 0x9C, 0x12), QColor(0x8E, 0x44, 0xAD)};
    QStringList labels, values, texts;
    for (size_t i = 0; i < colours.size(); ++i) {
        // Each label holds a line break, so labels with a CR LF must still yield one point each.
        labels << QStringLiteral("bar\r\n%1").arg(i);
        values << QStringLiteral("10");
        // The colour source takes each colour as text; the first entry's form is checked just
        // below.
        texts << colourToText(colours[i]);
    }
    EXPECT_EQ(texts[0], QStringLiteral("$0060AE27"));   // blue-green-red
    // The three semicolon-joined lists are labels, values and colours, taken in step, so each
    // label gives one point with its value and colour.
    setSeriesSources(chart->chart.series[0], labels.join(u';'), values.join(u';'), texts.join(u';'));
    ASSERT_EQ(chart->chart.series.size(), 1u);
    ASSERT_EQ(chart->chart.series[0].points.size(), 6u);
    // The colour read back from text equals the original, so the text form round-trips.
    EXPECT_EQ(chart->chart.series[0].points[3].color, colours[3]);
    // a second set-up starts again with one empty series
    ChartSpec filled = chart->chart;
    InitializeChart(chart);
    EXPECT_TRUE(chart->chart.series[0].points.empty());
    chart->chart = filled;

    // The white background matches none of the six colours, so only bar pixels can be collected.
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own scope so it has ended on the image before any pixel is
        // read.
        QPainter painter(&image);
        QtChartDrawer().draw(painter, QRectF(0, 0, 800, 500), chart->chart);
    }
    // Along a line through the bars, the colours met left to right are the six.
    std::vector<QColor> met;
    // All six values are equal, so every bar has the same height, and a row 200 pixels down
    // crosses all six.
    const int y = 200;
    // run counts equal pixels in a row; a colour is only taken once it has lasted five pixels,
    // which leaves out short stretches such as blended bar edges.
    int run = 0;
    QRgb previous = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        run = pixel == previous ? run + 1 : 1;
        previous = pixel;
        // The check fires once per run, at its fifth pixel, and a colour equal to the last one
        // collected is not added again, so each bar adds its colour once.
        if (run == 5) {
            for (const QColor &c : colours)
                if (c.rgb() == pixel && (met.empty() || met.back() != c))
                    met.push_back(c);
        }
    }
    // The colours met from left to right must be the points' colours in the order the points were
    // given.
    EXPECT_EQ(met, colours);
}

TEST(ReportCharts, ValueAxisInRoundStepsAndLegendsThatTellTheBarsApart)
{
    struct Case
    {
        // top is the tallest value, max the axis end and step the tick spacing expected for it.
        double top, max, step;
    };
    // 1, 2 or 5 times a power of ten, with room above the tallest bar
    for (const Case c : {Case{0, 1, 1}, Case{1, 2, 1}, Case{5, 6, 1}, Case{12, 15, 5}, Case{2024, 2500, 500},
                         Case{8057, 10000, 2000}, Case{99999, 120000, 20000}}) {
        SCOPED_TRACE(c.top);
        // Example: a top of 2024 gives a max of 2500 and a step of 500, so the axis has 2500 / 500
        // + 1 = 6 ticks; a top of 0 still gives an axis up to 1.
        const ValueAxisSteps steps = roundValueAxis(c.top);
        EXPECT_DOUBLE_EQ(steps.max, c.max);
        EXPECT_DOUBLE_EQ(steps.step, c.step);
        // The tick count includes the tick at zero, hence the + 1.
        EXPECT_EQ(steps.tickCount, int(c.max / c.step) + 1);
    }
    // The shared leading words are dropped even though the third label has two blanks between
    // them, so a run of blanks counts as one break.
    EXPECT_EQ(distinctLegendTexts({QStringLiteral("HTTP Statuscode 200"), QStringLiteral("HTTP Statuscode 301"),
                                   QStringLiteral("HTTP  Statuscode 404 Not found")}),
              QStringList({QStringLiteral("200"), QStringLiteral("301"), QStringLiteral("404 Not found")}));
    // nothing shared, or one label would be left empty: whole labels
    EXPECT_EQ(distinctLegendTexts({QStringLiteral("Internal"), QStringLiteral("External")}),
              QStringList({QStringLiteral("Internal"), QStringLiteral("External")}));
    // Dropping the shared "Links" would leave the first label empty, so both labels stay whole.
    EXPECT_EQ(distinctLegendTexts({QStringLiteral("Links"), QStringLiteral("Links broken")}),
              QStringList({QStringLiteral("Links"), QStringLiteral("Links broken")}));

    ChartSpec spec;
    spec.legendVisible = true;
    ChartSeries series;
    // The first point is 2024 and the others 7, so the axis should be the one that the
    // roundValueAxis case for 2024 gives.
    for (int code : {200, 301, 404})
        series.points.push_back({QStringLiteral("HTTP Statuscode %1").arg(code), code == 200 ? 2024.0 : 7.0, QColor()});
    spec.series = {series};
    // makeChart builds the chart for the given size; the size plays a part in where the legend
    // goes, as the pie cases below show.
    const auto chart = makeChart(spec, QSizeF(600, 300));
    // A bar chart gets exactly one vertical axis, a value axis.
    const auto axes = chart->axes(Qt::Vertical);
    ASSERT_EQ(axes.size(), 1);
    const auto *y = qobject_cast<QValueAxis *>(axes.front());
    ASSERT_TRUE(y);
    EXPECT_DOUBLE_EQ(y->max(), 2500);
    // These are the 2500 and 6 from roundValueAxis(2024).
    EXPECT_EQ(y->tickCount(), 6);
    QStringList legend;
    // Each marker label should show only the part that tells the bars apart.
    for (QLegendMarker *marker : chart->legend()->markers())
        legend << marker->label();
    EXPECT_EQ(legend, QStringList({QStringLiteral("200"), QStringLiteral("301"), QStringLiteral("404")}));
    // A pie's legend follows the same rule: six status ranges are not all cut to "HTT...".
    spec.series.front().kind = SeriesKind::Pie;
    const auto pie = makeChart(spec, QSizeF(600, 300));
    legend.clear();
    for (QLegendMarker *marker : pie->legend()->markers())
        legend << marker->label();
    EXPECT_EQ(legend, QStringList({QStringLiteral("200"), QStringLiteral("301"), QStringLiteral("404")}));
    // Three short labels fit in one row, so the legend stays under the pie.
    EXPECT_EQ(pie->legend()->alignment(), Qt::AlignBottom);
    // Thirteen document types do not fit in a row: one per line beside the pie.
    ChartSeries types;
    types.kind = SeriesKind::Pie;
    // Thirteen long labels, each a distinct text with values 1 to 13.
    for (int i = 0; i < 13; ++i)
        types.points.push_back({QStringLiteral("Document type %1 (a long name)").arg(i), 1.0 + i, QColor()});
    spec.series = {types};
    // With this many long labels the legend moves beside the pie.
    EXPECT_EQ(makeChart(spec, QSizeF(600, 300))->legend()->alignment(), Qt::AlignRight);
}

TEST(ReportCharts, PieAndTitledPieSetUps)
{
    Report report;
    Band *band = report.addPage()->addBand(BandKind::ReportTitle);
    ChartObject *pie = band->addChart();
    // The dashboard set-up gives a right-aligned pie.
    InitializeDashboardChart(pie);
    EXPECT_EQ(pie->align, ObjectAlign::Right);
    EXPECT_EQ(pie->chart.series[0].kind, SeriesKind::Pie);
    ChartObject *titled = band->addChart();
    // The report set-up is called with an empty title.
    InitializeReportChart(titled, QString());
    EXPECT_TRUE(titled->chart.titleVisible);   // an empty title still takes its line
    // The report set-up caps the legend at two rows.
    EXPECT_EQ(titled->chart.legendMaxRows, 2);
    // Two charts added to one band must get distinct names.
    EXPECT_NE(pie->name, titled->name);
    // Values 3 and 1 give one slice of three quarters and one of a quarter.
    setSeriesSources(titled->chart.series[0], QStringLiteral("a;b"), QStringLiteral("3;1"),
                     QStringLiteral("$000000FF;$00FF0000"));
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QtChartDrawer().draw(painter, QRectF(0, 0, 400, 400), titled->chart);
    }
    int red = 0, blue = 0;
    // Only every other pixel in each direction is sampled: 200 by 200 samples of the 400 by 400
    // image.
    for (int y = 0; y < 400; y += 2)
        for (int x = 0; x < 400; x += 2) {
            const QRgb p = image.pixel(x, y);
            red += p == qRgb(255, 0, 0);
            blue += p == qRgb(0, 0, 255);
        }
    EXPECT_GT(red, blue * 2);   // three quarters red, one quarter blue
    // The small slice must show too, not just the large one.
    EXPECT_GT(blue, 100);
}

TEST(ReportPreviewWidget, ThumbnailsNavigationZoomModesAndAnchorLinks)
{
    // Six records make six pages, one per record.
    const auto report = pagesReport(6);
    ASSERT_EQ(report->pageCount(), 6);   // the anchored band fits below the last record
    ReportPreview preview;
    preview.resize(1100, 800);
    preview.show();
    preview.setReport(report);
    // Events are processed so the preview can build its pages and thumbnails before they are
    // checked.
    QCoreApplication::processEvents();

    EXPECT_TRUE(preview.thumbnailsVisible());
    EXPECT_EQ(preview.thumbnailCount(), 6);
    {   // each thumbnail is its page drawn small
        // The thumbnail list is found by its type, being the only list view in the preview.
        const QListView *list = preview.findChild<QListView *>();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible());
        // Row 2 is the third page; its DecorationRole holds the thumbnail pixmap.
        const QImage thumb = list->model()->data(list->model()->index(2, 0), Qt::DecorationRole).value<QPixmap>().toImage();
        ASSERT_FALSE(thumb.isNull());
        // Under 200 pixels wide, so it is a reduced page.
        EXPECT_LT(thumb.width(), 200);
        int dark = 0;
        for (int y = 2; y < thumb.height() - 2; ++y)   // inside its grey border
            for (int x = 2; x < thumb.width() - 2; ++x)
                dark += qGray(thumb.pixel(x, y)) < 250;
        EXPECT_GT(dark, 10);
        // The display text is the page's 1-based number: row 2 shows "3".
        EXPECT_EQ(list->model()->data(list->model()->index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("3"));
    }
    // The page area's size is read once, before the zoom modes change, and is the reference for
    // the fitted widths and heights below.
    const QSize view = preview.pageArea()->size();

    preview.setZoomMode(ZoomMode::Default);
    // At the default zoom the scale is 1, and the first page's rectangle is 793 pixels wide.
    EXPECT_DOUBLE_EQ(preview.scale(), 1.0);
    EXPECT_EQ(preview.pageRect(0).width(), 793);

    preview.setZoomMode(ZoomMode::PageWidth);
    // Page width fits the page to the view's width less 24 pixels, within 2.
    EXPECT_NEAR(preview.pageRect(0).width(), view.width() - 24, 2);

    preview.setZoomMode(ZoomMode::WholePage);
    EXPECT_LE(preview.pageRect(0).height(), view.height());
    // Whole page fits the full page height in the view, one page per row.
    EXPECT_EQ(preview.columns(), 1);

    preview.setZoomMode(ZoomMode::ManyPages);
    // Many pages places at least two pages side by side: the second has the same top as the first
    // and starts right of it.
    EXPECT_GE(preview.columns(), 2);
    EXPECT_EQ(preview.pageRect(1).top(), preview.pageRect(0).top());
    EXPECT_GT(preview.pageRect(1).left(), preview.pageRect(0).right());

    // the page is drawn: its text in black on white inside the page's rectangle
    preview.setZoomMode(ZoomMode::WholePage);
    // Events are processed so the page area is painted again before it is grabbed.
    preview.firstPage();
    QCoreApplication::processEvents();
    const QImage shot = preview.pageArea()->grab().toImage();
    const QRect page = preview.pageRect(0);
    // The page's centre is below the three memos, which lie in the band's top 230 units, so it
    // shows white paper.
    EXPECT_EQ(shot.pixelColor(page.center()), QColor(Qt::white));
    int dark = 0;
    // The top tenth and left half of the page hold the "Page 1 of 6" memo, so dark pixels there
    // show its text was drawn.
    for (int y = page.top(); y < page.top() + page.height() / 10; ++y)
        for (int x = page.left(); x < page.left() + page.width() / 2; ++x)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);

    // The spy counts each change of the current page.
    QSignalSpy changed(&preview, &ReportPreview::currentPageChanged);
    preview.nextPage();
    EXPECT_EQ(preview.currentPage(), 1);
    // After moving to the next page, that page's top sits 12 pixels below the top of the page
    // area.
    EXPECT_NEAR(preview.pageRect(1).top(), 12, 1);
    preview.lastPage();
    EXPECT_EQ(preview.currentPage(), 5);
    preview.firstPage();
    EXPECT_EQ(preview.currentPage(), 0);
    // The three moves each changed the page, so the signal fired three times.
    EXPECT_EQ(changed.count(), 3);

    // a click on the anchor link of page 1 goes to the anchor's page
    const QRect first = preview.pageRect(0);
    // The scale turns report units into pixels for the click points below.
    const double s = preview.scale();
    QSignalSpy urls(&preview, &ReportPreview::urlActivated);
    // 37.8 is the page margin; 20 units into the memo and 210 units down lands inside the URL
    // memo, which is 30 high from 200.
    const QPoint onUrl(first.left() + int((37.8 + 20) * s), first.top() + int((37.8 + 210) * s));
    QTest::mouseClick(preview.pageArea(), Qt::LeftButton, {}, onUrl);
    ASSERT_EQ(urls.count(), 1);
    EXPECT_EQ(urls.at(0).at(0).toUrl(), QUrl(QStringLiteral("https://www.example.org/page")));
    // The URL click only emits the signal; the page stays the first one.
    EXPECT_EQ(preview.currentPage(), 0);
    // 110 units down lands inside the anchor link memo, which spans 100 to 130.
    const QPoint onLink(first.left() + int((37.8 + 20) * s), first.top() + int((37.8 + 110) * s));
    QTest::mouseClick(preview.pageArea(), Qt::LeftButton, {}, onLink);
    // The anchor END is on page index 5, the last, and the click moved the preview there.
    EXPECT_EQ(report->anchors().at(QStringLiteral("END")).page, 5);
    EXPECT_EQ(preview.currentPage(), 5);
}

QStringList pdfPages(const QString &file)
{
    // If the tool is not on the path, the single hint returned never equals a list of page
    // numbers, so the comparison fails and shows the hint.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {QStringLiteral("pdftotext missing: run scripts/setup")};
    QProcess process;
    // With "-" as the output, the text is written to standard output.
    process.start(tool, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    process.waitForFinished(30000);
    // The tool separates pages with form feeds; the empty piece after the last form feed is
    // dropped so that each entry is one page.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QStringList numbers;
    for (const QString &p : pages) {
        // Each page gives the word after its first "Page ": "Page 2 of 3" gives "2"; a page with
        // no such text gives "-".
        const int at = p.indexOf(QLatin1String("Page "));
        numbers << (at < 0 ? QStringLiteral("-") : p.mid(at + 5).section(u' ', 0, 0));
    }
    return numbers;
}

TEST(ReportPreviewWidget, ATypedPageNumberJumpsOnceItIsComplete)
{
    // Thirty pages allow two-digit numbers, so a jump on the first digit could be seen.
    const auto report = pagesReport(30);
    ReportPreview preview;
    preview.resize(900, 700);
    preview.show();
    preview.setReport(report);
    QCoreApplication::processEvents();
    // The page number box is found by its object name.
    auto *box = preview.findChild<QSpinBox *>(QStringLiteral("pageBox"));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    // Typing "25" passes through "2", which must not move the preview yet.
    QTest::keyClicks(box, QStringLiteral("25"));
    EXPECT_EQ(preview.currentPage(), 0);   // not page 2 after the first digit
    QTest::keyClick(box, Qt::Key_Return);
    // Return completes the number: page 25 is index 24.
    EXPECT_EQ(preview.currentPage(), 24);

    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("12"));
    EXPECT_EQ(preview.currentPage(), 24);
    QElapsedTimer waited;   // a pause in typing completes the number too
    waited.start();
    // qWait keeps events flowing, so the box's pause can complete the number; the loop gives up
    // after 10 seconds.
    while (preview.currentPage() != 11 && waited.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_EQ(preview.currentPage(), 11);
}

TEST(ReportPrinting, CopiesAndCollationToAPdfPrinterAndFailureIsReported)
{
    const auto report = pagesReport(3);
    QTemporaryDir dir;
    struct Case
    {
        bool collate;
        QStringList expected;
    };
    // With two copies, collated output repeats the whole report, while uncollated output repeats
    // each page in turn.
    const std::vector<Case> cases = {
        {true, {"1", "2", "3", "1", "2", "3"}},
        {false, {"1", "1", "2", "2", "3", "3"}},
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(c.collate ? "collated.pdf" : "uncollated.pdf");
        // A PDF printer writes to the file named, so the pages can be read back as text.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setCopyCount(2);
        printer.setCollateCopies(c.collate);
        // No chart drawer is passed, since these pages hold no chart; the result tells whether
        // printing succeeded.
        ASSERT_TRUE(printReport(*report, printer, nullptr));
        EXPECT_EQ(pdfPages(file), c.expected);
    }
    {   // a page range
        const QString file = dir.filePath("range.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::PageRange);
        // From and to are 1-based pages, so only the second and third print.
        printer.setFromTo(2, 3);
        ASSERT_TRUE(printReport(*report, printer, nullptr));
        EXPECT_EQ(pdfPages(file), (QStringList{"2", "3"}));
    }
    {   // a chart goes into the PDF as vector drawing, not as a picture
        Report withChart;
        ChartObject *chart = withChart.addPage()->addBand(BandKind::ReportTitle)->addChart();
        InitializeChart(chart);
        chart->setBounds(0, 0, 600, 400);
        // With an empty colour list, the points are given labels and values only.
        setSeriesSources(chart->chart.series[0], QStringLiteral("a;b"), QStringLiteral("1;2"), QString());
        const auto prepared = prepare(withChart);
        const QString file = dir.filePath("chart.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // The drawer is passed so the chart item is drawn into the printer's painter.
        QtChartDrawer charts;
        ASSERT_TRUE(printReport(*prepared, printer, &charts));
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
        ASSERT_FALSE(tool.isEmpty()) << "pdfimages missing: run scripts/setup";
        QProcess process;
        // "-list" prints a table of the images in the file, one row per image under its heading
        // lines.
        process.start(tool, {QStringLiteral("-list"), file});
        process.waitForFinished(30000);
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();   // the list's heading only
        // The file must still hold some drawing, more than 1000 bytes.
        EXPECT_GT(QFileInfo(file).size(), 1000);
    }
    {   // nowhere to write: no success
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the file cannot be written and printReport must return
        // false.
        printer.setOutputFileName(dir.filePath("no/such/folder/out.pdf"));
        EXPECT_FALSE(printReport(*report, printer, nullptr));
    }
}


// Without a printer set up, the print dialog offers to print to a PDF file; the report
// printed that way holds its pages in order.
TEST(ReportPrinting, TheDialogsPrintToFileWritesTheReportsPages)
{
    const auto report = pagesReport(3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    // trouble holds the reason shown if printing fails; it is cleared only once the dialog has
    // been filled in.
    QString trouble = QStringLiteral("no print dialog was shown");
    // answer is a std::function captured by reference, so it can schedule itself again until the
    // dialog appears.
    std::function<void()> answer = [&] {
        // The dialog runs modally inside the call below, so it can only be answered from a timer
        // that fires inside the dialog's own event loop.
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // Not up yet: try again in 20 ms.
            QTimer::singleShot(20, answer);
            return;
        }
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        // -1 when there is no printer box or no such entry in it.
        const int toFile = printers ? printers->findText(QStringLiteral("Print to File (PDF)")) : -1;
        if (toFile < 0 || !name) {
            trouble = QStringLiteral("the dialog offers no \"Print to File (PDF)\"");
            // Rejecting lets the blocking call return, so the test fails with the reason instead
            // of waiting for ever.
            dialog->reject();
            return;
        }
        trouble.clear();
        printers->setCurrentIndex(toFile);
        name->setText(file);
        dialog->accept();
    };
    // The answer is queued before the blocking call, so it runs once the dialog's event loop is
    // going.
    QTimer::singleShot(0, answer);
    // No parent window and no chart drawer; the outcome must be Printed.
    EXPECT_EQ(printReportWithDialog(nullptr, *report, nullptr), PrintOutcome::Printed) << trouble.toStdString();
    EXPECT_EQ(pdfPages(file), (QStringList{"1", "2", "3"}));
}

} // namespace
