#pragma once
// Link discovery of one URL worker: cuts the URL values out of a link text,
// normalises and encodes them, keys them, counts them as internal or external,
// applies the site's robots patterns, adds the URLs new to the crawl to the URL
// dictionary and records each page-to-URL link once.
//
// The rows go into the worker's open transaction (ILinkStore); the new URLs are
// handed to the distributor only after that transaction is committed
// (ReleaseNewRecords), so no other worker can fetch a URL whose row it cannot see.
#include "crawler/crawl_types.h"
#include "crawler/link_source.h"
#include "crawler/url_normalise.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ovl {

class TResultURLDictionary;
class TMessageThrottle;
class TURLPreparer;
class TRobotsRules;

// Where link discovery writes rows: the worker's transaction.
class ILinkStore
{
public:
    virtual ~ILinkStore() = default;
    virtual void InsertPlaceholderRow(int id, const QString &url) = 0;
    virtual void InsertParentRow(int pid, int urlid) = 0;
    // The same with the linked URL, for a store that reports a failed row later.
    virtual void InsertParentRowOf(int pid, int urlid, const QString &url)
    {
        (void)url;
        InsertParentRow(pid, urlid);
    }
};

// The crawl-wide objects link discovery uses.
struct TLinkDiscoveryShared
{
    TResultURLDictionary *Dictionary = nullptr;
    TProgressData *Progress = nullptr;
    const TRobotsRules *Robots = nullptr; // the site's robots.txt rules, prepared once
    bool UseRobotsExcludeList = false;
    bool UseRobotsIncludeList = false;
    // Records a URL that a DISALLOW rule kept out (an ALLOW rule decided for); each
    // takes its own lock.
    std::function<void(const QString &)> RecordExcludedURL;
    std::function<void(const QString &)> RecordIncludedURL;
    TMessageThrottle *ProgressMessages = nullptr; // WM_PROGRESS
    TMessageThrottle *AddItemMessages = nullptr;  // WM_ADDITEM
    // Errors of the row inserts (code, message, url).
    std::function<void(int, const QString &, const QString &)> OnError;
};

// Percent-encodes what may not stand in a URL (blanks, quotes, non-ASCII as UTF-8),
// leaving scheme, host, separators and existing escapes alone.
QString EncodeURL(const QString &url);

class TLinkDiscovery
{
public:
    TLinkDiscovery(const TLinkDiscoveryShared &shared, TURLPreparer &preparer, ILinkStore &store,
                   const QString &urlName, const QString &wwwURLName);

    // Starts a page: its row ID, location and root URL; empties the page's results.
    void BeginPage(int currentID, int location, const QString &currentRootURL);

    void AddURLItem(const QString &text, TLinkSource kind);
    void AddItemToDataBase(const QString &url, const QString &linkSource);

    // Marks the URLs this page added as waiting (after the page's rows are committed).
    void ReleaseNewRecords();
    // Whether URLs this worker added still wait for their commit.
    bool HasNewRecords() const { return !m_newRecords.empty(); }

    bool AddBlocker = false;
    int CurrentInternalLinks = 0;
    int CurrentExternalLinks = 0;
    QStringList LinkList; // "<id>#|LS|#", sorted, each once

private:
    TLinkDiscoveryShared m_shared;
    TURLPreparer &m_preparer;
    ILinkStore &m_store;
    bool isInternal(const QString &url) const;

    url::TURLParts m_root, m_wwwRoot; // the start address, with and without "www."
    int m_currentID = -1;
    int m_location = 0;
    std::vector<TURLNodeTreeData *> m_newRecords;
};

} // namespace ovl
