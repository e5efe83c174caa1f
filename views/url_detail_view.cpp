/*
 * Builds and fills the detail pane of one crawled URL: a tree of detail kinds on the left and a
 * stacked pager on the right with one page per kind, where page index equals kind. The pages are
 * built once with named widgets that later code finds by object name through control(). Load runs
 * ReadURLDetails on a worker thread and posts its progress steps and its result back to this
 * object's thread as queued calls. finishLoad joins the thread and then either shows the details
 * or clears the pages. ShowDetails fills labels and edits from DetailFieldTexts, then the editors,
 * lists, word and keyword pagers and charts. The callbacks (UpdateButtons, Switches, OpenLink,
 * ShowInformation, NodeClicksBlocked) are checked before each use, so any of them may be left
 * empty.
 */
#include "views/url_detail_view.h"

#include "views/grid_display.h"
#include "views/source_highlighter.h"
#include "views/view_texts.h"
#include "texts/texts.h"

#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace ovl {
namespace {

// Tree nodes keep their detail kind under kDataObjectRole; rows of the referring and linked URL
// lists keep the related URL's id under kRelatedIdRole.
constexpr int kDataObjectRole = Qt::UserRole + 1;
constexpr int kRelatedIdRole = Qt::UserRole + 2;

// Indexed by kind: the constructor gives pager page i the name at i, so this order must follow the
// kind numbering.
const char *const kPageNames[kURLDetailKindCount] = {
    "pOverview",        "pGeneralLinkInfo",     "pExtendedLinkInfo",       "pMetaTags",
    "pKeywords",        "pHTags",               "pLinkDistribution",       "pReferringfUrls",
    "pLinkedURLs",      "pContent",             "pImageInfo",              "pSocialMedia",
    "pLinkSource",      "pHTMLTagList",         "pCSSTagList",             "pRedirections",
    "pConnectionProtocol", "pDomainInfo",       "pExtendedDomainInfo",     "pDomainStatistic",
    "pExtendedDomainStatistic", "pRobotsTxt",   "pHumansTxt",              "pLinkTags",
    "pATags",           "pIMGTags",             "pMobileTouchIcon",        "pURLSource",
    "pFileInfo",        "pHTagDistribution",    "pContentSourceBalance",   "pContentStatistics",
    "pExtendedMETATagInfo", "pExtendedLinkageInfo"};

// Indexed by step - 1 for steps 1..kDetailProgressMaximum; two consecutive steps share the linked
// URLs text.
const TextId kStepTexts[kDetailProgressMaximum] = {
    TextId::txtBuildingDetailTreeview,           TextId::txtConnectingToTheDatabase,
    TextId::txtLoadingURLData,                   TextId::txtPreparingConnectionData,
    TextId::txtPreparingURLSourceCode,           TextId::txtPreparingImageData,
    TextId::txtPreparingFileData,                TextId::txtPreparingURLContentData,
    TextId::txtPreparingRedirectionData,         TextId::txtPreparingCSSUsageData,
    TextId::txtPreparingHTMLUsageData,           TextId::txtPreparingURLLinkedURLSData,
    TextId::txtPreparingURLLinkedURLSData,       TextId::txtPreparingExtendedMETATagData,
    TextId::txtPreparingHTagDistributionData,    TextId::txtPreparingContentSourceRatioChartData,
    TextId::txtPreparingLinkDistributionChartData, TextId::txtPreparingLinkDistributionData,
    TextId::txtPreparingContentStatisticsData,   TextId::txtPreparingMETAKeywordsData,
    TextId::txtPreparingReferringURLSData,       TextId::txtPreparingReferringURLSDetailsData,
    TextId::txtPreparingURLLinkedURLSDetailsData, TextId::txtPreparingMETATagDetailData,
    TextId::txtPreparingHTagDetailData,          TextId::txtPreparingLinkSourceDetailData,
    TextId::txtPreparingToDoList,                TextId::txtURLDataPreparationDone};

// The word lists of the word pager, in page order: A to Z, digits, other, all.
QString wordListName(int page)
{
    // Pages 0..25 are the letters, so page 0 gives "lvAWords" and page 25 "lvZWords"; any page
    // that is neither a letter, numbers nor other gets the all-words list.
    if (page < 26)
        return QStringLiteral("lv%1Words").arg(QChar(u'A' + page));
    if (page == kWordPageNumbers)
        return QStringLiteral("lvNumbers");
    if (page == kWordPageOther)
        return QStringLiteral("lvOtherWords");
    return QStringLiteral("lvAllWords");
}
// The last word page; loops run from 0 to it inclusive, which makes 29 pages and tabs.
constexpr int kWordPageAll = 28;

// These three arrays share one index: 0 is the URL keyword list with one column, and 1 to 4 are
// the lists of where keywords were found.
const char *const kKeywordLists[5] = {"lvURLKeywords", "lvKeywordsInTitleTag", "lvKeywordsInDescriptionTag",
                                      "lvKeywordsInHTags", "lvKeywordsInContent"};
const char *const kKeywordPages[5] = {"pURLKeywords", "pKeywordsInTitleTag", "pKeywordsInDescriptionTag",
                                      "pKeywordsInHTags", "pKeywordsInContent"};
const TextId kKeywordPageTexts[5] = {TextId::txtKeywords_3, TextId::txtKeywordsInTITLETag,
                                     TextId::txtKeywordsInDESCRIPTIONTag, TextId::txtKeywordsInHTagS,
                                     TextId::txtKeywordsInContent};

// The detail lists whose rows are sorted by a header click; the type of a column
// (1 integer, else text) is its "columnTags" entry.
class SortableItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares by the tree's sort column; a tag of 1 compares whole numbers, where text that is
    // not a number reads as 0, and any other tag compares case-insensitive text. Example: "9" and
    // "10" sort 9 before 10 under tag 1 but "10" before "9" as text. A column beyond the tag list
    // counts as text, and an item outside a tree uses column 0.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const QTreeWidget *tree = treeWidget();
        const int column = tree ? tree->sortColumn() : 0;
        const QVariantList tags = tree ? tree->property("columnTags").toList() : QVariantList();
        const int tag = column < tags.size() ? tags[column].toInt() : 0;
        const QString a = text(column), b = other.text(column);
        if (tag == 1)
            return a.toLongLong() < b.toLongLong();
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }
};

