// Preparation on the prepared-page model: page flow, stretching, splitting, tokens,
// HTML, anchors and the data sources.
#include "tests/reports/report_test_helpers.h"

#include "reports/engine/memo_text.h"
#include "reports/engine/prepare_job.h"
#include "reports/engine/report_fonts.h"
#include "support/temp_database.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace ovl::report;
using ovl::test::TableReport;
using ovl::test::textsOf;

namespace {

DataSource *twoHundredRows(Report &report)
{
    // Each field of each record reads "r<record + 1> <field>", so row 0's first cell is "r1 F0".
    return report.addDataSource<CountedDataSource>(QStringLiteral("Rows"), 200, [](int row, const QString &field) {
        return QStringLiteral("r%1 %2").arg(row + 1).arg(field);
    });
}

TEST(ReportLayout, TableOverTwoHundredRowsFlowsOverPagesWithHeadersFooterAndEvenRowFill)
{
    // Three columns, 400, 150 and 150 wide.
    TableReport table(twoHundredRows, 3, {400, 150, 150});
    const auto prepared = prepare(table.report);

    // Body per page: 1123 - 2 * 37.8 (margins) - 50 (page header) - 40 (footer) = 957.4;
    // the column header (30) leaves 927.4, room for 57 rows of 16: 57 + 57 + 57 + 29.
    ASSERT_EQ(prepared->pageCount(), 4);
    // Counting each first-cell text shows whether any row was lost or printed twice across the
    // pages.
    std::map<QString, int> seen;   // first cell texts
    for (int p = 0; p < prepared->pageCount(); ++p) {
        SCOPED_TRACE(p);
        const auto head = textsOf(*prepared, p, BandKind::PageHeader);
        ASSERT_EQ(head.size(), 1u);
        EXPECT_EQ(head[0]->text, QStringLiteral("REPORT HEAD"));
        const auto titles = textsOf(*prepared, p, BandKind::Header);
        ASSERT_EQ(titles.size(), 3u);
        EXPECT_EQ(titles[0]->text, QStringLiteral("Column 0"));
        const auto foot = textsOf(*prepared, p, BandKind::PageFooter);
        ASSERT_EQ(foot.size(), 1u);
        EXPECT_EQ(foot[0]->text, QStringLiteral("Page %1 of 4").arg(p + 1));
        // the footer sits at the foot of the page
        EXPECT_NEAR(foot[0]->y, 1122.5 - 37.8 - 40 + 15, 1.0);

        const auto rows = textsOf(*prepared, p, BandKind::MasterData);
        // Three cells per row: 57 rows on each of the first three pages and the remaining 200 -
        // 171 = 29 on the last.
        EXPECT_EQ(rows.size(), p < 3 ? 57u * 3 : 29u * 3);
        double lastBottom = 0;
        for (const PreparedItem *cell : rows) {
            // No cell reaches into the page footer.
            EXPECT_LE(cell->y + cell->h, 1122.5 - 37.8 - 40 + 0.5) << cell->text.toStdString();
            lastBottom = std::max(lastBottom, double(cell->y + cell->h));
            // The first column starts at the 37.8 left margin, so an x below 38.5 picks the first
            // cell of a row.
            if (cell->x < 38.5) {
                ++seen[cell->text];
                // The number is read from the text, "r2 F0" giving 2, so it is 1-based.
                const int row = cell->text.mid(1).section(u' ', 0, 0).toInt();
                const BoxStyle *box = prepared->box(*cell);
                ASSERT_NE(box, nullptr);
                // The fill alternates by that number: even rows take the 0xCACACA fill, odd rows
                // white, on every page.
                EXPECT_EQ(box->fill.color, row % 2 == 0 ? tcolor(0xCACACA) : QColor(Qt::white)) << row;
            }
        }
    }
    ASSERT_EQ(seen.size(), 200u);
    for (const auto &[text, count] : seen)
        EXPECT_EQ(count, 1) << text.toStdString();
}

TEST(ReportLayout, OneLongUrlGrowsEveryCellOfItsRowAndPushesTheNextRowDown)
{
    // Only row 1's first field is long: a 20-character prefix followed by 300 letters.
    auto source = [](Report &report) -> DataSource * {
        return report.addDataSource<CountedDataSource>(QStringLiteral("Rows"), 3, [](int row, const QString &field) {
            if (row == 1 && field == u"F0")
                return QStringLiteral("https://example.org/") + QString(300, u'a');
            return QStringLiteral("x%1").arg(row);
        });
    };
    TableReport table(source, 3, {200, 100, 100});
    const auto prepared = prepare(table.report);
    ASSERT_EQ(prepared->pageCount(), 1);
    const auto rows = textsOf(*prepared, 0, BandKind::MasterData);
    // Three rows of three cells.
    ASSERT_EQ(rows.size(), 9u);
    // rows[3] is the first cell of row 1, the long URL.
    const PreparedItem &longCell = *rows[3];
    EXPECT_GT(longCell.h, 45);   // several lines
    for (int c = 0; c < 3; ++c) {
        // Every cell of the grown row takes the height and top of the long cell.
        EXPECT_FLOAT_EQ(rows[3 + size_t(c)]->h, longCell.h) << c;
        EXPECT_FLOAT_EQ(rows[3 + size_t(c)]->y, rows[3]->y);
        EXPECT_FLOAT_EQ(rows[size_t(c)]->h, 15);   // other rows keep their height
        EXPECT_FLOAT_EQ(rows[6 + size_t(c)]->h, 15);
    }
    // the row below starts where the grown row ends, plus the band's own room below it
    EXPECT_NEAR(rows[6]->y, longCell.y + longCell.h + 1, 0.01);
    // 20 + 300 = 320 characters: the URL is wrapped, not cut.
    EXPECT_EQ(rows[3]->text.size(), 320);   // the whole URL, nothing cut
}

TEST(ReportLayout, AGrowingMemoMovesTheObjectsBelowItDownAndItsBandGrows)
{
    Report report;
    ReportPage *page = report.addPage();
    Band *band = page->addBand(BandKind::MasterData);
    band->height = 100;
    band->stretched = true;
    // Each memo is designed 20 high at 8 points, so any growth shows as height above 20.
    auto memo = [&](double x, double y, double w, const QString &text) {
        MemoObject *m = band->addMemo();
        m->setBounds(x, y, w, 20);
        m->text = text;
        m->font.size = 8;
        return m;
    };
    QString words;
    // The phrase is repeated until there are at least 300 characters, enough to wrap over many
    // lines at 200 wide.
    while (words.size() < 300)
        words += QStringLiteral("a description that wraps ");
    MemoObject *grows = memo(0, 0, 200, words);
    // This memo grows to its text's height; the others keep their design height.
    grows->stretchMode = StretchMode::ActualHeight;
    memo(300, 5, 100, QStringLiteral("beside"));      // beside it: stays
    memo(0, 30, 200, QStringLiteral("below"));        // under it: moves
    memo(300, 30, 100, QStringLiteral("same line"));  // on the line that moves: moves with it
    memo(0, 60, 200, QStringLiteral("further"));      // under the moved line: moves as much
    Band *next = page->addBand(BandKind::MasterData);
    next->top = 200;
    next->height = 20;
    MemoObject *after = next->addMemo();
    after->setBounds(0, 0, 100, 20);
    after->text = QStringLiteral("next band");

    const auto prepared = prepare(report);
    std::map<QString, const PreparedItem *> at;
    for (const PreparedItem &item : prepared->page(0).items)
        if (item.kind == ItemKind::Text)
            at[item.text.left(12)] = &item;
    const PreparedItem *grown = at[words.left(12)];
    ASSERT_TRUE(grown && at[QStringLiteral("beside")] && at[QStringLiteral("below")] && at[QStringLiteral("same line")] && at[QStringLiteral("further")] && at[QStringLiteral("next band")]);
    // growth is how much the memo grew over its design height of 20.
    const double growth = grown->h - 20;
    EXPECT_GT(growth, 60);   // many lines
    const double y0 = grown->y;
    // The memo starting at y 5, above the grown memo's design bottom at 20, stays where it was;
    // the memos starting at 30 or 60 move down by the full growth.
    EXPECT_FLOAT_EQ(at[QStringLiteral("beside")]->y, y0 + 5);
    EXPECT_FLOAT_EQ(at[QStringLiteral("below")]->y, y0 + 30 + growth);
    EXPECT_FLOAT_EQ(at[QStringLiteral("same line")]->y, y0 + 30 + growth);
    EXPECT_FLOAT_EQ(at[QStringLiteral("further")]->y, y0 + 60 + growth);
    EXPECT_GE(at[QStringLiteral("below")]->y, grown->y + grown->h);   // nothing prints over the grown text
    // The next band is designed right under this band's 100 units, so landing at y0 + 100 + growth
    // shows the band grew by the same amount.
    EXPECT_FLOAT_EQ(at[QStringLiteral("next band")]->y, y0 + 100 + growth);   // the band grew as much
}

// Narrow column captions wrap only at their blanks; a word wider than its column
// prints smaller until it fits, and the header row grows to the tallest caption. No
// caption loses or splits a letter.
TEST(ReportLayout, CaptionsWrapAtBlanksAndShrinkWhereAWordDoesNotFit)
{
    // An empty string means the report fonts were all loaded.
    ASSERT_EQ(loadReportFonts(), QString());
    struct Case
    {
        const char *caption;
        double width;
        bool shrinks;   // whether some word is wider than the column at 8 points bold
    };
    // The widths are 71 and 35.5 units.
    const Case cases[] = {
        {"Length", 71, false},
        {"H1 Tags", 35.5, false},
        {"Different words count", 71, false},
        {"Pinterest shares", 35.5, true},
        {"HTTP Statuscode", 35.5, true},
    };
    Report report;
    ReportPage *page = report.addPage();
    Band *header = page->addBand(BandKind::MasterData);
    header->height = 20;
    header->stretched = true;
    double x = 0;
    for (const Case &c : cases) {
        MemoObject *m = header->addMemo();
        m->setBounds(x, 0, c.width, 19);
        m->text = QLatin1String(c.caption);
        m->font.size = 8;
        m->font.bold = true;
        // Wrapping, shrinking and MaxHeight are all on, so each caption may wrap or shrink and
        // then takes the row's tallest height.
        m->wordWrap = true;
        m->shrinkToFit = true;
        m->stretchMode = StretchMode::MaxHeight;
        x += c.width;
    }
    const auto prepared = prepare(report);
    std::map<QString, const PreparedItem *> items;
    for (const PreparedItem &item : prepared->page(0).items)
        if (item.kind == ItemKind::Text)
            items[item.text] = &item;
    double tallest = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        const PreparedItem *item = items[QLatin1String(c.caption)];
        ASSERT_NE(item, nullptr);   // the whole caption, every letter
        const TextStyle &style = prepared->textStyle(item->style);
        // The room for text is the item's width less the horizontal gap on each side.
        const double room = item->w - 2 * style.gapX;
        EXPECT_EQ(style.font.size < 8, c.shrinks);
        // Shrinking never goes below 4 points.
        EXPECT_GE(style.font.size, 4);
        const QString text = item->text;
        // The text is laid out again with the prepared font and room to see where its lines fall.
        const LaidOutText laid = layoutText(RichText{text, {}}, style.font, room, true, style.hAlign);
        const QFontMetricsF metrics(qfont(style.font));
        for (const TextLine &line : laid.lines) {
            // a line starts and ends at a blank or at the caption's ends
            EXPECT_TRUE(line.start == 0 || text[line.start - 1] == u' ') << line.start;
            const int end = line.start + line.length;
            // A line may only end at the text's end or next to a blank, so no word is split.
            EXPECT_TRUE(end == text.size() || text[end - 1] == u' ' || text[end] == u' ') << end;
            // Every line, without its blanks, fits the room within half a unit.
            EXPECT_LE(metrics.horizontalAdvance(text.mid(line.start, line.length).trimmed()), room + 0.5);
        }
        // The item is at least as tall as all its lines.
        EXPECT_GE(item->h + 0.01, laid.height);   // no line cut off below
        tallest = std::max(tallest, double(item->h));
    }
    // All captions of the row as tall as the tallest.
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(items[QLatin1String(c.caption)]->h, tallest) << c.caption;
    // At least one caption needed more than one line, so the row grew beyond its design height of
    // 19.
    EXPECT_GT(tallest, 19);
}

