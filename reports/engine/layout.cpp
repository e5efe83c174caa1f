/*
 * Lays a report design out into a PreparedReport. A Pass walks each report page's bands in top
 * order. It prints titles, unlinked headers and master data bands (once per record), and frames
 * each output page with the page header and footer. Every band instance is measured first: memo
 * text is expanded, laid out, grown and pushes lower objects down. It is then placed at the
 * running y position. When it does not fit, a new page starts or stretching memos split at line
 * boundaries. prepare() runs one pass, or, for double-pass designs with late tokens, repeats
 * passes fed with the previous page total and anchors.
 */
#include "reports/engine/layout.h"

#include "reports/engine/data_source.h"
#include "reports/engine/memo_text.h"
#include "reports/engine/report_fonts.h"

#include <algorithm>
#include <map>

namespace ovl::report {

namespace {

// Tolerance in report units for every height comparison, so rounding never pushes a band that
// exactly fits onto the next page.
constexpr double kEps = 0.01;

// One object of a band instance, positioned relative to the band's left and top, with its measured
// size and laid-out memo text.
struct Placed
{
    const ReportObject *object = nullptr;
    double x = 0, top = 0, w = 0, h = 0;
    double pad = 0;   // room the design leaves below the object in its band
    // memos
    RichText text;
    LaidOutText lines;
    bool splittable = false;   // a stretching memo: splits at its lines
    bool maxHeight = false;
    TextStyle style;
    BoxStyle box;
    bool hasBox = false;
};

// A band as measured for one print: its objects after growth and the resulting band height.
struct Instance
{
    const Band *band = nullptr;
    double height = 0;
    std::vector<Placed> objects;
    bool empty() const { return objects.empty(); }
};

// Clips each run to [start, end) and rebases it to start. For example, a run at 5 of length 10
// with a window of 8 to 12 becomes start 0, length 4.
std::vector<TextRun> sliceRuns(const std::vector<TextRun> &runs, int start, int end)
{
    std::vector<TextRun> out;
    for (TextRun run : runs) {
        const int s = std::max(run.start, start), e = std::min(run.start + run.length, end);
        if (e > s) {
            run.start = s - start;
            run.length = e - s;
            out.push_back(run);
        }
    }
    return out;
}

// The memo's lines [first, last) as a memo of their own, its text starting at the top.
Placed sliceMemo(const Placed &memo, size_t first, size_t last)
{
    // The text ends at the start of line last, or at the text's end when last is past the final
    // line. Line y values are rebased so the first line sits at 0. Callers pass first below the
    // line count.
    Placed out = memo;
    const int start = memo.lines.lines[first].start;
    const int end = last < memo.lines.lines.size() ? memo.lines.lines[last].start : int(memo.text.text.size());
    out.text.text = memo.text.text.mid(start, end - start);
    out.text.runs = sliceRuns(memo.text.runs, start, end);
    out.lines.lines.clear();
    const double y0 = memo.lines.lines[first].y;
    double height = 0;
    for (size_t i = first; i < last; ++i) {
        TextLine line = memo.lines.lines[i];
        line.start -= start;
        line.y -= y0;
        height = line.y + line.height;
        out.lines.lines.push_back(line);
    }
    out.lines.height = height;
    return out;
}

// One layout pass; it serves as the ValueContext for value callbacks, so they see the current
// page, line and record numbers.
class Pass : private ValueContext
{
public:
    Pass(const Report &report, int knownTotal, const std::map<QString, AnchorTarget> *knownAnchors, bool finalPass,
         const ProgressFn &progress, const std::atomic_bool *cancel)
        : m_report(report), m_knownTotal(knownTotal), m_knownAnchors(knownAnchors), m_final(finalPass),
          m_progress(progress), m_cancel(cancel)
    {
    }