QLabel *valueLabel(QWidget *parent, const QString &name)
{
    // Starts as "-", the same mark ClearPages puts back.
    auto *l = new QLabel(QStringLiteral("-"), parent);
    l->setObjectName(name);
    // Crawled text: never read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    return l;
}

QChartView *pieChart(QWidget *parent, const char *name)
{
    auto *view = new QChartView(parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(260);
    view->chart()->legend()->setAlignment(Qt::AlignRight);
    // Hidden until showCharts gives it a series.
    view->hide();
    return view;
}

} // namespace

QString DetailLoadStepText(int step)
{
    // Outside 1..kDetailProgressMaximum this gives an empty text; step 3, for example, reads
    // kStepTexts[2].
    return step >= 1 && step <= kDetailProgressMaximum ? DetailUIText(kStepTexts[step - 1]) : QString();
}

// --- construction -------------------------------------------------------------------

TURLDetailView::TURLDetailView(QWidget *host, QStackedWidget *pager, QObject *parent)
    : QObject(parent), DetailsPager(pager)
{
    // The tree and the three heading labels are created on the host and moved into the splitter
    // layout below.
    tvDetailsView = new QTreeWidget(host);
    tvDetailsView->setObjectName(QStringLiteral("tvDetailsView"));
    tvDetailsView->setHeaderHidden(true);
    tvDetailsView->setColumnCount(1);
    tvDetailsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvDetailsView->setUniformRowHeights(false);
    tvDetailsView->setMinimumWidth(200);
    lblDetailsViewTitle = new QLabel(host);
    lblDetailsViewTitle->setObjectName(QStringLiteral("lblDetailsViewTitle"));
    lblDetailsViewTitle->setTextFormat(Qt::PlainText);
    QFont big = lblDetailsViewTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lblDetailsViewTitle->setFont(big);
    lblDetailsViewDescription = new QLabel(host);
    lblDetailsViewDescription->setObjectName(QStringLiteral("lblDetailsViewDescription"));
    lblDetailsViewDescription->setTextFormat(Qt::PlainText);
    lblDetailViewURL = new QLabel(host);
    lblDetailViewURL->setObjectName(QStringLiteral("lblDetailViewURL"));
    lblDetailViewURL->setTextFormat(Qt::PlainText);
    lblDetailViewURL->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Tree on the left; lines and pager on the right.
    delete host->layout();
    // A widget holds only one layout, so the host's old one is deleted on the line above, letting
    // this one install itself.
    auto *outer = new QHBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(host);
    split->addWidget(tvDetailsView);
    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    rl->addWidget(lblDetailsViewTitle);
    rl->addWidget(lblDetailsViewDescription);
    rl->addWidget(lblDetailViewURL);
    // The caller's pager moves into the right-hand side, under the title, description and URL.
    pager->setParent(right);
    rl->addWidget(pager, 1);
    split->addWidget(right);
    split->setStretchFactor(1, 4);
    split->setSizes({240, 960});
    outer->addWidget(split);

    // The pager is padded with blank pages up to one per kind, so widget(kind) is valid for every
    // kind; pages it already holds are kept and then renamed.
    while (pager->count() < kURLDetailKindCount)
        pager->addWidget(new QWidget);
    for (int kind = 0; kind < kURLDetailKindCount; ++kind)
        pager->widget(kind)->setObjectName(QLatin1String(kPageNames[kind]));
    // Must come after the padding, since buildPages reaches pages through widget(kind) and looks
    // up their children by name.
    buildPages();

    // Single and double clicks take the same path; Return and Enter reach it through eventFilter.
    auto click = [this](QTreeWidgetItem *item) { tvDetailsViewNodeClick(item); };
    connect(tvDetailsView, &QTreeWidget::itemClicked, this, click);
    connect(tvDetailsView, &QTreeWidget::itemDoubleClicked, this, click);
    tvDetailsView->installEventFilter(this);   // Enter on the focused node
    // Switching a keyword or word tab, or a pager page, asks the owner to refresh its buttons.
    for (QTabWidget *tabs : {KeywordsPager, WordsPager})
        connect(tabs, &QTabWidget::currentChanged, this, [this] {
            if (UpdateButtons)
                UpdateButtons();
        });
    connect(DetailsPager, &QStackedWidget::currentChanged, this, [this] {
        if (UpdateButtons)
            UpdateButtons();
    });
    // Puts the "-" placeholders in and resets the held details before anything is shown.
    ClearPages();
}

