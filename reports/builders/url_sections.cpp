/*
 * Builds the section of a URL detail kind from a tab-separated table that is loaded once from a
 * resource. Its "page" lines map a kind to a profile page id and say whether the kind's list may
 * be cut; every other line becomes a part of the kind's section, in file order. SectionBody walks
 * the parts and adds bands to ctx.page from ctx.nextTop on. A block opens a header band and a data
 * band, which the row, memo, picture and chart parts after it fill; table and cards parts add
 * bands of their own over a data source and close the block. AddUrlDetailSources must run first:
 * it makes one CountedDataSource per list over the snapshot's shared rows, and the section looks
 * them up by data set name.
 */
#include "reports/builders/url_sections.h"

#include "reports/builders/view_report.h"
#include "reports/engine/data_source.h"
#include "texts/texts.h"

#include <QFile>
#include <cmath>
#include <set>
#include <stdexcept>

namespace ovl::report {

namespace {

// One line of the section table: its part, kind and the fields after the kind.
struct Part
{
    // The part's kind of line, such as "block", "row" or "table"; the kind number is not kept
    // here.
    QString type;
    QStringList f;
};

struct Tables
{
    std::map<int, std::vector<Part>> parts;   // by kind, in file order
    std::map<int, int> pageIds;               // kind to profile page id
    std::set<int> limited;                    // kinds whose list the profile may cut
};

// Throws std::runtime_error when the resource cannot be opened. Empty lines, lines starting with
// '#' and lines with fewer than two fields are skipped. A kind that is no number reads as 0.
Tables load()
{
    Tables t;
    QFile file(QStringLiteral(":/reports/data/url_report.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the URL report table is missing");
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList f = line.split(u'\t');
        if (f.size() < 2)
            continue;
        const QString type = f.takeFirst();
        const int kind = f.takeFirst().toInt();
        if (type == QLatin1String("page")) {
            // On a page line, the first field after the kind is the profile page id and a second
            // field of "1" marks the kind as limited; a later page line for the same kind replaces
            // the id.
            t.pageIds[kind] = f.value(0).toInt();
            if (f.value(1) == QLatin1String("1"))
                t.limited.insert(kind);
        } else {
            // Parts keep file order, so the column lines written after a table line stay right
            // behind it, as build() expects.
            t.parts[kind].push_back({type, f});
        }
    }
    return t;
}

const Tables &tables()
{
    // A function-local static, loaded on the first call only; if load() throws, the next call
    // tries again.
    static const Tables t = load();
    return t;
}

// A text id by its name in the interface language (English where it has none).
QString uiText(const QString &name)
{
    const QByteArray latin = name.toLatin1();
    TLanguageID language = lIdEnglish;
    // The name is looked up in the language that loadedLanguage reports; when it reports none, or
    // the text there is empty, the English text is used.
    QString text = texts::loadedLanguage(&language) ? texts::textByName(latin.constData(), language) : QString();
    return text.isEmpty() ? texts::textByName(latin.constData(), lIdEnglish) : text;
}

// A title or caption of the table: a text id or a control, then an optional "|suffix".
QString textOf(const UrlReportSnapshot &s, const QString &spec)
{
    // For example, "txtFoo|:" gives uiText("txtFoo") followed by ":", and "lblBar" gives that
    // control's snapshot text. Names starting with "txt" are text ids, and a control that is not
    // in the snapshot gives an empty string.
    const qsizetype bar = spec.indexOf(u'|');
    const QString name = bar < 0 ? spec : spec.left(bar);
    const QString suffix = bar < 0 ? QString() : spec.mid(bar + 1);
    return (name.startsWith(QLatin1String("txt")) ? uiText(name) : s.control(name)) + suffix;
}

// "lvMETATags:1": the caption of that list's column.
QString headerOf(const UrlReportSnapshot &s, const QString &spec)
{
    // The spec is split at its last colon: "lvMETATags:1" reads caption 1 of list lvMETATags. An
    // unknown list or column gives an empty string.
    const qsizetype colon = spec.lastIndexOf(u':');
    const auto it = s.headers.find(spec.left(colon));
    return it == s.headers.end() ? QString() : it->second.value(spec.mid(colon + 1).toInt());
}

// A figure as a pie reads it: what is no number ("-") or below zero counts as nothing,
// so a slice is never negative.
double pieValue(const QString &text)
{
    // For example, "12" gives 12, while "-", "-5" and a value that is not finite all give 0.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) && v > 0 ? v : 0;
}

// A memo that prints its text exactly as given: nothing in it is a token or markup.
MemoObject *plainMemo(Band *band)
{
    MemoObject *m = band->addMemo();
    m->allowExpressions = false;
    m->allowHtml = false;
    m->font.size = 8;
    m->wordWrap = true;
    return m;
}

// The cell's place in a header row; it chooses the frame widths in styleHeaderCell.
enum class CellPos { First, Middle, Last, Only, Title, CardTitle };

// A header cell: the profile's header colours with frame widths by position, or the
// default look.
void styleHeaderCell(MemoObject *cell, const TReportProfile *p, CellPos pos)
{
    // Without a profile, only First and Middle keep their places; Last, Only, Title and CardTitle
    // all get the default last-cell look.
    if (!p) {
        PrepareHeaderField(cell, pos == CellPos::First ? tftpFirst : pos == CellPos::Middle ? tftpNormal : tftpLast);
        return;
    }
    const QColor back = tcolor(p->FTableHeaderBackgroundColor);
    cell->font.color = tcolor(p->FTableHeaderColor);
    cell->fill = Fill{true, back};
    // The frame is drawn in the background colour, so only its widths show. For example, First
    // gets left 2, right 1, top 2 and bottom 1. Title has no right edge, and CardTitle has no
    // bottom edge, so it joins the card below it.
    cell->frame.setAll(true, back);
    // left, right, top, bottom
    double w[4] = {1, 1, 2, 1};
    switch (pos) {
    case CellPos::First: w[0] = 2; break;
    case CellPos::Middle: break;
    case CellPos::Last: w[1] = 2; break;
    case CellPos::Only: w[0] = w[1] = 2; break;
    case CellPos::Title: w[0] = 2; w[1] = 0; break;
    case CellPos::CardTitle: w[0] = 2; w[3] = 0; break;
    }
    cell->frame.left.width = w[0];
    cell->frame.right.width = w[1];
    cell->frame.top.width = w[2];
    cell->frame.bottom.width = w[3];
}

// Odd and even rows (or cards) in the profile's colours; no grid.
void rowColours(MemoObject *cell, const TReportProfile &p, bool boldHighlight)
{
    // Odd rows take the cell's own colours; the evenLine highlight switches even rows to the even
    // colours, and boldHighlight makes their text bold.
    cell->font.color = tcolor(p.FTableOddRowTextColor);
    cell->fill = Fill{true, tcolor(p.FTableOddRowBackgroundColor)};
    Highlight even;
    even.condition = Highlight::evenLine;
    even.font = cell->font;
    even.font.size = 8;
    even.font.bold = boldHighlight;
    even.font.color = tcolor(p.FTableEvenRowTextColor);
    even.fill = Fill{true, tcolor(p.FTableEvenRowBackgroundColor)};
    cell->highlight = even;
}

// Adds one kind's parts to the page. m_block is the open block's data band, and row, memo, picture
// and chart parts fill it. Those parts are dropped when no block is open, which is the case before
// the first block and after a table or cards part.
class SectionBody
{
public:
    SectionBody(SectionContext &ctx, const UrlReportSnapshot &s, const std::map<QString, CountedDataSource *> &sources)
        : m_ctx(ctx), m_s(s), m_sources(sources)
    {
    }

