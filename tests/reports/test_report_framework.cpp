// The shared building blocks of report builders (engine set-up, page header and
// footer, cell styles, template variables) and the report events, on prepared pages.
#include "texts/texts.h"

#include "reports/engine/memo_text.h"
#include "reports/engine/page_painter.h"
#include "reports/engine/report_events.h"
#include "reports/profiles/profile_decoration.h"
#include "tests/reports/report_test_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>

using namespace ovl::report;
using ovl::test::textsOf;

namespace {

// The shared context for these tests uses English texts with a German locale. Dates therefore
// print as day, month and two-digit year separated by dots, while words stay English.
ReportTextContext englishContext()
{
    ApplyEnglishTexts();
    ReportTextContext context;
    context.mode = rmAnalyseView;
    context.viewTitle = QStringLiteral("[x] URL list");
    // The [PAGE] inside this URL prints unchanged in the header tests, so the engine does not
    // replace placeholders found inside context values.
    context.analyseUrl = QStringLiteral("https://www.example.org/[PAGE]");
    context.crawlStart = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    context.today = QDate(2026, 12, 16);
    context.locale = QLocale(QLocale::German, QLocale::Germany);
    return context;
}

// With id -1 only the built-in variables apply. A text is replaced only when its whole trimmed
// content equals a variable, so "Printed |DATE|" stays, and names are case-sensitive, so "|date|"
// stays. With the profile's id only the profile's listed variables are replaced, and keys match
// trimmed too: " |PAGENR| " answers "|PAGENR|". An empty profile value falls back to the built-in
// value, and a listed name with no built-in value yields an empty string.
TEST(ReportFramework, TemplateVariablesWithAndWithoutProfile)
{
    ReportTextContext context = englishContext();
    ProfileDecoration profile;
    profile.FTemplateID = 7;
    profile.FTemplateVariables = {{QStringLiteral("|DATE|"), QString()},
                                  {QStringLiteral(" |PAGENR| "), QStringLiteral("seven")},
                                  {QStringLiteral("|OWN|"), QString()}};
    const struct
    {
        QString text;
        int templateId;
        QString expected;
    } cases[] = {
        {QStringLiteral(" |DATE| "), -1, QStringLiteral("16.12.26")},
        {QStringLiteral("Printed |DATE|"), -1, QStringLiteral("Printed |DATE|")},
        {QStringLiteral("|ANALYSEDATE|"), -1, QStringLiteral("01.12.26")},
        {QStringLiteral("|ANALYSEURL|"), -1, QStringLiteral("https://www.example.org/[PAGE]")},
        {QStringLiteral("|REPORTTYPE|"), -1, QStringLiteral("Analysis View Report")},
        {QStringLiteral("|PAGENR|"), -1, QStringLiteral("[PAGE]")},
        {QStringLiteral("|PAGEXOFYPAGES|"), -1, QStringLiteral("[PAGE] of [TOTALPAGES]")},
        {QStringLiteral("|CREATEDWITH|"), -1, QStringLiteral("Tenvoric Ovelmark")},
        {QStringLiteral("|date|"), -1, QStringLiteral("|date|")},
        // with a profile: only its own variables; an empty value falls back to the built-in one
        {QStringLiteral(" |DATE| "), 7, QStringLiteral("16.12.26")},
        {QStringLiteral("|PAGENR|"), 7, QStringLiteral("seven")},
        {QStringLiteral("|PAGEXOFYPAGES|"), 7, QStringLiteral("|PAGEXOFYPAGES|")},
        {QStringLiteral("|OWN|"), 7, QString()},
    };
    // The profile is attached before any case runs, so the -1 cases also show that a profile does
    // not matter unless its id is passed.
    context.profile = &profile;
    for (const auto &c : cases)
        EXPECT_EQ(PrepareReportText(c.text, c.templateId, context), c.expected) << c.text.toStdString();

    // The page-of-pages wording comes from the active text set, so the same context now gives the
    // German form.
    ApplyGermanTexts();
    EXPECT_EQ(PrepareReportText(QStringLiteral("|PAGEXOFYPAGES|"), -1, context), QStringLiteral("[PAGE] von [TOTALPAGES]"));
    // The report type name follows context.mode, so only changing the mode changes this text.
    context.mode = rmDomain;
    EXPECT_EQ(PrepareReportText(QStringLiteral("|REPORTTYPE|"), -1, context), QStringLiteral("Domain Bericht"));
    // English is set back so the global text set is left as the other tests here use it.
    ApplyEnglishTexts();
}

// Without a profile, every page gets the same default header and footer. The header holds a bold
// title, the URL and a right-aligned date. The footer holds a creation line and page x of y. Each
// page also gets one logo picture and two orange lines.
TEST(ReportFramework, DefaultHeaderAndFooterOnEveryPreparedPage)
{
    const ReportTextContext context = englishContext();
    QTemporaryDir root;
    Report report;
    // A null profile selects the default margins, and the engine works in a fresh folder under the
    // temporary root.
    ReportPage *page = SetUpReportEngine(report, nullptr, root.path());
    PrepareReportHeader(page, page->addBand(BandKind::PageHeader), context);
    Band *rows = page->addBand(BandKind::MasterData);
    rows->top = 100;
    rows->height = 400;
    // Five rows at two per page give three pages (2+2+1), and each page must repeat the header and
    // footer.
    rows->dataSet = report.addDataSource<CountedDataSource>(QStringLiteral("Rows"), 5);
    PrepareReportFooter(page, page->addBand(BandKind::PageFooter), context);
    EXPECT_DOUBLE_EQ(page->leftMargin, 1);   // laid out for 0, printed with 1
    const double w = page->width();   // the header's width: laid out while the margins were 0

    const auto prepared = prepare(report);
    ASSERT_EQ(prepared->pageCount(), 3);   // 400 twice a page between header and footer
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const auto head = textsOf(*prepared, p, BandKind::PageHeader);
        std::vector<QString> texts;
        for (const auto *item : head)
            texts.push_back(item->text);
        EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("[x] URL list"), QStringLiteral("https://www.example.org/[PAGE]"),
                                               QStringLiteral("16.12.26")}));
        // The title is the first header text and prints bold. The date's expected x below is
        // derived as follows: 1 mm of margin in units, plus the layout width, minus
        // RightMarginCorrector, minus one third of the width. That places it at the start of the
        // last third, pulled in by the corrector.
        EXPECT_TRUE(prepared->textStyle(head[0]->style).font.bold);
        // the date in the right column, right-aligned
        EXPECT_NEAR(head[2]->x, 1 * kUnitsPerMm + w - RightMarginCorrector - w / 3, 0.01);
        EXPECT_EQ(prepared->textStyle(head[2]->style).hAlign, HAlign::Right);
        const auto foot = textsOf(*prepared, p, BandKind::PageFooter);
        ASSERT_EQ(foot.size(), 2u);
        // The double blank belongs to the expected footer text.
        EXPECT_EQ(foot[0]->text, QStringLiteral("Created with the  Tenvoric Ovelmark"));
        // The total is the final page count, 3, on every page, while the first number follows the
        // page index.
        EXPECT_EQ(foot[1]->text, QStringLiteral("%1 of 3").arg(p + 1));
        int pictures = 0, lines = 0;
        for (const PreparedItem &item : prepared->page(p).items) {
            pictures += item.kind == ItemKind::Picture;
            if (item.kind == ItemKind::Line) {
                ++lines;
                // Every line item, whether in the header or the footer, uses orange FF7200.
                EXPECT_EQ(prepared->shape(item.style).lineColor, QColor(0xFF, 0x72, 0x00));
            }
        }
        EXPECT_EQ(pictures, 1);   // the product logo
        EXPECT_EQ(lines, 2);
    }
}

