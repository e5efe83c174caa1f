/*
 * Lays out the URL report as report-engine pages: an optional profile cover and intro, a contents
 * page, then one page per selected detail kind. Each section's title memo carries an anchor named
 * after its kind, and the contents entries link to that anchor and print its page number through a
 * token. The page header and footer come from the profile's decoration when there is one, else the
 * defaults. Each section's body is left to BuildUrlDetailSection, starting below the title band;
 * the returned outline records which pages were made.
 */
#include "reports/builders/url_report.h"

#include "reports/builders/full_report.h"
#include "reports/engine/data_source.h"
#include "reports/profiles/profile_decoration.h"
#include "texts/texts.h"
#include "views/view_texts.h"

#include <QFile>
#include <cmath>
#include <set>
#include <stdexcept>

namespace ovl::report {

namespace {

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

// The page header of a section or the contents page: the default one, the profile's or
// none; returns its height.
double addPageHeader(ReportPage *page, const ProfileDecoration *decoration, const ReportTextContext &texts)
{
    // Without a profile the default header is always added; with one, the header appears only when
    // the profile turns it on, and otherwise the height is 0.
    if (!decoration) {
        Band *header = page->addBand(BandKind::PageHeader);
        PrepareReportHeader(page, header, texts);
        return header->height;
    }
    if (!decoration->FUseHeaderInReport)
        return 0;
    Band *header = page->addBand(BandKind::PageHeader);
    PrepareProfileHeader(page, header, *decoration, texts);
    return header->height;
}

void addPageFooter(ReportPage *page, const ProfileDecoration *decoration, const ReportTextContext &texts)
{
    if (!decoration) {
        PrepareReportFooter(page, page->addBand(BandKind::PageFooter), texts);
    } else if (decoration->FUseFooterInReport) {
        PrepareProfileFooter(page, page->addBand(BandKind::PageFooter), *decoration, texts);
    }
}

// Kind 12 gives TOCANCHOR12; the title memo, the contents link and the page-number token must all
// use this same name.
QString anchorOf(int kind)
{
    return QStringLiteral("TOCANCHOR") + QString::number(kind);
}

} // namespace

UrlReportOutline BuildUrlReport(Report &report, const UrlReportInputs &in,
                                const std::function<void(const QString &)> &progress)
{
    UrlReportOutline outline;
    // Both the profile pointer and the decoration pointer are null when no profile is chosen, and
    // the helpers below test for that null.
    const TReportProfile *profile = in.profile ? &*in.profile : nullptr;
    std::optional<ProfileDecoration> decoration;
    if (profile)
        decoration = decorationOf(*profile);
    const ProfileDecoration *deco = decoration ? &*decoration : nullptr;
    ReportTextContext texts = in.texts;
    texts.mode = rmUrl;
    texts.profile = deco;
    const UrlReportSnapshot &s = in.url;

    // The engine set-up already creates one page; newPage hands out that page first and adds pages
    // only after it has been used.
    ReportPage *first = SetUpReportEngine(report, deco, in.tempRoot);
    bool firstUsed = false;
    auto newPage = [&] {
        ReportPage *page = firstUsed ? report.addPage() : first;
        firstUsed = true;
        page->titleBeforeHeader = false;
        // Margins are copied from the profile onto every new page; without a profile the engine's
        // defaults stay.
        if (profile) {
            page->leftMargin = profile->FLeftMargin;
            page->topMargin = profile->FTopMargin;
            page->rightMargin = profile->FRightMargin;
            page->bottomMargin = profile->FBottomMargin;
        }
        return page;
    };

    // The detail data sources are added once here and shared by all section pages.
    const UrlDetailSources sources = AddUrlDetailSources(report, s, profile);

    // Cover and intro pages are added only when their profile flag is on and the page choice lies
    // in 0 to 2.
    if (profile && profile->FUseCoverForURLReport && profile->FCoverPage >= 0 && profile->FCoverPage <= 2) {
        ReportPage *page = newPage();
        page->name = QStringLiteral("CoverPage");
        AddProfileCover(page, *profile, UrlReportText(QStringLiteral("txtURLReport")) + u'\n' + s.control(QStringLiteral("lblDetailViewURL")));
        outline.cover = true;
    }
    if (profile && profile->FUseIntroForURLReport && profile->FIntroPage >= 0 && profile->FIntroPage <= 2) {
        ReportPage *page = newPage();
        page->name = QStringLiteral("IntroPage");
        AddProfileIntro(page, *profile);
        outline.intro = true;
    }

    // Keeps the snapshot's order of kinds, dropping those the profile does not select.
    std::vector<int> printed;
    for (int kind : s.kinds)
        if (UrlSectionSelected(profile, kind))
            printed.push_back(kind);

    // Contents: one line per printed section, linked to its anchor, with its page.
    {
        // The contents page is built even when no section is printed, in which case it holds only
        // its heading.
        ReportPage *page = newPage();
        page->name = QStringLiteral("IndexPage");
        const double headerHeight = addPageHeader(page, deco, texts);
        const double w = page->bandWidth() - RightMarginCorrector;
        Band *title = page->addBand(BandKind::ReportTitle);
        title->name = QStringLiteral("TOCPAGETITLE");
        // The title sits below the header only when a profile is chosen; without one it starts at
        // 0.
        title->top = profile ? headerHeight : 0;
        MemoObject *heading = plainMemo(title);
        heading->setBounds(0, TitleTopCorrection + 20, w, TitleTopCorrection + 20);
        heading->align = ObjectAlign::Center;
        heading->text = UrlReportText(QStringLiteral("txtTableOfContent"));
        heading->font.size = 10;
        heading->font.bold = true;
        heading->hAlign = HAlign::Center;
        heading->wordWrap = false;
        title->height = TitleTopCorrection + heading->height;
        Band *lines = page->addBand(BandKind::MasterData);
        lines->name = report.uniqueName(QStringLiteral("MasterData"));
        lines->top = title->top + title->height + 1;
        lines->stretched = true;
        // Each entry takes 20 units, so three sections make the lines band 20 + 3 × 20 = 80 high.
        double y = 20;
        const QString dots = QString(236, u'.');
        for (int kind : printed) {
            MemoObject *entry = plainMemo(lines);
            entry->name = report.uniqueName(QStringLiteral("Memo"));
            // The entry text runs up to w - 105, where the 65-wide page-number memo begins.
            entry->setBounds(25, y, w - 105, 20);
            entry->text = GetStringFromID(kind, vtmDetailTitle, nullptr) + QStringLiteral("  ") + dots;
            entry->font.bold = true;
            entry->wordWrap = false;
            entry->hyperlink = Hyperlink{Hyperlink::Kind::Anchor, anchorOf(kind)};
            // This memo is made with addMemo rather than plainMemo, so allowExpressions keeps the
            // engine's default while the ANCHORPAGE token is placed in its text.
            MemoObject *number = lines->addMemo();
            number->name = report.uniqueName(QStringLiteral("Memo"));
            number->allowHtml = false;
            number->setBounds(w - 105, y, 65, 20);
            number->text = QStringLiteral("[ANCHORPAGE:%1]").arg(anchorOf(kind));
            number->font.size = 8;
            number->font.bold = true;
            number->hAlign = HAlign::Right;
            number->wordWrap = false;
            y += 20;
        }
        lines->height = y;
        addPageFooter(page, deco, texts);
    }

    for (int kind : printed) {
        ReportPage *page = newPage();
        page->name = report.uniqueName(QStringLiteral("Page"));
        // Without a profile, section pages print even when empty.
        page->printIfEmpty = profile ? profile->FPrintEmptyReportPages : true;
        const double headerHeight = addPageHeader(page, deco, texts);
        const double w = page->bandWidth() - RightMarginCorrector;
        const QString sectionTitle = GetStringFromID(kind, vtmDetailTitle, nullptr);
        // The progress callback, when set, receives each section's title before that section is
        // built.
        if (progress)
            progress(sectionTitle);

        Band *titleBand = page->addBand(BandKind::ReportTitle);
        titleBand->name = report.uniqueName(QStringLiteral("ReportTitle"));
        titleBand->top = profile ? headerHeight : 0;
        MemoObject *t = plainMemo(titleBand);
        t->name = report.uniqueName(QStringLiteral("Memo"));
        t->setBounds(0, TitleTopCorrection, w, 20);
        t->align = ObjectAlign::Center;
        t->text = sectionTitle;
        // This anchor is the target the contents entry's hyperlink and page-number token refer to.
        t->anchor = anchorOf(kind);
        t->font.size = 10;
        t->font.bold = true;
        t->hAlign = HAlign::Center;
        t->wordWrap = false;
        MemoObject *d = plainMemo(titleBand);
        d->name = report.uniqueName(QStringLiteral("Memo"));
        d->setBounds(0, 20 + 1 + TitleTopCorrection, w, 20);
        d->align = ObjectAlign::Width;
        d->text = GetStringFromID(kind, vtmDetailDescription, nullptr);
        d->hAlign = HAlign::Block;
        d->wordWrap = false;
        // The title band holds the title memo and the description memo, each 20 high, plus the top
        // correction.
        titleBand->height = 20 + 20 + TitleTopCorrection;

        SectionContext ctx;
        ctx.report = &report;
        ctx.page = page;
        ctx.profile = profile;
        ctx.tableWidth = w;
        // The section body starts one unit below the title band.
        ctx.nextTop = titleBand->top + titleBand->height + 1;
        ctx.locale = in.texts.locale;
        BuildUrlDetailSection(ctx, s, sources, kind);
        addPageFooter(page, deco, texts);
        // Sections appear in the outline in the order their pages were added.
        outline.sections.push_back(kind);
    }
    return outline;
}

} // namespace ovl::report