TEST(ReportLayout, FiveHundredLineCellSplitsOverPagesWithNoLineLostOrDoubled)
{
    QStringList lines;
    for (int i = 1; i <= 500; ++i)
        lines << QStringLiteral("line %1").arg(i, 4, 10, QLatin1Char('0'));
    const QString text = lines.join(u'\n');
    Report report;
    ReportPage *page = report.addPage();
    Band *footer = page->addBand(BandKind::PageFooter);
    footer->height = 20;
    footer->addMemo()->text = QStringLiteral("[PAGE]");
    Band *band = page->addBand(BandKind::MasterData);
    band->height = 20;
    band->stretched = true;
    band->dataSet = report.addDataSource<CountedDataSource>(QStringLiteral("One"), 1,
                                                           [&](int, const QString &) { return text; });
    MemoObject *cell = band->addMemo();
    cell->setBounds(0, 0, 300, 18);
    cell->dataField = QStringLiteral("TEXT");
    cell->stretchMode = StretchMode::MaxHeight;
    // The frame is on, so each piece of the split cell is drawn framed on its page.
    cell->frame.setAll(true, Qt::black);
    MemoObject *side = band->addMemo();   // a short neighbour in the same row
    side->setBounds(300, 0, 100, 18);
    side->text = QStringLiteral("side");
    side->stretchMode = StretchMode::MaxHeight;

    const auto prepared = prepare(report);
    // 500 lines do not fit on one page, so the cell runs over at least five.
    ASSERT_GE(prepared->pageCount(), 5);
    QString joined;
    int sides = 0;
    for (int p = 0; p < prepared->pageCount(); ++p) {
        const auto items = textsOf(*prepared, p, BandKind::MasterData);
        for (const PreparedItem *item : items) {
            // The big cell starts at the left margin; the side memo is 300 units further right.
            if (item->x < 40) {
                joined += item->text;
                // Each piece ends above the 20-unit page footer.
                EXPECT_LE(item->y + item->h, 1122.6 - 37.8 - 20 + 0.5);
                // A piece ending in "line" would mean the text was split between a line's word and
                // its number.
                EXPECT_FALSE(item->text.endsWith(u"line")) << "cut inside a line";
            } else if (item->text == u"side") {
                ++sides;
            }
        }
    }
    // The pieces joined with nothing between them give the text back, so no line is missing or
    // doubled and each newline at a break stays in one of the pieces.
    EXPECT_EQ(joined, text);
    // The short neighbour prints once, not again on the pages the long cell runs onto.
    EXPECT_EQ(sides, 1);
}