    std::unique_ptr<PreparedReport> run()
    {
        m_out = std::make_unique<PreparedReport>();
        // Closes every data source when run() returns or throws, including cancellation.
        struct Closer
        {
            const Report &report;
            ~Closer()
            {
                for (const auto &source : report.dataSources())
                    source->close();
            }
        } closer{m_report};
        // Sources over a database hold a connection while open: each report page opens
        // the ones it reads and closes them when it is done, so a report of many
        // sections keeps only one page's connections at a time.
        std::vector<SqlDataSource *> databaseSources;
        // Sources that are not SQL sources stay open for the whole pass.
        for (const auto &source : m_report.dataSources()) {
            if (auto *sql = dynamic_cast<SqlDataSource *>(source.get()))
                databaseSources.push_back(sql);
            else
                source->open();
        }
        for (const auto &page : m_report.pages()) {
            std::vector<SqlDataSource *> used;
            for (const auto &band : page->bands()) {
                // Collects each SQL source read by this page's bands or memos once, ignoring
                // sources the report does not list.
                auto use = [&](DataSource *source) {
                    auto it = std::find(databaseSources.begin(), databaseSources.end(), source);
                    if (it != databaseSources.end() && std::find(used.begin(), used.end(), *it) == used.end())
                        used.push_back(*it);
                };
                use(band->dataSet);
                for (const auto &object : band->objects())
                    if (object->kind() == ObjectKind::Memo)
                        use(static_cast<const MemoObject &>(*object).dataSet);
            }
            for (SqlDataSource *source : used)
                source->open();
            runPage(*page);
            for (SqlDataSource *source : used)
                source->close();
        }
        return std::move(m_out);
    }

private:
    // --- ValueContext
    int recordNo(const QString &name) const override
    {
        // An unknown source name gives -1.
        const DataSource *source = m_report.findDataSource(name);
        return source ? source->recordNo() : -1;
    }
    int page() const override { return m_pageNo; }
    int line() const override { return m_line; }

    class Row : public RowAccess
    {
    public:
        Row(const DataSource *source, int line) : m_source(source), m_line(line) {}
        QString field(const QString &name) const override { return m_source ? m_source->value(name) : QString(); }
        int line() const override { return m_line; }

    private:
        const DataSource *m_source;
        int m_line;
    };

    void checkCancel() const
    {
        // The relaxed load only needs to see the flag eventually; cancellation is checked at each
        // page and each band.
        if (m_cancel && m_cancel->load(std::memory_order_relaxed))
            throw PrepareCancelled();
    }

    double units(double mm) const { return mm * kUnitsPerMm; }

    // --- one report page
    void runPage(const ReportPage &page)
    {
        m_page = &page;
        std::vector<const Band *> bands;
        for (const auto &band : page.bands())
            bands.push_back(band.get());
        // stable_sort keeps design order for bands with equal tops.
        std::stable_sort(bands.begin(), bands.end(), [](const Band *a, const Band *b) { return a->top < b->top; });

        m_pageHeader = m_pageFooter = nullptr;
        m_headers.clear();
        std::vector<const Band *> titles, unlinkedHeaders;
        for (const Band *band : bands) {
            switch (band->kind()) {
            case BandKind::PageHeader:
                // Only the first page header and first page footer are used.
                if (!m_pageHeader)
                    m_pageHeader = band;
                break;
            case BandKind::PageFooter:
                if (!m_pageFooter)
                    m_pageFooter = band;
                break;
            case BandKind::ReportTitle: titles.push_back(band); break;
            default: break;
            }
        }
        // A header goes with the data band that names it, else with the next data
        // band in order that has none.
        for (const Band *band : bands)
            if (band->kind() == BandKind::MasterData && band->header)
                m_headers[band] = band->header;
        // A header no data band names waits here for the next data band without a header. A later
        // unlinked header replaces it, so of two in a row only the second is attached.
        const Band *pending = nullptr;
        for (const Band *band : bands) {
            if (band->kind() == BandKind::Header) {
                bool linked = false;
                for (const auto &[data, header] : m_headers)
                    linked = linked || header == band;
                if (!linked)
                    pending = band;
            } else if (band->kind() == BandKind::MasterData && pending && !m_headers.count(band)) {
                m_headers[band] = pending;
                pending = nullptr;
            }
        }

        m_pageOfReportPage = 0;
        // Kept so an empty report page can remove its pages and give back its page numbers.
        const int pagesBefore = m_out->pageCount(), numberBefore = m_pageNo;
        m_records = 0;
        m_titles = titles;
        m_titlesPrinted = false;
        startPage();
        // Titles print here unless startPage already printed them above the page header.
        if (!m_titlesPrinted) {
            m_titlesPrinted = true;
            for (const Band *title : m_titles)
                printBand(*title);
        }
        for (const Band *band : bands) {
            switch (band->kind()) {
            case BandKind::MasterData: printMaster(*band); break;
            case BandKind::Header: {
                bool linked = false;
                for (const auto &[data, header] : m_headers)
                    linked = linked || header == band;
                // Headers attached to no data band print on their own at their design position.
                if (!linked)
                    printBand(*band);
                break;
            }
            default: break;
            }
        }
        finishPage();
        // With printIfEmpty off, a report page whose data bands printed nothing is removed
        // entirely.
        if (!page.printIfEmpty && m_records == 0) {
            m_out->truncatePages(pagesBefore);
            m_pageNo = numberBefore;
        }
    }

