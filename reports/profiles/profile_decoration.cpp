#include "reports/profiles/profile_decoration.h"

namespace ovl {

report::ProfileDecoration decorationOf(const TReportProfile &p)
{
    report::ProfileDecoration d;
    d.FTemplateID = p.FTemplateID;
    d.FLeftMargin = p.FLeftMargin;
    d.FTopMargin = p.FTopMargin;
    d.FBottomMargin = p.FBottomMargin;
    d.FRightMargin = p.FRightMargin;
    d.FUseHeaderInReport = p.FUseHeaderInReport;
    d.FHeaderBackGroundColor = quint32(p.FHeaderBackGroundColor);
    d.FHeaderTextColor = quint32(p.FHeaderTextColor);
    for (int i = 0; i < 9; ++i)
        d.FHeaderPositionText[i] = p.FHeaderPositionText[i];
    d.FUseHeaderLogo = p.FUseHeaderLogo;
    d.FLogoLayoutPosition = p.FLogoLayoutPosition;
    d.FLogoFileName = p.FLogoFileName;
    d.FShowBottomLineInHeader = p.FShowBottomLineInHeader;
    d.FBottomLineInHeaderColor = quint32(p.FBottomLineInHeaderColor);
    d.FUseFooterInReport = p.FUseFooterInReport;
    d.FFooterBackGroundColor = quint32(p.FFooterBackGroundColor);
    d.FFooterTextColor = quint32(p.FFooterTextColor);
    for (int i = 0; i < 6; ++i)
        d.FFooterPositionText[i] = p.FFooterPositionText[i];
    d.FShowBottomLineInFooter = p.FShowBottomLineInFooter;
    d.FBottomLineInFooterColor = quint32(p.FBottomLineInFooterColor);
    for (const TTemplateVariableItem &item : p.FTemplateVariables)
        d.FTemplateVariables.push_back({item.ItemVariable, item.ItemValue});
    return d;
}

} // namespace ovl
