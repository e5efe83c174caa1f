/*
 * Builds the prepared report's tables. Layout appends pages and items, and each item names its
 * style, box, image, chart, runs and link by an index returned here. The intern methods reuse an
 * equal entry when they find one; runs are always added new.
 */
#include "reports/engine/prepared_report.h"

#include <algorithm>

namespace ovl::report {

PreparedPage &PreparedReport::addPage(double width, double height)
{
    m_pages.push_back(PreparedPage{width, height, {}});
    return m_pages.back();
}

namespace {
// Tries the last returned index first, then scans from the newest entry back, and appends only
// when nothing matches. With [A, B] and last at 1, asking for A scans back to 0 and sets last to
// 0.
template<class T> int intern(std::vector<T> &table, const T &value, int &last)
{
    if (last >= 0 && table[size_t(last)] == value)
        return last;
    for (size_t i = table.size(); i-- > 0;)
        if (table[i] == value)
            return last = int(i);
    table.push_back(value);
    return last = int(table.size() - 1);
}
} // namespace

int PreparedReport::internTextStyle(const TextStyle &style) { return intern(m_textStyles, style, m_lastText); }
int PreparedReport::internBox(const BoxStyle &box) { return intern(m_boxes, box, m_lastBox); }

int PreparedReport::internShape(const ShapeStyle &shape)
{
    // This index starts at -1 on every call, so shapes always go through the backward scan.
    int last = -1;
    return intern(m_shapes, shape, last);
}

int PreparedReport::internImage(const QImage &image)
{
    // Images match by cacheKey, so copies of one QImage share an entry, but equal pictures loaded
    // separately do not.
    for (size_t i = 0; i < m_images.size(); ++i)
        if (m_images[i].cacheKey() == image.cacheKey())
            return int(i);
    m_images.push_back(image);
    return int(m_images.size() - 1);
}

int PreparedReport::internChart(const ChartSpec &chart)
{
    for (size_t i = 0; i < m_charts.size(); ++i)
        if (*m_charts[i] == chart)
            return int(i);
    m_charts.push_back(std::make_shared<const ChartSpec>(chart));
    return int(m_charts.size() - 1);
}

int PreparedReport::addRuns(std::vector<TextRun> runs)
{
    m_runs.push_back(std::move(runs));
    return int(m_runs.size() - 1);
}

int PreparedReport::internLink(const Hyperlink &link)
{
    // links are mostly unique (one URL per row): only a repeat of the last is shared
    if (!m_links.empty() && m_links.back() == link)
        return int(m_links.size() - 1);
    m_links.push_back(link);
    return int(m_links.size() - 1);
}

void PreparedReport::setAnchor(const QString &name, AnchorTarget target)
{
    m_anchors.emplace(name, target);   // the first print wins
}

void PreparedReport::truncatePages(int count)
{
    // Out-of-range counts change nothing; with 5 pages and a count of 3, pages 3 and 4 are dropped
    // along with the anchors printed on them.
    if (count < 0 || count >= pageCount())
        return;
    m_pages.resize(size_t(count));
    std::erase_if(m_anchors, [count](const auto &entry) { return entry.second.page >= count; });
}

qint64 PreparedReport::approximateBytes() const
{
    qint64 bytes = 0;
    for (const PreparedPage &page : m_pages) {
        // Counts capacity rather than size, and two bytes per text character plus a fixed 24;
        // styles and the other tables are not counted.
        bytes += qint64(sizeof(PreparedPage)) + qint64(page.items.capacity() * sizeof(PreparedItem));
        for (const PreparedItem &item : page.items)
            bytes += item.text.isEmpty() ? 0 : qint64(item.text.capacity()) * 2 + 24;
    }
    for (const QImage &image : m_images)
        bytes += image.sizeInBytes();
    return bytes;
}

} // namespace ovl::report
