/*
 * Decides when a running crawl is finished: at the item limit, or once every added URL is analysed
 * with no thread active for more than 100 counted idle checks.
 */
#include "crawler/end_rule.h"

namespace ovl {

bool CheckIfThreadingIsDone(const TEndRuleInput &in, int &threadingDoneCounter)
{
    if (in.Status != 1)
        return false;
    if (in.MaxAnalysisItems > 0 && in.Added >= in.MaxAnalysisItems)
        return true;
    if (in.Analysed >= in.Added && in.ActiveThreads == 0) {
        if (threadingDoneCounter > 100)
            return true;
        ++threadingDoneCounter;
    }
    return false;
}

void AddItemSeen(int status, int &threadingDoneCounter)
{
    if (status != 0)
        threadingDoneCounter = 0;
}

} // namespace ovl