// The cell preparers set frame widths by the cell's position in the row: first and normal cells
// match, and the last cell differs on the right side. For tftpNone, widths stay untouched. Colours
// and the data highlight are set for every position.
TEST(ReportFramework, DefaultCellStylesByPositionInTheRow)
{
    Report report;
    Band *band = report.addPage()->addBand(BandKind::MasterData);
    const struct
    {
        TFieldTablePos position;
        double header[4], data[4];   // left, top, right, bottom
    } cases[] = {
        {tftpFirst, {2, 2, 1, 1}, {2, 1, 1, 1}},
        {tftpNormal, {2, 2, 1, 1}, {2, 1, 1, 1}},
        {tftpLast, {2, 2, 0, 1}, {1, 1, 2, 1}},
        {tftpNone, {5, 5, 5, 5}, {5, 5, 5, 5}},
    };
    // Each case gets a fresh pair of memos, so settings from one position cannot leak into the
    // next.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.position));
        MemoObject *header = band->addMemo();
        MemoObject *data = band->addMemo();
        // Every side starts at width 5, so a side the preparer leaves alone still reads 5, as all
        // sides do for tftpNone.
        for (MemoObject *m : {header, data})
            for (FrameLine *l : {&m->frame.left, &m->frame.top, &m->frame.right, &m->frame.bottom})
                l->width = 5;
        PrepareHeaderField(header, c.position);
        PrepareDataField(data, c.position);
        const Frame &h = header->frame, &d = data->frame;
        EXPECT_EQ((std::vector<double>{h.left.width, h.top.width, h.right.width, h.bottom.width}),
                  std::vector<double>(c.header, c.header + 4));
        EXPECT_EQ((std::vector<double>{d.left.width, d.top.width, d.right.width, d.bottom.width}),
                  std::vector<double>(c.data, c.data + 4));
        // Visibility is forced even for tftpNone, where the widths are left alone.
        EXPECT_TRUE(h.left.visible && h.right.visible && d.top.visible && d.bottom.visible);
        EXPECT_EQ(header->font.color, QColor(Qt::white));
        EXPECT_EQ(header->fill.color, tcolor(0x434343));
        ASSERT_TRUE(data->highlight);
        // The data highlight must hold for 2 and not for 3; the test checks only these two values
        // and the light grey fill.
        EXPECT_TRUE(data->highlight->condition(2));
        EXPECT_FALSE(data->highlight->condition(3));
        EXPECT_EQ(data->highlight->fill.color, tcolor(0xCACACA));
    }
    PrepareHeaderField(nullptr, tftpFirst);   // a missing cell is left alone
    PrepareDataField(nullptr, tftpFirst);
}

