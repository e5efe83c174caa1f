/*
 * Holds the pieces every report builder shares: preparing the engine and its single page, drawing
 * the default or profile header and footer bands, styling table cells, and replacing template
 * variables in header and footer texts. Header and footer bands are laid out in three columns,
 * each a third of the band width, with rows 15 units high; the right column is drawn back by
 * RightMarginCorrector. Text resolution decides, memo by memo, whether the engine may expand
 * tokens in it, so page-number tokens work while titles, URLs and dates print literally. The
 * default header and footer reset the page margins themselves before measuring.
 */
#include "reports/engine/report_framework.h"

#include "texts/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <stdexcept>
#include <sys/sysinfo.h>

namespace ovl::report {

namespace {

using ovl::texts::text;
using TI = TextId;

const QColor kGrid = tcolor(0x434343);

// Sets the four frame line widths in left, top, right, bottom order.
void widths(Frame &frame, double left, double top, double right, double bottom)
{
    frame.left.width = left;
    frame.top.width = top;
    frame.right.width = right;
    frame.bottom.width = bottom;
}

// The printable width: the page less its margins, both in report units. (The margins
// are millimetres; taken as units, a page with 10 mm margins put the right column 37
// units past the printable edge and its last letters were cut.)
double printableWidth(const ReportPage *page)
{
    return page->bandWidth();
}

// The built-in variable names; an index here is the case number in builtIn, so the array and the
// switch must stay in the same order.
const QString kVariables[] = {QStringLiteral("|REPORTTYPE|"),  QStringLiteral("|DATE|"),
                              QStringLiteral("|ANALYSEDATE|"), QStringLiteral("|ANALYSEURL|"),
                              QStringLiteral("|PAGENR|"),      QStringLiteral("|PAGEXOFYPAGES|"),
                              QStringLiteral("|CREATEDWITH|")};

// The built-in value of variable i; pageTokens tells whether it holds page tokens.
QString builtIn(int i, const ReportTextContext &context, bool *pageTokens)
{
    *pageTokens = false;
    // Cases 4 and 5 return [PAGE] and [TOTALPAGES] tokens for the engine to fill in page by page,
    // so only they set pageTokens. The dates use the locale's short format, and an invalid crawl
    // start gives an empty text.
    switch (i) {
    case 0:
        switch (context.mode) {
        case rmNone: return QString();
        case rmAnalyseView: return text(TI::txtAnalysisViewReport);
        case rmUrl: return text(TI::txtURLReport);
        case rmAnalysis: return text(TI::txtAnalysisReport);
        case rmDomain: return text(TI::txtDomainReport);
        }
        return QString();
    case 1: return context.locale.toString(context.today, QLocale::ShortFormat);
    case 2: return context.crawlStart.isValid() ? context.locale.toString(context.crawlStart.date(), QLocale::ShortFormat) : QString();
    case 3: return context.analyseUrl;
    case 4: *pageTokens = true; return QStringLiteral("[PAGE]");
    case 5: *pageTokens = true; return QStringLiteral("[PAGE] ") + text(TI::txtOf) + QStringLiteral(" [TOTALPAGES]");
    case 6: return QStringLiteral("Tenvoric ") + context.applicationTitle;
    }
    return QString();
}

// PrepareReportText, and whether the result may hold tokens the engine expands: the
// page-number variables and the user's own variable values do; the view title, URL
// and dates (from outside) never do.
QString resolve(const QString &value, int templateId, const ReportTextContext &context, bool *expand)
{
    // Matching uses the trimmed text, but an unmatched value is returned as given, blanks
    // included.
    const QString trimmed = value.trimmed();
    *expand = false;
    // Without a template or a profile, only the seven built-in names are answered.
    if (templateId == -1 || !context.profile) {
        for (int i = 0; i < 7; ++i)
            if (trimmed == kVariables[i])
                return builtIn(i, context, expand);
        return value;
    }
    // With a profile, only variables the profile lists are answered, and the first whose trimmed
    // name matches wins; a built-in name the profile does not list is returned as written. A
    // listed variable with an empty value falls back to the built-in of the same name; if there is
    // none, its empty value is returned with expansion allowed.
    for (const TemplateVariable &variable : context.profile->FTemplateVariables) {
        if (variable.ItemVariable.trimmed() != trimmed)
            continue;
        if (variable.ItemValue.isEmpty())
            for (int i = 0; i < 7; ++i)
                if (trimmed == kVariables[i])
                    return builtIn(i, context, expand);
        *expand = true;
        return variable.ItemValue;
    }
    return value;
}

MemoObject *positionMemo(Band *band, const QString &value, int templateId, const ReportTextContext &context,
                         quint32 colour, double width)
{
    // Creates a memo a third of the band wide and one 15-unit row high; callers then set its top
    // and its column.
    MemoObject *memo = band->addMemo();
    bool expand = false;
    memo->text = resolve(value, templateId, context, &expand);
    memo->allowExpressions = expand;
    memo->font.size = 8;
    memo->font.color = tcolor(colour);
    memo->width = width;
    memo->height = 15;
    return memo;
}

void placeColumn(MemoObject *memo, int column, double w)
{
    // With w = 600, the right column starts at 600 - 8 - 200 = 392 and ends 8 units short of the
    // band's edge. The centre column keeps its left and is centred by alignment instead.
    const double third = w / 3;
    switch (column) {
    case 0:
        memo->left = 0;
        memo->hAlign = HAlign::Left;
        break;
    case 1:
        memo->align = ObjectAlign::Center;
        memo->hAlign = HAlign::Center;
        break;
    default:
        memo->left = w - RightMarginCorrector - third;
        memo->hAlign = HAlign::Right;
        break;
    }
}

LineObject *bottomLine(Band *band, quint32 colour, double top, double w)
{
    LineObject *line = band->addLine();
    line->color = tcolor(colour);
    // The line stops RightMarginCorrector short of the band's edge, matching where the right
    // column ends.
    line->setBounds(0, top, w - RightMarginCorrector, 3);
    line->lineWidth = 2;
    return line;
}

QImage resourceImage(const char *path)
{
    // A path missing from the resources gives a null image rather than an error.
    QImage image(QString::fromLatin1(path));
    return image;
}

} // namespace

QImage productLogo() { return resourceImage(":/reports/productlogo.png"); }
QImage builtInProfileLogo() { return resourceImage(":/reports/tenvoriclogo.png"); }

void PrepareHeaderField(MemoObject *cell, TFieldTablePos position)
{
    if (!cell)
        return;
    // White text on the grid colour, with every frame line visible.
    cell->font.color = Qt::white;
    cell->fill.color = kGrid;
    for (FrameLine *line : {&cell->frame.left, &cell->frame.right, &cell->frame.top, &cell->frame.bottom}) {
        line->visible = true;
        line->color = kGrid;
    }
    cell->gapX = cell->gapY = 2;
    // tftpFirst and tftpNormal get left and top widths of 2 and right and bottom widths of 1.
    // tftpLast gets no right width. tftpNone leaves whatever widths the cell already had.
    if (position == tftpFirst || position == tftpNormal)
        widths(cell->frame, 2, 2, 1, 1);
    else if (position == tftpLast)
        widths(cell->frame, 2, 2, 0, 1);
}

void PrepareDataField(MemoObject *cell, TFieldTablePos position)
{
    if (!cell)
        return;
    cell->font.color = kGrid;
    cell->fill = Fill{true, Qt::white};
    // The even-line highlight switches the cell to another fill and an 8-point font, which stripes
    // the rows; odd lines keep the white fill.
    Highlight even;
    even.condition = Highlight::evenLine;
    even.font = cell->font;
    even.font.size = 8;
    even.font.color = kGrid;
    even.fill = Fill{true, tcolor(0xCACACA)};
    even.applyFont = even.applyFill = even.visible = true;
    cell->highlight = even;
    cell->frame.style = Qt::SolidLine;
    for (FrameLine *line : {&cell->frame.left, &cell->frame.right, &cell->frame.top, &cell->frame.bottom}) {
        line->visible = true;
        line->color = kGrid;
    }
    cell->gapX = cell->gapY = 2;
    // Unlike header cells, the last data cell gets the heavier right line (2) and a lighter left
    // line (1).
    if (position == tftpFirst || position == tftpNormal)
        widths(cell->frame, 2, 1, 1, 1);
    else if (position == tftpLast)
        widths(cell->frame, 1, 1, 2, 1);
}

QString PrepareReportText(const QString &value, int templateId, const ReportTextContext &context)
{
    bool expand = false;
    return resolve(value, templateId, context, &expand);
}

int reportMemoryLimitMiB(quint64 physicalBytes)
{
    // Half the physical memory in MiB: 16 GiB (17179869184 bytes) is 16384 MiB, giving a limit of
    // 8192.
    return int(physicalBytes / 1024 / 1024 / 2);
}

ReportPage *SetUpReportEngine(Report &report, const ProfileDecoration *profile, const QString &tempRoot)
{
    // Clears first so that nothing from a previous build remains in the report.
    report.clear();
    // A new folder of our own each build: the previous one goes with its QTemporaryDir,
    // so no computed path is ever deleted.
    std::shared_ptr<QTemporaryDir> temp;
    // Falls back to the system temporary folder when no root is given, when the root cannot be
    // made, or when the folder under it cannot be created.
    if (!tempRoot.isEmpty() && QDir().mkpath(tempRoot))
        temp = std::make_shared<QTemporaryDir>(QDir(tempRoot).filePath(QStringLiteral("report-XXXXXX")));
    if (!temp || !temp->isValid())
        temp = std::make_shared<QTemporaryDir>();
    report.setTempFolder(temp);
    report.options.doublePass = true;
    struct sysinfo info = {};
    if (sysinfo(&info) == 0)
        report.options.maxMemoryMiB = reportMemoryLimitMiB(quint64(info.totalram) * info.mem_unit);
    ReportPage *page = report.addPage();
    // Profile margins are copied as given; without a profile, the page keeps its own defaults.
    if (profile) {
        page->leftMargin = profile->FLeftMargin;
        page->topMargin = profile->FTopMargin;
        page->bottomMargin = profile->FBottomMargin;
        page->rightMargin = profile->FRightMargin;
    }
    page->titleBeforeHeader = false;
    return page;
}

void PrepareReportHeader(ReportPage *page, Band *header, const ReportTextContext &context)
{
    if (!page || !header)
        return;
    // The default header uses no margins, so printableWidth then covers the full page.
    page->leftMargin = page->topMargin = page->rightMargin = page->bottomMargin = 0;
    const double w = printableWidth(page);
    header->top = 0;
    header->stretched = true;
    header->height = 50;
    header->fill = Fill{true, Qt::white};

    PictureObject *logo = header->addPicture();
    logo->setBounds(5, 5, 32, 32);
    logo->stretched = false;
    logo->transparent = true;
    logo->image = productLogo();

    const struct
    {
        int column;
        double top;
        QString text;
        bool bold;
        bool outside;
    } cells[] = {
        {1, 0, context.viewTitle, true, true},
        {1, 15, PrepareReportText(QStringLiteral("|ANALYSEURL|"), -1, context), false, true},
        {1, 30, QString(), false, true},
        {2, 0, PrepareReportText(QStringLiteral("|DATE|"), -1, context), false, true},
        {2, 15, QString(), false, true},
        {2, 30, QString(), false, true},
    };
    // Column 1 holds the bold view title and the analysed URL, and column 2 holds the date; the
    // empty cells are still created. Each memo is first set a third wide, then placeColumn moves
    // it into its column.
    for (const auto &c : cells) {
        MemoObject *memo = header->addMemo();
        memo->text = c.text;
        memo->allowExpressions = false;   // titles and URLs print as they are
        memo->font.size = 8;
        memo->font.bold = c.bold;
        memo->setBounds(0, c.top, w / 3, 15);
        placeColumn(memo, c.column, w);
    }
    // The line at 47 lies inside the 50-unit band.
    bottomLine(header, 0x0072FF, 47, w);
}

void PrepareReportFooter(ReportPage *page, Band *footer, const ReportTextContext &context)
{
    if (!page || !footer)
        return;
    // Sets all four margins to 1 before w is measured, replacing whatever the header left.
    page->leftMargin = page->topMargin = page->rightMargin = page->bottomMargin = 1;
    const double w = printableWidth(page);
    footer->height = 40;
    // Places the band so that its 40-unit height ends at the bottom of the page.
    footer->top = page->height() - 40;
    footer->stretched = true;
    footer->fill = Fill{true, Qt::white};
    bottomLine(footer, 0x0072FF, 0, w);
    const struct
    {
        int column;
        double top, width;
        QString text;
        bool expand;
    } cells[] = {
        {0, 0, w / 3, QString(), false},
        {0, 15, 2 * w / 3, text(TI::txtCreatedWithThe) + u' ' + PrepareReportText(QStringLiteral("|CREATEDWITH|"), -1, context), false},
        {1, 0, w / 3, QString(), false},
        {1, 15, w / 3, QString(), false},
        {2, 0, w / 3, QString(), false},
        {2, 15, w / 3, PrepareReportText(QStringLiteral("|PAGEXOFYPAGES|"), -1, context), true},
    };
    // The credit cell spans two thirds of the width from the left. Only the page-count cell allows
    // expressions, so its [PAGE] and [TOTALPAGES] tokens are filled in for each page.
    for (const auto &c : cells) {
        MemoObject *memo = footer->addMemo();
        memo->text = c.text;
        memo->allowExpressions = c.expand;
        memo->font.size = 8;
        memo->setBounds(0, c.top, c.width, 15);
        placeColumn(memo, c.column, w);
    }
}

void PrepareProfileHeader(ReportPage *page, Band *header, const ProfileDecoration &profile,
                          const ReportTextContext &context)
{
    if (!page || !header)
        return;
    const double w = printableWidth(page);
    header->top = 0;
    header->stretched = true;
    header->height = 50;
    header->fill = Fill{true, tcolor(profile.FHeaderBackGroundColor)};

    // Position texts are stored column by column: indices 0 to 2 are the left column's rows, 3 to
    // 5 the centre column's and 6 to 8 the right column's. For example, index 4 is the centre
    // column's middle row, at top 15.
    auto texts = [&](int column) {
        for (int row = 0; row < 3; ++row) {
            MemoObject *memo = positionMemo(header, profile.FHeaderPositionText[column * 3 + row], profile.FTemplateID,
                                            context, profile.FHeaderTextColor, w / 3);
            memo->top = 15.0 * row;
            placeColumn(memo, column, w);
        }
    };

    int logoColumn = -1;
    if (profile.FUseHeaderLogo) {
        // left 0, right 1, centre 2 -> columns 0, 2, 1
        const int column = profile.FLogoLayoutPosition == 1 ? 2 : profile.FLogoLayoutPosition == 2 ? 1 : 0;
        QImage image;
        // That exact file name selects the built-in logo. A named file that does not exist gives
        // no logo, so its column keeps its texts, while an existing file that cannot be read
        // throws with its reader's error text.
        if (profile.FLogoFileName == u"Tenvoric") {
            image = builtInProfileLogo();
        } else if (!profile.FLogoFileName.isEmpty() && QFileInfo(profile.FLogoFileName).isFile()) {
            QImageReader reader(profile.FLogoFileName);
            image = reader.read();
            if (image.isNull())
                throw std::runtime_error(QStringLiteral("The picture \"%1\" cannot be read: %2")
                                             .arg(profile.FLogoFileName, reader.errorString())
                                             .toStdString());
        }
        if (!image.isNull()) {
            logoColumn = column;
            PictureObject *logo = header->addPicture();
            logo->setBounds(0, 5, w / 3, 35);
            logo->transparent = true;
            logo->highQuality = true;
            logo->image = image;
            // scaled into its column whole, never cut to the column's size
            logo->stretched = true;
            logo->keepAspectRatio = true;
            logo->center = column == 1;
            if (column == 1)
                logo->align = ObjectAlign::Center;
            else if (column == 2) {
                logo->align = ObjectAlign::Right;
                // A right-column logo ends RightMarginCorrector short of the edge, like the right
                // column's texts.
                logo->left = w - RightMarginCorrector - w / 3;
            }
        }
    }
    // The logo's column gets no texts; without a logo, all three columns show their three texts.
    for (int column = 0; column < 3; ++column)
        if (column != logoColumn)
            texts(column);
    if (profile.FShowBottomLineInHeader)
        bottomLine(header, profile.FBottomLineInHeaderColor, 47, w);
}

void PrepareProfileFooter(ReportPage *page, Band *footer, const ProfileDecoration &profile,
                          const ReportTextContext &context)
{
    if (!page || !footer)
        return;
    const double w = printableWidth(page);
    footer->height = 40;
    footer->top = page->height() - 40;
    footer->stretched = true;
    footer->fill = Fill{true, tcolor(profile.FFooterBackGroundColor)};
    if (profile.FShowBottomLineInFooter)
        bottomLine(footer, profile.FBottomLineInFooterColor, 0, w);
    // Footer texts are stored two per column: index i goes to column i / 2 at row i % 2, so index
    // 3 is the centre column's second row, at top 15.
    for (int i = 0; i < 6; ++i) {
        MemoObject *memo = positionMemo(footer, profile.FFooterPositionText[i], profile.FTemplateID, context,
                                        profile.FFooterTextColor, w / 3);
        memo->top = 15.0 * (i % 2);
        placeColumn(memo, i / 2, w);
    }
}

} // namespace ovl::report