TEST(ReportLayout, BandThatDoesNotFitMovesWholeAndStartNewPageBeginsAFreshPage)
{
    Report report;
    ReportPage *page = report.addPage();
    std::vector<Band *> bands;
    for (int i = 0; i < 4; ++i) {
        Band *band = page->addBand(BandKind::Header);   // unlinked headers print as they stand
        band->top = i * 10;
        band->height = 400;
        band->addMemo()->text = QStringLiteral("band %1").arg(i);
        bands.push_back(band);
    }
    // The last band is short but must start a page of its own.
    bands[3]->startNewPage = true;
    bands[3]->height = 10;
    const auto prepared = prepare(report);
    // 1047 of body: bands 0 and 1 on page 1, band 2 on page 2 (would cut at 1047), band 3 on page 3
    ASSERT_EQ(prepared->pageCount(), 3);
    // One memo per band: the first two bands on the first page.
    EXPECT_EQ(prepared->page(0).items.size(), 2u);
    EXPECT_EQ(prepared->page(1).items.at(0).text, QStringLiteral("band 2"));
    // The moved band starts at the top margin of its new page.
    EXPECT_NEAR(prepared->page(1).items.at(0).y, 37.8, 0.1);
    EXPECT_EQ(prepared->page(2).items.at(0).text, QStringLiteral("band 3"));
}

