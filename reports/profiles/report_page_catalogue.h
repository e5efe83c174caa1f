#pragma once
// The catalogue of report pages a profile selects from: the analysis report's pages
// (analysis view ids), its appendix and the URL report's pages, with their nesting and
// their titles in the interface language. GUI-free; the profile manager builds its
// check-box trees from it and the report builders look pages up by these ids.
#include "texts/texts.h"

#include <QString>
#include <span>

namespace ovl {

// URL report pages.
inline constexpr int upLinkInfo = 2000, upExtendedLinkInfo = 2001, upMETATags = 2002,
                     upExtendedMETATagInformation = 2003, upKeywords = 2004, upHTags = 2005,
                     upHTagDistribution = 2006, upLinkDistribution = 2007, upReferringURLs = 2008,
                     upLinkedURLs = 2009, upExtendedLinkListSourceCode = 2010, upContentSourceRatio = 2011,
                     upContent = 2012, upContentStatistics = 2013, upSocialMedia = 2014, upHTMLTagList = 2015,
                     upCSSTagList = 2016, upRedirections = 2017, upConnectionProtocol = 2018,
                     upSourceCode = 2019, upImageInfo = 2020, upLINKTags = 2021, upATags = 2022,
                     upIMGTags = 2023;
// Appendix pages of the analysis report (5000 and 5007 have no node in the catalogue).
inline constexpr int apHTTPStatusCodesGroup = 4998, apMIMETypesGroup = 4999, apHTTPStatusCodes = 5000,
                     apHTTPStatusCodes100To199 = 5001, apHTTPStatusCodes200To299 = 5002,
                     apHTTPStatusCodes300To399 = 5003, apHTTPStatusCodes400To499 = 5004,
                     apHTTPStatusCodes500To599 = 5005, apHTTPStatusCodes900To999 = 5006, apMIMETypes = 5007,
                     apMIMETypesApplication = 5008, apMIMETypesAudio = 5009, apMIMETypesImage = 5010,
                     apMIMETypesText = 5011, apMIMETypesVideo = 5012, apOtherMIMETypes = 5013,
                     apHTMLTagList = 5014, apCSSTagList = 5015;

enum class TitleKind : unsigned char {
    Plain,     // a
    Summary,   // a + " (" + Summary + ")"
    Joined,    // a + " " + b
    Slash,     // a + "/" + b
};

struct ReportPageNode
{
    int level;         // 1: a root; n+1: a child of the nearest node of level n before it
    int id;            // the page id
    TitleKind kind;
    TextId a, b;
    bool hasLimit;     // a limit column (starting at all rows)
    bool hasCheckBox;  // false only for the appendix groups
};

enum TPagesMode { pmAnalyseReport = 0, pmURLReport = 2 };

// The three catalogues, in tree order.
std::span<const ReportPageNode> AnalysisReportPageNodes();
std::span<const ReportPageNode> AnalysisReportAppendixNodes();
std::span<const ReportPageNode> URLReportPageNodes();
// Pages mode 0 or 2; empty for any other mode.
std::span<const ReportPageNode> ReportPageNodes(int pagesMode);

// The node of a page id in any of the three catalogues; null when there is none.
const ReportPageNode *FindReportPageNode(int id);

// The title of a page id in the current interface language; empty for an id that has
// no node.
QString GetNodeTitle(int NodeNumber);
QString ReportPageTitle(const ReportPageNode &node);

// The limit column: -2 empty, -1 the infinity sign, N in decimal.
QString PageLimitText(int limit);
// The reverse; false in ok for a text that is neither empty, the infinity sign nor a
// whole number of at least 0.
int ParsePageLimit(const QString &text, bool *ok);

// The limits the manager's limit box offers, the first being all rows.
const QStringList &PageLimitChoices();

} // namespace ovl
