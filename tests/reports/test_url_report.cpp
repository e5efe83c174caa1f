// The URL report on fixture URLs of three kinds (an HTML page, an image, another file),
// with and without a profile: the page sequence, the contents' anchors and numbers,
// each section's cells against the detail view's lists, row limits, crawled text
// printed literally, and pies over figures that are no numbers.
#include "reports/builders/url_report.h"
#include "reports/engine/chart_painter.h"
#include "reports/engine/layout.h"
#include "reports/engine/memo_text.h"
#include "reports/engine/page_painter.h"
#include "texts/texts.h"
#include "views/url_detail_view.h"
#include "views/view_texts.h"

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QPainter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::report;

namespace {

// Every related row carries status "200", MIME type "text/html" and the same four fixed strings,
// so only the id, the URL and the title tell the rows apart; the tests look for the URL strings in
// the printed report.
TRelatedURL related(int id, const QString &url, const QString &title)
{
    return {id, {url, QStringLiteral("200"), QStringLiteral("text/html"), title, QStringLiteral("k"),
                 QStringLiteral("d"), QStringLiteral("index"), QStringLiteral("-")}};
}

// An HTML page with something in every list; its texts hold markup and tokens.
TURLDetails htmlPage()
{
    // The fixture gives every detail list at least one row, because the section test asserts each
    // listed tree has top-level items.
    TURLDetails d;
    d.requestedID = 1;
    d.requestedURL = QStringLiteral("http://site.test/page");
    d.requestedMimeType = QStringLiteral("text/html");
    d.found = true;
    d.row[QStringLiteral("ID")] = 1;
    d.row[QStringLiteral("URL")] = d.requestedURL;
    d.row[QStringLiteral("MIMETYPE")] = d.requestedMimeType;
    d.row[QStringLiteral("HTTPSTATUS")] = 200;
    // The title holds markup and a bracketed token so that CrawledTextPrintsLiterally can check
    // both reach the page exactly as crawled.
    d.row[QStringLiteral("TITLE")] = QStringLiteral("<b>Bold</b> title [PAGE]");
    d.row[QStringLiteral("INTERNALLINKS")] = -1;   // shown as "-"
    d.row[QStringLiteral("EXTERNALLINKS")] = 4;
    // A negative figure, next to the -1 values for internal links and source size, feeds the pie
    // test, which expects every chart point to be 0 or more.
    d.row[QStringLiteral("PINTEREST")] = -3;
    d.row[QStringLiteral("URLH1COUNT")] = 2;
    d.row[QStringLiteral("SRCSIZE")] = -1;
    d.row[QStringLiteral("CONTSIZE")] = 700;
    // The source mixes markup with a bracketed token; it is checked to print literally, and it
    // belongs to the section that the profile test deselects with item 2019.
    d.row[QStringLiteral("URLSOURCE")] = QStringLiteral("<html><b>source</b> [TOTALPAGES]</html>");
    d.row[QStringLiteral("URLCONTENT")] = QStringLiteral("Body text of the page");
    d.connectionLog = {QStringLiteral("10:00 - connected"), QStringLiteral("10:01 - HTTP/1.1 200 OK")};
    d.redirects = {{QStringLiteral("http://site.test/new"), QStringLiteral("GET"), QStringLiteral("1")}};
    d.htmlTags = {{QStringLiteral("div"), QStringLiteral("12")}, {QStringLiteral("span"), QStringLiteral("3")}};
    d.cssTags = {{QStringLiteral("color"), QStringLiteral("7")}};
    // Three referring URLs, ref0 to ref2: with a row limit of 0 in RowLimitsOfTheProfile, not even
    // ref0 may print.
    for (int i = 0; i < 3; ++i)
        d.referringURLs.push_back(related(10 + i, QStringLiteral("http://site.test/ref%1").arg(i), QStringLiteral("Ref %1").arg(i)));
    // Five linked URLs, linked0 to linked4: a limit of 2 prints linked0 and linked1, and the test
    // checks that linked2 is absent.
    for (int i = 0; i < 5; ++i)
        d.linkedURLs.push_back(related(20 + i, QStringLiteral("http://site.test/linked%1").arg(i), QStringLiteral("Linked %1").arg(i)));
    d.urlKeywords = {QStringLiteral("alpha"), QStringLiteral("beta")};
    d.keywordsInTitle = {{QStringLiteral("alpha"), QStringLiteral("2")}};
    d.keywordsInContent = {{QStringLiteral("beta"), QStringLiteral("5")}};
    // Avocado (10) outranks apple (9), which the section test uses to check the count order. The
    // four words begin with "a", "A", a digit and an underscore, and the section test requires
    // lvAWords, lvNumbers, lvOtherWords and lvAllWords each to have rows.
    d.words = {{QStringLiteral("apple"), QStringLiteral("9")}, {QStringLiteral("Avocado"), QStringLiteral("10")},
               {QStringLiteral("9lives"), QStringLiteral("1")}, {QStringLiteral("_under"), QStringLiteral("2")}};
    // The description value carries markup, which must print literally; the robots value is padded
    // with spaces, and cells are trimmed before they are compared.
    d.metaTags = {{QStringLiteral("description"), QStringLiteral("<b>described</b>"),
                   QStringLiteral("<meta name=\"description\" content=\"<b>described</b>\">")},
                  {QStringLiteral("robots"), QStringLiteral(" index "), QStringLiteral("<meta name=\"robots\">")}};
    d.hTags = {{QStringLiteral("H1"), QStringLiteral("Welcome"), QStringLiteral("7"), QStringLiteral("<h1>Welcome</h1>")}};
    d.linkTags = {{QStringLiteral("text/css"), QStringLiteral("stylesheet"), QStringLiteral("/s.css"), QString(),
                   QString(), QStringLiteral("<link rel=\"stylesheet\">")}};
    // Four anchors, with the href in field 3: an "all" limit must print "anchor 3", and the
    // long-value test overwrites field 3 of the first anchor.
    for (int i = 0; i < 4; ++i)
        d.aTags.push_back({QStringLiteral("<b>anchor %1</b>").arg(i), QString(), QString(),
                           QStringLiteral("/a%1").arg(i), QString(), QString(), QString(), QString(),
                           QStringLiteral("<a href=\"/a%1\">").arg(i)});
    d.imgTags = {{QStringLiteral("Logo"), QStringLiteral("4"), QString(), QStringLiteral("0"),
                  QStringLiteral("logo.png"), QStringLiteral("32"), QStringLiteral("16"), QString(),
                  QStringLiteral("<img src=\"logo.png\" alt=\"Logo\">")}};
    return d;
}

// An image URL: the 40×20 red picture is what ImagePageAndPiesOfFiguresThatAreNoNumbers finds by
// its width of 40 among the picture items.
TURLDetails imageUrl()
{
    TURLDetails d;
    d.requestedID = 2;
    d.requestedURL = QStringLiteral("http://site.test/img/logo.png");
    d.requestedMimeType = QStringLiteral("image/png");
    d.found = true;
    d.row[QStringLiteral("URL")] = d.requestedURL;
    d.row[QStringLiteral("MIMETYPE")] = d.requestedMimeType;
    d.referringURLs.push_back(related(1, QStringLiteral("http://site.test/page"), QStringLiteral("Page")));
    d.picture.loaded = true;
    d.picture.image = QImage(40, 20, QImage::Format_RGB32);
    d.picture.image.fill(Qt::red);
    return d;
}

// A PDF with only a connection log yields the shortest section sequence, {1, 2, 7, 11, 15, 16}.
TURLDetails otherFile()
{
    TURLDetails d;
    d.requestedID = 3;
    d.requestedURL = QStringLiteral("http://site.test/files/manual.pdf");
    d.requestedMimeType = QStringLiteral("application/pdf");
    d.found = true;
    d.row[QStringLiteral("URL")] = d.requestedURL;
    d.row[QStringLiteral("MIMETYPE")] = d.requestedMimeType;
    d.connectionLog = {QStringLiteral("10:02 - connected")};
    return d;
}

// The prepared report's texts, page by page.
QStringList pageTexts(const PreparedReport &prepared)
{
    // Each text item is followed by a newline. After the pages are joined with "\n", a search for
    // "\n" + text + "\n" therefore matches only an item whose whole text is that string.
    QStringList pages;
    for (int p = 0; p < prepared.pageCount(); ++p) {
        QString text;
        for (const PreparedItem &item : prepared.page(p).items)
            if (item.kind == ItemKind::Text)
                text += item.text + u'\n';
        pages << text;
    }
    return pages;
}

class UrlReport : public ::testing::Test
{
protected:
    // English texts are applied first because the tests compare against English strings such as
    // "Table of Content". The pager is parented to host, which owns it.
    void SetUp() override
    {
        ApplyEnglishTexts();
        pager = new QStackedWidget(&host);
        view = std::make_unique<TURLDetailView>(&host, pager);
    }

