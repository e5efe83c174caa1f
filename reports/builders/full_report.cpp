/*
 * Builds the full analysis report into a Report, with its design geometry, appendix page list and
 * appendix column definitions read once from a tab-separated resource table. BuildFullReport fills
 * a Build that carries the report, the inputs, the profile snapshot and its decoration. It then
 * adds the cover and introduction (when the profile asks), the contents page, one page per
 * selected view and one per selected appendix page, in that order. Every page comes from
 * Build::newPage, which hands out the page the engine set-up made before adding new ones. Contents
 * rows link to the anchors that section titles record through ContentsAnchor, and their page
 * numbers come from those anchors.
 */
#include "reports/builders/full_report.h"

#include "crawler/domain_crawler.h"

#include "reports/engine/data_source.h"
#include "reports/profiles/profile_decoration.h"
#include "texts/texts.h"
#include "views/view_texts.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <array>
#include <map>
#include <stdexcept>

namespace ovl::report {

namespace {

// --- the tables of reports/data/full_report.tsv ----------------------------------------

// A bound of a design: base (0, the page's width or height) plus offset.
struct DesignBound
{
    // Selects what the offset is added to: 'W' adds the width, 'H' the height, and any other value
    // adds nothing.
    char base = 0;   // 0, 'W' or 'H'
    double offset = 0;
    // Example: base 'W' with offset -30 on a width of 500 gives 470; base 0 with offset 12 gives
    // 12 whatever the page size.
    double value(double w, double h) const { return offset + (base == 'W' ? w : base == 'H' ? h : 0); }
};

// One object (bar, logo, title, text, address) of one design number; present stays false for a "-"
// cell, and callers then skip or leave the object unplaced.
struct DesignObject
{
    bool present = false;
    int colour = 0;   // 1 or 2: the profile's cover colours
    // The four values handed to setBounds, in that order.
    DesignBound bounds[4];
};

struct AppendixPage
{
    int id = 0;
    QString family;   // "" for title and description only
    QString sql;
};

struct AppendixColumn
{
    QString caption;   // a text id or a literal
    QString germanField, englishField;
    double fraction = 0;
    HAlign align = HAlign::Left;
};

struct Tables
{
    // Key: page name and object name; the array index is the design number, 0 to 2, the same range
    // BuildFullReport checks before building a cover or introduction.
    std::map<std::pair<QString, QString>, std::array<DesignObject, 3>> designs;
    std::vector<AppendixPage> appendix;
    std::map<QString, std::vector<AppendixColumn>> columns;
};

// Accepts an optional leading W or H followed by a number: "W-30" gives base W with offset -30,
// "12.5" gives offset 12.5, and anything that does not parse throws.
DesignBound parseBound(const QString &text)
{
    DesignBound b;
    QString rest = text.trimmed();
    if (rest.startsWith(u'W') || rest.startsWith(u'H')) {
        b.base = char(rest.at(0).unicode());
        rest = rest.mid(1);
    }
    // An empty remainder, from a bare "W", a bare "H" or a blank part, is valid and keeps offset
    // 0.
    bool ok = rest.isEmpty();
    if (!rest.isEmpty())
        b.offset = rest.toDouble(&ok);
    if (!ok)
        throw std::runtime_error("full report table: bad bound " + text.toStdString());
    return b;
}

// A cell is "-" for an absent object, or "colour;a,b,c,d", or just "a,b,c,d"; for example
// "1;0,0,W,20" gives colour 1 and a full-width object 20 high.
DesignObject parseDesign(const QString &cell)
{
    DesignObject o;
    if (cell == QLatin1String("-"))
        return o;
    QString bounds = cell;
    const qsizetype semi = cell.indexOf(u';');
    if (semi >= 0) {
        // A colour that does not parse becomes 0, which designBars treats like 1, since only 2
        // selects the second colour.
        o.colour = cell.left(semi).toInt();
        bounds = cell.mid(semi + 1);
    }
    const QStringList parts = bounds.split(u',');
    // Any count of parts other than four is a table error, not a partial design.
    if (parts.size() != 4)
        throw std::runtime_error("full report table: bad design " + cell.toStdString());
    for (int i = 0; i < 4; ++i)
        o.bounds[i] = parseBound(parts[i]);
    o.present = true;
    return o;
}

// Reads the resource line by line; blank lines and lines starting with '#' are skipped, and rows
// of an unknown kind or with too few fields are ignored without error.
Tables load()
{
    Tables t;
    QFile file(QStringLiteral(":/reports/data/full_report.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the full report table is missing");
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'\t');
        if (f[0] == QLatin1String("design") && f.size() >= 6) {
            // A second design row with the same page and object replaces all three designs of the
            // first.
            auto &d = t.designs[{f[1], f[2]}];
            for (int i = 0; i < 3; ++i)
                d[size_t(i)] = parseDesign(f[3 + i]);
        } else if (f[0] == QLatin1String("appendix") && f.size() >= 4) {
            // A family of "-" marks a page with title and description only; addAppendixPage then
            // adds no table.
            t.appendix.push_back({f[1].toInt(), f[2] == QLatin1String("-") ? QString() : f[2], f[3]});
        } else if (f[0] == QLatin1String("column") && f.size() >= 6) {
            AppendixColumn c;
            c.caption = f[2];
            // The table writes line breaks as backslash and n; turning them into real breaks lets
            // addAppendixPage find two-line captions.
            c.caption.replace(QLatin1String("\\n"), QLatin1String("\n"));
            // A field cell "german|english" splits at the bar; without a bar both languages read
            // the same field.
            const qsizetype bar = f[3].indexOf(u'|');
            c.germanField = bar < 0 ? f[3] : f[3].left(bar);
            c.englishField = bar < 0 ? f[3] : f[3].mid(bar + 1);
            c.fraction = f[4].toDouble();
            // Any alignment other than "center" becomes left.
            c.align = f[5] == QLatin1String("center") ? HAlign::Center : HAlign::Left;
            // Columns keep the file's order within a family, which becomes the table's column
            // order.
            t.columns[f[1]].push_back(c);
        }
    }
    return t;
}

const Tables &tables()
{
    // Loaded on the first call; if load throws, the static stays uninitialised and the next call
    // tries again.
    static const Tables t = load();
    return t;
}

// --- pages and frame --------------------------------------------------------------------

// What every page of one build shares.
struct Build
{
    Report *report = nullptr;
    const FullReportInputs *in = nullptr;
    const TReportProfile *profile = nullptr;   // the snapshot, or none
    // Set exactly when a profile is; without it the default header and footer are used.
    std::optional<ProfileDecoration> decoration;
    ReportTextContext texts;
    ReportPage *firstPage = nullptr;   // the page the engine set-up made, not used yet