TEST(ReportLayout, PageWithoutRecordsIsLeftOutUnlessItPrintsWhenEmpty)
{
    Report report;
    for (int i = 0; i < 3; ++i) {
        ReportPage *page = report.addPage();
        // The middle page is the one that may be left out.
        page->printIfEmpty = i != 1;
        Band *title = page->addBand(BandKind::ReportTitle);
        title->height = 20;
        MemoObject *memo = title->addMemo();
        memo->text = QStringLiteral("title %1 on [PAGE] of [TOTALPAGES]").arg(i);
        memo->setBounds(0, 0, 300, 18);
        memo->anchor = QStringLiteral("T%1").arg(i);
        Band *rows = page->addBand(BandKind::MasterData);
        rows->top = 30;
        rows->height = 20;
        // Only the third page has records (2); the first and second have none.
        rows->dataSet = report.addDataSource<CountedDataSource>(QStringLiteral("R%1").arg(i), i == 2 ? 2 : 0);
    }
    const auto prepared = prepare(report);
    // The middle page is left out and the first still prints, so there are two pages and
    // [TOTALPAGES] counts only printed pages.
    ASSERT_EQ(prepared->pageCount(), 2);
    EXPECT_EQ(prepared->page(0).items.at(0).text, QStringLiteral("title 0 on 1 of 2"));
    EXPECT_EQ(prepared->page(1).items.at(0).text, QStringLiteral("title 2 on 2 of 2"));
    // The anchor of the page that was left out is not registered at all.
    EXPECT_EQ(prepared->anchors().count(QStringLiteral("T1")), 0u);
    EXPECT_EQ(prepared->anchors().at(QStringLiteral("T2")).page, 1);
}

