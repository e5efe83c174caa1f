#pragma once
// The building blocks every report builder shares: engine set-up for a build, the
// default and the profile page header and footer, the default table cell styles and
// the template variables of header and footer texts.
//
// A builder, on the window's thread:
//   ReportBuildInputs in = ...;                     // snapshot: profile, view title, crawl
//   ReportPage *page = SetUpReportEngine(report, in.profile ? &*in.profile : nullptr, tempRoot);
//   Band *header = page->addBand(BandKind::PageHeader);
//   in.profile ? PrepareProfileHeader(page, header, *in.profile, in.texts)
//              : PrepareReportHeader(page, header, in.texts);
//   ... title band, section bands (PrepareHeaderField / PrepareDataField per cell) ...
//   Band *footer = page->addBand(BandKind::PageFooter);
//   in.profile ? PrepareProfileFooter(...) : PrepareReportFooter(page, footer, in.texts);
// then hands the report to a PrepareJob and shows the result in a ReportPreview.
#include "reports/engine/report_model.h"

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

namespace ovl::report {

enum TReportMode { rmNone = 0, rmAnalyseView = 1, rmUrl = 2, rmAnalysis = 3, rmDomain = 4 };
enum TFieldTablePos { tftpNone = 0, tftpFirst = 1, tftpNormal = 2, tftpLast = 3 };

constexpr int RightMarginCorrector = 8;
constexpr int TitleTopCorrection = 10;

struct TemplateVariable
{
    QString ItemVariable;
    QString ItemValue;
};

// What a profile gives the page set-up, header and footer (the profile record's own
// fields, copied when a build starts). Colours are 0x00BBGGRR.
struct ProfileDecoration
{
    int FTemplateID = -1;
    double FLeftMargin = 0, FTopMargin = 0, FBottomMargin = 0, FRightMargin = 0;   // mm
    bool FUseHeaderInReport = false;
    quint32 FHeaderBackGroundColor = 0xFFFFFF;
    quint32 FHeaderTextColor = 0x000000;
    QString FHeaderPositionText[9];
    bool FUseHeaderLogo = false;
    int FLogoLayoutPosition = 0;   // left 0, right 1, centre 2
    QString FLogoFileName;
    bool FShowBottomLineInHeader = false;
    quint32 FBottomLineInHeaderColor = 0x0072FF;
    bool FUseFooterInReport = false;
    quint32 FFooterBackGroundColor = 0xFFFFFF;
    quint32 FFooterTextColor = 0x000000;
    QString FFooterPositionText[6];
    bool FShowBottomLineInFooter = false;
    quint32 FBottomLineInFooterColor = 0x0072FF;
    std::vector<TemplateVariable> FTemplateVariables;
};

// The values template variables and headers read, taken when a build starts.
struct ReportTextContext
{
    TReportMode mode = rmNone;
    QString viewTitle;        // the caption of the view title label
    QString analyseUrl;       // the crawl's start URL
    QDateTime crawlStart;     // the crawl's start time
    QString applicationTitle = QStringLiteral("Ovelmark");
    QDate today = QDate::currentDate();
    QLocale locale;           // of the interface language: short dates
    const ProfileDecoration *profile = nullptr;   // for the profile's variables
};

// Default cell styles of tables built without a profile; a null cell is left alone.
void PrepareHeaderField(MemoObject *cell, TFieldTablePos position);
void PrepareDataField(MemoObject *cell, TFieldTablePos position);

// A header or footer position text with its template variable answered: only a text
// that is (blanks aside) exactly one variable name is replaced.
QString PrepareReportText(const QString &text, int templateId, const ReportTextContext &context);

// Empties the report and sets it up for a build: two passes, half the physical memory
// as its limit, a fresh private temporary folder under tempRoot (held by the report
// until its next build), one A4 page (the profile's margins when one is given).
ReportPage *SetUpReportEngine(Report &report, const ProfileDecoration *profile, const QString &tempRoot);
int reportMemoryLimitMiB(quint64 physicalBytes);

// The default page header and footer (no profile); nothing unless both are given.
void PrepareReportHeader(ReportPage *page, Band *header, const ReportTextContext &context);
void PrepareReportFooter(ReportPage *page, Band *footer, const ReportTextContext &context);

// The profile's page header and footer. The logo is scaled whole into its column
// (centred in the centre column). Throws std::runtime_error when a logo file exists
// but cannot be read.
void PrepareProfileHeader(ReportPage *page, Band *header, const ProfileDecoration &profile,
                          const ReportTextContext &context);
void PrepareProfileFooter(ReportPage *page, Band *footer, const ProfileDecoration &profile,
                          const ReportTextContext &context);

// The pictures the default and the profile header show.
QImage productLogo();
QImage builtInProfileLogo();

} // namespace ovl::report