    // The view shows the details with every list's columns captioned "<list>:<n>".
    void show(const TURLDetails &d)
    {
        // The detail tree is built for the mode chosen from the MIME type and URL before the
        // details are shown, so the view's lists exist when they are filled.
        view->BuildDetailViewTree(DetailViewModeFor(d.requestedMimeType, d.requestedURL));
        view->ShowDetails(d, QStringLiteral("http://site.test/"));
        view->lblDetailViewURL->setText(d.requestedURL);
        view->ShowFirstKind();
        // Every list except the tree gets captions "<objectName>:<column>". Each caption is then
        // unique across lists, so the section test can find it in the printed text.
        for (QTreeWidget *list : host.findChildren<QTreeWidget *>()) {
            if (list == view->tvDetailsView)
                continue;
            QStringList labels;
            for (int c = 0; c < list->columnCount(); ++c)
                labels << list->objectName() + u':' + QString::number(c);
            list->setHeaderLabels(labels);
        }
    }

    // Without a profile the report is built from the view alone. The outline is copied out only
    // when asked for, and the same report member is built into on every call.
    std::unique_ptr<PreparedReport> build(const std::optional<TReportProfile> &profile = std::nullopt,
                                          UrlReportOutline *outline = nullptr)
    {
        UrlReportInputs in;
        in.profile = profile;
        in.tempRoot = dir.path();
        in.url = SnapshotUrlReport(*view);
        const UrlReportOutline built = BuildUrlReport(report, in);
        if (outline)
            *outline = built;
        return prepare(report);
    }