    void printMaster(const Band &band)
    {
        DataSource *source = band.dataSet;
        auto it = m_headers.find(&band);
        const Band *header = it == m_headers.end() ? nullptr : it->second;
        if (source) {
            source->first();
            // An empty source prints its header only if the band asks for it and counts no record.
            if (source->eof()) {
                if (header && band.printIfDetailEmpty)
                    printBand(*header);
                return;
            }
        }
        m_source = source;
        if (header) {
            m_line = 1;
            Instance head = measure(*header);
            // keep the header with the first record, as tall as it prints
            const double first = source ? measure(band).height : band.height;
            // The header moves to a fresh page only if the current page already has body and the
            // header plus the first record would overflow. A record taller than a fresh page is
            // capped, since it splits anyway. Example: y 900, limit 1000, header 40, record 80
            // gives 1020, so a new page.
            if (m_pageHasBody && m_y + head.height + std::min(first, freshBodyHeight()) > m_bottomLimit + kEps)
                newPage();
            printBand(*header);
        }
        // Lets startPage reprint this header on each page the records continue on.
        m_activeHeader = header;
        if (!source) {
            m_line = 1;
            printBand(band);
            ++m_records;
        } else {
            for (; !source->eof(); source->next()) {
                // Lines are numbered from 1 by record number.
                m_line = source->recordNo() + 1;
                printBand(band);
                ++m_records;
            }
        }
        m_activeHeader = nullptr;
        m_source = nullptr;
    }

    // --- pages
    void startPage()
    {
        checkCancel();
        ++m_pageNo;
        ++m_pageOfReportPage;
        m_out->addPage(m_page->width(), m_page->height());
        m_y = units(m_page->topMargin);
        m_pageHasBody = false;
        // Titles set to print before the page header go first on the first output page of this
        // report page only.
        if (m_pageOfReportPage == 1 && m_page->titleBeforeHeader && !m_titlesPrinted) {
            m_titlesPrinted = true;
            for (const Band *title : m_titles)
                placeFlow(measure(*title));
        }
        if (m_pageHeader && (m_pageOfReportPage > 1 || m_pageHeader->printOnFirstPage))
            placeFlow(measure(*m_pageHeader));
        m_bodyTop = m_y;
        // The body ends above the bottom margin and the page footer's designed height.
        m_bottomLimit = m_page->height() - units(m_page->bottomMargin) - (m_pageFooter ? m_pageFooter->height : 0);
        if (m_activeHeader && m_activeHeader->reprintOnNewPage) {
            const int line = m_line;
            m_line = 1;
            placeFlow(measure(*m_activeHeader));
            m_line = line;
        }
    }

