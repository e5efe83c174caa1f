/*
 * Builds five analysis pages once and fills one of them on request from the first row of the
 * crawl's DomainTable. The constructor makes every page under a parentless host widget, indexed in
 * m_pages by layout number, then sets captions through retranslate() and empties everything
 * through clearPages(). showView() passes a view id to one show method. Each method reads its row
 * through firstRow(), which runs in a read-only transaction of its own, then either fills and
 * shows a panel or shows the page's no-data label. Caption and value labels are reached by object
 * name through label().
 */
#include "views/special_pages.h"

#include "platform/db/database.h"
#include "texts/texts.h"
#include "views/info_panels.h"
#include "views/server_map.h"
#include "views/view_texts.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>
#include <optional>

namespace ovl {
namespace {

// Indexes into m_pages, and the layout numbers content() accepts; slots 1 to 4 and 8 stay null.
constexpr int kSitemaps = 0, kText = 5, kGeo = 6, kServer = 7, kIcon = 9;
// Stands between the items of the SITEMAPLIST and SITEMAPCONTENTLIST columns; the n-th content
// belongs to the n-th address.
const QString kSitemapSeparator = QStringLiteral("#|SMS|#");
// Sitemaps longer than this are shown without colours: highlighting runs over the
// whole document on the window's thread.
constexpr qsizetype kHighlightLimit = 2 * 1024 * 1024;

// Makes a page's no-data label: centred, wrapped and stretching to fill the page. It stays hidden
// until showNoItems() sets its text and shows it, and clearPages() hides it again.
QLabel *noItemsLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(15);
    l->setFont(f);
    l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    l->hide();
    return l;
}

void showNoItems(QLabel *label)
{
    label->setText(textByName(QStringLiteral("txtThereIsNoDataToDisplayForThisAnalysisCat")));
    label->show();
}

// The first row of a statement by upper-case field name; none without a row.
using DomainRow = QHash<QString, QVariant>;
// Returns the first row of `sql`, keyed by upper-cased field name so that text() finds a column
// whatever case the database reports. The transaction is read-only with a lock timeout of 0. Only
// the first row is fetched, and the query is closed before the commit.
std::optional<DomainRow> firstRow(db::Connection &connection, const QString &sql)
{
    db::TransactionOptions options;
    options.readOnly = true;
    options.lockTimeout = 0;
    db::Transaction transaction(connection, options);
    db::Query query(connection, sql);
    query.execute(transaction);
    if (!query.next())
        return std::nullopt;
    DomainRow row;
    for (int i = 0; i < query.fieldCount(); ++i)
        row.insert(query.fieldName(i).toUpper(), query.value(i));
    query.close();
    transaction.commit();
    return row;
}

// A column missing from the row gives an empty string, because the invalid QVariant converts to
// one. The name is upper-cased to match firstRow()'s keys.
QString text(const DomainRow &row, const QString &column) { return row.value(column.toUpper()).toString(); }
QString text(const DomainRow &row, const char *column) { return text(row, QLatin1String(column)); }

// Colours for XML: comments, tags with their attribute names, and quoted values.
class XmlHighlighter : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    // Colours one line in three passes. Tag names and the brackets that close tags come first,
    // then attribute names and quoted values inside each opening tag. Comments come last, so
    // within a comment their colour overrides whatever the tag rules set.
    void highlightBlock(const QString &line) override
    {
        static const QRegularExpression tag(QStringLiteral("</?[A-Za-z_:?!][^\\s>/]*|/?>|\\?>"));
        static const QRegularExpression attribute(QStringLiteral("\\b[A-Za-z_:][-\\w:.]*(?=\\s*=)"));
        static const QRegularExpression value(QStringLiteral("\"[^\"]*\"|'[^']*'"));
        QTextCharFormat tagFormat, attributeFormat, valueFormat, commentFormat;
        tagFormat.setForeground(QColor(0x00, 0x00, 0x80));
        tagFormat.setFontWeight(QFont::Bold);
        attributeFormat.setForeground(QColor(0x80, 0x00, 0x00));
        valueFormat.setForeground(QColor(0x00, 0x60, 0x00));
        commentFormat.setForeground(QColor(0x80, 0x80, 0x80));
        commentFormat.setFontItalic(true);

        // Inside a tag: attribute names and values between its angle brackets.
        for (auto m = tag.globalMatch(line); m.hasNext();) {
            const auto t = m.next();
            setFormat(int(t.capturedStart()), int(t.capturedLength()), tagFormat);
            // Only a match starting with '<' opens a tag. Its attributes are looked for up to the
            // next '>' on this line, or to the line's end when the tag goes on to the next line.
            if (t.captured().startsWith(QLatin1Char('<'))) {
                const qsizetype end = line.indexOf(QLatin1Char('>'), t.capturedEnd());
                const QString inner = line.mid(t.capturedEnd(), end < 0 ? -1 : end - t.capturedEnd());
                for (auto a = attribute.globalMatch(inner); a.hasNext();) {
                    const auto am = a.next();
                    // Matches are found in `inner`, so their offsets are shifted by the tag name's
                    // end to address the whole line.
                    setFormat(int(t.capturedEnd() + am.capturedStart()), int(am.capturedLength()), attributeFormat);
                }
                // Values are coloured after attribute names, so a quoted value containing text
                // like name= keeps the value colour.
                for (auto v = value.globalMatch(inner); v.hasNext();) {
                    const auto vm = v.next();
                    setFormat(int(t.capturedEnd() + vm.capturedStart()), int(vm.capturedLength()), valueFormat);
                }
            }
        }
        // Comments, also across lines.
        setCurrentBlockState(0);
        // Block state 1 means the line ends inside an open comment, so the next line starts in
        // that comment at column 0; the first block has state -1. Example: "a <!-- b" is coloured
        // from 2 to the end and sets 1. On the next line, "c --> d", the first five characters are
        // coloured, then the search for another "<!--" resumes after them.
        qsizetype start = previousBlockState() == 1 ? 0 : line.indexOf(QLatin1String("<!--"));
        while (start >= 0) {
            const qsizetype end = line.indexOf(QLatin1String("-->"), start);
            if (end < 0) {
                setFormat(int(start), int(line.size() - start), commentFormat);
                setCurrentBlockState(1);
                break;
            }
            setFormat(int(start), int(end + 3 - start), commentFormat);
            start = line.indexOf(QLatin1String("<!--"), end + 3);
        }
    }
};

