/*
 * Colour conversion and the building methods of the report model. Pages create bands, bands create
 * objects, and each new page, band or object takes its name from the report's uniqueName(), whose
 * per-prefix counters span the whole report. Each parent keeps its children in a vector of
 * unique_ptr and returns raw pointers, which stay valid while the vector grows because only the
 * owning pointers move.
 */
#include "reports/engine/report_model.h"

#include "reports/engine/data_source.h"

#include <QTemporaryDir>
#include <algorithm>

namespace ovl::report {

// Red comes from the low byte, green from the next and blue from the third; the top byte is
// ignored. For example, 0x000080FF gives red 255, green 128 and blue 0.
QColor tcolor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The inverse of tcolor(), with a zero top byte; alpha is dropped.
quint32 toTColor(const QColor &color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

void Frame::setAll(bool visible, const QColor &color, double width)
{
    for (FrameLine *line : {&left, &top, &right, &bottom}) {
        line->visible = visible;
        line->color = color;
        line->width = width;
    }
}

// The counter belongs to the whole report, so two bands that each add a memo get Memo1 and Memo2.
template<class T> T *Band::add(const char *prefix)
{
    auto object = std::make_unique<T>(this);
    object->name = m_page->report()->uniqueName(QString::fromLatin1(prefix));
    T *raw = object.get();
    m_objects.push_back(std::move(object));
    return raw;
}

MemoObject *Band::addMemo() { return add<MemoObject>("Memo"); }
PictureObject *Band::addPicture() { return add<PictureObject>("Picture"); }
LineObject *Band::addLine() { return add<LineObject>("Line"); }
ShapeObject *Band::addShape() { return add<ShapeObject>("Shape"); }
ChartObject *Band::addChart() { return add<ChartObject>("Chart"); }

ReportObject *Band::findObject(const QString &name) const
{
    for (const auto &object : m_objects)
        if (object->name == name)
            return object.get();
    return nullptr;
}

Band *ReportPage::addBand(BandKind kind)
{
    // Indexed by int(kind), so these entries must stay in BandKind's declaration order.
    static const char *const prefixes[] = {"PageHeader", "PageFooter", "ReportTitle", "Header", "MasterData"};
    auto band = std::make_unique<Band>(kind, this);
    band->name = m_report->uniqueName(QString::fromLatin1(prefixes[int(kind)]));
    m_bands.push_back(std::move(band));
    return m_bands.back().get();
}

Band *ReportPage::findBand(BandKind kind) const
{
    for (const auto &band : m_bands)
        if (band->kind() == kind)
            return band.get();
    return nullptr;
}

Report::Report() = default;
Report::~Report() = default;

ReportPage *Report::addPage()
{
    m_pages.push_back(std::make_unique<ReportPage>(this));
    m_pages.back()->name = uniqueName(QStringLiteral("Page"));
    return m_pages.back().get();
}

DataSource *Report::findDataSource(const QString &name) const
{
    for (const auto &source : m_sources)
        if (source->name() == name)
            return source.get();
    return nullptr;
}

// Counts per prefix without checking names already in use, so a name set by hand can repeat. The
// first request for "Page" gives Page1 and the next gives Page2.
QString Report::uniqueName(const QString &prefix)
{
    auto it = std::find_if(m_counters.begin(), m_counters.end(), [&](const auto &c) { return c.first == prefix; });
    if (it == m_counters.end()) {
        m_counters.emplace_back(prefix, 0);
        it = m_counters.end() - 1;
    }
    return prefix + QString::number(++it->second);
}

void Report::clear()
{
    m_pages.clear();
    m_sources.clear();
    // With the counters gone, names made after clear() start again at 1.
    m_counters.clear();
    valueCallback = {};
    options = {};
    m_temp.reset();
}

QString Report::tempFolder() const
{
    return m_temp && m_temp->isValid() ? m_temp->path() : QString();
}

} // namespace ovl::report