    // The first call takes the engine's page and clears firstPage, so each later call adds a page;
    // an empty name gets a unique "Page" name.
    ReportPage *newPage(const QString &name)
    {
        ReportPage *page = firstPage ? firstPage : report->addPage();
        firstPage = nullptr;
        page->name = name.isEmpty() ? report->uniqueName(QStringLiteral("Page")) : name;
        page->titleBeforeHeader = false;
        // View and appendix pages overwrite this from the profile right after the call.
        page->printIfEmpty = true;
        if (profile) {
            page->leftMargin = profile->FLeftMargin;
            page->topMargin = profile->FTopMargin;
            page->bottomMargin = profile->FBottomMargin;
            page->rightMargin = profile->FRightMargin;
        }
        return page;
    }

    // The page header by profile or default; returns the height the title band starts at.
    double pageHeader(ReportPage *page)
    {
        // Without a profile the default header always appears; with one, FUseHeaderInReport can
        // leave the page headerless, so the title band starts at 0.
        if (!decoration) {
            Band *header = page->addBand(BandKind::PageHeader);
            PrepareReportHeader(page, header, texts);
            return header->height;
        }
        if (!decoration->FUseHeaderInReport)
            return 0;
        Band *header = page->addBand(BandKind::PageHeader);
        header->name = report->uniqueName(QStringLiteral("PageHeader"));
        PrepareProfileHeader(page, header, *decoration, texts);
        return header->height;
    }