// A page or panel with a vertical layout. The sitemap, GEO IP and server pages pass margin 0 and
// leave the margins to the panel inside them.
QWidget *page(QWidget *host, int margin = 8)
{
    auto *w = new QWidget(host);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(margin, margin, margin, margin);
    return w;
}

// A group box with the panel rows of the group as a form of caption and value labels.
QGroupBox *panelGroup(const QString &groupName, QWidget *parent)
{
    // Only rows whose group equals groupName go into this box. The name also becomes the box's
    // object name, which retranslate() uses to find its caption. Value labels start at "-" and
    // show plain text, so a stored value is never rendered as markup; the mouse can select it.
    auto *box = new QGroupBox(parent);
    box->setObjectName(groupName);
    auto *form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignLeft);
    for (const InfoPanelRow &r : infoPanelRows())
        if (r.group == groupName) {
            auto *caption = new QLabel(box);
            caption->setObjectName(r.captionLabel);
            auto *value = new QLabel(QStringLiteral("-"), box);
            value->setObjectName(r.valueLabel);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            value->setTextFormat(Qt::PlainText);
            value->setWordWrap(true);
            form->addRow(caption, value);
        }
    return box;
}

} // namespace

// These are exactly the ids showView() handles; any other id gives false.
bool isSpecialPageView(int id)
{
    switch (id) {
    case 47: case 103: case 105: case 106: case 107: case 149: case 185: case 186:
        return true;
    default:
        return false;
    }
}