// A profile header has nine text positions and a profile footer has six. The logo takes the column
// named by FLogoLayoutPosition, but only when it can be loaded. An unreadable logo file makes the
// header throw.
TEST(ReportFramework, ProfileHeaderLogoColumnsAndUnreadableLogo)
{
    const ReportTextContext context = englishContext();
    QTemporaryDir dir;
    ProfileDecoration profile;
    profile.FTemplateID = 3;
    profile.FLeftMargin = profile.FRightMargin = 5;
    profile.FUseHeaderInReport = profile.FUseFooterInReport = true;
    // The header and footer texts are distinct, so the joined result shows which positions printed
    // and in what order.
    for (int i = 0; i < 9; ++i)
        profile.FHeaderPositionText[i] = QStringLiteral("H%1").arg(i + 1);
    for (int i = 0; i < 6; ++i)
        profile.FFooterPositionText[i] = QStringLiteral("F%1").arg(i + 1);
    profile.FUseHeaderLogo = true;
    profile.FLogoLayoutPosition = 1;   // right
    profile.FShowBottomLineInHeader = true;

    // Each call builds a new report from the given profile and returns the header texts followed
    // by the footer texts of the first page. It also counts that page's pictures through the
    // pointer.
    auto headerTexts = [&](const ProfileDecoration &p, int *pictures) {
        Report report;
        ReportPage *page = SetUpReportEngine(report, &p, dir.path());
        // Profile margins replace the default margin of 1.
        EXPECT_DOUBLE_EQ(page->leftMargin, 5);
        PrepareProfileHeader(page, page->addBand(BandKind::PageHeader), p, context);
        PrepareProfileFooter(page, page->addBand(BandKind::PageFooter), p, context);
        const auto prepared = prepare(report);
        QStringList texts;
        for (const auto *item : textsOf(*prepared, 0, BandKind::PageHeader))
            texts << item->text;
        for (const auto *item : textsOf(*prepared, 0, BandKind::PageFooter))
            texts << item->text;
        *pictures = 0;
        for (const PreparedItem &item : prepared->page(0).items)
            *pictures += item.kind == ItemKind::Picture;
        return texts;
    };
    int pictures = 0;
    // A logo file that does not exist gives no picture, and the right column keeps its texts H7 to
    // H9.
    profile.FLogoFileName = dir.filePath(QStringLiteral("missing.png"));
    EXPECT_EQ(headerTexts(profile, &pictures).join(u','),
              QStringLiteral("H1,H2,H3,H4,H5,H6,H7,H8,H9,F1,F2,F3,F4,F5,F6"));
    EXPECT_EQ(pictures, 0);

    profile.FLogoFileName = QStringLiteral("Tenvoric");
    // With the logo loaded in the right column, H7 to H9 disappear while the footer is unchanged.
    // This shows that positions 7 to 9 form the right column.
    EXPECT_EQ(headerTexts(profile, &pictures).join(u','), QStringLiteral("H1,H2,H3,H4,H5,H6,F1,F2,F3,F4,F5,F6"));
    EXPECT_EQ(pictures, 1);

    // An existing file that is not an image throws runtime_error instead of printing without a
    // logo.
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    profile.FLogoFileName = broken;
    Report report;
    ReportPage *page = SetUpReportEngine(report, &profile, dir.path());
    EXPECT_THROW(PrepareProfileHeader(page, page->addBand(BandKind::PageHeader), profile, context),
                 std::runtime_error);
}