    void build(const std::vector<Part> &parts)
    {
        // An index loop lets a table take the column lines after it. Unknown part types, and
        // column lines that follow no table, add nothing.
        for (size_t i = 0; i < parts.size(); ++i) {
            const Part &part = parts[i];
            if (part.type == QLatin1String("block"))
                block(part.f);
            else if (part.type == QLatin1String("row"))
                row(part.f);
            else if (part.type == QLatin1String("memo"))
                memo(part.f);
            else if (part.type == QLatin1String("picture"))
                picture();
            else if (part.type == QLatin1String("chart"))
                chart(part.f);
            else if (part.type == QLatin1String("cards"))
                cards(part.f);
            else if (part.type == QLatin1String("table")) {
                std::vector<QStringList> columns;
                while (i + 1 < parts.size() && parts[i + 1].type == QLatin1String("column"))
                    columns.push_back(parts[++i].f);
                table(part.f, columns);
            }
        }
    }

private:
    double W() const { return m_ctx.tableWidth; }

    // Places the band at nextTop and moves nextTop down by its height plus TitleTopCorrection + 1,
    // so that consecutive bands keep a gap.
    Band *band(BandKind kind, double height)
    {
        Band *b = m_ctx.page->addBand(kind);
        b->top = m_ctx.nextTop;
        b->height = height;
        m_ctx.nextTop += height + TitleTopCorrection + 1;
        return b;
    }

