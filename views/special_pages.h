#pragma once
// The pages of the analysis tree that show the crawl's site as a whole: the sitemaps,
// the domain and its server, the GEO IP information with the server map, the text
// pages (robots.txt, humans.txt, reverse DNS), and the site icon and mobile icon.
// Each opening clears its page first, so nothing of a previous crawl stays on screen.
#include "texts/language_id.h"

#include <QObject>
#include <QString>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

namespace ovl {

class TServerMap;
namespace db {
class Connection;
}

// Views these pages show, by id.
bool isSpecialPageView(int viewId);

class SpecialPages : public QObject
{
    Q_OBJECT
public:
    explicit SpecialPages(QObject *parent = nullptr);
    ~SpecialPages() override;

    // The contents of the page of a layout (0 sitemaps, 5 text, 6 GEO IP, 7 server
    // information, 9 icon); nullptr for other layouts. A window puts them into its pages.
    QWidget *content(int layout) const;

    // Empties every page: no tabs, "-" in every value, no picture, the map flushed,
    // the no-data labels and the panels hidden.
    void clearPages();
    // Fills the view's page from the open crawl's DomainTable, read through a
    // statement and a read-only transaction of its own on the connection.
    void showView(int viewId, db::Connection &connection);
    // Captions of groups and labels in the current language; the map's language.
    void retranslate(TLanguageID language);

    // A label of the pages by name (caption and value labels of the panel table).
    QLabel *label(const QString &name) const;

    // --- widgets ---
    QLabel *SitemapsNoItemsLabel = nullptr;
    QWidget *SitemapsBackPanel = nullptr;
    QTabWidget *tbpSitemapPager = nullptr;
    QLabel *ServerInfoViewNoItemsLabel = nullptr;
    QWidget *ServerInfoViewBackPanel = nullptr;
    QGroupBox *gbDomainURL = nullptr, *gbServer = nullptr;
    QLabel *GEOIpViewNoItemsLabel = nullptr;
    QWidget *GEOIpViewBackPanel = nullptr;
    QGroupBox *gbGEOInfoServerInfo = nullptr, *gbGEOInfoServerMap = nullptr;
    TServerMap *ServerGEOIPMap = nullptr;
    QPlainTextEdit *AV3Editor = nullptr;
    QLabel *AV3NoItemsLabel = nullptr;
    QLabel *lblFavIconDescription = nullptr;
    QLabel *imgFavIcon = nullptr;   // the picture, or the reason it shows none

private:
    void showSitemaps(db::Connection &connection);
    void showDomain(db::Connection &connection);
    void showGeoIp(db::Connection &connection);
    void showText(int viewId, db::Connection &connection);
    void showIcon(int viewId, db::Connection &connection);
    void placeOnMap(const QString &latitude, const QString &longitude);

    QWidget *m_host;
    QWidget *m_pages[10] = {};
};

} // namespace ovl