// With 10 mm margins the right column ends inside the printable width and prints whole
// ("20 of 268", the whole date); the logo is scaled whole into its column.
TEST(ReportFramework, ProfileHeaderAndFooterStayInsideTheMarginsAndTheLogoIsScaledWhole)
{
    // For each logo column, every item on checked pages must lie within the 10 mm margins. The
    // logo is drawn 35 units high with its aspect ratio kept. The date and page x of y must
    // appear, and every text must fit on one line.
    ReportTextContext context = englishContext();
    ProfileDecoration profile;
    profile.FTemplateID = 3;
    profile.FLeftMargin = profile.FRightMargin = profile.FTopMargin = profile.FBottomMargin = 10;
    profile.FUseHeaderInReport = profile.FUseFooterInReport = true;
    profile.FHeaderPositionText[6] = QStringLiteral("|DATE|");
    profile.FFooterPositionText[5] = QStringLiteral("|PAGEXOFYPAGES|");
    profile.FTemplateVariables = {{QStringLiteral("|DATE|"), QString()}, {QStringLiteral("|PAGEXOFYPAGES|"), QString()}};
    profile.FLogoFileName = QStringLiteral("Tenvoric");
    context.profile = &profile;
    // The built-in logo supplies the size that the drawn picture is checked against.
    const QImage logo = builtInProfileLogo();
    ASSERT_FALSE(logo.isNull());

    struct Column
    {
        int layout;   // left 0, right 1, centre 2
        bool center;
    };
    // Layout 1 runs last because it writes the date into position 0, and the profile is not reset
    // between iterations.
    for (const Column column : {Column{0, false}, Column{2, true}, Column{1, false}}) {
        SCOPED_TRACE(column.layout);
        profile.FUseHeaderLogo = true;
        profile.FLogoLayoutPosition = column.layout;
        if (column.layout == 1)
            profile.FHeaderPositionText[0] = QStringLiteral("|DATE|");   // the date moves left
        Report report;
        ReportPage *page = SetUpReportEngine(report, &profile, QString());
        PrepareProfileHeader(page, page->addBand(BandKind::PageHeader), profile, context);
        PrepareProfileFooter(page, page->addBand(BandKind::PageFooter), profile, context);
        Band *rows = page->addBand(BandKind::MasterData);
        rows->top = 100;
        rows->height = 100;
        // 2400 rows of height 100 push the left layout past 100 pages, so the footer must fit
        // numbers like "20 of" a three-digit total. Every field value is returned empty.
        rows->dataSet = report.addDataSource<CountedDataSource>(QStringLiteral("Rows"), column.layout == 0 ? 2400 : 3,
                                                               [](int, const QString &) { return QString(); });
        const auto prepared = prepare(report);
        if (column.layout == 0) {
            ASSERT_GT(prepared->pageCount(), 100);
        }
        // The allowed horizontal range is the page width less 10 mm on each side, in report units.
        const double left = 10 * kUnitsPerMm, right = page->width() - 10 * kUnitsPerMm;
        // The first page, page 20 and the last page are checked; an index past the end is skipped
        // for the three-row reports.
        for (int p : {0, 19, prepared->pageCount() - 1}) {
            if (p >= prepared->pageCount())
                continue;
            bool date = false, pages = false;
            for (const PreparedItem &item : prepared->page(p).items) {
                EXPECT_GE(item.x, left - 0.01);
                EXPECT_LE(item.x + item.w, right + 0.01);
                if (item.kind == ItemKind::Picture) {
                    // pictureTarget gives the rectangle the logo is actually drawn in within the
                    // item. Its height must be 35, its width 35 times the logo's width-to-height
                    // ratio, and it must stay inside the item.
                    const QRectF drawn = pictureTarget(item.rect(), logo.size(), prepared->shape(item.style));
                    EXPECT_NEAR(drawn.height(), 35, 0.01);
                    EXPECT_NEAR(drawn.width(), 35.0 * logo.width() / logo.height(), 0.01);
                    EXPECT_TRUE(item.rect().adjusted(-0.01, -0.01, 0.01, 0.01).contains(drawn));
                    // Only the centre layout centres the drawn logo; the left and right layouts
                    // anchor it at the item's left edge.
                    if (column.center) {
                        EXPECT_NEAR(drawn.center().x(), item.rect().center().x(), 0.01);
                    } else {
                        EXPECT_NEAR(drawn.left(), item.rect().left(), 0.01);
                    }
                }
                if (item.kind != ItemKind::Text)
                    continue;
                date = date || item.text == QStringLiteral("16.12.26");
                pages = pages || item.text == QStringLiteral("%1 of %2").arg(p + 1).arg(prepared->pageCount());
                // one line, as wide as the cell allows
                const TextStyle &style = prepared->textStyle(item.style);
                // Laying the text out again at the cell width, less the gap on both sides, must
                // give one line, so no header or footer text wraps.
                const auto laid = layoutText(RichText{item.text, {}}, style.font, item.w - 2 * style.gapX, true, style.hAlign);
                EXPECT_EQ(laid.lines.size(), 1u) << item.text.toStdString();
            }
            EXPECT_TRUE(date) << p;
            EXPECT_TRUE(pages) << p;
        }
    }
}