    // Same choice as pageHeader: default footer without a profile, the profile's footer only when
    // FUseFooterInReport is set.
    void pageFooter(ReportPage *page)
    {
        if (!decoration) {
            PrepareReportFooter(page, page->addBand(BandKind::PageFooter), texts);
        } else if (decoration->FUseFooterInReport) {
            Band *footer = page->addBand(BandKind::PageFooter);
            footer->name = report->uniqueName(QStringLiteral("PageFooter"));
            PrepareProfileFooter(page, footer, *decoration, texts);
        }
    }
};

// A plain-text memo with a unique name, used wherever data must not be evaluated or read as
// markup.
MemoObject *literalMemo(Band *band)
{
    MemoObject *m = band->addMemo();
    m->name = band->page()->report()->uniqueName(QStringLiteral("Memo"));
    m->allowExpressions = false;   // titles, addresses and crawled text print as written
    m->allowHtml = false;
    return m;
}

// The title band of a section or appendix page: title (which records the page's contents
// anchor where it prints) and description.
Band *sectionTitle(ReportPage *page, double top, const QString &title, const QString &description, int pageId)
{
    Band *band = page->addBand(BandKind::ReportTitle);
    band->name = page->report()->uniqueName(QStringLiteral("ReportTitle"));
    band->top = top;
    band->stretched = true;
    // The width the title and description span, also the table width the sections use.
    const double u = page->bandWidth() - RightMarginCorrector;
    MemoObject *t = literalMemo(band);
    t->setBounds(0, TitleTopCorrection, u, 20);
    t->text = title;
    t->font.size = 10;
    t->font.bold = true;
    t->align = ObjectAlign::Center;
    t->hAlign = HAlign::Center;
    t->wordWrap = false;
    // The anchor marks where the contents row for pageId jumps to and which page its number shows.
    t->anchor = ContentsAnchor(pageId);
    MemoObject *d = literalMemo(band);
    // The description starts 1 below the title's 20-high box.
    d->setBounds(0, 1 + 20 + TitleTopCorrection, u, 20);
    d->text = description;
    d->font.size = 8;
    d->align = ObjectAlign::Width;
    d->hAlign = HAlign::Block;
    // A long description wraps rather than being cut at the page's edge.
    d->wordWrap = true;
    d->stretchMode = StretchMode::ActualHeight;
    // Height counts both memos at their nominal 20; the stretched band grows with a longer
    // description.
    band->height = 20 + 20 + TitleTopCorrection;
    return band;
}

// --- cover and introduction -------------------------------------------------------------

// One band holding the whole printable area: the designs place their objects on the page
// itself, and nothing of them moves or grows.
Band *designBand(ReportPage *page)
{
    Band *band = page->addBand(BandKind::ReportTitle);
    band->name = page->report()->uniqueName(QStringLiteral("ReportTitle"));
    // Printable height in units; for example 297 mm paper with 10 mm top and bottom margins gives
    // 277 mm times kUnitsPerMm.
    band->height = (page->paperHeightMm - page->topMargin - page->bottomMargin) * kUnitsPerMm;
    // Kept whole so that a design never continues on a second page.
    band->allowSplit = false;
    return band;
}

// Returns false and leaves the object's bounds untouched for an absent design; the callers here
// ignore the result, so the object is still added.
bool placeDesign(ReportObject *object, const DesignObject &d, const ReportPage *page)
{
    if (!d.present)
        return false;
    // W and H: the printable area, so a profile's margins keep every object on the paper.
    const double w = page->bandWidth();
    // The same height designBand gives its band, so H bounds are measured against that band.
    const double h = (page->paperHeightMm - page->topMargin - page->bottomMargin) * kUnitsPerMm;
    object->setBounds(d.bounds[0].value(w, h), d.bounds[1].value(w, h), d.bounds[2].value(w, h), d.bounds[3].value(w, h));
    return true;
}

// An unknown page or object yields a static absent design; number must be 0 to 2 because it
// indexes the three-element array directly.
const DesignObject &design(const char *page, const char *object, int number)
{
    static const DesignObject none;
    const auto it = tables().designs.find({QLatin1String(page), QLatin1String(object)});
    return it == tables().designs.end() ? none : it->second[size_t(number)];
}

void designBars(Band *band, const TReportProfile &p, const char *page, int number)
{
    // Up to three filled rectangles; the outline and fill share one colour, the profile's second
    // highlight colour for colour 2 and the first otherwise.
    for (const char *name : {"bar1", "bar2", "bar3"}) {
        const DesignObject &d = design(page, name, number);
        if (!d.present)
            continue;
        ShapeObject *bar = band->addShape();
        bar->name = band->page()->report()->uniqueName(QStringLiteral("Shape"));
        placeDesign(bar, d, band->page());
        bar->shape = ShapeKind::Rectangle;
        const QColor colour = tcolor(d.colour == 2 ? p.FCoverPageHighlightColor2 : p.FCoverPageHighlightColor1);
        bar->lineColor = colour;
        bar->fill = Fill{true, colour};
    }
}

// A memo of a design: the profile's own text, which may use the small tag subset.
MemoObject *designMemo(Band *band, const DesignObject &d, HAlign h, VAlign v)
{
    MemoObject *m = band->addMemo();
    m->name = band->page()->report()->uniqueName(QStringLiteral("Memo"));
    placeDesign(m, d, band->page());
    m->allowExpressions = false;
    m->allowHtml = true;
    m->hAlign = h;
    m->vAlign = v;
    m->wordWrap = true;
    return m;
}

// Every line is followed by a newline, so a non-empty list ends with one and an empty list gives
// an empty string.
QString joinLines(const QStringList &lines)
{
    QString out;
    for (const QString &l : lines)
        out += l + u'\n';
    return out;
}

// Escaping first makes '<' and '&' in the data show as text in memos that read HTML; the line
// breaks then become tags.
QString escapeHtml(const QString &text) { return text.toHtmlEscaped().replace(u'\n', QLatin1String("<br>")); }

// The address lines of one party, empty fields left out.
QString addressLines(const QStringList &fields, const QString &phone, const QString &web, const QString &mail,
                     bool blankAfterMail)
{
    // Empty fields and contact values add no line at all; blankAfterMail ends the mail line with
    // an extra blank line, which separates the customer block from the creator block on the
    // introduction.
    QString out;
    for (const QString &f : fields)
        if (!f.isEmpty())
            out += f + u'\n';
    if (!phone.isEmpty())
        out += texts::text(TextId::txtPhone) + u' ' + phone + u'\n';
    if (!web.isEmpty())
        out += texts::text(TextId::txtWebsite) + u' ' + web + u'\n';
    if (!mail.isEmpty())
        out += texts::text(TextId::txtEMail) + u' ' + mail + (blankAfterMail ? QLatin1String("\n\n") : QLatin1String("\n"));
    return out;
}

QString customerAddress(const TReportProfile &p, bool blankAfterMail)
{
    return addressLines({p.FCustomerCompany, p.FCustomerContactPerson, p.FCustomerStreetNumber, p.FCustomerPostalCity,
                         p.FCustomerCountry},
                        p.FCustomerPhone, p.FCustomerWebsite, p.FCustomerEMail, blankAfterMail);
}

// The built-in name returns the built-in picture; an empty name or a path that is no file gives a
// null image and so no logo; a file that exists but cannot be read throws with the reader's
// message.
QImage profileLogo(const QString &fileName)
{
    if (fileName == QLatin1String(kBuiltInLogoName))
        return builtInProfileLogo();
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return {};
    QImageReader reader(fileName);
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(
            QStringLiteral("The picture \"%1\" cannot be read: %2").arg(fileName, reader.errorString()).toStdString());
    return image;
}

} // namespace

