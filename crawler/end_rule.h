#pragma once
// The rule by which the window decides, at the end of each distributor pass, that a
// crawl has ended. Kept apart from any window so the headless driver and the main
// window apply the very same rule.
#include <QtGlobal>

namespace ovl {

struct TEndRuleInput
{
    int Status = 0;            // the controller's FStatus (1 while the crawl runs)
    qint64 MaxAnalysisItems = 0;
    qint64 Added = 0;
    qint64 Analysed = 0;
    qint64 ActiveThreads = 0;
};

// Applies the rule to one WM_CHECKIFTHREADINGISDONE. `threadingDoneCounter` is the
// controller's idle count: raised by each idle check, set back to 0 by WM_ADDITEM.
// True when the crawl is to be stopped now (as finished, not cancelled).
bool CheckIfThreadingIsDone(const TEndRuleInput &in, int &threadingDoneCounter);

// WM_ADDITEM's part of the rule: a new URL restarts the idle count while a crawl runs.
void AddItemSeen(int status, int &threadingDoneCounter);

} // namespace ovl