    // The page (from 0) on which each kind's section title printed, in section order.
    static std::vector<int> sectionPages(const PreparedReport &prepared, const std::vector<int> &kinds)
    {
        std::vector<int> pages;
        for (int kind : kinds) {
            // A missing "TOCANCHOR<kind>" anchor is returned as page -1, so a section that never
            // printed shows up as -1 in the comparison rather than being skipped.
            const auto it = prepared.anchors().find(QStringLiteral("TOCANCHOR%1").arg(kind));
            pages.push_back(it == prepared.anchors().end() ? -1 : it->second.page);
        }
        return pages;
    }

    // The contents page lists each printed section: its title, linked to its anchor, and
    // the page on which its title printed; the section's page shows its description.
    static void expectContents(const PreparedReport &prepared, int contentsPage, const std::vector<int> &kinds)
    {
        const QStringList pages = pageTexts(prepared);
        const std::vector<int> at = sectionPages(prepared, kinds);
        std::vector<QString> entries, numbers;
        // On the contents page, a master-data text that carries a hyperlink is an entry and any
        // other is a page number. An entry is recorded as the link value, "=", and the text before
        // the first double space.
        for (const PreparedItem &item : prepared.page(contentsPage).items) {
            if (item.kind != ItemKind::Text || item.band != BandKind::MasterData)
                continue;
            if (const Hyperlink *link = prepared.link(item))
                entries.push_back(link->value + u'=' + item.text.section(QStringLiteral("  "), 0, 0));
            else
                numbers.push_back(item.text);
        }
        // Exactly one entry and one number per section are required. The ASSERTs return from this
        // helper before the indexed loop could read past either vector.
        ASSERT_EQ(entries.size(), kinds.size());
        ASSERT_EQ(numbers.size(), kinds.size());
        for (size_t i = 0; i < kinds.size(); ++i) {
            EXPECT_EQ(entries[i], QStringLiteral("TOCANCHOR%1=").arg(kinds[i]) +
                                      GetStringFromID(kinds[i], vtmDetailTitle, nullptr));
            // Contents numbers are 1-based and anchor pages 0-based: a title printed on page index
            // 3 must be listed as "4".
            EXPECT_EQ(numbers[i], QString::number(at[i] + 1));
            EXPECT_TRUE(pages[at[i]].contains(GetStringFromID(kinds[i], vtmDetailDescription, nullptr)));
        }
    }