void AddProfileCover(ReportPage *page, const TReportProfile &p, const QString &title)
{
    // The design number comes from the profile unchecked; BuildFullReport calls this only for 0 to
    // 2.
    const int number = p.FCoverPage;
    Band *band = designBand(page);
    designBars(band, p, "cover", number);
    const QImage logo = profileLogo(p.FLogoFileName);
    if (!logo.isNull()) {
        PictureObject *pic = band->addPicture();
        pic->name = page->report()->uniqueName(QStringLiteral("Picture"));
        placeDesign(pic, design("cover", "logo", number), page);
        pic->image = logo;
        pic->stretched = true;
        pic->keepAspectRatio = true;
        pic->transparent = true;
        pic->highQuality = true;
        // Only the built-in logo is centred in its box.
        pic->center = p.FLogoFileName == QLatin1String(kBuiltInLogoName);
    }
    // The crawled address is never read as markup.
    MemoObject *heading = designMemo(band, design("cover", "title", number), HAlign::Left, VAlign::Top);
    // designMemo turns HTML on; the heading turns it off again.
    heading->allowHtml = false;
    heading->text = title;
    heading->font.size = 12;
    heading->font.bold = true;
    if (p.FShowCustomerAdressOnCoverPage) {
        MemoObject *address = designMemo(band, design("cover", "address", number), HAlign::Left, VAlign::Top);
        // The address is escaped because this memo still reads HTML.
        address->text = escapeHtml(customerAddress(p, false));
    }
    // The disclaimer sits at the bottom of its box and keeps the profile's own markup.
    MemoObject *disclaimer = designMemo(band, design("cover", "text", number), HAlign::Block, VAlign::Bottom);
    disclaimer->text = joinLines(p.FCoverSheetDisclaimer);
}