// m_host has no parent and owns every page. The destructor deletes it, and with it every widget
// made here.
SpecialPages::SpecialPages(QObject *parent) : QObject(parent), m_host(new QWidget)
{
    // Sitemaps: one tab per sitemap.
    m_pages[kSitemaps] = page(m_host, 0);
    SitemapsNoItemsLabel = noItemsLabel(QStringLiteral("SitemapsNoItemsLabel"), m_pages[kSitemaps]);
    SitemapsBackPanel = page(m_pages[kSitemaps]);
    SitemapsBackPanel->setObjectName(QStringLiteral("SitemapsBackPanel"));
    // showSitemaps() adds one tab per sitemap, and clearPages() removes and deletes them.
    tbpSitemapPager = new QTabWidget(SitemapsBackPanel);
    tbpSitemapPager->setObjectName(QStringLiteral("tbpSitemapPager"));
    SitemapsBackPanel->layout()->addWidget(tbpSitemapPager);
    m_pages[kSitemaps]->layout()->addWidget(SitemapsBackPanel);
    m_pages[kSitemaps]->layout()->addWidget(SitemapsNoItemsLabel);

    // Text pages.
    m_pages[kText] = page(m_host);
    AV3Editor = new QPlainTextEdit(m_pages[kText]);
    AV3Editor->setObjectName(QStringLiteral("AV3Editor"));
    // A fixed-width font without wrapping keeps the line breaks and columns of the stored text as
    // they are.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    AV3Editor->setFont(mono);
    AV3Editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    AV3NoItemsLabel = noItemsLabel(QStringLiteral("AV3NoItemsLabel"), m_pages[kText]);
    m_pages[kText]->layout()->addWidget(AV3Editor);
    m_pages[kText]->layout()->addWidget(AV3NoItemsLabel);

    // GEO IP: the values beside the map.
    m_pages[kGeo] = page(m_host, 0);
    GEOIpViewNoItemsLabel = noItemsLabel(QStringLiteral("GEOIpViewNoItemsLabel"), m_pages[kGeo]);
    GEOIpViewBackPanel = new QWidget(m_pages[kGeo]);
    GEOIpViewBackPanel->setObjectName(QStringLiteral("GEOIpViewBackPanel"));
    auto *geo = new QHBoxLayout(GEOIpViewBackPanel);
    gbGEOInfoServerInfo = panelGroup(QStringLiteral("gbGEOInfoServerInfo"), GEOIpViewBackPanel);
    gbGEOInfoServerMap = new QGroupBox(GEOIpViewBackPanel);
    gbGEOInfoServerMap->setObjectName(QStringLiteral("gbGEOInfoServerMap"));
    auto *mapLayout = new QVBoxLayout(gbGEOInfoServerMap);
    mapLayout->setContentsMargins(8, 8, 8, 8);
    ServerGEOIPMap = new TServerMap(gbGEOInfoServerMap);
    mapLayout->addWidget(ServerGEOIPMap);
    // The value group keeps its natural size at the top, and stretch 1 gives the map group all
    // remaining width.
    geo->addWidget(gbGEOInfoServerInfo, 0, Qt::AlignTop);
    geo->addWidget(gbGEOInfoServerMap, 1);
    m_pages[kGeo]->layout()->addWidget(GEOIpViewBackPanel);
    m_pages[kGeo]->layout()->addWidget(GEOIpViewNoItemsLabel);

    // Domain and server.
    m_pages[kServer] = page(m_host, 0);
    ServerInfoViewNoItemsLabel = noItemsLabel(QStringLiteral("ServerInfoViewNoItemsLabel"), m_pages[kServer]);
    ServerInfoViewBackPanel = page(m_pages[kServer]);
    ServerInfoViewBackPanel->setObjectName(QStringLiteral("ServerInfoViewBackPanel"));
    gbDomainURL = panelGroup(QStringLiteral("gbDomainURL"), ServerInfoViewBackPanel);
    gbServer = panelGroup(QStringLiteral("gbServer"), ServerInfoViewBackPanel);
    ServerInfoViewBackPanel->layout()->addWidget(gbDomainURL);
    ServerInfoViewBackPanel->layout()->addWidget(gbServer);
    // The stretch keeps both groups at the top of the page instead of spreading them over its
    // height.
    static_cast<QVBoxLayout *>(ServerInfoViewBackPanel->layout())->addStretch(1);
    m_pages[kServer]->layout()->addWidget(ServerInfoViewBackPanel);
    m_pages[kServer]->layout()->addWidget(ServerInfoViewNoItemsLabel);

    // Site icons: description, picture, then its values.
    m_pages[kIcon] = page(m_host);
    lblFavIconDescription = new QLabel(m_pages[kIcon]);
    lblFavIconDescription->setObjectName(QStringLiteral("lblFavIconDescription"));
    lblFavIconDescription->setWordWrap(true);
    imgFavIcon = new QLabel(m_pages[kIcon]);
    imgFavIcon->setObjectName(QStringLiteral("imgFavIcon"));
    imgFavIcon->setAlignment(Qt::AlignCenter);
    // The minimum size keeps the frame from collapsing while it holds only a short error text or
    // nothing.
    imgFavIcon->setMinimumSize(160, 160);
    imgFavIcon->setFrameShape(QFrame::StyledPanel);
    imgFavIcon->setWordWrap(true);
    imgFavIcon->setTextFormat(Qt::PlainText);
    auto *iconValues = new QWidget(m_pages[kIcon]);
    auto *form = new QFormLayout(iconValues);
    // Only the icon rows are made here. showIcon() sets their captions each time the page opens,
    // and their values after reading the row.
    for (const InfoPanelRow &r : infoPanelRows(QStringLiteral("icon"))) {
        auto *caption = new QLabel(iconValues);
        caption->setObjectName(r.captionLabel);
        auto *value = new QLabel(QStringLiteral("-"), iconValues);
        value->setObjectName(r.valueLabel);
        form->addRow(caption, value);
    }
    auto *iconLayout = static_cast<QVBoxLayout *>(m_pages[kIcon]->layout());
    iconLayout->addWidget(lblFavIconDescription);
    iconLayout->addWidget(imgFavIcon, 0, Qt::AlignLeft);
    iconLayout->addWidget(iconValues);
    iconLayout->addStretch(1);

    for (QWidget *p : m_pages)
        if (p)
            p->hide();
    // Captions are English until retranslate() is called with another language. clearPages() then
    // hides the panels and no-data labels and empties the editor, the map and the picture.
    retranslate(lIdEnglish);
    clearPages();
}