    MemoObject *titleCell(Band *header, const QString &text, CellPos pos)
    {
        MemoObject *cell = plainMemo(header);
        // The cell starts TitleTopCorrection down and ends one unit above the band's bottom.
        cell->setBounds(0, TitleTopCorrection, W(), header->height - TitleTopCorrection - 1);
        cell->text = text;
        cell->vAlign = VAlign::Center;
        cell->font.bold = true;
        cell->wordWrap = false;
        cell->fill.brush = true;
        styleHeaderCell(cell, m_ctx.profile, pos);
        return cell;
    }

    // block title height printIfEmpty
    void block(const QStringList &f)
    {
        // The header band is 20 tall plus the correction; the data band's height comes from the
        // second field, and the third field "1" prints it even without detail.
        Band *header = band(BandKind::Header, TitleTopCorrection + 20);
        header->fill.brush = true;
        titleCell(header, textOf(m_s, f.value(0)), CellPos::Title);
        m_block = band(BandKind::MasterData, f.value(1).toDouble());
        m_block->header = header;
        m_block->stretched = true;
        m_block->printIfDetailEmpty = f.value(2) == QLatin1String("1");
    }

    // row top caption value height
    void row(const QStringList &f)
    {
        if (!m_block)
            return;
        const double top = f.value(0).toDouble();
        MemoObject *caption = plainMemo(m_block);
        // The caption spans x 25 to 275 and the value spans from 275 to 40 short of the width; for
        // W = 700 the value is 385 wide. The value's height defaults to 20.
        caption->setBounds(25, top, 250, 20);
        caption->text = textOf(m_s, f.value(1));
        MemoObject *value = plainMemo(m_block);
        value->setBounds(275, top, W() - 40 - 275, f.value(3, QStringLiteral("20")).toDouble());
        value->text = m_s.control(f.value(2));
        // a value longer than its line grows and moves the rows below it down
        value->stretchMode = StretchMode::ActualHeight;
    }

    // memo control: the control's whole text, growing with it and split over pages.
    void memo(const QStringList &f)
    {
        if (!m_block)
            return;
        MemoObject *m = plainMemo(m_block);
        // The memo starts at 20 below the block's top, is 40 narrower than the table and starts
        // 400 tall.
        m->setBounds(25, 20, W() - 40, 400);
        m->text = m_s.control(f.value(0));
        m->gapY = 10;
        m->stretchMode = StretchMode::MaxHeight;
    }