// A stored TReportProfile is turned into a decoration by decorationOf. Its margin, text colour,
// line colour and variables must all reach the prepared page.
TEST(ReportFramework, AStoredProfileDecoratesThePage)
{
    ReportTextContext context = englishContext();
    ovl::TReportProfile profile;
    profile.FTemplateID = 42;
    profile.FLeftMargin = 12;
    profile.FHeaderPositionText[0] = QStringLiteral("|ANALYSEURL|");
    // This name is not among the profile's variables, so it prints as written.
    profile.FHeaderPositionText[8] = QStringLiteral("|UNLISTED|");
    // The surrounding blanks do not stop the match, and they do not appear in the printed footer.
    profile.FFooterPositionText[5] = QStringLiteral(" |PAGEXOFYPAGES| ");
    profile.FHeaderTextColor = 0x0000FF;   // red
    profile.FBottomLineInHeaderColor = 0xFF0000;   // blue
    // Clearing first leaves only the two variables added here as replaceable names.
    profile.FTemplateVariables.clear();
    profile.FTemplateVariables.add({QStringLiteral("|ANALYSEURL|"), QString(), QString()});
    profile.FTemplateVariables.add({QStringLiteral("|PAGEXOFYPAGES|"), QString(), QString()});
    const ProfileDecoration decoration = ovl::decorationOf(profile);
    context.profile = &decoration;
    Report report;
    ReportPage *page = SetUpReportEngine(report, &decoration, QString());
    EXPECT_DOUBLE_EQ(page->leftMargin, 12);
    PrepareProfileHeader(page, page->addBand(BandKind::PageHeader), decoration, context);
    PrepareProfileFooter(page, page->addBand(BandKind::PageFooter), decoration, context);
    const auto prepared = prepare(report);
    const auto head = textsOf(*prepared, 0, BandKind::PageHeader);
    ASSERT_EQ(head.size(), 2u);   // empty positions print nothing
    EXPECT_EQ(head[0]->text, QStringLiteral("https://www.example.org/[PAGE]"));   // the URL as it is
    EXPECT_EQ(prepared->textStyle(head[0]->style).font.color, QColor(Qt::red));
    // The last header position prints second because the positions in between are empty.
    EXPECT_EQ(head[1]->text, QStringLiteral("|UNLISTED|"));
    const auto foot = textsOf(*prepared, 0, BandKind::PageFooter);
    ASSERT_EQ(foot.size(), 1u);
    EXPECT_EQ(foot[0]->text, QStringLiteral("1 of 1"));
    bool blueLine = false;
    for (const PreparedItem &item : prepared->page(0).items)
        blueLine = blueLine || (item.kind == ItemKind::Line && prepared->shape(item.style).lineColor == QColor(Qt::blue));
    EXPECT_TRUE(blueLine);
}

