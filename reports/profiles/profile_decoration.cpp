/*
 * Copies the page margins, header and footer settings, logo choice and template variables of a
 * TReportProfile into a report::ProfileDecoration, field by field, so the report engine can read
 * them without holding the profile. Every colour goes through rgb first, and the fixed text slots
 * and the variable list are copied element by element.
 */
#include "reports/profiles/profile_decoration.h"

namespace ovl {

namespace {
// The engine draws plain colours: a system colour of the file becomes what it shows.
quint32 rgb(TColor c)
{
    return quint32(ColorToRGB(c));
}
} // namespace

report::ProfileDecoration decorationOf(const TReportProfile &p)
{
    report::ProfileDecoration d;
    d.FTemplateID = p.FTemplateID;
    d.FLeftMargin = p.FLeftMargin;
    d.FTopMargin = p.FTopMargin;
    d.FBottomMargin = p.FBottomMargin;
    d.FRightMargin = p.FRightMargin;
    d.FUseHeaderInReport = p.FUseHeaderInReport;
    d.FHeaderBackGroundColor = rgb(p.FHeaderBackGroundColor);
    d.FHeaderTextColor = rgb(p.FHeaderTextColor);
    // Exactly nine header text slots and six footer slots are copied, so both arrays on either
    // side must hold at least that many entries.
    for (int i = 0; i < 9; ++i)
        d.FHeaderPositionText[i] = p.FHeaderPositionText[i];
    d.FUseHeaderLogo = p.FUseHeaderLogo;
    d.FLogoLayoutPosition = p.FLogoLayoutPosition;
    d.FLogoFileName = p.FLogoFileName;
    d.FShowBottomLineInHeader = p.FShowBottomLineInHeader;
    d.FBottomLineInHeaderColor = rgb(p.FBottomLineInHeaderColor);
    d.FUseFooterInReport = p.FUseFooterInReport;
    d.FFooterBackGroundColor = rgb(p.FFooterBackGroundColor);
    d.FFooterTextColor = rgb(p.FFooterTextColor);
    for (int i = 0; i < 6; ++i)
        d.FFooterPositionText[i] = p.FFooterPositionText[i];
    d.FShowBottomLineInFooter = p.FShowBottomLineInFooter;
    d.FBottomLineInFooterColor = rgb(p.FBottomLineInFooterColor);
    // Each template variable becomes a name/value pair appended in the profile's order; an empty
    // list leaves the decoration's list as it was built.
    for (const TTemplateVariableItem &item : p.FTemplateVariables)
        d.FTemplateVariables.push_back({item.ItemVariable, item.ItemValue});
    return d;
}

} // namespace ovl