SpecialPages::~SpecialPages() { delete m_host; }

// Any layout outside 0 to 9 gives nullptr, and so do the unused slots inside that range.
QWidget *SpecialPages::content(int layout) const
{
    return layout >= 0 && layout < 10 ? m_pages[layout] : nullptr;
}

QLabel *SpecialPages::label(const QString &name) const
{
    // The pages are searched in index order and the first label of that name wins. A name used on
    // two pages therefore reaches only the one on the lower-indexed page.
    for (QWidget *p : m_pages)
        if (p)
            if (auto *l = p->findChild<QLabel *>(name))
                return l;
    return nullptr;
}

void SpecialPages::retranslate(TLanguageID language)
{
    // A box whose object name matches no panel group keeps its title. Caption labels are found
    // through label(), so the new text reaches every row of infoPanelRows() whose label exists on
    // any page, hidden or not.
    for (QGroupBox *box : {gbDomainURL, gbServer, gbGEOInfoServerInfo})
        if (const InfoPanelGroup *g = infoPanelGroup(box->objectName()))
            box->setTitle(g->caption());
    gbGEOInfoServerMap->setTitle(textByName(QStringLiteral("txtServerGEOIPMap")));
    for (const InfoPanelRow &r : infoPanelRows())
        if (QLabel *l = label(r.captionLabel))
            l->setText(r.caption());
    ServerGEOIPMap->setMapLanguage(language);
}

void SpecialPages::clearPages()
{
    for (QLabel *l : {SitemapsNoItemsLabel, ServerInfoViewNoItemsLabel, GEOIpViewNoItemsLabel, AV3NoItemsLabel})
        l->hide();
    SitemapsBackPanel->hide();
    // removeTab() only takes the page out of the tab widget. Deleting the page also deletes its
    // editor, and with it the document that carries the XmlHighlighter.
    while (tbpSitemapPager->count() > 0) {
        QWidget *w = tbpSitemapPager->widget(0);
        tbpSitemapPager->removeTab(0);
        delete w;
    }
    for (const InfoPanelRow &r : infoPanelRows())
        if (QLabel *l = label(r.valueLabel))
            l->setText(QStringLiteral("-"));
    GEOIpViewBackPanel->hide();
    ServerGEOIPMap->Flush();
    AV3Editor->clear();
    AV3Editor->hide();
    imgFavIcon->clear();
}