TEST(ReportLayout, ChartTallerThanItsBandGrowsTheBand)
{
    Report report;
    ReportPage *page = report.addPage();
    Band *title = page->addBand(BandKind::ReportTitle);
    title->height = 50;
    ChartObject *chart = title->addChart();
    InitializeChart(chart);
    // The chart is 400 high and starts at 61 in a band that is only 50 high.
    chart->setBounds(0, 61, 600, 400);
    Band *after = page->addBand(BandKind::Header);
    after->top = 100;
    after->height = 20;
    after->addMemo()->text = QStringLiteral("after");
    const auto prepared = prepare(report);
    ASSERT_EQ(prepared->pageCount(), 1);
    const auto &items = prepared->page(0).items;
    // Two items: the chart and the next band's memo.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, ItemKind::Chart);
    // The chart keeps its full 400-unit height.
    EXPECT_FLOAT_EQ(items[0].h, 400);
    // centred in the band's width, below it the next band
    EXPECT_NEAR(items[0].x, 37.8 + (page->bandWidth() - 600) / 2, 0.01);
    // The next band starts right where the chart ends.
    EXPECT_NEAR(items[1].y, items[0].y + 400, 0.01);
}

TEST(ReportLayout, HtmlTagsOnlyInHtmlMemosAndOutsideTextIsNeverEvaluated)
{
    Report report;
    // The callback answers [NAME] with markup around a token; what it returns is taken as text,
    // not read as HTML or tokens.
    report.valueCallback = [](const QString &name, const ValueContext &) -> std::optional<QString> {
        if (name == u"NAME")
            return QStringLiteral("<b>[PAGE]</b>");
        return std::nullopt;
    };
    ReportPage *page = report.addPage();
    Band *band = page->addBand(BandKind::MasterData);
    band->height = 200;
    // The data field holds token and tag text, which must print as it stands.
    band->dataSet = report.addDataSource<CountedDataSource>(QStringLiteral("Crawl"), 1, [](int, const QString &) {
        return QStringLiteral("[PAGE] [x] <b>t</b>");
    });
    struct Case
    {
        QString text;
        bool html, expressions;
        QString field;
        QString expected;
        bool bold;   // a bold run at the start
    };
    // Each case gives the memo text, HTML on or off, tokens on or off, a data field, the text
    // expected and whether it starts bold. For example, "<b>B</b> plain" with HTML prints "B
    // plain" with a bold run from 0, while HTML off keeps the tags as text.
    const std::vector<Case> cases = {
        {QStringLiteral("<b>B</b> plain"), true, true, {}, QStringLiteral("B plain"), true},
        {QStringLiteral("<b>B</b> plain"), false, true, {}, QStringLiteral("<b>B</b> plain"), false},
        {QStringLiteral("a &lt;i&gt; <unknown> b"), true, true, {}, QStringLiteral("a <i> <unknown> b"), false},
        {QStringLiteral("[x] [PAGE] [TOTALPAGES]"), false, true, {}, QStringLiteral("[x] 1 1"), false},
        {QStringLiteral("[PAGE]"), false, false, {}, QStringLiteral("[PAGE]"), false},
        {{}, true, true, QStringLiteral("CRAWLED"), QStringLiteral("[PAGE] [x] <b>t</b>"), false},
        {QStringLiteral("[NAME]"), true, true, {}, QStringLiteral("<b>[PAGE]</b>"), false},
        {QStringLiteral("<b>[NAME]</b>"), true, true, {}, QStringLiteral("<b>[PAGE]</b>"), true},
    };
    for (const Case &c : cases) {
        MemoObject *memo = band->addMemo();
        // Each memo is placed 20 units below the previous one, using the count of objects already
        // in the band.
        memo->setBounds(0, 20.0 * double(band->objects().size()), 400, 18);
        memo->text = c.text;
        memo->allowHtml = c.html;
        memo->allowExpressions = c.expressions;
        memo->dataField = c.field;
    }
    const auto prepared = prepare(report);
    const auto items = textsOf(*prepared, 0, BandKind::MasterData);
    ASSERT_EQ(items.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Items come back in design order, one per case.
        EXPECT_EQ(items[i]->text, cases[i].expected);
        const auto *runs = prepared->runs(*items[i]);
        // Bold means the first run is bold and starts at the text's first character.
        const bool bold = runs && !runs->empty() && runs->front().bold && runs->front().start == 0;
        EXPECT_EQ(bold, cases[i].bold);
    }
}