    QWidget host;
    QStackedWidget *pager = nullptr;
    std::unique_ptr<TURLDetailView> view;
    Report report;
    QTemporaryDir dir;
};

TEST_F(UrlReport, PageSequenceAnchorsAndContentsForEachKindOfUrl)
{
    struct Case
    {
        TURLDetails details;
        std::vector<int> kinds;
    };
    // The expected section kinds in tree order for each kind of URL without a profile: the HTML
    // page has 22, the image 7, the PDF 6.
    const Case cases[] = {
        {htmlPage(), {1, 2, 3, 32, 4, 29, 5, 6, 7, 8, 23, 24, 25, 30, 9, 31, 11, 13, 14, 15, 16, 27}},
        {imageUrl(), {1, 2, 7, 10, 11, 15, 16}},
        {otherFile(), {1, 2, 7, 11, 15, 16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.details.requestedURL.toStdString());
        show(c.details);
        UrlReportOutline outline;
        const auto prepared = build(std::nullopt, &outline);
        // Without a profile neither a cover nor an intro is built.
        EXPECT_FALSE(outline.cover);
        EXPECT_FALSE(outline.intro);
        EXPECT_EQ(outline.sections, c.kinds);
        const QStringList pages = pageTexts(*prepared);
        // The contents page opens the report, then every section in tree order, each
        // on a page of its own.
        ASSERT_GT(pages.size(), 1);
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Table of Content")));
        const std::vector<int> at = sectionPages(*prepared, c.kinds);
        // The contents page is page 0, so the first section starts on page 1. Strictly increasing
        // pages afterwards mean each section begins on a page of its own.
        EXPECT_EQ(at.front(), 1);
        for (size_t i = 1; i < at.size(); ++i)
            EXPECT_GT(at[i], at[i - 1]) << "kind " << c.kinds[i];
        expectContents(*prepared, 0, c.kinds);
    }
}

TEST_F(UrlReport, ProfileAddsCoverAndIntroAndLeavesOutDeselectedSections)
{
    show(htmlPage());
    TReportProfile profile;
    profile.FCoverPage = 1;
    profile.FIntroPage = 2;
    profile.FIntroPageHeadLine = {QStringLiteral("Dear reader")};
    profile.FCustomerEMail = QStringLiteral("owner@site.test");
    profile.FCoverSheetDisclaimer = {QStringLiteral("No warranty.")};
    // Deselecting items 2002 and 2019 removes kinds 3 and 27 from the HTML sequence, as the checks
    // for TOCANCHOR3 and TOCANCHOR27 confirm.
    profile.FURLReportPages[2002] = {false, 2002, kPageLimitNone};   // META tags
    profile.FURLReportPages[2019] = {false, 2019, kPageLimitNone};   // source code
    UrlReportOutline outline;
    const auto prepared = build(profile, &outline);
    EXPECT_TRUE(outline.cover);
    EXPECT_TRUE(outline.intro);
    const std::vector<int> kinds = {1, 2, 32, 4, 29, 5, 6, 7, 8, 23, 24, 25, 30, 9, 31, 11, 13, 14, 15, 16};
    EXPECT_EQ(outline.sections, kinds);
    const QStringList pages = pageTexts(*prepared);
    // The cover takes page 0 and the intro page 1, which moves the contents to page 2 and the
    // first section to page 3.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("URL Report\nhttp://site.test/page")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("EMail: owner@site.test")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("No warranty.")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Dear reader")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Table of Content")));
    EXPECT_FALSE(pages[2].contains(GetStringFromID(udMETATags, vtmDetailTitle, nullptr)));
    EXPECT_EQ(prepared->anchors().count(QStringLiteral("TOCANCHOR3")), 0u);
    EXPECT_EQ(prepared->anchors().count(QStringLiteral("TOCANCHOR27")), 0u);
    EXPECT_EQ(sectionPages(*prepared, kinds).front(), 3);
    expectContents(*prepared, 2, kinds);

    // A cover design outside 0 to 2 leaves the cover out; the rest stays.
    profile.FCoverPage = 3;
    // With cover design 3 only the cover drops out, so the contents move up to page 1.
    const auto withoutCover = build(profile, &outline);
    EXPECT_FALSE(outline.cover);
    EXPECT_TRUE(pageTexts(*withoutCover)[1].contains(QStringLiteral("Table of Content")));
}

TEST_F(UrlReport, SectionCellsAreTheDetailListsRows)
{
    show(htmlPage());
    const auto prepared = build();
    const QString all = pageTexts(*prepared).join(u'\n');
    // Every cell of the table and card lists, trimmed, and every column caption.
    for (const char *name : {"lvMETATags", "lvhTags", "lvHTMLTagUsage", "lvCSSTagUsage", "lvRedirects",
                             "lvConnecionStatusProtocol", "lvParentURLs", "lvLinkedSites", "lvLinkTags", "lvATags",
                             "lvIMGTags", "lvURLKeywords", "lvKeywordsInTitleTag", "lvKeywordsInContent", "lvAWords",
                             "lvNumbers", "lvOtherWords", "lvAllWords"}) {
        SCOPED_TRACE(name);
        // Each name must resolve to a tree in the view that holds rows, or the check for that list
        // stops.
        const auto *list = static_cast<QTreeWidget *>(view->control(QLatin1String(name)));
        ASSERT_TRUE(list);
        ASSERT_GT(list->topLevelItemCount(), 0);
        // Every word table is captioned as the list of A (the word lists share captions).
        const bool word = QByteArray(name).endsWith("Words") || QByteArray(name) == "lvNumbers";
        // The word lists share captions, so their columns are looked up under lvAWords' captions,
        // which show() renamed to "lvAWords:<n>".
        const auto *captions = word ? static_cast<QTreeWidget *>(view->control(QStringLiteral("lvAWords"))) : list;
        for (int c = 0; c < list->columnCount(); ++c)
            EXPECT_TRUE(all.contains(u'\n' + captions->headerItem()->text(c) + u'\n')) << c;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            for (int c = 0; c < list->columnCount(); ++c) {
                const QString cell = list->topLevelItem(r)->text(c).trimmed();
                if (!cell.isEmpty()) {
                    // Only non-empty trimmed cells are checked, each as a whole printed item.
                    EXPECT_TRUE(all.contains(u'\n' + cell + u'\n')) << cell.toStdString();
                }
            }
        }
    }
    // The words table of A lists the view's order: by count, highest first.
    EXPECT_LT(all.indexOf(QStringLiteral("\nAvocado\n")), all.indexOf(QStringLiteral("\napple\n")));
    // Blocks print the values the view shows.
    for (const char *name : {"edTitleTag", "lblExternalLinksCount", "lblH1TagsCount", "lblContentSizeCount"})
        EXPECT_TRUE(all.contains(view->control(QLatin1String(name))->property("text").toString())) << name;
    EXPECT_TRUE(all.contains(QStringLiteral("Body text of the page")));
}

TEST_F(UrlReport, CrawledTextPrintsLiterally)
{
    show(htmlPage());
    const auto prepared = build();
    const QString all = pageTexts(*prepared).join(u'\n');
    for (const char *text : {"<b>Bold</b> title [PAGE]", "<b>described</b>", "<b>anchor 0</b>",
                             "<html><b>source</b> [TOTALPAGES]</html>"})
        EXPECT_TRUE(all.contains(QLatin1String(text))) << text;
    // Any printed item containing "<b>" must have no runs attached, so the markup shows as
    // characters instead of styling the text.
    for (int p = 0; p < prepared->pageCount(); ++p)
        for (const PreparedItem &item : prepared->page(p).items)
            if (item.text.contains(QLatin1String("<b>"))) {
                EXPECT_EQ(prepared->runs(item), nullptr) << item.text.toStdString();
            }
}

TEST_F(UrlReport, RowLimitsOfTheProfile)
{
    show(htmlPage());
    TReportProfile profile;
    profile.FUseCoverForURLReport = profile.FUseIntroForURLReport = false;
    profile.FURLReportPages[2009] = {true, 2009, 2};              // linked URLs: 2 of 5
    profile.FURLReportPages[2008] = {true, 2008, 0};              // referring URLs: none
    profile.FURLReportPages[2022] = {true, 2022, kPageLimitAll};  // A tags: all 4
    profile.FURLReportPages[2021] = {true, 2021, 10};             // LINK tags: 1, fewer than 10
    const QString all = pageTexts(*build(profile)).join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("http://site.test/linked1")));
    EXPECT_FALSE(all.contains(QStringLiteral("http://site.test/linked2")));
    EXPECT_FALSE(all.contains(QStringLiteral("http://site.test/ref0")));
    EXPECT_TRUE(all.contains(QStringLiteral("<b>anchor 3</b>")));
    EXPECT_TRUE(all.contains(QStringLiteral("<link rel=\"stylesheet\">")));

    // The rows printed are the smaller of the item's limit and the rows available. A limit of 2
    // gives 1 of 1 and 2 of 250; with no profile, all 250 print.
    EXPECT_EQ(UrlSectionRows(&profile, udLinkedURLs, 1), 1);
    EXPECT_EQ(UrlSectionRows(&profile, udLinkedURLs, 250), 2);
    EXPECT_EQ(UrlSectionRows(nullptr, udLinkedURLs, 250), 250);
    // Kinds without a row limit print every row whatever the item says.
    profile.FURLReportPages[2002] = {true, 2002, 1};
    // Meta tags have no row limit, so all 5 rows print even though the item says 1.
    EXPECT_EQ(UrlSectionRows(&profile, udMETATags, 5), 5);
}

