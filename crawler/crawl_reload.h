#pragma once
// Reloading a stored crawl: the check the main window makes before it accepts a
// file, and the reload that puts the controller back into the state in which the
// crawl ended (settings, counters, MIME type and robots lists; the URL dictionary
// stays empty). A file the user picks is outside input: it is checked in full
// before it is opened, opened read-only without its database triggers, every
// value read from it is bound as a parameter, and the proxy settings and secrets
// it may carry are never taken over.
#include <QString>

namespace ovl {

class TDomainCrawler;

enum class TStoredCrawlCheck {
    Accepted,
    CannotOpen,  // missing, unreadable, or no database at all
    Damaged,     // the engine's full check found faults
    NotOurs,     // no Identifier row naming this program
    ForeignCode, // triggers this program never writes
};

struct TStoredCrawlCheckResult
{
    TStoredCrawlCheck Result = TStoredCrawlCheck::CannotOpen;
    QString Message;            // English, for the user (empty when accepted)
    qint64 NotAnalysed = -1;    // URLTable rows with STATUS <> 2 (when accepted)
    bool Accepted() const { return Result == TStoredCrawlCheck::Accepted; }
};

// The main window's test of a picked file: the engine's read-only full check, then
// the first Identifier row must name "Ovelmark", and the file may hold no trigger
// but the URL table's own ID trigger.
TStoredCrawlCheckResult CheckStoredCrawl(const QString &DatabaseFilename);

// Mends what a crawl that ended without its stop leaves behind: link and detail rows
// of URL rows that were never committed go, and the ID generator is moved past the
// last URL row, so that a re-analysis never hands out an ID again. Throws DbError.
void RepairStoredCrawl(const QString &DatabaseFilename);

// Reads the stored crawl into the controller (which Reset(false) has prepared) and
// posts WM_DATABASELOADED or WM_DATABASENOTLOADED to its FFormHandle. Runs on the
// user-interface thread while no crawl thread exists; writes nothing into the file
// but the repair above.
void ReloadDatabase(TDomainCrawler &crawler, const QString &DatabaseFilename);

} // namespace ovl