void AddProfileIntro(ReportPage *page, const TReportProfile &p)
{
    const int number = p.FIntroPage;
    Band *band = designBand(page);
    designBars(band, p, "intro", number);
    MemoObject *headline = designMemo(band, design("intro", "headline", number), HAlign::Left, VAlign::Top);
    headline->text = joinLines(p.FIntroPageHeadLine);
    headline->font.size = 12;
    headline->font.bold = true;
    if (p.FShowCustomerAdressOnCoverPage) {
        MemoObject *address = designMemo(band, design("intro", "address", number), HAlign::Left, VAlign::Top);
        // Customer block, a blank line, then the creator block, all escaped together.
        address->text = escapeHtml(customerAddress(p, true) +
                                   addressLines({p.FCreatorCompany, p.FCreatorContactPerson, p.FCreatorStreetNumber,
                                                 p.FCreatorPostalCity, p.FCreatorCountry},
                                                p.FCreatorPhone, p.FCreatorWebsite, p.FCreatorEMail, false));
    }
    MemoObject *text = designMemo(band, design("intro", "text", number), HAlign::Block, VAlign::Top);
    text->text = joinLines(p.FIntroPageText);
}

namespace {

// --- table of contents ------------------------------------------------------------------

struct ContentsEntry
{
    // The page id whose anchor the row links to.
    int id;
    QString title;
};

void addContents(Build &b, const std::vector<ContentsEntry> &entries)
{
    ReportPage *page = b.newPage(QStringLiteral("IndexPage"));
    const double top = b.pageHeader(page);
    Band *title = page->addBand(BandKind::ReportTitle);
    // A fixed name rather than a unique one, so only one contents page can exist per report.
    title->name = QStringLiteral("TOCPAGETITLE");
    title->top = top;
    const double u = page->bandWidth() - RightMarginCorrector;
    MemoObject *heading = literalMemo(title);
    // The heading is placed 20 below TitleTopCorrection and is TitleTopCorrection plus 20 high;
    // the band height is then derived from that height.
    heading->setBounds(0, TitleTopCorrection + 20, u, TitleTopCorrection + 20);
    heading->align = ObjectAlign::Center;
    heading->text = texts::text(TextId::txtTableOfContent);
    heading->font.size = 10;
    heading->font.bold = true;
    heading->hAlign = HAlign::Center;
    heading->wordWrap = false;
    title->height = TitleTopCorrection + heading->height;

    // One band a row, so that a long list flows over pages row by row; the first row
    // stands 20 below the title.
    const QString leader = QStringLiteral("  ") + QString(236, u'.');
    double y = top + title->height + 1;
    bool first = true;
    for (const ContentsEntry &e : entries) {
        Band *row = page->addBand(BandKind::MasterData);
        row->name = b.report->uniqueName(QStringLiteral("MasterData"));
        // Each row's top is one more than the previous row's, so no two rows share a top.
        row->top = y++;
        // Only the first row is 20 taller with its memos 20 lower; later rows are exactly 20 high.
        const double rowTop = first ? 20 : 0;
        row->height = rowTop + 20;
        first = false;
        MemoObject *text = literalMemo(row);
        // The title spans from 25 to u minus 80; the number memo covers u minus 105 to u minus 40.
        text->setBounds(25, rowTop, u - 105, 20);
        text->text = e.title + leader;
        text->font.size = 8;
        text->font.bold = true;
        text->wordWrap = false;
        text->hyperlink = Hyperlink{Hyperlink::Kind::Anchor, ContentsAnchor(e.id)};
        // Made with addMemo rather than literalMemo, so expressions keep the memo's default and
        // the bracketed ANCHORPAGE expression can name the anchor sectionTitle set for the id.
        MemoObject *number = row->addMemo();
        number->name = b.report->uniqueName(QStringLiteral("Memo"));
        number->setBounds(u - 105, rowTop, 65, 20);
        number->text = QStringLiteral("[ANCHORPAGE:%1]").arg(ContentsAnchor(e.id));
        number->hAlign = HAlign::Right;
        number->font.size = 8;
        number->font.bold = true;
        number->wordWrap = false;
    }
    b.pageFooter(page);
}

// --- view sections ----------------------------------------------------------------------

void addViewSection(Build &b, const FullReportNode &node)
{
    ReportPage *page = b.newPage(QString());
    // The profile decides whether a section page with no rows still prints.
    if (b.profile)
        page->printIfEmpty = b.profile->FPrintEmptyReportPages;
    const double top = b.pageHeader(page);
    Band *title = sectionTitle(page, top, node.title, node.description, node.view.viewId);

    SectionContext ctx;
    ctx.report = b.report;
    ctx.page = page;
    ctx.in = &b.in->shared;
    ctx.profile = b.profile;
    ctx.tableWidth = page->bandWidth() - RightMarginCorrector;
    // The section's content starts 1 plus TitleTopCorrection below the title band.
    ctx.nextTop = top + title->height + 1 + TitleTopCorrection;
    ctx.locale = b.in->shared.texts.locale;
    FullReportView view = node.view;
    // -1 prints every row; otherwise the profile's limit for this view.
    view.rowLimit = FullReportRowLimit(b.profile, b.profile ? b.profile->FAnalyseReportPages : TReportPages{}, view.viewId);
    AddFullReportSection(ctx, view);
    b.pageFooter(page);
}

// --- appendix ---------------------------------------------------------------------------

QString captionText(const QString &caption)
{
    // Captions starting with "txt" are looked up as text names; anything else prints as written.
    return caption.startsWith(QLatin1String("txt")) ? textByName(caption) : caption;
}

void addAppendixPage(Build &b, const AppendixPage &def)
{
    ReportPage *page = b.newPage(QString());
    if (b.profile)
        page->printIfEmpty = b.profile->FPrintEmptyReportPages;
    const double top = b.pageHeader(page);
    Band *title = sectionTitle(page, top, GetStringFromID(def.id, vtmTreeCaption, nullptr),
                               GetStringFromID(def.id, vtmDescription, nullptr), def.id);
    const auto columns = tables().columns.find(def.family);
    // The title always prints; the table needs a family, column definitions for it and a reference
    // database.
    if (!def.family.isEmpty() && columns != tables().columns.end() && !b.in->referenceDatabase.isEmpty()) {
        // Named by page id so each appendix page's data source has a distinct name.
        auto *source = b.report->addDataSource<SqlDataSource>(QStringLiteral("AppendixViewDataSet%1").arg(def.id),
                                                              b.in->referenceDatabase, def.sql,
                                                              SqlDataSource::Params{}, b.in->shared.options);
        source->setRecordLimit(
            FullReportRowLimit(b.profile, b.profile ? b.profile->FAnalyseReportAppendixPages : TReportPages{}, def.id));
        std::vector<ReportColumn> table;
        bool twoLines = false;
        for (const AppendixColumn &c : columns->second) {
            // in.german picks the German or English field of each column.
            table.push_back({captionText(c.caption), b.in->german ? c.germanField : c.englishField, c.fraction, c.align, {}});
            twoLines = twoLines || c.caption.contains(u'\n');
        }
        SectionContext ctx;
        ctx.report = b.report;
        ctx.page = page;
        ctx.profile = b.profile;
        ctx.tableWidth = page->bandWidth() - RightMarginCorrector;
        ctx.nextTop = top + title->height + 1 + TitleTopCorrection;
        AddTable(ctx, table, source);
        if (b.profile) {
            // The appendix tables' own frame widths: outer lines 2, inner 1, and the
            // "XHTML 1.0" caption opens the XHTML group with a line as wide as the first.
            for (const auto &band : page->bands()) {
                // Only header and data rows carry the table cells whose frames are set.
                if (band->kind() != BandKind::Header && band->kind() != BandKind::MasterData)
                    continue;
                const bool head = band->kind() == BandKind::Header;
                std::vector<MemoObject *> cells;
                for (const auto &object : band->objects())
                    if (object->kind() == ObjectKind::Memo)
                        cells.push_back(static_cast<MemoObject *>(object.get()));
                for (size_t i = 0; i < cells.size(); ++i) {
                    Frame &frame = cells[i]->frame;
                    const bool opensGroup = head && cells[i]->text == QStringLiteral("XHTML\n1.0");
                    // Example: header cells A, B, "XHTML\n1.0", C get left widths 2, 1, 2, 1 and
                    // right widths 1, 1, 1, 2; header tops are 2 and data row tops 1.
                    frame.left.width = i == 0 || opensGroup ? 2 : 1;
                    frame.right.width = i + 1 == cells.size() ? 2 : 1;
                    frame.top.width = head ? 2 : 1;
                    frame.bottom.width = 1;
                }
            }
        }
        // Version captions have two lines: their header row is 20 taller.
        if (twoLines)
            for (const auto &band : page->bands())
                if (band->kind() == BandKind::Header) {
                    // The band and each of its objects grow by 20; tops stay, so the cells keep
                    // filling the band.
                    band->height += 20;
                    band->stretched = true;
                    for (const auto &object : band->objects())
                        object->height += 20;
                }
    }
    b.pageFooter(page);
}

} // namespace

