#pragma once
// A report profile (a "report template" in the interface): the named choices that shape
// every printed report. A plain value: the report builders copy the chosen profile when
// a build starts and read the copy off the window's thread.
#include "settings/app_settings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>

namespace ovl {

// One page of a profile's page selection.
struct TReportPageItem
{
    bool ViewItemSelected = false;
    int ViewItemNumber = 0;   // the report page id (the catalogue's), also its key
    int ViewItemLimit = 0;    // -2: no table to cut, -1: all rows, N: at most N rows

    bool operator==(const TReportPageItem &) const = default;
};

// Limits of a page item.
constexpr int kPageLimitNone = -2;
constexpr int kPageLimitAll = -1;

// One template variable: the text written in header and footer texts ("|DATE|"), the
// user's replacement and a description.
struct TTemplateVariableItem
{
    QString ItemVariable;
    QString ItemValue;
    QString ItemDescription;

    bool operator==(const TTemplateVariableItem &) const = default;
};

// Page selections keyed by page id.
using TReportPages = std::map<int, TReportPageItem>;

// Template variables keyed by ItemVariable, kept in the order they were added (the
// manager lists them so).
class TTemplateVariables
{
public:
    // Adds the item; false (and nothing changes) when its variable is already held.
    bool add(const TTemplateVariableItem &item);
    const TTemplateVariableItem *find(const QString &variable) const;
    void clear() { m_items.clear(); }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<TTemplateVariableItem> &items() const { return m_items; }
    QList<TTemplateVariableItem>::const_iterator begin() const { return m_items.cbegin(); }
    QList<TTemplateVariableItem>::const_iterator end() const { return m_items.cend(); }
    bool operator==(const TTemplateVariables &) const = default;

private:
    QList<TTemplateVariableItem> m_items;
};

enum TLogoLayoutPosition { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

class TReportProfile
{
public:
    // The defaults of a new profile; its identity is the time of day as hhnnss.
    TReportProfile();
    // The same with a given clock (tests).
    explicit TReportProfile(const QDateTime &now);

    int FTemplateID = -1;
    QString FTemplateName;
    QString FTemplateDescription;
    TDateTime FTemplateCreationDate = 0;
    bool FUseHeaderInReport = true;
    bool FUseHeaderLogo = false;
    bool FUseFooterInReport = true;
    bool FPrintEmptyReportPages = true;
    QString FCreatorCompany, FCreatorContactPerson, FCreatorStreetNumber, FCreatorPostalCity,
        FCreatorCountry, FCreatorPhone, FCreatorWebsite, FCreatorEMail;
    QString FCustomerCompany, FCustomerContactPerson, FCustomerStreetNumber, FCustomerPostalCity,
        FCustomerCountry, FCustomerPhone, FCustomerWebsite, FCustomerEMail;
    bool FUseCoverForURLReport = true;
    bool FUseCoverForAnalyseReport = true;
    TColor FCoverPageHighlightColor1 = 0x0072FF;
    TColor FCoverPageHighlightColor2 = 0x434343;
    int FCoverPage = 0;
    bool FUseIntroForURLReport = true;
    bool FUseIntroForAnalyseReport = true;
    TColor FIntroPageHighlightColor1 = 0x0072FF;
    TColor FIntroPageHighlightColor2 = 0x434343;
    int FIntroPage = 0;
    double FTopMargin = 0, FLeftMargin = 0, FBottomMargin = 0, FRightMargin = 0;   // mm
    QString FLogoFileName;   // "Tenvoric": the built-in logo
    int FLogoLayoutPosition = taLeftJustify;
    TColor FHeaderTextColor = 0x000000;
    TColor FHeaderBackGroundColor = 0xFFFFFF;
    bool FShowBottomLineInHeader = true;
    TColor FBottomLineInHeaderColor = 0x0072FF;
    QString FHeaderPositionText[9];   // FHeaderPosition1Text ... FHeaderPosition9Text
    TColor FFooterTextColor = 0x000000;
    TColor FFooterBackGroundColor = 0xFFFFFF;
    bool FShowBottomLineInFooter = true;
    TColor FBottomLineInFooterColor = 0x0072FF;
    QString FFooterPositionText[6];   // FFooterPosition1Text ... FFooterPosition6Text
    bool FShowTableGrid = true;
    bool FShowHorizontalGridLines = true;
    bool FShowVerticalGridLines = false;
    TColor FTableGridColor = 0x434343;
    TColor FTableHeaderColor = 0xFFFFFF;
    TColor FTableHeaderBackgroundColor = 0x434343;
    TColor FTableOddRowTextColor = 0x434343;
    TColor FTableOddRowBackgroundColor = 0xFFFFFF;
    TColor FTableEvenRowTextColor = 0x434343;
    TColor FTableEvenRowBackgroundColor = 0xCACACA;
    TReportPages FAnalyseReportPages;
    TReportPages FAnalyseReportAppendixPages;
    TReportPages FURLReportPages;
    TTemplateVariables FTemplateVariables;
    bool FShowCustomerAdressOnCoverPage = true;
    bool FShowCreatorAdressOnIntroPage = true;
    bool FShowCustomerAdressOnIntroPage = true;
    QStringList FCoverSheetDisclaimer;
    QStringList FIntroPageHeadLine;
    QStringList FIntroPageText;

    bool operator==(const TReportProfile &) const = default;

    // The page item of a page id, or null when the profile holds none for it.
    static const TReportPageItem *findPage(const TReportPages &pages, int id);
};

// The value that stands for the built-in logo in FLogoFileName.
inline constexpr const char *kBuiltInLogoName = "Tenvoric";

// A colour in the text form of the profile file: the colour's identifier ("clWhite",
// "clBtnFace") when it has one, else "$" and eight upper-case hexadecimal digits.
QString ColorToString(TColor color);
// Reads either form (the hexadecimal one in any case, a decimal number too); false in
// ok for a text that is neither.
TColor StringToColor(const QString &text, bool *ok);
// A system colour (the identifiers' 0xFF0000nn values) as the plain 0x00BBGGRR the
// desktop shows for it; any other colour unchanged.
TColor ColorToRGB(TColor color);

} // namespace ovl