TEST(ReportLayout, AnchorPagesOnAContentsPageAreRightAfterTwoPasses)
{
    Report report;
    ReportPage *contents = report.addPage();
    Band *rows = contents->addBand(BandKind::ReportTitle);
    rows->height = 100;
    for (int i = 0; i < 3; ++i) {
        MemoObject *entry = rows->addMemo();
        entry->setBounds(0, 20.0 * i, 300, 18);
        // The token is replaced by the anchor's 1-based page number, which is only known after a
        // first pass.
        entry->text = QStringLiteral("Section %1 [ANCHORPAGE:TOC%1]").arg(i);
        entry->hyperlink = {Hyperlink::Kind::Anchor, QStringLiteral("TOC%1").arg(i)};
    }
    // section i fills i + 1 pages; each title carries its anchor
    for (int i = 0; i < 3; ++i) {
        ReportPage *section = report.addPage();
        Band *title = section->addBand(BandKind::ReportTitle);
        title->height = 30;
        MemoObject *heading = title->addMemo();
        heading->text = QStringLiteral("Section %1").arg(i);
        heading->anchor = QStringLiteral("TOC%1").arg(i);
        Band *body = section->addBand(BandKind::MasterData);
        body->top = 50;
        body->height = 1000;
        // Each section has i + 1 records, each with a 1000-high body band.
        body->dataSet = report.addDataSource<CountedDataSource>(QStringLiteral("S%1").arg(i), i + 1);
        Band *footer = section->addBand(BandKind::PageFooter);
        footer->height = 20;
        footer->addMemo()->text = QStringLiteral("[PAGE]/[TOTALPAGES]");
    }
    std::vector<std::pair<int, bool>> progress;
    // The progress callback gets a page count and whether the pass is the final one.
    const auto prepared = prepare(report, [&](int page, bool finalPass) { progress.emplace_back(page, finalPass); });
    // contents 1 page; section 0: pages 2-3 (title + 1000 do not fit one page), and so on
    const auto entries = textsOf(*prepared, 0, BandKind::ReportTitle);
    ASSERT_EQ(entries.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const AnchorTarget target = prepared->anchors().at(QStringLiteral("TOC%1").arg(i));
        // The anchor's page is 0-based, and the entry shows it plus one.
        EXPECT_EQ(entries[size_t(i)]->text, QStringLiteral("Section %1 %2").arg(i).arg(target.page + 1));
        const auto titles = textsOf(*prepared, target.page, BandKind::ReportTitle);
        ASSERT_FALSE(titles.empty());
        EXPECT_EQ(titles[0]->text, QStringLiteral("Section %1").arg(i));
        // The link keeps the anchor's name as its value.
        EXPECT_EQ(prepared->link(*entries[size_t(i)])->value, QStringLiteral("TOC%1").arg(i));
    }
    // The first section starts right after the one-page contents.
    EXPECT_EQ(prepared->anchors().at(QStringLiteral("TOC0")).page, 1);
    const auto lastFooter = textsOf(*prepared, prepared->pageCount() - 1, BandKind::PageFooter);
    ASSERT_EQ(lastFooter.size(), 1u);
    // The last footer shows n/n, with the final total.
    EXPECT_EQ(lastFooter[0]->text, QStringLiteral("%1/%1").arg(prepared->pageCount()));
    // the first pass reports as such, the last report is final
    ASSERT_FALSE(progress.empty());
    EXPECT_FALSE(progress.front().second);
    EXPECT_TRUE(progress.back().second);
    // The last report gives the final page count.
    EXPECT_EQ(progress.back().first, prepared->pageCount());
}

TEST(ReportLayout, ValueCallbackReadsTheRecordNumberOfItsSource)
{
    // items of a list, answered by name from a snapshot, as the to-do and URL detail
    // sections get theirs
    const QStringList items = {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
    Report report;
    // The list is captured by value; recordNo gives the source's 0-based current record, and
    // anything out of range gives an empty string.
    report.valueCallback = [items](const QString &name, const ValueContext &context) -> std::optional<QString> {
        if (name != u"ITEM")
            return std::nullopt;
        const int row = context.recordNo(QStringLiteral("List"));
        return row >= 0 && row < items.size() ? items[row] : QString();
    };
    Band *band = report.addPage()->addBand(BandKind::MasterData);
    band->height = 20;
    band->dataSet = report.addDataSource<CountedDataSource>(QStringLiteral("List"), int(items.size()));
    MemoObject *memo = band->addMemo();
    memo->setBounds(0, 0, 200, 18);
    // [LINE#] gives 1-based line numbers, and a name the callback does not answer stays as
    // written.
    memo->text = QStringLiteral("[LINE#]. [ITEM] [UNKNOWN]");
    const auto prepared = prepare(report);
    const auto texts = textsOf(*prepared, 0, BandKind::MasterData);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->text, QStringLiteral("1. first [UNKNOWN]"));
    EXPECT_EQ(texts[2]->text, QStringLiteral("3. third [UNKNOWN]"));
}