    void finishPage()
    {
        // The footer sits at a fixed place above the bottom margin, measured with that page's
        // tokens, outside the flow.
        if (m_pageFooter && (m_pageOfReportPage > 1 || m_pageFooter->printOnFirstPage)) {
            Instance footer = measure(*m_pageFooter);
            place(footer, m_page->height() - units(m_page->bottomMargin) - footer.height);
        }
        if (m_progress)
            m_progress(m_pageNo, m_final);
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    double available() const { return m_bottomLimit - m_y; }
    // Room a new page would offer for body, less a header reprinted there.
    double freshBodyHeight() const
    {
        double reprint = m_activeHeader && m_activeHeader->reprintOnNewPage ? m_activeHeader->height : 0;
        return m_bottomLimit - m_bodyTop - reprint;
    }

    void placeFlow(const Instance &instance)
    {
        place(instance, m_y);
        m_y += instance.height;
    }

    // Places the band if it fits. Otherwise it moves to a new page when the whole band would fit
    // there or it may not split. A band that may not split prints clipped. A band that may split
    // is cut into fragments, one per page, until the rest fits.
    void printBand(const Band &band)
    {
        checkCancel();
        if (band.startNewPage && m_pageHasBody)
            newPage();
        Instance instance = measure(band);
        if (instance.height <= available() + kEps) {
            placeFlow(instance);
            m_pageHasBody = true;
            return;
        }
        if (m_pageHasBody && (instance.height <= freshBodyHeight() + kEps || !band.allowSplit)) {
            newPage();
            instance = measure(band);   // page tokens may read differently here
            if (instance.height <= available() + kEps) {
                placeFlow(instance);
                m_pageHasBody = true;
                return;
            }
        }
        if (!band.allowSplit) {
            placeFlow(instance);   // taller than a page and not to be split: clipped
            m_pageHasBody = true;
            return;
        }
        while (instance.height > available() + kEps) {
            checkCancel();
            // A negative room, from a header reprint taller than the space left, is treated as
            // none.
            auto [fragment, rest] = split(instance, std::max(0.0, available()));
            if (fragment.empty() && !m_pageHasBody) {
                // nothing fits even on a fresh page: print it clipped rather than loop
                placeFlow(instance);
                m_pageHasBody = true;
                return;
            }
            if (!fragment.empty()) {
                place(fragment, m_y);
                m_pageHasBody = true;
            }
            newPage();
            instance = std::move(rest);
        }
        placeFlow(instance);
        m_pageHasBody = true;
    }

    // --- measuring
    std::optional<QString> resolveToken(const QString &token) const
    {
        // TOTALPAGES reads the previous pass's total when known, else the current page number.
        // Anchors come from the previous pass, then from this pass's output, else 0; pages are
        // stored from 0 and printed from 1. Other tokens go to the report's callback; nullopt
        // leaves the token to expandText.
        if (token == u"PAGE" || token == u"PAGE#")
            return QString::number(m_pageNo);
        if (token == u"TOTALPAGES" || token == u"TOTALPAGES#")
            return QString::number(m_knownTotal > 0 ? m_knownTotal : m_pageNo);
        if (token == u"LINE#" || token == u"Line#")
            return QString::number(m_line);
        if (token.startsWith(QLatin1String("ANCHORPAGE:"))) {
            const QString name = token.mid(11);
            if (m_knownAnchors) {
                auto it = m_knownAnchors->find(name);
                if (it != m_knownAnchors->end())
                    return QString::number(it->second.page + 1);
            }
            const auto &current = m_out->anchors();
            auto it = current.find(name);
            return QString::number(it != current.end() ? it->second.page + 1 : 0);
        }
        if (m_report.valueCallback && !token.isEmpty())
            return m_report.valueCallback(token, *this);
        return std::nullopt;
    }

    double objectX(const ReportObject &object, double bandWidth, double &width) const
    {
        // width is an output: Width alignment stretches the object across the band, and None keeps
        // the designed left.
        width = object.width;
        switch (object.align) {
        case ObjectAlign::Center: return (bandWidth - width) / 2;
        case ObjectAlign::Right: return bandWidth - width;
        case ObjectAlign::Width: width = bandWidth; return 0;
        case ObjectAlign::Left: return 0;
        case ObjectAlign::None: break;
        }
        return object.left;
    }

    void measureMemo(const MemoObject &memo, const Band &band, Placed &p) const
    {
        const DataSource *source = memo.dataSet ? memo.dataSet : band.dataSet;
        // The memo's own source wins over the band's; no source or eof gives empty text.
        if (!memo.dataField.isEmpty()) {
            // values from outside print as they are: no tokens, no tags
            p.text.text = source && !source->eof() ? source->value(memo.dataField) : QString();
            p.text.text.remove(u'\r');
        } else {
            p.text = expandText(memo.text, memo.allowExpressions, memo.allowHtml,
                                [this](const QString &token) { return resolveToken(token); });
        }
        if (memo.afterData) {
            const Row row(source, m_line);
            QString processed = memo.afterData(p.text.text, row);
            // A callback that changes the length leaves run offsets pointing at wrong characters,
            // so the runs are dropped.
            if (processed.size() != p.text.text.size())
                p.text.runs.clear();
            p.text.text = std::move(processed);
        }
        FontSpec font = memo.font;
        Fill fill = memo.fill;
        // The highlight condition is evaluated with the current line number.
        if (memo.highlight && memo.highlight->visible && memo.highlight->condition
            && memo.highlight->condition(m_line)) {
            if (memo.highlight->applyFont)
                font = memo.highlight->font;
            if (memo.highlight->applyFill)
                fill = memo.highlight->fill;
        }
        if (memo.shrinkToFit && memo.wordWrap)
            font.size = sizeToFitWords(p.text.text, font, p.w - 2 * memo.gapX);
        p.style = TextStyle{font, memo.hAlign, memo.vAlign, memo.wordWrap, memo.gapX, memo.gapY};
        p.box = BoxStyle{memo.frame, fill};
        // A memo with a frame or fill keeps its item even with empty text.
        p.hasBox = memo.frame.any() || fill.brush;
        // Only memos on stretched bands lay out their lines and may grow; they never shrink below
        // their design height.
        const bool stretch = band.stretched && memo.stretchMode != StretchMode::DontStretch;
        p.maxHeight = band.stretched && memo.stretchMode == StretchMode::MaxHeight;
        if (stretch) {
            p.lines = layoutText(p.text, font, p.w - 2 * memo.gapX, memo.wordWrap, memo.hAlign);
            p.splittable = true;
            p.h = std::max(p.h, p.lines.height + 2 * memo.gapY);
        }
    }

    Instance measure(const Band &band) const
    {
        Instance instance;
        instance.band = &band;
        instance.height = band.height;
        const double bandWidth = m_page->bandWidth();
        instance.objects.reserve(band.objects().size());
        for (const auto &object : band.objects()) {
            Placed p;
            p.object = object.get();
            p.x = objectX(*object, bandWidth, p.w);
            p.top = object->top;
            p.h = object->height;
            // The design's gap below the object stays under it when it grows. Example: band 50
            // high, object at top 10 and height 20, so pad 20. If it grows to 60, the band becomes
            // 10+60+20 = 90.
            p.pad = std::max(0.0, band.height - (object->top + object->height));
            if (object->kind() == ObjectKind::Memo)
                measureMemo(static_cast<const MemoObject &>(*object), band, p);
            instance.objects.push_back(std::move(p));
        }
        shiftBelowGrown(instance.objects);
        for (const Placed &p : instance.objects)
            instance.height = std::max(instance.height, p.top + p.h + p.pad);
        for (Placed &p : instance.objects)
            if (p.maxHeight)
                p.h = std::max(p.h, instance.height - p.top - p.pad);
        return instance;
    }

    // An object that grew moves the objects below it down by as much: a wrapped value
    // pushes the lines under it instead of printing over them. "Below" is under its
    // designed bottom and overlapping it sideways; moves add up down a column, and
    // objects designed on one line (a caption and its value) move together.
    static void shiftBelowGrown(std::vector<Placed> &objects)
    {
        bool grew = false;
        for (const Placed &p : objects)
            grew = grew || p.h > p.object->height + kEps;
        if (!grew)
            return;
        std::vector<size_t> order(objects.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return objects[a].object->top < objects[b].object->top; });
        std::vector<double> moved(objects.size(), 0);
        // Objects are handled in groups whose designed tops lie within kEps of the group's first
        // top, and each group moves by one amount.
        for (size_t first = 0; first < order.size();) {
            const double top = objects[order[first]].object->top;
            size_t end = first;
            while (end < order.size() && objects[order[end]].object->top <= top + kEps)
                ++end;
            double shift = 0;
            for (size_t n = first; n < end; ++n) {
                const Placed &below = objects[order[n]];
                for (size_t m = 0; m < first; ++m) {
                    const Placed &above = objects[order[m]];
                    const ReportObject &design = *above.object;
                    // Only objects ending at or above this group's top can push it.
                    if (design.top + design.height > top + kEps)
                        continue;
                    // Objects that do not overlap sideways do not push each other.
                    if (above.x >= below.x + below.w - kEps || below.x >= above.x + above.w - kEps)
                        continue;
                    // The push is the object's own move plus its growth. Example: A at top 0 with
                    // height 20 grows to 50, so B below it moves 30. C below B moves by B's 30
                    // plus whatever B grew.
                    shift = std::max(shift, moved[order[m]] + above.h - design.height);
                }
            }
            for (size_t n = first; n < end; ++n) {
                moved[order[n]] = shift;
                objects[order[n]].top += shift;
            }
            first = end;
        }
    }