TEST_F(UrlReport, ImagePageAndPiesOfFiguresThatAreNoNumbers)
{
    show(imageUrl());
    auto prepared = build();
    bool picture = false;
    for (int p = 0; p < prepared->pageCount(); ++p)
        for (const PreparedItem &item : prepared->page(p).items)
            picture = picture || (item.kind == ItemKind::Picture && prepared->image(item.resource).width() == 40);
    EXPECT_TRUE(picture);

    // "-" and negative figures reach the pies as empty slices and draw.
    show(htmlPage());
    prepared = build();
    int charts = 0;
    QtChartDrawer drawer;
    QImage image(400, 560, QImage::Format_RGB32);
    for (int p = 0; p < prepared->pageCount(); ++p) {
        for (const PreparedItem &item : prepared->page(p).items)
            if (item.kind == ItemKind::Chart) {
                ++charts;
                // The HTML page's "-" and negative figures must reach every chart point as 0 or
                // more.
                for (const ChartPoint &point : prepared->chart(item.resource).series.front().points)
                    EXPECT_GE(point.value, 0) << point.label.toStdString();
            }
        // A painter per page ends before the next page is painted. Each page, charts included, is
        // drawn into a 400×560 image to check that painting completes.
        QPainter painter(&image);
        paintPage(painter, QRectF(0, 0, 400, 560), *prepared, p, &drawer);
    }
    // The HTML page is expected to yield exactly four charts.
    EXPECT_EQ(charts, 4);
}