    void picture()
    {
        if (!m_block)
            return;
        PictureObject *pic = m_block->addPicture();
        // The picture fills a fixed box of W - 50 by 450 at (25, 150), centred and scaled with its
        // aspect ratio kept.
        pic->setBounds(25, 150, W() - 50, 450);
        pic->image = m_s.picture;
        pic->center = true;
        pic->stretched = true;
        pic->keepAspectRatio = true;
    }

    // chart title top values names colours
    void chart(const QStringList &f)
    {
        if (!m_block)
            return;
        ChartObject *c = m_block->addChart();
        // The chart title is always a text id, so it goes through uiText rather than textOf.
        InitializeReportChart(c, uiText(f.value(0)));
        // For W = 700, the chart sits at x 150 and is 400 wide and 500 + TitleTopCorrection + 1
        // tall.
        c->setBounds(150, f.value(1).toDouble(), W() - 300, W() - 200 + TitleTopCorrection + 1);
        c->align = ObjectAlign::None;
        const QStringList values = f.value(2).split(u',');
        const QStringList names = f.value(3).split(u',');
        const QStringList colours = f.value(4).split(u',');
        ChartSeries &series = c->chart.series.front();
        series.kind = SeriesKind::Pie;
        series.points.clear();
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString &v = values[i];
            // "=source" and "=content" print the stored sizes, and any other name prints that
            // control's text. Names and colours pair with values by index, and colours are read as
            // hexadecimal; a missing colour field gives 0.
            const QString text = v == QLatin1String("=source")    ? QString::number(m_s.sourceSize)
                                 : v == QLatin1String("=content") ? QString::number(m_s.contentSize)
                                                                  : m_s.control(v);
            ChartPoint point;
            point.label = uiText(names.value(i));
            point.value = pieValue(text);
            point.color = tcolor(colours.value(i).toUInt(nullptr, 16));
            series.points.push_back(point);
        }
    }

    // Null for a data set that AddUrlDetailSources did not add; table and cards then add nothing.
    CountedDataSource *source(const QString &dataSet) const
    {
        const auto it = m_sources.find(dataSet);
        return it == m_sources.end() ? nullptr : it->second;
    }

    // The list a data set mirrors.
    static QString listOf(const QString &dataSet)
    {
        // Gives the first list with this data set, or an empty name, for which cards finds no
        // captions and prints no lines.
        for (const UrlReportList &list : urlReportLists())
            if (list.dataSet == dataSet)
                return list.listView;
        return {};
    }

    // table dataSet title newPage printIfEmpty, with its columns (header variable share)
    void table(const QStringList &f, const std::vector<QStringList> &columnLines)
    {
        CountedDataSource *src = source(f.value(0));
        if (!src || columnLines.empty())
            return;
        // A column's field is its index in the list's row: the variable names the same
        // column of urlReportLists().
        const UrlReportList *list = nullptr;
        // The loop does not stop early, so the last list with this data set is the one used.
        for (const UrlReportList &l : urlReportLists())
            if (l.dataSet == f.value(0))
                list = &l;
        std::vector<ReportColumn> columns;
        for (const QStringList &c : columnLines) {
            // The column's variable is found in the list's names, and the same index in its
            // columns gives the row field. An unknown variable, or a data set without a list,
            // falls back to field 0.
            const qsizetype at = list ? list->names.indexOf(c.value(1)) : -1;
            const int field = at < 0 ? 0 : list->columns[size_t(at)];
            columns.push_back({headerOf(m_s, c.value(0)), QString::number(field), c.value(2).toDouble(), HAlign::Left, {}});
        }
        // This is the extra gap that AddTable's own nextBand does not add.
        m_ctx.nextTop += TitleTopCorrection;
        AddTable(m_ctx, columns, src);
        const auto &bands = m_ctx.page->bands();
        // The two bands AddTable has just appended are taken as the header band and the data band.
        Band *header = bands[bands.size() - 2].get();
        Band *data = bands.back().get();
        data->printIfDetailEmpty = f.value(3) == QLatin1String("1");
        header->startNewPage = f.value(2) == QLatin1String("1");
        const QString title = f.value(1) == QLatin1String("-") ? QString() : textOf(m_s, f.value(1));
        // A title of "-" or nothing adds no row. Otherwise every header object moves down 20, the
        // header grows by 20, and the title cell is set to 19 tall at the top.
        if (!f.value(1).isEmpty() && f.value(1) != QLatin1String("-")) {
            // The title row above the captions repeats with them on every page.
            for (const auto &object : header->objects())
                object->top += 20;
            header->height += 20;
            MemoObject *cell = titleCell(header, title, CellPos::Title);
            cell->height = 19;
        }
        // The table's bands follow the block, so later row parts may not fill that block.
        m_block = nullptr;
    }