    // The part of the instance that fits in `room`, and the rest to continue with.
    std::pair<Instance, Instance> split(const Instance &instance, double room) const
    {
        Instance fragment, rest;
        fragment.band = rest.band = instance.band;
        for (const Placed &p : instance.objects) {
            // Wholly above the cut: printed in the fragment unchanged.
            if (p.top + p.h <= room + kEps) {
                fragment.objects.push_back(p);
                continue;
            }
            // Wholly below the cut: carried to the rest, with its top rebased to the new page.
            if (p.top >= room - kEps) {
                Placed moved = p;
                moved.top = p.top - room;
                rest.objects.push_back(std::move(moved));
                continue;
            }
            // A straddling object that cannot split moves whole to the top of the rest. An empty
            // stretching memo instead stays in the fragment, its box ending at the cut.
            if (!p.splittable || p.lines.lines.empty()) {
                Placed moved = p;
                moved.top = 0;
                if (p.splittable) {   // an empty stretching memo: its box ends at the cut
                    Placed cut = p;
                    cut.h = room - p.top;
                    fragment.objects.push_back(std::move(cut));
                    continue;
                }
                rest.objects.push_back(std::move(moved));
                continue;
            }
            const auto &lines = p.lines.lines;
            size_t fit = 0;
            // Counts the leading lines whose bottom, including the top gap, fits above the cut.
            while (fit < lines.size() && p.top + p.style.gapY + lines[fit].y + lines[fit].height <= room + kEps)
                ++fit;
            if (fit > 0) {
                Placed head = sliceMemo(p, 0, fit);
                // The head's box reaches down to the cut so its frame and fill fill the page.
                head.h = room - p.top;
                fragment.objects.push_back(std::move(head));
            } else if (p.hasBox) {
                Placed head = p;
                head.text = {};
                head.lines = {};
                head.h = room - p.top;
                fragment.objects.push_back(std::move(head));
            }
            if (fit < lines.size()) {
                Placed tail = sliceMemo(p, fit, lines.size());
                tail.top = 0;
                // The tail's height is its own lines plus both gaps.
                tail.h = tail.lines.height + 2 * p.style.gapY;
                rest.objects.push_back(std::move(tail));
            }
        }
        // The fragment always takes the whole room, and MaxHeight memos in it reach the cut.
        fragment.height = room;
        for (Placed &p : fragment.objects)
            if (p.maxHeight)
                p.h = std::max(p.h, room - p.top);
        rest.height = 0;
        for (const Placed &p : rest.objects)
            rest.height = std::max(rest.height, p.top + p.h);
        for (Placed &p : rest.objects)
            if (p.maxHeight)
                p.h = std::max(p.h, rest.height - p.top);
        // a fragment of empty boxes only moves nothing forward
        bool progress = false;
        for (const Placed &p : fragment.objects)
            progress = progress || !p.splittable || !p.text.text.isEmpty();
        if (!progress)
            fragment.objects.clear();
        return {std::move(fragment), std::move(rest)};
    }