// Without a crawler the two stored-details flags keep their defaults, and title and description
// are looked up with a null crawler.
FullReportNode FullReportNodeOf(const TAnalysisDataObject &view, const TDomainCrawler *crawler)
{
    FullReportNode n;
    n.view.viewId = view.ID;
    n.view.sql = view.GetCurrentSQLExec();
    if (crawler) {
        n.view.headingDetailsStored = crawler->FSaveExtHTagInfoInDB;
        n.view.imageDetailsStored = crawler->FSaveExtImageInfoInDB;
    }
    n.title = GetStringFromID(view.ID, vtmTitle, crawler);
    n.description = GetStringFromID(view.ID, vtmDescription, crawler);
    return n;
}

std::vector<FullReportNode> FullReportCatalogueNodes(const TDomainCrawler *crawler)
{
    // Collects each node's data object in the order LoadAnalysisFunctions adds them; ids and
    // captions are ignored.
    struct Order : AnalysisTreeBuilder
    {
        std::vector<std::unique_ptr<TAnalysisDataObject>> views;
        void clearTree() override { views.clear(); }
        void addNode(int, const QString &, const QString &, std::unique_ptr<TAnalysisDataObject> data) override
        {
            views.push_back(std::move(data));
        }
        void finishTree() override {}
    } order;
    TAnalysisObject catalogue;
    // Default thresholds, independent of any user settings.
    catalogue.ThresholdsSource = [] { return AnalysisThresholds{}; };
    catalogue.LoadAnalysisFunctions(&order);
    std::vector<FullReportNode> nodes;
    for (const auto &view : order.views)
        if (view)
            nodes.push_back(FullReportNodeOf(*view, crawler));
    return nodes;
}