TEST(ReportLayout, SqlSourceReadsItsOwnSnapshotAndDatabaseErrorsFailThePreparation)
{
    ovl::test::TempDatabase database;
    {
        ovl::db::Connection c = database.connect();
        c.executeDdl(QStringLiteral("CREATE TABLE URLS (ID INTEGER, URL VARCHAR(200))"));
        // Five rows, IDs 1 to 5, each URL ending in its ID.
        for (int i = 1; i <= 5; ++i)
            c.executeAutoCommit(QStringLiteral("INSERT INTO URLS VALUES (:ID, :URL)"),
                                {{QStringLiteral("ID"), i}, {QStringLiteral("URL"), QStringLiteral("https://h/%1").arg(i)}});
    }
    Report report;
    Band *band = report.addPage()->addBand(BandKind::MasterData);
    band->height = 20;
    // With MIN = 2, only IDs 3, 4 and 5 are read.
    band->dataSet = report.addDataSource<SqlDataSource>(QStringLiteral("Urls"), database.path(),
                                                       QStringLiteral("SELECT ID, URL FROM URLS WHERE ID > :MIN ORDER BY ID"),
                                                       SqlDataSource::Params{{QStringLiteral("MIN"), 2}});
    MemoObject *url = band->addMemo();
    url->setBounds(0, 0, 300, 18);
    url->dataField = QStringLiteral("URL");
    MemoObject *page = band->addMemo();   // forces two passes: the source is read twice
    page->setBounds(300, 0, 100, 18);
    page->text = QStringLiteral("[TOTALPAGES]");
    const auto prepared = prepare(report);
    const auto texts = textsOf(*prepared, 0, BandKind::MasterData);
    // Three records with two memos each: texts[4] is the third record's URL.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0]->text, QStringLiteral("https://h/3"));
    EXPECT_EQ(texts[4]->text, QStringLiteral("https://h/5"));

    // a profile's row limit for the view: the first rows only
    static_cast<SqlDataSource *>(band->dataSet)->setRecordLimit(2);
    const auto limited = prepare(report);
    const auto first = textsOf(*limited, 0, BandKind::MasterData);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[2]->text, QStringLiteral("https://h/4"));

    Report broken;
    Band *b = broken.addPage()->addBand(BandKind::MasterData);
    b->dataSet = broken.addDataSource<SqlDataSource>(QStringLiteral("X"), database.path(),
                                                    QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    // A query on a table that does not exist throws DbError out of prepare.
    EXPECT_THROW(prepare(broken), ovl::db::DbError);
}