// Each engine set-up makes a new private folder under the given path and removes the previous one,
// while leaving other files in the root alone. It also turns on a double pass and sets a memory
// limit.
TEST(ReportFramework, EachBuildGetsAFreshPrivateFolderAndHalfTheMemory)
{
    QTemporaryDir root;
    QFile neighbour(root.filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(neighbour.open(QIODevice::WriteOnly));
    neighbour.close();
    Report report;
    SetUpReportEngine(report, nullptr, root.filePath(QStringLiteral("Temp")));
    const QString first = report.tempFolder();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.startsWith(root.filePath(QStringLiteral("Temp"))));
    // A file inside the first folder shows that the folder is removed together with its contents.
    QFile cached(first + QStringLiteral("/cache.bin"));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.close();
    SetUpReportEngine(report, nullptr, root.filePath(QStringLiteral("Temp")));
    EXPECT_NE(report.tempFolder(), first);
    EXPECT_FALSE(QDir(first).exists());
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("keep.txt"))));
    EXPECT_TRUE(report.options.doublePass);
    EXPECT_GT(report.options.maxMemoryMiB, 0);
    // 8 << 30 bytes is 8192 MiB; the limit is half of that, 4096.
    EXPECT_EQ(reportMemoryLimitMiB(8ull << 30), 4096);
}

// A memo field naming a to-do group, in any letter case, prints that group's item for the current
// row. The header band shows that a non-numeric group or group 7 (with only 4 groups) prints
// empty, while other names stay as written.
TEST(ReportEvents, TodoItemsAnsweredFromTheirGroupsRecord)
{
    auto todo = std::make_shared<TodoSnapshot>();
    todo->groupCount = 4;
    todo->items = {{QStringLiteral("a0"), 0}, {QStringLiteral("b3"), 3}, {QStringLiteral("c0"), 0}, {QStringLiteral("d3"), 3}};
    Report report;
    report.valueCallback = todoValueCallback(todo);
    ReportPage *page = report.addPage();
    for (int group : {0, 3}) {
        Band *band = page->addBand(BandKind::MasterData);
        band->top = group;
        band->height = 20;
        // Each group band reads its own two-row source; the expected output pairs row n with the
        // n-th item of that group, so group 0 gives a0 then c0.
        band->dataSet = report.addDataSource<CountedDataSource>(QStringLiteral("UserDataSet%1").arg(group), 2);
        MemoObject *memo = band->addMemo();
        memo->setBounds(0, 0, 300, 18);
        memo->text = group == 0 ? QStringLiteral("[TODOLISTGROUPITEM0]") : QStringLiteral("[todolistgroupitem3]");
    }
    Band *odd = page->addBand(BandKind::Header);
    odd->top = 10;
    odd->height = 20;
    MemoObject *bad = odd->addMemo();
    bad->setBounds(0, 0, 300, 18);
    bad->text = QStringLiteral("<[TODOLISTGROUPITEMx]><[TODOLISTGROUPITEM7]><[OTHER]>");
    const auto prepared = prepare(report);
    QStringList texts;
    for (const PreparedItem &item : prepared->page(0).items)
        texts << item.text;
    EXPECT_EQ(texts.join(u','), QStringLiteral("a0,c0,b3,d3,<><><[OTHER]>"));
}