void SpecialPages::showView(int viewId, db::Connection &connection)
{
    // Ids not listed are ignored and leave the pages as they are.
    switch (viewId) {
    case 47: showSitemaps(connection); break;
    case 103: showDomain(connection); break;
    case 105: showGeoIp(connection); break;
    case 106: case 107: case 149: showText(viewId, connection); break;
    case 185: case 186: showIcon(viewId, connection); break;
    default: break;
    }
}

void SpecialPages::showSitemaps(db::Connection &connection)
{
    QStringList addresses, contents;
    // With no row, both lists stay empty and the no-data label is shown.
    if (const auto row = firstRow(connection, QStringLiteral("select * from DomainTable;"))) {
        const QString list = text(*row, "SITEMAPLIST"), content = text(*row, "SITEMAPCONTENTLIST");
        // Both lists keep their stored order and duplicates; an address without a
        // text gets an empty tab.
        if (!list.isEmpty())
            addresses = list.split(kSitemapSeparator);
        // Example: the list "a#|SMS|#b#|SMS|#" with content "x" gives addresses a and b once the
        // trailing separator is dropped, and contents [x], so tab b stays empty. Contents beyond
        // the last address are never shown.
        if (!content.isEmpty())
            contents = content.split(kSitemapSeparator);
        // A separator at the very end adds no empty item.
        if (!addresses.isEmpty() && addresses.last().isEmpty() && list.endsWith(kSitemapSeparator))
            addresses.removeLast();
    }
    if (addresses.isEmpty()) {
        showNoItems(SitemapsNoItemsLabel);
        return;
    }
    SitemapsBackPanel->show();
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        auto *tab = page(nullptr);
        auto *memo = new QPlainTextEdit(tab);
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Shown as text only: nothing in a sitemap is resolved, loaded or run.
        if (i < contents.size())
            memo->setPlainText(contents[i]);
        // characterCount() covers the whole document, so the limit is checked after the text is
        // set. A larger sitemap gets no highlighter at all.
        if (memo->document()->characterCount() <= kHighlightLimit)
            new XmlHighlighter(memo->document());
        memo->moveCursor(QTextCursor::Start);
        tab->layout()->addWidget(memo);
        // The tab's title is the address. The page was made without a parent, and the tab widget
        // takes it over.
        tbpSitemapPager->addTab(tab, addresses[i]);
    }
    tbpSitemapPager->setCurrentIndex(0);
}

void SpecialPages::showDomain(db::Connection &connection)
{
    ServerInfoViewBackPanel->show();
    const auto row = firstRow(connection, QStringLiteral("select * from DomainTable;"));
    if (!row) {
        showNoItems(ServerInfoViewNoItemsLabel);
        return;
    }
    // Only the rows infoPanelRows() gives for "server" are filled. Each value label gets its
    // source column passed through panelValue().
    for (const InfoPanelRow &r : infoPanelRows(QStringLiteral("server")))
        if (QLabel *l = label(r.valueLabel))
            l->setText(panelValue(text(*row, r.source)));
}

void SpecialPages::showGeoIp(db::Connection &connection)
{
    const auto row = firstRow(connection, QStringLiteral("select * from DomainTable;"));
    if (!row) {
        showNoItems(GEOIpViewNoItemsLabel);
        return;
    }
    // Example: with only GEOINFOSTATUS filled, every label is still written, but anyValue stays
    // false and the no-data label is shown instead of the panel and the map.
    bool anyValue = false;
    for (const InfoPanelRow &r : infoPanelRows(QStringLiteral("location"))) {
        const QString value = text(*row, r.source);
        if (QLabel *l = label(r.valueLabel))
            l->setText(panelValue(value));
        // A status alone is no location.
        if (!value.isEmpty() && r.source != QLatin1String("GEOINFOSTATUS"))
            anyValue = true;
    }
    if (!anyValue) {
        showNoItems(GEOIpViewNoItemsLabel);
        return;
    }
    placeOnMap(text(*row, "GEOINFOLATITUDE"), text(*row, "GEOINFOLONGITUDE"));
    GEOIpViewBackPanel->show();
}