TEST(ReportLayout, JobReportsProgressAndFinishesOrFailsOrIsCancelledOffTheWindowThread)
{
    // 20000 rows make a long preparation, so progress, cancelling and the other thread can be
    // seen.
    DataSource *(*rows)(Report &) = [](Report &report) -> DataSource * {
        return report.addDataSource<CountedDataSource>(QStringLiteral("Rows"), 20000, [](int row, const QString &) {
            return QStringLiteral("row %1").arg(row);
        });
    };
    auto big = std::make_shared<TableReport>(rows, 2, std::vector<double>{300, 300});
    // The aliasing pointer shares ownership of the TableReport while pointing at its report, so
    // the table stays alive as long as a job holds the report.
    std::shared_ptr<const Report> shared(big, &big->report);

    {
        PrepareJob job(shared);
        QSignalSpy finished(&job, &PrepareJob::finished);
        QSignalSpy progress(&job, &PrepareJob::progress);
        job.start();
        // finished carries the prepared report as a shared_ptr.
        ASSERT_TRUE(finished.wait(60000));
        const auto prepared = finished.at(0).at(0).value<std::shared_ptr<PreparedReport>>();
        ASSERT_TRUE(prepared);
        EXPECT_GT(prepared->pageCount(), 300);
        EXPECT_GT(progress.count(), 0);
        EXPECT_FALSE(job.isRunning());
    }
    {
        PrepareJob job(shared);
        QSignalSpy cancelled(&job, &PrepareJob::cancelled);
        QSignalSpy finished(&job, &PrepareJob::finished);
        job.start();
        // The cancel comes right after the start; the job must report cancelled and, within the
        // wait, never finished.
        job.cancel();
        ASSERT_TRUE(cancelled.wait(30000));
        EXPECT_EQ(finished.count(), 0);
    }
    {
        auto broken = std::make_shared<Report>();
        Band *b = broken->addPage()->addBand(BandKind::MasterData);
        // The database file does not exist, so the job must fail with a message that is not empty.
        b->dataSet = broken->addDataSource<SqlDataSource>(QStringLiteral("X"), QStringLiteral("/nonexistent/no.fdb"),
                                                         QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        PrepareJob job(broken);
        QSignalSpy failed(&job, &PrepareJob::failed);
        job.start();
        ASSERT_TRUE(failed.wait(30000));
        EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
    }
}

// The width of a text in the font file itself at a pixel size, in report units.
double fileWidth(const QString &file, double pixels, const QString &text)
{
    // Without hinting, the advances are the font file's own, not fitted to whole pixels.
    const QRawFont raw(QDir(reportFontFolder()).filePath(file), pixels, QFont::PreferNoHinting);
    EXPECT_TRUE(raw.isValid()) << file.toStdString();
    // The width is the sum of the x advances of the text's glyphs.
    double width = 0;
    for (const QPointF &advance : raw.advancesForGlyphIndexes(raw.glyphIndexesForString(text)))
        width += advance.x();
    return width;
}

// The narrowest width at which the text stays on one line.
double oneLineWidth(const QString &text, const FontSpec &font)
{
    // A bisection between 0 and 2000 halves the gap 30 times, to about 2000 / 2^30 units.
    double lo = 0, hi = 2000;
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        (layoutText(RichText{text, {}}, font, mid, true, HAlign::Left).lines.size() == 1 ? hi : lo) = mid;
    }
    // hi is the narrowest width tried that still keeps one line.
    return hi;
}

// Run also with fontconfig pointed at a folder where "Arial" is another font (see
// CMakeLists.txt): the figures must not change.
TEST(ReportFonts, ReportFontNamesLayOutWithTheLiberationFilesWhateverFontconfigGuesses)
{
    ASSERT_EQ(loadReportFonts(), QString());
    struct Case
    {
        const char *name, *family, *file;
    };
    const Case cases[] = {
        {"Arial", "Liberation Sans", "LiberationSans-Regular.ttf"},
        {"Times New Roman", "Liberation Serif", "LiberationSerif-Regular.ttf"},
        {"Courier New", "Liberation Mono", "LiberationMono-Regular.ttf"},
        {"No Such Font", "Liberation Sans", "LiberationSans-Regular.ttf"},
    };
    const QString text = QStringLiteral("Different words count of the page");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FontSpec spec;
        spec.family = QLatin1String(c.name);
        spec.size = 8;
        // QFontInfo shows the family that was actually matched, whatever name was asked for.
        EXPECT_EQ(QFontInfo(qfont(spec)).family(), QLatin1String(c.family));
        // Lines break where the file's own advances say (8 points are laid out at 11
        // whole pixels), not where a substitute's would: other fonts differ by 5 % and more.
        const double expected = fileWidth(QLatin1String(c.file), 11, text);
        // The narrowest one-line width must match the file's own width within 1 %.
        EXPECT_NEAR(oneLineWidth(text, spec), expected, expected * 0.01);
    }
    // An 8-point Arial line is 12.28 units high, a bold 10-point one 14.52 (Arial's ascent
    // and descent at 11 and 13 pixels).
    FontSpec arial;
    arial.size = 8;
    EXPECT_NEAR(layoutText(RichText{text, {}}, arial, 1000, true, HAlign::Left).height, 12.28, 0.01);
    arial.size = 10;
    arial.bold = true;
    EXPECT_NEAR(layoutText(RichText{text, {}}, arial, 1000, true, HAlign::Left).height, 14.52, 0.01);
}

TEST(ReportFonts, MissingFontFilesAreNamed)
{
    // The real font folder has every file.
    EXPECT_EQ(missingReportFontFiles(reportFontFolder()), QStringList());
    QTemporaryDir empty;
    const QStringList missing = missingReportFontFiles(empty.path());
    // An empty folder lacks all 12 files, each one named.
    EXPECT_EQ(missing.size(), 12);
    EXPECT_TRUE(missing.contains(QStringLiteral("LiberationSans-Regular.ttf")));
    EXPECT_TRUE(missing.contains(QStringLiteral("LiberationMono-BoldItalic.ttf")));
}

} // namespace
