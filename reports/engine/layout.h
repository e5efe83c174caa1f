#pragma once
// Preparation: lays the bands of a Report out onto pages and gives the prepared pages.
//
// Per report page: a new output page; the page header on every page (after the report
// title on the first page when titleBeforeHeader is set); the page footer at the foot
// of every page; between them the other bands in order of their design tops. A master
// data band prints once per record of its source, its header before the first record
// and again at the top of every following page when reprintOnNewPage is set. A band
// grows to its tallest object (memos that stretch, charts, pictures); a band that does
// not fit moves to the next page; a band taller than a page is split at line
// boundaries of its memos and continues on the following pages.
//
// Two passes when options.doublePass is set and a memo uses [TOTALPAGES] or
// [ANCHORPAGE:...]: the first counts the pages and records the anchors, the second
// prints them (a third runs only if the count changed in the second).
#include "reports/engine/prepared_report.h"
#include "reports/engine/report_model.h"

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ovl::report {

// Called after each page is made: page number (from 1) and whether this is the final pass.
using ProgressFn = std::function<void(int page, bool finalPass)>;

class PrepareCancelled : public std::runtime_error
{
public:
    PrepareCancelled() : std::runtime_error("report preparation cancelled") {}
};

// Throws PrepareCancelled when cancel becomes true, and std::exception (a database
// error, memory limit) when preparation fails.
std::unique_ptr<PreparedReport> prepare(const Report &report, const ProgressFn &progress = {},
                                        const std::atomic_bool *cancel = nullptr);

} // namespace ovl::report