    // cards dataSet title html: one card per row, a line per list column.
    void cards(const QStringList &f)
    {
        CountedDataSource *src = source(f.value(0));
        if (!src)
            return;
        const TReportProfile *p = m_ctx.profile;
        Band *header = band(BandKind::Header, TitleTopCorrection + 20);
        // The card title repeats at the top of each new page the cards run onto.
        header->reprintOnNewPage = true;
        header->fill.brush = true;
        titleCell(header, textOf(m_s, f.value(1)), CellPos::CardTitle);
        Band *data = band(BandKind::MasterData, 20);
        data->header = header;
        data->dataSet = src;
        data->stretched = true;
        const auto it = m_s.headers.find(listOf(f.value(0)));
        const QStringList captions = it == m_s.headers.end() ? QStringList() : it->second;
        // Each list column becomes one bold caption line, 30 apart, so the third one sits at top
        // 65. The second loop puts the values at x 200 on the same lines.
        for (qsizetype r = 0; r < captions.size(); ++r) {
            MemoObject *name = plainMemo(data);
            name->setBounds(5, 5 + 30 * r, W() - 5, 30);
            name->text = captions[r];
            if (p)
                rowColours(name, *p, true);
            else
                PrepareDataField(name, tftpNormal);
            name->font.bold = true;
            name->stretchMode = StretchMode::MaxHeight;
        }
        for (qsizetype r = 0; r < captions.size(); ++r) {
            MemoObject *value = plainMemo(data);
            value->setBounds(200, 5 + 30 * r, W() - 200, 19);
            value->dataSet = src;
            // Field r of a card is column r of the list's row, which matches the captions' order.
            value->dataField = QString::number(r);
            if (p)
                rowColours(value, *p, false);
            else
                PrepareDataField(value, tftpNormal);
            value->stretchMode = StretchMode::MaxHeight;
        }
        m_block = nullptr;
    }

    SectionContext &m_ctx;
    const UrlReportSnapshot &m_s;
    const std::map<QString, CountedDataSource *> &m_sources;
    Band *m_block = nullptr;   // the data band of the last block
};

} // namespace

QString UrlReportText(const QString &textId)
{
    return uiText(textId);
}

UrlDetailSources AddUrlDetailSources(Report &report, const UrlReportSnapshot &s, const TReportProfile *profile)
{
    // Every list's rows, cut to the profile's row limit where its kind has one.
    std::map<QString, int> limits;
    // Each cards or table data set of a limited kind is mapped to that kind, so its row count
    // follows that kind's limit. When a data set appears under two limited kinds, the higher kind
    // number wins, because the map is walked in ascending order.
    for (const auto &[kind, parts] : tables().parts)
        if (tables().limited.count(kind))
            for (const Part &part : parts)
                if (part.type == QLatin1String("cards") || part.type == QLatin1String("table"))
                    limits[part.f.value(0)] = kind;
    UrlDetailSources sources;
    // A null lists pointer is replaced with an empty snapshot, so every source still reports zero
    // rows.
    const std::shared_ptr<const UrlDetailSnapshot> lists = s.lists ? s.lists : std::make_shared<UrlDetailSnapshot>();
    for (const UrlReportList &list : urlReportLists()) {
        const auto it = lists->lists.find(list.listView);
        const int rows = it == lists->lists.end() ? 0 : int(it->second.size());
        const auto limit = limits.find(list.dataSet);
        // For example, 120 rows with a limit of 50 gives a count of 50; a list without a limit
        // keeps all its rows.
        const int count = limit == limits.end() ? rows : UrlSectionRows(profile, limit->second, rows);
        const QString listView = list.listView;
        sources[list.dataSet] = report.addDataSource<CountedDataSource>(
            list.dataSet, count, [lists, listView](int record, const QString &field) {
                const auto it = lists->lists.find(listView);
                if (it == lists->lists.end() || record >= int(it->second.size()))
                    return QString();
                return it->second[size_t(record)].value(field.toInt()).trimmed();
            });
    }
    return sources;
}