TURLDetailView::~TURLDetailView()
{
    // ReadURLDetails polls m_cancel, so the running load can stop early; the join keeps the worker
    // from outliving the members it reads.
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

bool TURLDetailView::eventFilter(QObject *watched, QEvent *e)
{
    // Return and Enter on the tree act like a click on the current node and are consumed; every
    // other event goes on as usual.
    if (watched == tvDetailsView && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            tvDetailsViewNodeClick(tvDetailsView->currentItem());
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

QWidget *TURLDetailView::control(const QString &name) const
{
    // Searches the pages in kind order and returns the first widget with the name, or null; most
    // callers cast the result without checking, so the names they use must exist.
    for (int kind = 0; kind < kURLDetailKindCount; ++kind)
        if (QWidget *w = DetailsPager->widget(kind)->findChild<QWidget *>(name))
            return w;
    return nullptr;
}

void TURLDetailView::buildPages()
{
    // Each group row pairs a caption name with a value name; the captions get their texts
    // elsewhere, while the values come from DetailFieldTexts.
    auto page = [this](int kind) { return DetailsPager->widget(kind); };
    // A group of caption and value rows; a value name starting "ed" is a line field.
    auto group = [this](QWidget *parent, QLayout *into, const char *name,
                        std::initializer_list<std::pair<const char *, const char *>> rows) {
        auto *box = new QGroupBox(parent);
        box->setObjectName(QLatin1String(name));
        auto *grid = new QGridLayout(box);
        int r = 0;
        for (const auto &[caption, value] : rows) {
            auto *c = new QLabel(box);
            c->setObjectName(QLatin1String(caption));
            const QString valueName = QLatin1String(value);
            // A caption without a value heads the rows after it.
            grid->addWidget(c, r, 0, 1, valueName.isEmpty() ? 2 : 1, Qt::AlignTop);
            if (valueName.isEmpty()) {
                QFont bold = c->font();
                bold.setBold(true);
                c->setFont(bold);
            } else if (valueName.startsWith(QLatin1String("ed"))) {
                auto *e = new QLineEdit(box);
                e->setObjectName(valueName);
                e->setReadOnly(true);
                grid->addWidget(e, r, 1);
            } else {
                QLabel *v = valueLabel(box, valueName);
                grid->addWidget(v, r, 1);
            }
            ++r;
        }
        grid->setColumnStretch(1, 1);
        into->addWidget(box);
        return box;
    };
    // Built-in sorting stays off; header clicks sort through ListColumnClick, and the columnTags
    // property is read by SortableItem and by the loop that makes headers clickable.
    auto list = [](QWidget *parent, const char *name, int columns, QVariantList tags = {}) {
        auto *l = new QTreeWidget(parent);
        l->setObjectName(QLatin1String(name));
        l->setColumnCount(columns);
        l->setRootIsDecorated(false);
        l->setAlternatingRowColors(true);
        l->setUniformRowHeights(true);
        l->setSortingEnabled(false);
        l->setProperty("columnTags", tags);
        return l;
    };
    auto pageLayout = [](QWidget *p) {
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(4, 4, 4, 4);
        return l;
    };
    auto listPage = [&](int kind, const char *name, int columns) {
        pageLayout(page(kind))->addWidget(list(page(kind), name, columns));
    };

    // 1: link info.
    {
        QWidget *p = page(udLinkInfo);
        // The link info groups are long, so they scroll as one block and a stretch at the end
        // keeps them at the top.
        auto *scroll = new QScrollArea(p);
        scroll->setWidgetResizable(true);
        auto *inner = new QWidget;
        auto *l = new QVBoxLayout(inner);
        group(inner, l, "gbURLInfo",
              {{"lblURL", "lblURLLinkLabel"}, {"lblLinkTypeText", "lblLinkType"}, {"lblHTTPStatusText", "lblHTTPStatus"},
               {"lblSiteCharSetText", "lblSiteCharSet"}, {"lblSiteRootURLText", "lblSiteRootUrl"},
               {"lblURLLevel", "lblURLLevelText"}, {"lblSiteLocationText", "lblSiteLocation"},
               {"lblSiteFeedText", "lblSiteFeed"}, {"lblURLLength", "lblURLLengthText"},
               {"lblLastUpdatedText", "lblLastUpdated"}, {"lblSiteServerText", "lblSiteServer"}});
        group(inner, l, "gbURLLinkage",
              {{"lblInternalLinksText", "lblInternalLinksCountLinkage"},
               {"lblExternalLinksText", "lblExternalLinksCountLinkage"},
               {"lblReferingLinksText", "lblReferingLinksCountLinkage"}});
        group(inner, l, "gbAnalysis",
              {{"lblSiteRequestDateTimeText", "lblSiteRequestDateTime"},
               {"lblSiteAnalysisTimeText", "lblSiteAnalysisTime"}, {"lblSiteRetryCountText", "lblSiteRetryCount"},
               {"lblAnalysisStatus", "lblAnalysisStatusText"}});
        group(inner, l, "gbPingAndSitemapInfo",
              {{"lblLastPingText", "lblLastPing"}, {"lblLastSitemapText", "lblLastSitemap"}});
        l->addStretch(1);
        scroll->setWidget(inner);
        pageLayout(p)->addWidget(scroll);
    }
    // 2: extended link info.
    {
        QWidget *p = page(udExtendedLinkInfo);
        auto *l = pageLayout(p);
        group(p, l, "gbGeneralTags",
              {{"lblSiteDocTypeText", "edDocType"}, {"lblDocTypeOccurrences", "lblDocTypeOccurrencesCount"},
               {"lblSiteBaseText", "edBaseTag"}, {"lblBaseTagOccurrences", "lblBaseTagOccurrencesCount"},
               {"lblCanonicalURL", "edCanonicalURL"}});
        group(p, l, "gbGeneralStatistics",
              {{"lblStyleTag", "lblStyleTagCount"}, {"lblScriptTag", "lblScriptTagCount"},
               {"lblComments", "lblCommentsCount"}, {"lblCDATA", "lblCDATACount"}, {"lblDTD", "lblDTDCount"},
               {"lblPHP", "lblPHPCount"}, {"lblXML", "lblXMLCount"}, {"lblIMG", "lblIMGCount"},
               {"lblA", "lblACount"}, {"lblLink", "lblLinkCount"}});
        auto *raw = new QGroupBox(p);
        raw->setObjectName(QStringLiteral("gbRAWHeader"));
        memoRawHeader = new QPlainTextEdit(raw);
        memoRawHeader->setObjectName(QStringLiteral("memoRawHeader"));
        memoRawHeader->setReadOnly(true);
        memoRawHeader->setLineWrapMode(QPlainTextEdit::NoWrap);
        (new QVBoxLayout(raw))->addWidget(memoRawHeader);
        l->addWidget(raw, 1);
    }
    // 3, 5, 23, 24, 25: stored tag details.
    listPage(udMETATags, "lvMETATags", 3);
    listPage(udHTags, "lvhTags", 4);
    listPage(udLINKTags, "lvLinkTags", 6);
    listPage(udATags, "lvATags", 9);
    listPage(udIMGTags, "lvIMGTags", 9);
    // The IMG tag list gets its tags after creation: columns 1, 3, 5 and 6 sort as numbers; having
    // tags also makes its header clickable below.
    static_cast<QTreeWidget *>(control(QStringLiteral("lvIMGTags")))
        ->setProperty("columnTags", QVariantList{0, 1, 0, 1, 0, 1, 1, 0, 0});
    // 4: keywords.
    {
        QWidget *p = page(udKeywords);
        auto *l = pageLayout(p);
        group(p, l, "gbKeywordsGeneral",
              {{"lblKeywordsList", "edKeywordsTag"}, {"lblKeywords", "lblKeywordsCount"},
               {"lblKeywordsLength", "lblKeywordsLengthCount"}, {"lblKeywordsTagOcc", "lblKeywordsTagOccCount"},
               {"lblKeywordsInTitleTag", "lblKeywordsInTitleTagCount"},
               {"lblKeywordsInDescriptionTag", "lblKeywordsInDescriptionTagCount"},
               {"lblKeywordsInHTags", "lblKeywordsInHTagsCount"},
               {"lblKeywordsInContent", "lblKeywordsInContentCount"}});
        // Tab texts stay empty until Retranslate sets them.
        KeywordsPager = new QTabWidget(p);
        KeywordsPager->setObjectName(QStringLiteral("KeywordsPager"));
        for (int i = 0; i < 5; ++i) {
            auto *tab = new QWidget;
            tab->setObjectName(QLatin1String(kKeywordPages[i]));
            auto *tl = new QVBoxLayout(tab);
            tl->setContentsMargins(0, 0, 0, 0);
            // The URL keyword list has one text column; the other four have a word column and a
            // count column that sorts as a number.
            tl->addWidget(list(tab, kKeywordLists[i], i == 0 ? 1 : 2, i == 0 ? QVariantList{0} : QVariantList{0, 1}));
            KeywordsPager->addTab(tab, QString());
        }
        l->addWidget(KeywordsPager, 1);
    }
    // 6: link distribution.
    {
        QWidget *p = page(udLinkDistribution);
        auto *l = pageLayout(p);
        group(p, l, "gbLinkDistribution",
              {{"lblInternalLinks", "lblInternalLinksCount"}, {"lblExternalLinks", "lblExternalLinksCount"}});
        l->addWidget(pieChart(p, "ChartLinkDistribution"), 1);
    }
    // 7, 8: referring and linked URLs.
    listPage(udReferringURLs, "lvParentURLs", 8);
    listPage(udLinkedURLs, "lvLinkedSites", 8);
    // 9, 27: content and source.
    for (int kind : {int(udContent), int(udSourceCode)}) {
        auto *editor = new QPlainTextEdit(page(kind));
        editor->setObjectName(kind == udContent ? QStringLiteral("memoContent") : QStringLiteral("SourceEditor"));
        editor->setReadOnly(true);
        // The family name is only a request; the TypeWriter hint picks a fixed-width font where it
        // is not found.
        QFont mono(QStringLiteral("Monospace"));
        mono.setStyleHint(QFont::TypeWriter);
        editor->setFont(mono);
        pageLayout(page(kind))->addWidget(editor);
        (kind == udContent ? memoContent : SourceEditor) = editor;
    }
    // Only the source highlighter is kept, since ShowDetails sets its language for each URL; the
    // content highlighter is never told a language here.
    sourceHighlighter = new TSourceHighlighter(SourceEditor->document());
    new TSourceHighlighter(memoContent->document());
    // 10: picture.
    {
        QWidget *p = page(udImageInfo);
        auto *l = pageLayout(p);
        group(p, l, "gbImageData",
              {{"lblImageURL", "lblImageURLText"}, {"lblImageURLWidth", "lblImageURLWidthText"},
               {"lblImageURLHeight", "lblImageURLHeightText"}, {"lblImageURLColorDepth", "lblImageURLColorDepthText"},
               {"lblImageURLMimeType", "lblImageURLMimeTypeText"}, {"lblImageURLFileType", "lblImageURLFileTypeText"}});
        auto *scroll = new QScrollArea(p);
        // The picture label sits in a scroll area that resizes it, so a large image is centred
        // when small and scrolls when large.
        imgDetailView = new QLabel;
        imgDetailView->setObjectName(QStringLiteral("imgDetailView"));
        imgDetailView->setAlignment(Qt::AlignCenter);
        scroll->setWidget(imgDetailView);
        scroll->setWidgetResizable(true);
        l->addWidget(scroll, 1);
    }
    // 11: shares.
    {
        QWidget *p = page(udSocialMedia);
        auto *l = pageLayout(p);
        group(p, l, "gbSocialMedia",
              {{"lblPInterest", "lblPInterestCount"}, {"lblLinkedIn", "lblLinkedInCount"},
               {"lblGPlus", "lblGPlusCount"}});
        l->addWidget(pieChart(p, "ChartSocialMedia"), 1);
    }
    // 13, 14, 15, 16: tag use, redirections, connection log.
    listPage(udHTMLTagList, "lvHTMLTagUsage", 2);
    listPage(udCSSTagList, "lvCSSTagUsage", 2);
    listPage(udRedirections, "lvRedirects", 3);
    listPage(udConnectionProtocol, "lvConnecionStatusProtocol", 1);
    // 29: H tag distribution.
    {
        QWidget *p = page(udHTagDistribution);
        auto *l = pageLayout(p);
        group(p, l, "gbHTagDistribution",
              {{"lblH0Tags", "lblH0TagsCount"}, {"lblH1Tags", "lblH1TagsCount"}, {"lblH2Tags", "lblH2TagsCount"},
               {"lblH3Tags", "lblH3TagsCount"}, {"lblH4Tags", "lblH4TagsCount"}, {"lblH5Tags", "lblH5TagsCount"},
               {"lblH6Tags", "lblH6TagsCount"}});
        l->addWidget(pieChart(p, "ChartTagDistribution"), 1);
    }
    // 30: content and source sizes.
    {
        QWidget *p = page(udContentSourceRatio);
        auto *l = pageLayout(p);
        group(p, l, "gbContentSourceDIstribution",
              {{"lblCompSize", "lblCompSizeCount"}, {"lblSourceCodeSize", "lblSourceCodeSizeCount"},
               {"lblContentSize", "lblContentSizeCount"}, {"lblCleanedContentSize", "lblCleanedContentSizeCount"},
               {"lblContentSourceRatio", "lblContentSourceRatioValue"}});
        l->addWidget(pieChart(p, "ChartContentBalance"), 1);
    }
    // 31: content statistics and the word pager.
    {
        QWidget *p = page(udContentStatistics);
        auto *l = pageLayout(p);
        group(p, l, "gbCOntentStatisticsGeneral",
              {{"lblContentChars", "lblContentCharsCount"}, {"lblContentWords", "lblContentWordsCount"},
               {"lblContentDifferentWords", "lblContentDifferentWordsCount"}});
        WordsPager = new QTabWidget(p);
        WordsPager->setObjectName(QStringLiteral("WordsPager"));
        WordsPager->setUsesScrollButtons(true);
        // One tab per word page: A to Z, numbers, other and all, each holding a two-column list
        // whose count column sorts as a number.
        for (int i = 0; i <= kWordPageAll; ++i) {
            auto *tab = new QWidget;
            tab->setObjectName(i < 26 ? QStringLiteral("p%1Words").arg(QChar(u'A' + i))
                               : i == kWordPageNumbers ? QStringLiteral("pNumbers")
                               : i == kWordPageOther  ? QStringLiteral("pOther")
                                                      : QStringLiteral("pAllWords"));
            auto *tl = new QVBoxLayout(tab);
            tl->setContentsMargins(0, 0, 0, 0);
            // The Latin-1 buffer lives only until the end of this statement, and list() copies the
            // name into the object name within it.
            tl->addWidget(list(tab, wordListName(i).toLatin1().constData(), 2, {0, 1}));
            WordsPager->addTab(tab, QString());
        }
        l->addWidget(WordsPager, 1);
    }
    // 32: extended META information.
    {
        QWidget *p = page(udExtendedMETATagInformation);
        auto *l = pageLayout(p);
        group(p, l, "gbMETAAnalysis",
              {{"lblSiteTitleTagText", "edTitleTag"},
               {"lblSiteTitleTagOccurrencies", "lblSiteTitleTagOccurrenciesCount"},
               {"lblSiteTitleTagLength", "lblSiteTitleTagLengthCount"},
               {"lblSiteDescriptionTagText", "edDescriptionTag"},
               {"lblSiteDescriptionTagOccurrencies", "lblSiteDescriptionTagOccurrenciesCount"},
               {"lblSiteDescriptionTagLength", "lblSiteDescriptionTagLengthCount"},
               {"lblSiteKeywordsTagText", ""},
               {"lblSiteKeywordsTagOccurrencies", "lblSiteKeywordsTagOccurrenciesCount"},
               {"lblSiteKeywordsTagCount", "lblSiteKeywordsTagCountText"},
               {"lblSiteKeywordsTagLength", "lblSiteKeywordsTagLengthCount"}});
        group(p, l, "gbOtherMETAags",
              {{"lblAlternateTag", "edAlternate"}, {"lblRobots", "edRobots"}, {"lblRefresh", "edRefresh"},
               {"lblExpires", "edExpires"}, {"lblRevisit", "edRevisit"}, {"lblAbstract", "edAbstract"},
               {"lblGoogleBot", "edGoogleBot"}});
        l->addStretch(1);
    }

    // The anchors open only web addresses.
    for (const char *name : {"lblURLLinkLabel", "lblSiteRootUrl", "lblImageURLText"}) {
        // These three values hold links, so they are rich text; opening is left to the slot, and
        // ClearPages resets them by name because they are not plain text.
        auto *anchor = static_cast<QLabel *>(control(QLatin1String(name)));
        anchor->setTextFormat(Qt::RichText);
        anchor->setTextInteractionFlags(Qt::TextBrowserInteraction);
        anchor->setOpenExternalLinks(false);
        connect(anchor, &QLabel::linkActivated, this, [this](const QString &link) {
            const QString scheme = QUrl(link).scheme().toLower();
            // Only http and https links reach OpenLink; a file: or javascript: link, for example,
            // does nothing.
            if (OpenLink && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
                OpenLink(link);
        });
    }
    // Header clicks sort the keyword, word and tag lists.
    for (QTreeWidget *l : onPages<QTreeWidget>()) {
        // Lists that have column tags, plus lvLinkTags and lvATags, get clickable headers; lists
        // built with no tags, such as lvRedirects, keep fixed order.
        if (l->property("columnTags").toList().isEmpty() && l->objectName() != QLatin1String("lvLinkTags") &&
            l->objectName() != QLatin1String("lvATags"))
            continue;
        l->header()->setSectionsClickable(true);
        l->header()->setSortIndicatorShown(true);
        connect(l->header(), &QHeaderView::sectionClicked, this, [this, l](int c) { ListColumnClick(l, c); });
    }
}

// --- the tree -----------------------------------------------------------------------

void TURLDetailView::BuildDetailViewTree(TDetailViewMode mode)
{
    // Repaints are held off while the nodes are rebuilt; each node stores only its kind, and its
    // title is the node's text.
    tvDetailsView->setUpdatesEnabled(false);
    tvDetailsView->clear();
    tvDetailsView->setColumnCount(1);
    for (int kind : DetailKindsOfMode(mode)) {
        TDetailViewDataObject o;
        o.ViewLayout = 0;
        o.ID = kind;
        o.Title = GetStringFromID(kind, vtmDetailTitle, nullptr);
        o.Description = kind == udLINKTags || kind == udATags || kind == udIMGTags
                            ? DetailUIText(TextId::txtExtendedLinkListSourceCodeOfTheSelectedU)
                            : GetStringFromID(kind, vtmDetailDescription, nullptr);
        auto *item = new QTreeWidgetItem(tvDetailsView, {o.Title});
        item->setData(0, kDataObjectRole, kind);
    }
    tvDetailsView->expandAll();
    tvDetailsView->setUpdatesEnabled(true);
    UpdateNodeColours();
    // The first node becomes current and its title and description are shown; with no nodes, the
    // labels clear and CurrentDetailsView becomes -1.
    if (QTreeWidgetItem *first = tvDetailsView->topLevelItem(0)) {
        tvDetailsView->setCurrentItem(first);
        tvDetailsView->scrollToItem(first);
        const int kind = first->data(0, kDataObjectRole).toInt();
        DetailsPager->setCurrentIndex(0);
        lblDetailsViewTitle->setText(GetStringFromID(kind, vtmDetailTitle, nullptr));
        lblDetailsViewDescription->setText(GetStringFromID(kind, vtmDetailDescription, nullptr));
        CurrentDetailsView = kind;
    } else {
        DetailsPager->setCurrentIndex(0);
        lblDetailsViewTitle->clear();
        lblDetailsViewDescription->clear();
        CurrentDetailsView = -1;
    }
}

void TURLDetailView::UpdateNodeColours()
{
    // With no Switches callback, default switches are used.
    const TDetailSwitches s = Switches ? Switches() : TDetailSwitches{};
    for (int i = 0; i < tvDetailsView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tvDetailsView->topLevelItem(i);
        const int kind = item->data(0, kDataObjectRole).toInt();
        // Kinds without data under the current switches are drawn in a fixed colour; the others
        // keep the default brush.
        item->setForeground(0, DetailKindHasData(kind, s) ? QBrush() : QBrush(colourFromBGR(0x000000D5)));
    }
}

void TURLDetailView::tvDetailsViewNodeClick(QTreeWidgetItem *node)
{
    // While the owner blocks clicks, nothing changes, not even the buttons.
    if (NodeClicksBlocked && NodeClicksBlocked())
        return;
    // A node without a kind, or no node, only refreshes the buttons.
    if (!node || !node->data(0, kDataObjectRole).isValid()) {
        if (UpdateButtons)
            UpdateButtons();
        return;
    }
    const int kind = node->data(0, kDataObjectRole).toInt();
    const TDetailSwitches s = Switches ? Switches() : TDetailSwitches{};
    if (!DetailKindHasData(kind, s)) {
        // Five kinds explain why they have no data; a click on any other kind without data is
        // ignored silently.
        static const std::pair<int, TextId> messages[] = {
            {udMETATags, TextId::txtTheNeededDataToUseThisAnalysisViewIsNotC_2},
            {udHTags, TextId::txtTheNeededDataToUseThisAnalysisViewIsNotC_3},
            {udLINKTags, TextId::txtTheNeededDataToUseThisAnalysisViewIsNotC},
            {udATags, TextId::txtTheNeededDataToUseThisAnalysisViewIsNotC_4},
            {udIMGTags, TextId::txtTheNeededDataToUseThisAnalysisViewIsNotC_5}};
        for (const auto &[k, text] : messages)
            if (k == kind && ShowInformation)
                ShowInformation(DetailUIText(text));
        return;
    }
    // A click on the kind already shown does nothing, unless the pager is showing the report page,
    // when the kind's page is brought back.
    if (kind == CurrentDetailsView && DetailsPager->currentWidget() != pURLReportView)
        return;
    lblDetailsViewTitle->setText(GetStringFromID(kind, vtmDetailTitle, nullptr));
    lblDetailsViewDescription->setText(GetStringFromID(kind, vtmDetailDescription, nullptr));
    DetailsPager->setCurrentIndex(kind);
    CurrentDetailsView = kind;
    if (UpdateButtons)
        UpdateButtons();
}

void TURLDetailView::ShowFirstKind()
{
    // Reset first, so an empty tree leaves no kind current.
    CurrentDetailsView = -1;
    QTreeWidgetItem *first = tvDetailsView->topLevelItem(0);
    if (!first || !first->data(0, kDataObjectRole).isValid())
        return;
    const int kind = first->data(0, kDataObjectRole).toInt();
    // Unlike BuildDetailViewTree, this turns the pager to the first kind's own page.
    DetailsPager->setCurrentIndex(kind);
    lblDetailsViewTitle->setText(GetStringFromID(kind, vtmDetailTitle, nullptr));
    lblDetailsViewDescription->setText(GetStringFromID(kind, vtmDetailDescription, nullptr));
    CurrentDetailsView = kind;
    tvDetailsView->setCurrentItem(first);
}

void TURLDetailView::Retranslate()
{
    for (int i = 0; i < tvDetailsView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tvDetailsView->topLevelItem(i);
        // Node titles are read again from the kind each node stores.
        item->setText(0, GetStringFromID(item->data(0, kDataObjectRole).toInt(), vtmDetailTitle, nullptr));
    }
    if (CurrentDetailsView >= 0) {
        lblDetailsViewTitle->setText(GetStringFromID(CurrentDetailsView, vtmDetailTitle, nullptr));
        lblDetailsViewDescription->setText(GetStringFromID(CurrentDetailsView, vtmDetailDescription, nullptr));
    }
    for (int i = 0; i < 5; ++i)
        KeywordsPager->setTabText(i, DetailUIText(kKeywordPageTexts[i]));
    for (int i = 0; i <= kWordPageAll; ++i)
        WordsPager->setTabText(i, i < 26                   ? QString(QChar(u'A' + i))
                                  : i == kWordPageNumbers ? QStringLiteral("0..9")
                                  : i == kWordPageOther   ? DetailUIText(TextId::txtOtherWords)
                                                          : DetailUIText(TextId::txtAllWords));
    // Values with words in them (units, yes and no, states) follow as well.
    if (m_details.found) {
        applyFieldTexts();
        showCharts();
    }
}

// --- the pages ----------------------------------------------------------------------

void TURLDetailView::ClearPages()
{
    // Resetting the details also stops Retranslate from writing an earlier URL's values back.
    m_details = TURLDetails{};
    for (QLabel *l : onPages<QLabel>()) {
        const QString name = l->objectName();
        // Values, not captions: captions come from the text table.
        if (l->textFormat() == Qt::PlainText || name == QLatin1String("lblURLLinkLabel") ||
            name == QLatin1String("lblSiteRootUrl") || name == QLatin1String("lblImageURLText"))
            l->setText(QStringLiteral("-"));
    }
    for (QLineEdit *e : onPages<QLineEdit>())
        e->clear();
    for (QTreeWidget *l : onPages<QTreeWidget>())
        l->clear();
    for (QPlainTextEdit *e : {SourceEditor, memoContent, memoRawHeader})
        e->clear();
    imgDetailView->clear();
    for (QChartView *c : onPages<QChartView>()) {
        c->chart()->removeAllSeries();
        c->chart()->setTitle(QString());
        c->hide();
    }
    // Every tab is shown again; ShowDetails hides the empty ones after filling.
    for (int i = 0; i <= kWordPageAll; ++i)
        WordsPager->setTabVisible(i, true);
    for (int i = 0; i < 5; ++i)
        KeywordsPager->setTabVisible(i, true);
    tempSourceCodeSizeCount = tempContentSizeCount = 0;
}

void TURLDetailView::fillList(const char *name, const std::vector<QStringList> &rows)
{
    // The name must belong to a QTreeWidget on a page, since the result is cast and used without a
    // check.
    auto *list = static_cast<QTreeWidget *>(control(QLatin1String(name)));
    list->clear();
    // The rows are added in one call, in the vector's order, and the columns are sized only when
    // rows exist.
    QList<QTreeWidgetItem *> items;
    for (const QStringList &r : rows)
        items << new SortableItem(r);
    list->addTopLevelItems(items);
    if (!items.isEmpty())
        for (int c = 0; c < list->columnCount(); ++c)
            list->resizeColumnToContents(c);
}

void TURLDetailView::sortAndSize(QTreeWidget *list)
{
    // Uses the shared ColumnToSort and SortDir that ShowDetails sets before calling it.
    list->sortItems(ColumnToSort, SortDir == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    for (int c = 0; c < list->columnCount(); ++c)
        list->resizeColumnToContents(c);
}

void TURLDetailView::ListColumnClick(QTreeWidget *list, int column)
{
    ColumnToSort = column;
    // The same column clicked again flips the direction; a new column starts ascending. Example:
    // column 1 gives ascending, column 1 again descending, then column 0 ascending. LastSorted is
    // shared by all lists, so a click on column 1 of another list also flips.
    SortDir = column == LastSorted ? 1 - SortDir : 0;
    LastSorted = ColumnToSort;
    // While rows are being added, the click only records the order.
    if (!AddingInProgress)
        list->sortItems(ColumnToSort, SortDir == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TURLDetailView::applyFieldTexts()
{
    // Each entry maps a widget name to its text; the type of the named widget decides how it is
    // set, and names that find no label, line edit or text edit are skipped.
    const QHash<QString, QString> fields = DetailFieldTexts(m_details, m_analyseURL);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        QWidget *w = control(it.key());
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(it.value());
        else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(it.value());
            // Cursor at 0 shows the start of a value longer than the field.
            e->setCursorPosition(0);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setPlainText(it.value());
    }
}

void TURLDetailView::ShowDetails(const TURLDetails &d, const QString &analyseURL)
{
    // Clearing first drops everything of the previous URL, and since it resets m_details, the new
    // details are stored after it.
    ClearPages();
    m_details = d;
    m_analyseURL = analyseURL;
    applyFieldTexts();
    // These sizes fall back to 0 when the details lack them.
    tempSourceCodeSizeCount = d.number("SRCSIZE", 0);
    tempContentSizeCount = d.number("CONTSIZE", 0);

    // Source and content, highlighted by the address's file type.
    sourceHighlighter->setLanguage(SourceLanguageForURL(d.requestedURL));
    for (const auto &[editor, column] : {std::pair{SourceEditor, "URLSOURCE"}, std::pair{memoContent, "URLCONTENT"}}) {
        const QString text = d.text(column);
        // Wrapping a line of a megabyte (a page written as one line, markup nested
        // deeply) lays it out again for every width and blocks the window for
        // seconds; such a line is shown unwrapped, with a horizontal scroll bar.
        editor->setLineWrapMode(HoldsLongLine(text, TSourceHighlighter::kLongLine) ? QPlainTextEdit::NoWrap
                                                                                  : QPlainTextEdit::WidgetWidth);
        editor->setPlainText(text);
    }
    // Without a loaded picture, the label stays as ClearPages left it.
    if (d.picture.loaded)
        imgDetailView->setPixmap(QPixmap::fromImage(d.picture.image));

    std::vector<QStringList> log;
    // Each log entry is one single-column row.
    for (const QString &entry : d.connectionLog)
        log.push_back({entry});
    fillList("lvConnecionStatusProtocol", log);
    fillList("lvRedirects", d.redirects);
    fillList("lvCSSTagUsage", d.cssTags);
    fillList("lvHTMLTagUsage", d.htmlTags);
    for (const char *name : {"lvCSSTagUsage", "lvHTMLTagUsage"}) {
        auto *list = static_cast<QTreeWidget *>(control(QLatin1String(name)));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setTextAlignment(1, Qt::AlignCenter);
    }
    // Row i gets the id of related URL i; this holds only because fillList adds the rows in vector
    // order and nothing sorts them in between.
    for (const auto &[name, related] : {std::pair{"lvParentURLs", &d.referringURLs},
                                        std::pair{"lvLinkedSites", &d.linkedURLs}}) {
        std::vector<QStringList> rows;
        for (const TRelatedURL &r : *related)
            rows.push_back(r.columns);
        fillList(name, rows);
        auto *list = static_cast<QTreeWidget *>(control(QLatin1String(name)));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setData(0, kRelatedIdRole, related->at(size_t(i)).id);
    }
    fillList("lvMETATags", d.metaTags);
    fillList("lvhTags", d.hTags);
    fillList("lvLinkTags", d.linkTags);
    fillList("lvATags", d.aTags);
    fillList("lvIMGTags", d.imgTags);

    // Words, by the first character, sorted by count, highest first.
    WordsPager->setCurrentIndex(0);
    // With no words, the sort state is left as it was and the word lists stay empty.
    if (!d.words.empty()) {
        AddingInProgress = true;
        // Column 1 descending, so sortAndSize puts the highest count first.
        ColumnToSort = 1;
        SortDir = 1;
        std::vector<std::vector<TWordCount>> pages(kWordPageAll + 1);
        for (const TWordCount &w : d.words) {
            pages[kWordPageAll].push_back(w);
            // Each word goes both to the all page and to the page for its first character;
            // WordPageOf must return 0..28, as its result indexes the vector unchecked.
            pages[size_t(WordPageOf(w.word))].push_back(w);
        }
        AddingInProgress = false;
        for (int i = 0; i <= kWordPageAll; ++i) {
            auto *list = static_cast<QTreeWidget *>(control(wordListName(i)));
            fillWordList(list, pages[size_t(i)]);
            // Pages with no words lose their tab.
            WordsPager->setTabVisible(i, list->topLevelItemCount() > 0);
            if (list->topLevelItemCount() > 0)
                sortAndSize(list);
        }
    }

    // Keywords: the tag's own order first, then where they were found.
    KeywordsPager->setCurrentIndex(0);
    AddingInProgress = true;
    std::vector<QStringList> keywordRows;
    for (const QString &k : d.urlKeywords)
        keywordRows.push_back({k});
    // The URL keyword list keeps the tag's own order: it is never sorted, and its tab always stays
    // visible.
    fillList("lvURLKeywords", keywordRows);
    const std::vector<TWordCount> *found[4] = {&d.keywordsInTitle, &d.keywordsInDescription, &d.keywordsInHTags,
                                               &d.keywordsInContent};
    for (int i = 0; i < 4; ++i)
        fillWordList(static_cast<QTreeWidget *>(control(QLatin1String(kKeywordLists[i + 1]))), *found[i]);
    AddingInProgress = false;
    // The four found-in lists are sorted with whatever ColumnToSort and SortDir hold now: count
    // descending after a word load, or the last header click when the URL had no words.
    for (int i = 1; i < 5; ++i) {
        auto *list = static_cast<QTreeWidget *>(control(QLatin1String(kKeywordLists[i])));
        KeywordsPager->setTabVisible(i, list->topLevelItemCount() > 0);
        if (list->topLevelItemCount() > 0)
            sortAndSize(list);
    }
    // Charts come last, once m_details holds this URL.
    showCharts();
}

void TURLDetailView::fillWordList(QTreeWidget *list, const std::vector<TWordCount> &words)
{
    list->clear();
    QList<QTreeWidgetItem *> items;
    for (const TWordCount &w : words)
        items << new SortableItem(QStringList{w.word, w.count});
    list->addTopLevelItems(items);
}

void TURLDetailView::showCharts()
{
    // DetailCharts decides for each chart whether it shows; a hidden one still has its old series
    // removed and its title set.
    for (const TDetailChart &c : DetailCharts(m_details)) {
        auto *view = qobject_cast<QChartView *>(control(QLatin1String(c.name)));
        QChart *chart = view->chart();
        chart->removeAllSeries();
        chart->setTitle(DetailUIText(c.title));
        if (!c.visible) {
            view->hide();
            continue;
        }
        // removeAllSeries above deletes the chart's old series, so a fresh series is built on each
        // call.
        auto *series = new QPieSeries;
        qint64 total = 0;
        // Negative values count as 0 in the total and in the slice size, though the label shows
        // the value as given.
        for (const TDetailChartPoint &p : c.points)
            total += std::max<qint64>(p.value, 0);
        for (const TDetailChartPoint &p : c.points) {
            // Example: values 30 and 10 make shares of 75.0 and 25.0; a total of 0 gives every
            // slice 0.0.
            const double share = total > 0 ? 100.0 * double(std::max<qint64>(p.value, 0)) / double(total) : 0.0;
            QPieSlice *slice = series->append(DetailUIText(p.label), double(std::max<qint64>(p.value, 0)));
            slice->setColor(colourFromBGR(p.bgr));
            slice->setLabel(QStringLiteral("%1 %2 (%3%)")
                                .arg(QLocale().toString(p.value), DetailUIText(p.label), QLocale().toString(share, 'f', 1)));
            slice->setLabelVisible(true);
        }
        chart->addSeries(series);
        chart->legend()->setAlignment(Qt::AlignRight);
        view->show();
    }
}

// --- loading ------------------------------------------------------------------------

bool TURLDetailView::Load(const TURLDetailsRequest &request, const QString &analyseURL)
{
    // Refuses while a worker thread is still joinable, meaning a load is running or its finish has
    // not been handled yet; the caller should wait for loadFinished.
    if (m_worker.joinable())
        return false;
    m_cancel = false;
    m_analyseURL = analyseURL;
    // The request is copied into the thread; progress steps come back as queued calls, so
    // loadProgress is emitted on this object's thread.
    m_worker = std::thread([this, request] {
        TURLDetails result;
        QString error;
        try {
            result = ReadURLDetails(request, &m_cancel, [this](int step) {
                QMetaObject::invokeMethod(this, [this, step] { emit loadProgress(step); }, Qt::QueuedConnection);
            });
        } catch (const db::DbError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        // Delivered only while this object lives; the destructor joins this thread.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result), error] { finishLoad(result, error); }, Qt::QueuedConnection);
    });
    return true;
}

void TURLDetailView::finishLoad(const TURLDetails &details, const QString &error)
{
    // By now the worker has posted this call and is ending, so joining clears it and lets the next
    // Load start.
    if (m_worker.joinable())
        m_worker.join();
    // An error comes before cancelling, which comes before not found: with both an error and a
    // cancel, the outcome is Failed.
    LoadOutcome outcome = LoadOutcome::Shown;
    if (!error.isEmpty())
        outcome = LoadOutcome::Failed;
    else if (m_cancel || details.cancelled)
        outcome = LoadOutcome::Cancelled;
    else if (!details.found)
        outcome = LoadOutcome::NotFound;
    // Nothing of an earlier URL stays when this one is not shown.
    if (outcome == LoadOutcome::Shown)
        ShowDetails(details, m_analyseURL);
    else
        ClearPages();
    emit loadFinished(outcome, error);
}

} // namespace ovl