// Real descriptions run to 300 characters, hrefs longer still: a value that wraps moves
// the card's lines below it down, and no text prints over another text.
TEST_F(UrlReport, LongValuesPushTheLinesBelowThemDown)
{
    TURLDetails d = htmlPage();
    QString description;
    while (description.size() < 300)
        description += QStringLiteral("A long description of the page that wraps. ");
    // The description is cut to exactly 300 characters. The later equality test finds it only if
    // it printed as one whole item.
    description.truncate(300);
    d.metaTags[0][1] = description;
    // Field 3 of an anchor is its href; it becomes "/" plus 400 characters.
    d.aTags[0][3] = QStringLiteral("/") + QString(400, u'h');
    show(d);
    const auto prepared = build();
    bool sawDescription = false;
    for (int p = 0; p < prepared->pageCount(); ++p) {
        std::vector<const PreparedItem *> texts;
        for (const PreparedItem &item : prepared->page(p).items)
            if (item.kind == ItemKind::Text && !item.text.isEmpty() && item.band == BandKind::MasterData)
                texts.push_back(&item);
        for (const PreparedItem *upper : texts) {
            sawDescription = sawDescription || upper->text == description;
            const TextStyle &style = prepared->textStyle(upper->style);
            // The height a text needs is laid out at the item's width less twice the horizontal
            // gap, plus the vertical gap, with the style's wrapping and alignment.
            const double used = layoutText(RichText{upper->text, {}}, style.font, upper->w - 2 * style.gapX,
                                           style.wordWrap, style.hAlign).height + style.gapY;
            for (const PreparedItem *lower : texts) {
                // Only items that start lower than this one (with a 0.01 tolerance) and overlap it
                // horizontally can be printed over.
                if (lower->y <= upper->y + 0.01 || lower->x >= upper->x + upper->w || upper->x >= lower->x + lower->w)
                    continue;
                // A lower item must start no higher than the bottom of the upper item's wrapped
                // text, so that a wrapped value pushes what follows down.
                EXPECT_GE(lower->y + 0.01, upper->y + used)
                    << "page " << p << ": \"" << lower->text.left(40).toStdString() << "\" under \""
                    << upper->text.left(40).toStdString() << "\"";
            }
        }
    }
    // The check above is only meaningful if the long description printed as one item.
    EXPECT_TRUE(sawDescription);
}

} // namespace