    // --- output
    void place(const Instance &instance, double y)
    {
        PreparedPage &page = m_out->lastPage();
        const double x0 = units(m_page->leftMargin);
        const BandKind kind = instance.band->kind();
        // The band fill is pushed first so every object of the band draws over it.
        if (instance.band->fill.brush) {
            ShapeStyle shape;
            shape.lineWidth = 0;
            shape.fill = instance.band->fill;
            PreparedItem item;
            item.kind = ItemKind::Shape;
            item.band = kind;
            item.x = float(x0);
            item.y = float(y);
            item.w = float(m_page->bandWidth());
            item.h = float(instance.height);
            item.style = m_out->internShape(shape);
            page.items.push_back(std::move(item));
        }
        for (const Placed &p : instance.objects) {
            PreparedItem item;
            item.band = kind;
            item.x = float(x0 + p.x);
            item.y = float(y + p.top);
            item.w = float(p.w);
            item.h = float(p.h);
            const ReportObject &object = *p.object;
            switch (object.kind()) {
            case ObjectKind::Memo: {
                const auto &memo = static_cast<const MemoObject &>(object);
                // An empty memo without frame or fill adds no item.
                if (p.text.text.isEmpty() && !p.hasBox)
                    break;
                item.kind = ItemKind::Text;
                item.text = p.text.text;
                item.style = m_out->internTextStyle(p.style);
                if (p.hasBox)
                    item.box = m_out->internBox(p.box);
                if (!p.text.runs.empty())
                    item.resource = m_out->addRuns(p.text.runs);
                if (memo.hyperlink.kind != Hyperlink::Kind::None && !memo.hyperlink.value.isEmpty()) {
                    item.link = m_out->internLink(memo.hyperlink);
                } else if (memo.hyperlink.kind == Hyperlink::Kind::Url && memo.dataSet) {
                    // A bound address cell without a target links to the address it
                    // prints, and only to a web address: crawled text chooses no scheme.
                    const QString address = p.text.text.trimmed();
                    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                        address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
                        item.link = m_out->internLink(Hyperlink{Hyperlink::Kind::Url, address});
                }
                // Only memo items count toward the memory limit, at the item size plus two bytes
                // per UTF-16 character.
                m_bytes += qint64(sizeof(PreparedItem)) + qint64(item.text.size()) * 2;
                page.items.push_back(std::move(item));
                break;
            }
            case ObjectKind::Picture: {
                const auto &picture = static_cast<const PictureObject &>(object);
                if (picture.image.isNull())
                    break;
                ShapeStyle style;
                style.stretched = picture.stretched;
                style.keepAspectRatio = picture.keepAspectRatio;
                style.center = picture.center;
                style.transparent = picture.transparent;
                item.kind = ItemKind::Picture;
                item.style = m_out->internShape(style);
                item.resource = m_out->internImage(picture.image);
                page.items.push_back(std::move(item));
                break;
            }
            case ObjectKind::Line: {
                const auto &line = static_cast<const LineObject &>(object);
                ShapeStyle style;
                style.isLine = true;
                style.diagonal = line.diagonal;
                style.lineColor = line.color;
                style.lineWidth = line.lineWidth;
                item.kind = ItemKind::Line;
                item.style = m_out->internShape(style);
                page.items.push_back(std::move(item));
                break;
            }
            case ObjectKind::Shape: {
                const auto &shape = static_cast<const ShapeObject &>(object);
                ShapeStyle style;
                style.shape = shape.shape;
                style.lineColor = shape.lineColor;
                style.lineWidth = shape.lineWidth;
                style.fill = shape.fill;
                item.kind = ItemKind::Shape;
                item.style = m_out->internShape(style);
                page.items.push_back(std::move(item));
                break;
            }
            case ObjectKind::Chart: {
                item.kind = ItemKind::Chart;
                item.resource = m_out->internChart(static_cast<const ChartObject &>(object).chart);
                page.items.push_back(std::move(item));
                break;
            }
            }
            // Anchors record the 0-based output page and the y of the object's top; a later
            // placement of the same anchor name is passed to setAnchor again.
            if (!object.anchor.isEmpty())
                m_out->setAnchor(object.anchor, AnchorTarget{m_out->pageCount() - 1, y + p.top});
        }
        // Passing the report's memory limit aborts the pass with an exception.
        if (m_report.options.maxMemoryMiB > 0 && m_bytes > qint64(m_report.options.maxMemoryMiB) * 1024 * 1024)
            throw std::runtime_error("The prepared report needs more memory than the report engine may use.");
    }