bool HasUrlDetailSection(int kind)
{
    return tables().parts.count(kind) > 0;
}

bool BuildUrlDetailSection(SectionContext &ctx, const UrlReportSnapshot &s, const UrlDetailSources &sources, int kind)
{
    const auto parts = tables().parts.find(kind);
    if (parts == tables().parts.end())
        return false;
    // The SectionBody is a temporary that holds references only for the time of this one build.
    SectionBody(ctx, s, sources).build(parts->second);
    return true;
}

QStringList UrlDetailSectionControls(int kind)
{
    QStringList names;
    const auto parts = tables().parts.find(kind);
    if (parts == tables().parts.end())
        return names;
    // Strips a "|suffix" and keeps only control names; text ids, "-" and empty names are left out.
    auto control = [&](const QString &spec) {
        const QString name = spec.section(u'|', 0, 0);
        if (!name.isEmpty() && name != QLatin1String("-") && !name.startsWith(QLatin1String("txt")))
            names << name;
    };
    for (const Part &part : parts->second) {
        if (part.type == QLatin1String("block") || part.type == QLatin1String("cards") ||
            part.type == QLatin1String("table")) {
            // Block lines keep their title in the first field, while cards and table lines keep it
            // in the second.
            control(part.f.value(part.type == QLatin1String("block") ? 0 : 1));
        } else if (part.type == QLatin1String("row")) {
            control(part.f.value(1));
            control(part.f.value(2));
        } else if (part.type == QLatin1String("memo")) {
            control(part.f.value(0));
        } else if (part.type == QLatin1String("chart")) {
            for (const QString &v : part.f.value(2).split(u','))
                if (!v.startsWith(u'='))
                    control(v);
        } else if (part.type == QLatin1String("column")) {
            // Only the list name before the colon is kept, since it names the control whose header
            // is read.
            control(part.f.value(0).section(u':', 0, 0));
        }
    }
    return names;
}

int UrlReportPageId(int kind)
{
    const auto it = tables().pageIds.find(kind);
    return it == tables().pageIds.end() ? -1 : it->second;
}

bool UrlSectionSelected(const TReportProfile *profile, int kind)
{
    // Without a profile every kind prints, and with one, a kind that has no page item there prints
    // as well.
    if (!profile)
        return true;
    const TReportPageItem *item = TReportProfile::findPage(profile->FURLReportPages, UrlReportPageId(kind));
    return !item || item->ViewItemSelected;
}

int UrlSectionRows(const TReportProfile *profile, int kind, int rows)
{
    // Rows are cut only for a limited kind whose item is selected and has a limit of 0 or more.
    // For example, 30 rows with a limit of 10 give 10, and a limit of -1 leaves all 30.
    if (!profile || !tables().limited.count(kind))
        return rows;
    const TReportPageItem *item = TReportProfile::findPage(profile->FURLReportPages, UrlReportPageId(kind));
    if (!item || !item->ViewItemSelected || item->ViewItemLimit < 0)
        return rows;
    return std::min(rows, item->ViewItemLimit);
}

} // namespace ovl::report