TEST(ReportEvents, UrlDetailValuesByExactNameAndEmptyListsPrintNoRow)
{
    EXPECT_EQ(std::accumulate(urlReportLists().begin(), urlReportLists().end(), qsizetype(0),
                              [](qsizetype n, const UrlReportList &l) { return n + l.names.size(); }),
              122);
    auto snapshot = std::make_shared<UrlDetailSnapshot>();
    snapshot->lists[QStringLiteral("lvMETATags")] = {{QStringLiteral("robots"), QStringLiteral(" index "), QStringLiteral("<meta>")},
                                                    {QStringLiteral("viewport"), QStringLiteral("width"), QStringLiteral("x")}};
    // An empty list must produce no row and no value requests.
    snapshot->lists[QStringLiteral("lvKWords")] = {};
    Report report;
    addUrlReportDataSources(report, *snapshot);
    int asked = 0;
    const ValueCallback values = urlDetailValueCallback(snapshot);
    // The wrapper counts every value request before passing it on, so the test can check which
    // bands asked.
    report.valueCallback = [&](const QString &name, const ValueContext &context) {
        ++asked;
        return values(name, context);
    };
    ReportPage *page = report.addPage();
    Band *meta = page->addBand(BandKind::MasterData);
    meta->height = 20;
    meta->dataSet = report.findDataSource(QStringLiteral("URLReportMETATAgsDataSet"));
    MemoObject *memo = meta->addMemo();
    memo->setBounds(0, 0, 400, 18);
    // The lowercase [metatag] is asked for but not answered, because names match exactly; it
    // prints as written.
    memo->text = QStringLiteral("[METATAG]=[METATAGCONTENT] [metatag]");
    Band *words = page->addBand(BandKind::MasterData);
    words->top = 10;
    words->height = 20;
    words->dataSet = report.findDataSource(QStringLiteral("URLReportWordsK"));
    MemoObject *word = words->addMemo();
    word->text = QStringLiteral("[CHARKWORD]");
    const auto prepared = prepare(report);
    const auto texts = textsOf(*prepared, 0, BandKind::MasterData);
    ASSERT_EQ(texts.size(), 2u);
    // The stored value " index " prints trimmed.
    EXPECT_EQ(texts[0]->text, QStringLiteral("robots=index [metatag]"));
    EXPECT_EQ(texts[1]->text, QStringLiteral("viewport=width [metatag]"));
    // Two rows with three bracketed names each make six requests, all from the meta band.
    EXPECT_EQ(asked, 6);   // the empty word list asked nothing
}

// The progress text embeds the page number and names the phase chosen by the flag. Notices depend
// on the first argument, the flag, the mode and the settings.
TEST(ReportEvents, ProgressTextAndNotices)
{
    ApplyGermanTexts();
    EXPECT_EQ(reportProgressText(3, false), QStringLiteral("Erstelle Berichtseite 3 (Datenaufbereitung)"));
    EXPECT_EQ(reportProgressText(3, true), QStringLiteral("Erstelle Berichtseite 3 (optische Aufbereitung)"));
    ApplyEnglishTexts();
    NoticeSettings all{true, true, true};
    auto created = reportNotice(0, true, rmAnalyseView, QStringLiteral("URL list"), all);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->title, QStringLiteral("Report created"));
    EXPECT_EQ(created->message, QStringLiteral("The report \"URL list\" was successfully created."));
    EXPECT_FALSE(reportNotice(0, false, rmUrl, {}, all));   // URL reports give no creation notice
    // With rmNone no notice is made, even with all settings on.
    EXPECT_FALSE(reportNotice(2, true, rmNone, {}, all));
    // Turning off the second setting suppresses this notice for a URL report.
    EXPECT_FALSE(reportNotice(1, true, rmUrl, {}, NoticeSettings{true, false, true}));
    auto printed = reportNotice(2, false, rmUrl, {}, all);
    ASSERT_TRUE(printed);
    // Without a title, a URL report is named "URL Report" in the printed notice.
    EXPECT_EQ(printed->message, QStringLiteral("The report \"URL Report\" was successfully printed."));
}

} // namespace
