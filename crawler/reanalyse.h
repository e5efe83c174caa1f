#pragma once
// Re-analysing the URLs that a stored or stopped crawl left unfinished (STATUS 0):
// the first time after a Reset the URL dictionary and the robots and MIME lists are
// rebuilt from the result database behind a cancellable progress display; then the
// URL workers and the distributor start on the same database, as a crawl start
// does, without a new database, a domain worker or a log file.
#include <QString>

namespace ovl {

class TDomainCrawler;

// The progress display of the rebuild. The window itself (a GUI class) implements
// this; the rebuild only calls it, on the user-interface thread.
class IReanalysisProgress
{
public:
    virtual ~IReanalysisProgress() = default;
    // Shows the display with both bars at 0 and "..." as step and row text.
    virtual void Show(int overallMaximum, int processMaximum) = 0;
    // A new table: its step text and the maximum of the per-table bar (position 0).
    virtual void SetStep(const QString &stepText, int processMaximum) = 0;
    // One row loaded: both bars advance by one, the row text is set.
    virtual void Advance(const QString &progressText) = 0;
    // Lets pending window messages run (so Cancel and the language buttons work).
    virtual void ProcessMessages() = 0;
    virtual bool Cancelled() const = 0;
    virtual void Close() = 0;
};

// Expects FResultDataBaseFileName, FFormHandle and the settings of the crawl (from
// the reload or the stopped crawl) to be set and no crawl thread alive. Returns when
// the threads run, or after a failed rebuild (WM_DATABASENOTLOADED) or a cancelled
// one (WM_DATABASELOADINGCANCELLED). progress may be null.
void ReanalyseFailedURLs(TDomainCrawler &crawler, IReanalysisProgress *progress);

} // namespace ovl