// For example page id 5003 gives "TOCANCHOR5003".
QString ContentsAnchor(int pageId) { return QStringLiteral("TOCANCHOR%1").arg(pageId); }

bool FullReportPageSelected(const TReportProfile *profile, const TReportPages &pages, int id)
{
    // Without a profile every page prints; with one, a missing item also prints and an existing
    // item prints only when selected.
    if (!profile)
        return true;
    const TReportPageItem *item = TReportProfile::findPage(pages, id);
    return !item || item->ViewItemSelected;
}

// Example: no profile, no item or one of the two sentinel limits gives -1 (all rows); a limit of
// 50 gives 50; any other negative limit gives 0.
int FullReportRowLimit(const TReportProfile *profile, const TReportPages &pages, int id)
{
    if (!profile)
        return -1;
    const TReportPageItem *item = TReportProfile::findPage(pages, id);
    if (!item || item->ViewItemLimit == kPageLimitAll || item->ViewItemLimit == kPageLimitNone)
        return -1;
    return std::max(0, item->ViewItemLimit);
}

void BuildFullReport(Report &report, const FullReportInputs &in, const FullReportProgress &progress)
{
    Build b;
    b.report = &report;
    b.in = &in;
    // Points into the snapshot, so the report reads the profile as it was taken.
    b.profile = in.shared.profile ? &*in.shared.profile : nullptr;
    if (b.profile)
        b.decoration = decorationOf(*b.profile);
    b.texts = in.shared.texts;
    b.texts.mode = rmAnalysis;
    b.texts.profile = b.decoration ? &*b.decoration : nullptr;
    // The engine's first page is kept for newPage, so the first page built here, whichever it is,
    // takes it.
    b.firstPage = SetUpReportEngine(report, b.decoration ? &*b.decoration : nullptr, in.shared.tempRoot);

    // With no profile these empty lists stand in, and the selection and limit helpers return early
    // anyway.
    const TReportPages none;
    const TReportPages &viewPages = b.profile ? b.profile->FAnalyseReportPages : none;
    const TReportPages &appendixPages = b.profile ? b.profile->FAnalyseReportAppendixPages : none;

    // The cover needs the profile's switch and a design number from 0 to 2; its heading is the
    // report name, a line break and the analysed URL.
    if (b.profile && b.profile->FUseCoverForAnalyseReport && b.profile->FCoverPage >= 0 && b.profile->FCoverPage <= 2)
        AddProfileCover(b.newPage(QStringLiteral("CoverPage")), *b.profile,
                        texts::text(TextId::txtAnalysisReport) + u'\n' + b.in->shared.texts.analyseUrl);
    if (b.profile && b.profile->FUseIntroForAnalyseReport && b.profile->FIntroPage >= 0 && b.profile->FIntroPage <= 2)
        AddProfileIntro(b.newPage(QStringLiteral("IntroPage")), *b.profile);

    // Rows are collected with the same selection and in the same order as the pages built below,
    // so each row's anchor exists.
    std::vector<ContentsEntry> entries;
    for (const FullReportNode &n : in.views)
        if (FullReportPageSelected(b.profile, viewPages, n.view.viewId))
            entries.push_back({n.view.viewId, n.title});
    for (const AppendixPage &a : tables().appendix)
        if (FullReportPageSelected(b.profile, appendixPages, a.id))
            entries.push_back({a.id, GetStringFromID(a.id, vtmTreeCaption, nullptr)});
    addContents(b, entries);

    for (const FullReportNode &n : in.views) {
        if (!FullReportPageSelected(b.profile, viewPages, n.view.viewId))
            continue;
        // The progress callback is optional; an empty one is skipped.
        if (progress)
            progress(n.title);
        addViewSection(b, n);
    }
    // Appendix pages follow every view section, in the table's row order.
    for (const AppendixPage &a : tables().appendix) {
        if (!FullReportPageSelected(b.profile, appendixPages, a.id))
            continue;
        if (progress)
            progress(GetStringFromID(a.id, vtmTreeCaption, nullptr));
        addAppendixPage(b, a);
    }
}

} // namespace ovl::report