void SpecialPages::placeOnMap(const QString &latitude, const QString &longitude)
{
    // The map was flushed when the page was cleared. Stored coordinates are written
    // with a point whatever the user's locale.
    bool latOk = false, lonOk = false;
    // Example: "48.85 " is trimmed and parsed. "48,85" fails under the C locale and shows the
    // invalid-marker error, and so do values beyond 90 degrees of latitude or 180 of longitude.
    const double lat = QLocale::c().toDouble(latitude.trimmed(), &latOk);
    const double lon = QLocale::c().toDouble(longitude.trimmed(), &lonOk);
    if (!latOk || !lonOk || lat < -90 || lat > 90 || lon < -180 || lon > 180) {
        ServerGEOIPMap->showError(etNotValidMarker);
        return;
    }
    // The default position is set first, then the view is panned, then the marker is added. The
    // marker's caption uses the map's language, which retranslate() sets.
    ServerGEOIPMap->setDefaultPosition(lat, lon);
    ServerGEOIPMap->panTo(lat, lon);
    ServerGEOIPMap->addMarker(lat, lon, texts::textIn(ServerGEOIPMap->mapLanguage(), TextId::txtServerLocation));
}

void SpecialPages::showText(int viewId, db::Connection &connection)
{
    // View 106 reads ROBOTSTXT, 107 HUMANSTXT, and 149, the only other id showView() sends here,
    // REVERSEDNSLOOKUP. The column is always one of these three literals.
    const char *column = viewId == 106 ? "ROBOTSTXT" : viewId == 107 ? "HUMANSTXT" : "REVERSEDNSLOOKUP";
    QString value;
    if (const auto row = firstRow(connection, QStringLiteral("select %1 from DomainTable;").arg(QLatin1String(column))))
        value = text(*row, column);
    // A missing row and an empty column both end on the no-data label.
    if (value.isEmpty()) {
        showNoItems(AV3NoItemsLabel);
        return;
    }
    AV3Editor->setPlainText(value);
    AV3Editor->show();
    AV3Editor->verticalScrollBar()->setValue(0);
}

void SpecialPages::showIcon(int viewId, db::Connection &connection)
{
    // Id 185 is the site icon and 186 the mobile icon. The description and the captions are set
    // before the row is read, so they show even when there is no row.
    lblFavIconDescription->setText(textByName(viewId == 185 ? QStringLiteral("txtTheFaviconContainsASmallGraphicForTheBro")
                                                            : QStringLiteral("txtTheMobileTouchIconOrAppleTouchIconContai")));
    for (const InfoPanelRow &r : infoPanelRows(QStringLiteral("icon")))
        if (QLabel *l = label(r.captionLabel))
            l->setText(r.caption());
    const auto row = firstRow(connection, QStringLiteral("SELECT * FROM DomainTable;"));
    if (!row)
        return;   // the values stay "-"
    // The stored bytes and the stored file name go to describeSiteIcon(). Its image is shown when
    // it has one; otherwise its error text takes the picture's place.
    const SiteIconInfo icon = describeSiteIcon(row->value(QLatin1String(viewId == 185 ? "FAVICON" : "MOBILEICON")).toByteArray(),
                                               text(*row, viewId == 185 ? "FAVICONFILE" : "MOBILEICONFILE"));
    if (!icon.image.isNull())
        imgFavIcon->setPixmap(QPixmap::fromImage(icon.image));
    else
        imgFavIcon->setText(icon.error);
    // Each value label shows the entry of the icon description named by the row's source.
    for (const InfoPanelRow &r : infoPanelRows(QStringLiteral("icon")))
        if (QLabel *l = label(r.valueLabel))
            l->setText(icon.value(r.source));
}

} // namespace ovl