    const Report &m_report;
    const int m_knownTotal;
    const std::map<QString, AnchorTarget> *m_knownAnchors;
    const bool m_final;
    const ProgressFn &m_progress;
    const std::atomic_bool *m_cancel;

    std::unique_ptr<PreparedReport> m_out;
    const ReportPage *m_page = nullptr;
    const Band *m_pageHeader = nullptr, *m_pageFooter = nullptr, *m_activeHeader = nullptr;
    std::map<const Band *, const Band *> m_headers;
    std::vector<const Band *> m_titles;
    bool m_titlesPrinted = false;
    const DataSource *m_source = nullptr;
    // m_pageNo counts output pages across the whole report; m_pageOfReportPage restarts for each
    // report page.
    int m_pageNo = 0, m_pageOfReportPage = 0, m_line = 1;
    double m_y = 0, m_bodyTop = 0, m_bottomLimit = 0;
    bool m_pageHasBody = false;
    qint64 m_bytes = 0;
    int m_records = 0;   // data band prints of the current report page
};

// True if any memo expanding its own text uses tokens whose value depends on a later page.
bool usesLateTokens(const Report &report)
{
    for (const auto &page : report.pages())
        for (const auto &band : page->bands())
            for (const auto &object : band->objects())
                if (object->kind() == ObjectKind::Memo) {
                    const auto &memo = static_cast<const MemoObject &>(*object);
                    if (memo.allowExpressions && memo.dataField.isEmpty() && hasLateTokens(memo.text))
                        return true;
                }
    return false;
}

} // namespace

std::unique_ptr<PreparedReport> prepare(const Report &report, const ProgressFn &progress, const std::atomic_bool *cancel)
{
    // A font load error fails preparation before any pass runs.
    if (const QString error = loadReportFonts(); !error.isEmpty())
        throw std::runtime_error(error.toStdString());
    const bool twoPasses = report.options.doublePass && usesLateTokens(report);
    // The first pass knows no total or anchors, and reports itself as final only when no second
    // pass follows.
    std::unique_ptr<PreparedReport> result = Pass(report, 0, nullptr, !twoPasses, progress, cancel).run();
    if (!twoPasses)
        return result;
    // The second pass prints what the first counted; a count that changes with the
    // numbers printed (rare: a wider number wraps a line) gets one more pass.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int total = result->pageCount();
        const std::map<QString, AnchorTarget> anchors = result->anchors();
        result.reset();
        result = Pass(report, total, &anchors, true, progress, cancel).run();
        // Stops once the page count and the number of anchors repeat, so there are at most three
        // passes. If they still differ after the last attempt, that result is returned as is.
        if (result->pageCount() == total && result->anchors().size() == anchors.size())
            break;
    }
    return result;
}

} // namespace ovl::report
