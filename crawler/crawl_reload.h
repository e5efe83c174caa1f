#pragma once
// Reloading a stored crawl: the check the main window makes before it accepts a
// file, and the reload that puts the controller back into the state in which the
// crawl ended (settings, counters, MIME type and robots lists; the URL dictionary
// stays empty). A file the user picks is outside input: it is checked in full
// before it is opened, opened read-only without its database triggers, every
// value read from it is bound as a parameter, and the proxy settings and secrets
// it may carry are never taken over.
#include <QString>

#include <memory>

namespace ovl {

namespace db {
class Connection;
}
class TDomainCrawler;

enum class TStoredCrawlCheck {
    Accepted,
    CannotOpen,  // missing, unreadable, or no database at all
    Damaged,     // the engine's full check found faults
    NotOurs,     // no Identifier row naming this program
    ForeignCode, // triggers this program never writes
    Empty,       // our file, but ended before the crawl's first rows were stored
};

struct TStoredCrawlCheckResult
{
    TStoredCrawlCheck Result = TStoredCrawlCheck::CannotOpen;
    QString Message;            // English, for the user (empty when accepted)
    QString Detail;             // what the check found (the engine's report, the failing step)
    qint64 NotAnalysed = -1;    // URLTable rows with STATUS <> 2 (when accepted)
    bool Accepted() const { return Result == TStoredCrawlCheck::Accepted; }
};

// The main window's test of a picked file: the engine's read-only full check, then
// the first Identifier row must name "Ovelmark", and the file may hold no trigger
// but the URL table's own ID trigger. Warnings of the full check (a crawl that was
// killed leaves pointer page bits behind) do not refuse a file. A file whose crawl
// was ended before its first rows (no Identifier row and no URL row, or no domain
// row) is refused as Empty: it holds no crawl.
TStoredCrawlCheckResult CheckStoredCrawl(const QString &DatabaseFilename);

// Mends what a crawl that ended without its stop leaves behind: link and detail rows
// of URL rows that were never committed go, and the ID generator is moved past the
// last URL row, so that a re-analysis never hands out an ID again. Throws DbError.
void RepairStoredCrawl(const QString &DatabaseFilename);

// A private copy of a stored crawl's file that is read in its place. The engine
// writes into every file it attaches (header and transaction pages, even for work
// that only reads), so a crawl the user only looks at is read from this copy and its
// own file stays byte for byte as it was; a file on a read-only medium opens as well.
// The copy lives in a folder only its owner can enter and is removed with the object.
class TStoredCrawlCopy
{
public:
    // The copy, or null with the reason in *error (no room, unreadable file).
    static std::shared_ptr<TStoredCrawlCopy> Make(const QString &DatabaseFilename, QString *error);
    ~TStoredCrawlCopy();
    TStoredCrawlCopy(const TStoredCrawlCopy &) = delete;
    TStoredCrawlCopy &operator=(const TStoredCrawlCopy &) = delete;

    QString FileName() const { return m_file; }

    // Keeps one read attachment to the copy until the object goes. The engine sets a
    // database up at its first attachment and takes it down again at its last detach
    // (its lock and monitoring files included); the check, the reload, the dashboard
    // and every view open connections of their own, one after the other and from
    // more than one thread, and each of them would otherwise be a first or a last
    // one. Call after the full check, which needs the file to itself. False (and
    // nothing kept) when the copy cannot be opened; the callers go on without it.
    bool KeepAttached();

private:
    TStoredCrawlCopy() = default;
    QString m_folder;
    QString m_file;
    std::unique_ptr<db::Connection> m_keeper;
    int m_lockFd = -1; // held (flock) while the copy lives: a process that died leaves it free
};

// Removes the copies that processes of this user left behind when they ended without
// removing them (a crash, a kill): every copy folder in the temporary folder that no
// living process holds. Returns how many were removed.
int RemoveStaleStoredCrawlCopies();

// Reads the stored crawl into the controller (which Reset(false) has prepared) and
// posts WM_DATABASELOADED or WM_DATABASENOTLOADED to its FFormHandle. Runs on the
// user-interface thread while no crawl thread exists. With the controller's
// FViewingCopy set, the copy is read and repaired and the file itself is never opened;
// otherwise the repair above writes into the file.
void ReloadDatabase(TDomainCrawler &crawler, const QString &DatabaseFilename);

} // namespace ovl
