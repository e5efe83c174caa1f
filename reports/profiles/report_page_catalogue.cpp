/*
 * Holds three constant page tables, for the analysis report, its appendix and the per-URL report,
 * plus lookups and text helpers over them. Each row gives a level, a numeric page id, a TitleKind
 * with one or two text ids, and two flags. ReportPageNodes and the three accessors hand out whole
 * tables, FindReportPageNode finds one row by id across all of them, and ReportPageTitle or
 * GetNodeTitle turn a row into its localized title. PageLimitText, ParsePageLimit and
 * PageLimitChoices convert a page's row limit between int and text, where -2 means no value and -1
 * the infinity sign.
 */
#include "reports/profiles/report_page_catalogue.h"

#include <QStringList>

namespace ovl {

namespace {

using T = TextId;

// Level, page id, title, limit column, check box. The comment names the page.
constexpr ReportPageNode kAnalysisPages[] = {
    {1, 1, TitleKind::Slash, T::txtSummary_6, T::txtOverview, false, true}, // avDashboard
    {1, 125, TitleKind::Plain, T::txtToDoList_2, T::txtSummary_6, true, true}, // avToDoList
    {1, 0, TitleKind::Plain, T::txtURLList_4, T::txtSummary_6, true, true}, // avURLList
    {1, 3, TitleKind::Summary, T::txtHTTPStatusCode_4, T::txtSummary_6, false, true}, // avHTTPStatusCode
    {2, 4, TitleKind::Plain, T::txtHTTPStatusCode100199, T::txtSummary_6, true, true}, // avHTTPStatusCode100To199
    {2, 5, TitleKind::Plain, T::txtHTTPStatusCode200299, T::txtSummary_6, true, true}, // avHTTPStatusCode200To299
    {2, 6, TitleKind::Plain, T::txtHTTPStatusCode300399, T::txtSummary_6, true, true}, // avHTTPStatusCode300To399
    {2, 7, TitleKind::Plain, T::txtHTTPStatusCode400499, T::txtSummary_6, true, true}, // avHTTPStatusCode400To499
    {2, 8, TitleKind::Plain, T::txtHTTPStatusCode500599, T::txtSummary_6, true, true}, // avHTTPStatusCode500To599
    {2, 9, TitleKind::Plain, T::txtHTTPStatusCode900999, T::txtSummary_6, true, true}, // avHTTPStatusCode900To999
    {1, 2, TitleKind::Summary, T::txtLinkingStructure_2, T::txtSummary_6, false, true}, // avLinkingStructure
    {2, 126, TitleKind::Plain, T::txtInternalURLS_2, T::txtSummary_6, true, true}, // avInternalURLs
    {2, 127, TitleKind::Plain, T::txtExternalURLS_2, T::txtSummary_6, true, true}, // avExternalURLs
    {2, 122, TitleKind::Plain, T::txtURLSWithInternalLinks_2, T::txtSummary_6, true, true}, // avURLsWithInternalLinks
    {2, 123, TitleKind::Plain, T::txtURLSWithExternalLinks_2, T::txtSummary_6, true, true}, // avURLsWithExternalLinks
    {2, 206, TitleKind::Plain, T::txtURLSWithInternalAndExternalLinks_2, T::txtSummary_6, true, true}, // avURLsWithInternalAndExternalLinks
    {2, 10, TitleKind::Plain, T::txtURLSWithoutLinks_2, T::txtSummary_6, true, true}, // avURLsWithoutLinks
    {2, 124, TitleKind::Plain, T::txtNewsfeedURLS, T::txtSummary_6, true, true}, // avNewsfeedURLs
    {2, 184, TitleKind::Plain, T::txtURLSWithFaultyLinks, T::txtSummary_6, true, true}, // avURLsWithFaultyLinks
    {2, 161, TitleKind::Plain, T::txtFaultyLinksFaultyURLS, T::txtSummary_6, true, true}, // avFaultyLinksFaultyURLs
    {2, 189, TitleKind::Plain, T::txtURLSWithInlineCSS, T::txtSummary_6, true, true}, // avURLsWithInlineCSS
    {2, 194, TitleKind::Plain, T::txtRedirectedURLS, T::txtSummary_6, true, true}, // avRedirectedURLs
    {2, 211, TitleKind::Summary, T::txtCanonicalURLS, T::txtSummary_6, false, true}, // avCanonicalURLs
    {3, 205, TitleKind::Plain, T::txtWithoutCanonicalURL, T::txtSummary_6, true, true}, // avURLsWithoutCanonicalURL
    {3, 28, TitleKind::Plain, T::txtWithCanonicalURL, T::txtSummary_6, true, true}, // avURLsWithCanonicalURL
    {2, 29, TitleKind::Plain, T::txtURLLength, T::txtSummary_6, true, true}, // avURLLength
    {2, 30, TitleKind::Plain, T::txtURLLevel, T::txtSummary_6, true, true}, // avURLLevel
    {2, 31, TitleKind::Plain, T::txtURLSize, T::txtSummary_6, true, true}, // avURLSize
    {2, 120, TitleKind::Plain, T::txtURLSUsingCompression, T::txtSummary_6, true, true}, // avURLsUsingCompression
    {2, 117, TitleKind::Plain, T::txtURLSUsingCookies, T::txtSummary_6, true, true}, // avURLsUsingCookies
    {1, 191, TitleKind::Summary, T::txtMETATagS_2, T::txtSummary_6, false, true}, // avMETATags
    {2, 192, TitleKind::Plain, T::txtURLSWithoutMETATagS_2, T::txtSummary_6, true, true}, // avURLsWithoutMETATags
    {2, 193, TitleKind::Plain, T::txtURLSWithMETATagS_2, T::txtSummary_6, true, true}, // avURLsWithMETATags
    {2, 12, TitleKind::Summary, T::txtURLSWithROBOTSTag, T::txtSummary_6, false, true}, // avURLsWithROBOTSTag
    {3, 128, TitleKind::Joined, T::txtURLSWithROBOTSTag, T::txtIndex, true, true}, // avURLsWithROBOTSTagIndex
    {3, 129, TitleKind::Joined, T::txtURLSWithROBOTSTag, T::txtFollow, true, true}, // avURLsWithROBOTSTagFollow
    {3, 13, TitleKind::Joined, T::txtURLSWithROBOTSTag, T::txtNoindex, true, true}, // avURLsWithROBOTSTagNoindex
    {3, 14, TitleKind::Joined, T::txtURLSWithROBOTSTag, T::txtNofollow, true, true}, // avURLsWithROBOTSTagNofollow
    {3, 11, TitleKind::Joined, T::txtURLSWithROBOTSTag, T::txtNoarchive, true, true}, // avURLsWithROBOTSTagNoarchive
    {3, 32, TitleKind::Joined, T::txtURLSWithROBOTSTag, T::txtNosnippet, true, true}, // avURLsWithROBOTSTagNosnippet
    {3, 15, TitleKind::Joined, T::txtURLSWithROBOTSTag, T::txtNoimageindex, true, true}, // avURLsWithROBOTSTagNoimageindex
    {3, 16, TitleKind::Joined, T::txtURLSWithROBOTSTag, T::txtNoimageclick, true, true}, // avURLsWithROBOTSTagNoimageclick
    {3, 17, TitleKind::Joined, T::txtURLSWithROBOTSTag, T::txtNone_4, true, true}, // avURLsWithROBOTSTagNone
    {3, 130, TitleKind::Joined, T::txtURLSWithROBOTSTag, T::txtUnavailableAfter, true, true}, // avURLsWithROBOTSTagUnavailableAfter
    {3, 131, TitleKind::Joined, T::txtURLSWithROBOTSTag, T::txtNoodp, true, true}, // avURLsWithROBOTSTagNoodp
    {2, 19, TitleKind::Summary, T::txtURLSWithGOOGLEBOTTag, T::txtSummary_6, false, true}, // avURLsWithGOOGLEBOTTag
    {3, 132, TitleKind::Joined, T::txtURLSWithGOOGLEBOTTag, T::txtIndex_2, true, true}, // avURLsWithGOOGLEBOTTagIndex
    {3, 133, TitleKind::Joined, T::txtURLSWithGOOGLEBOTTag, T::txtFollow_2, true, true}, // avURLsWithGOOGLEBOTTagFollow
    {3, 23, TitleKind::Joined, T::txtURLSWithGOOGLEBOTTag, T::txtNoindex_2, true, true}, // avURLsWithGOOGLEBOTTagNoindex
    {3, 24, TitleKind::Joined, T::txtURLSWithGOOGLEBOTTag, T::txtNofollow_2, true, true}, // avURLsWithGOOGLEBOTTagNofollow
    {3, 21, TitleKind::Joined, T::txtURLSWithGOOGLEBOTTag, T::txtNoarchive_2, true, true}, // avURLsWithGOOGLEBOTTagNoarchive
    {3, 22, TitleKind::Joined, T::txtURLSWithGOOGLEBOTTag, T::txtNosnippet_2, true, true}, // avURLsWithGOOGLEBOTTagNosnippet
    {3, 135, TitleKind::Joined, T::txtURLSWithGOOGLEBOTTag, T::txtNone_5, true, true}, // avURLsWithGOOGLEBOTTagNone
    {3, 134, TitleKind::Joined, T::txtURLSWithGOOGLEBOTTag, T::txtUnavailableAfter_2, true, true}, // avURLsWithGOOGLEBOTTagUnavailableAfter
    {3, 20, TitleKind::Joined, T::txtURLSWithGOOGLEBOTTag, T::txtNoodp_2, true, true}, // avURLsWithGOOGLEBOTTagNoodp
    {2, 18, TitleKind::Plain, T::txtURLSWithREFRESHTag, T::txtSummary_6, true, true}, // avURLsWithREFRESHTag
    {2, 25, TitleKind::Plain, T::txtURLSWithEXPIRESTag, T::txtSummary_6, true, true}, // avURLsWithEXPIRESTag
    {2, 26, TitleKind::Plain, T::txtURLSWithREVISITAFTERTag, T::txtSummary_6, true, true}, // avURLsWithREVISITAFTERTag
    {2, 27, TitleKind::Plain, T::txtURLSWithABSTRACTTag, T::txtSummary_6, true, true}, // avURLsWithABSTRACTTag
    {1, 200, TitleKind::Summary, T::txtTITLEKEYWORDSAndDESCRIPTIONTag, T::txtSummary_6, false, true}, // avTITLEKEYWORDSAndDESCRIPTIONTag
    {2, 52, TitleKind::Summary, T::txtTITLETag_2, T::txtSummary_6, false, true}, // avTITLETag
    {3, 197, TitleKind::Plain, T::txtWithTITLETag_2, T::txtSummary_6, true, true}, // avURLsWithTITLETag
    {3, 53, TitleKind::Plain, T::txtWithoutTITLETag_2, T::txtSummary_6, true, true}, // avURLsWithoutTITLETag
    {3, 54, TitleKind::Plain, T::txtTooShortTITLETag_2, T::txtSummary_6, true, true}, // avURLsWithTooShortTITLETag
    {3, 55, TitleKind::Plain, T::txtTooLongTITLETag_2, T::txtSummary_6, true, true}, // avURLsWithTooLongTITLETag
    {2, 56, TitleKind::Summary, T::txtDESCRIPTIONTag, T::txtSummary_6, false, true}, // avDESCRIPTIONTag
    {3, 198, TitleKind::Plain, T::txtWithDESCRIPTIONTag_2, T::txtSummary_6, true, true}, // avURLsWithDESCRIPTIONTag
    {3, 57, TitleKind::Plain, T::txtWithoutDESCRIPTIONTag_2, T::txtSummary_6, true, true}, // avURLsWithoutDESCRIPTIONTag
    {3, 58, TitleKind::Plain, T::txtTooShortDESCRIPTIONTag_2, T::txtSummary_6, true, true}, // avURLsWithTooShortDESCRIPTIONTag
    {3, 59, TitleKind::Plain, T::txtTooLongDESCRIPTIONTag_2, T::txtSummary_6, true, true}, // avURLsWithTooLongDESCRIPTIONTag
    {2, 60, TitleKind::Summary, T::txtKEYWORDSTag, T::txtSummary_6, false, true}, // avKEYWORDSTag
    {3, 209, TitleKind::Plain, T::txtWithKEYWORDSTag_2, T::txtSummary_6, true, true}, // avURLsWithKEYWORDSTag
    {3, 61, TitleKind::Plain, T::txtWithoutKEYWORDSTag_2, T::txtSummary_6, true, true}, // avURLsWithoutKEYWORDSTag
    {3, 62, TitleKind::Plain, T::txtTooShortKEYWORDSTag_2, T::txtSummary_6, true, true}, // avURLsWithTooShortKEYWORDSTag
    {3, 63, TitleKind::Plain, T::txtTooLongKEYWORDSTag_2, T::txtSummary_6, true, true}, // avURLsWithTooLongKEYWORDSTag
    {3, 64, TitleKind::Plain, T::txtNotEnoughKeywords_2, T::txtSummary_6, true, true}, // avURLsWithLessKeywords
    {3, 65, TitleKind::Plain, T::txtTooManyKeywords_2, T::txtSummary_6, true, true}, // avURLsWithTooManyKeywords
    {3, 66, TitleKind::Plain, T::txtKeywordsInTITLETag, T::txtSummary_6, true, true}, // avURLsWithKeywordsInTITLETag
    {3, 67, TitleKind::Plain, T::txtKeywordsInDESCRIPTIONTag, T::txtSummary_6, true, true}, // avURLsWithKeywordsInDESCRIPTIONTag
    {3, 68, TitleKind::Plain, T::txtKeywordsInHTagS, T::txtSummary_6, true, true}, // avURLsWithKeywordsInHTags
    {3, 199, TitleKind::Plain, T::txtKeywordsInContent_2, T::txtSummary_6, true, true}, // avURLsWithKeywordsInContent
    {1, 51, TitleKind::Summary, T::txtContent_7, T::txtSummary_6, false, true}, // avContent
    {2, 187, TitleKind::Plain, T::txtURLSWithoutContent_2, T::txtSummary_6, true, true}, // avURLsWithoutContent
    {2, 210, TitleKind::Plain, T::txtURLSWithContent_2, T::txtSummary_6, true, true}, // avURLsWithContent
    {2, 97, TitleKind::Plain, T::txtRatioOfContentAndSource, T::txtSummary_6, true, true}, // avRatioOfContentAndSourceCode
    {2, 142, TitleKind::Plain, T::txtCharCount_3, T::txtSummary_6, true, true}, // avCharCount
    {2, 98, TitleKind::Plain, T::txtWordCount_2, T::txtSummary_6, true, true}, // avWordCount
    {2, 99, TitleKind::Plain, T::txtDifferentWordsCount, T::txtSummary_6, true, true}, // avDifferentWordsCount
    {2, 160, TitleKind::Plain, T::txtLastModified, T::txtSummary_6, true, true}, // avURLsWithProvidedLastModified
    {2, 69, TitleKind::Summary, T::txtHTagS_2, T::txtSummary_6, false, true}, // avHTags
    {3, 70, TitleKind::Plain, T::txtWithoutHTagS, T::txtSummary_6, true, true}, // avURLsWithoutHTags
    {3, 96, TitleKind::Plain, T::txtWithHTagS, T::txtSummary_6, true, true}, // avURLsWithHTags
    {3, 71, TitleKind::Plain, T::txtDuplicateHTag, T::txtSummary_6, true, true}, // avDuplicateHTags
    {3, 162, TitleKind::Summary, T::txtHTag_4, T::txtSummary_6, false, true}, // avHTag
    {4, 213, TitleKind::Plain, T::txtWithHTag_2, T::txtSummary_6, true, true}, // avURLsWithHTag
    {4, 163, TitleKind::Plain, T::txtWithoutHTag, T::txtSummary_6, true, true}, // avURLsWithoutHTag
    {4, 164, TitleKind::Plain, T::txtTooShortHTag_2, T::txtSummary_6, true, true}, // avTooShortHTag
    {4, 165, TitleKind::Plain, T::txtTooLongHTag_2, T::txtSummary_6, true, true}, // avTooLongHTag
    {4, 166, TitleKind::Plain, T::txtDuplicateHTag_2, T::txtSummary_6, true, true}, // avDuplicateHTag
    {3, 72, TitleKind::Summary, T::txtH1Tag, T::txtSummary_6, false, true}, // avH1Tag
    {4, 214, TitleKind::Plain, T::txtWithH1Tag_2, T::txtSummary_6, true, true}, // avURLsWithH1Tag
    {4, 73, TitleKind::Plain, T::txtWithoutH1Tag_2, T::txtSummary_6, true, true}, // avURLsWithoutH1Tag
    {4, 74, TitleKind::Plain, T::txtTooShortH1Tag_2, T::txtSummary_6, true, true}, // avTooShortH1Tag
    {4, 75, TitleKind::Plain, T::txtTooLongH1Tag_2, T::txtSummary_6, true, true}, // avTooLongH1Tag
    {4, 136, TitleKind::Plain, T::txtDuplicateH1Tag, T::txtSummary_6, true, true}, // avDuplicateH1Tags
    {3, 76, TitleKind::Summary, T::txtH2Tag, T::txtSummary_6, false, true}, // avH2Tag
    {4, 215, TitleKind::Plain, T::txtWithH2Tag_2, T::txtSummary_6, true, true}, // avURLsWithH2Tag
    {4, 77, TitleKind::Plain, T::txtWithoutH2Tag_2, T::txtSummary_6, true, true}, // avURLsWithoutH2Tag
    {4, 78, TitleKind::Plain, T::txtTooShortH2Tag_2, T::txtSummary_6, true, true}, // avTooShortH2Tag
    {4, 79, TitleKind::Plain, T::txtTooLongH2Tag_2, T::txtSummary_6, true, true}, // avTooLongH2Tag
    {4, 137, TitleKind::Plain, T::txtDuplicateH2Tag, T::txtSummary_6, true, true}, // avDuplicateH2Tags
    {3, 80, TitleKind::Summary, T::txtH3Tag, T::txtSummary_6, false, true}, // avH3Tag
    {4, 216, TitleKind::Plain, T::txtWithH3Tag_2, T::txtSummary_6, true, true}, // avURLsWithH3Tag
    {4, 81, TitleKind::Plain, T::txtWithoutH3Tag_2, T::txtSummary_6, true, true}, // avURLsWithoutH3Tag
    {4, 82, TitleKind::Plain, T::txtTooShortH3Tag_2, T::txtSummary_6, true, true}, // avTooShortH3Tag
    {4, 83, TitleKind::Plain, T::txtTooLongH3Tag_2, T::txtSummary_6, true, true}, // avTooLongH3Tag
    {4, 138, TitleKind::Plain, T::txtDuplicateH3Tag, T::txtSummary_6, true, true}, // avDuplicateH3Tags
    {3, 84, TitleKind::Summary, T::txtH4Tag, T::txtSummary_6, false, true}, // avH4Tag
    {4, 217, TitleKind::Plain, T::txtWithH4Tag_2, T::txtSummary_6, true, true}, // avURLsWithH4Tag
    {4, 85, TitleKind::Plain, T::txtWithoutH4Tag_2, T::txtSummary_6, true, true}, // avURLsWithoutH4Tag
    {4, 86, TitleKind::Plain, T::txtTooShortH4Tag_2, T::txtSummary_6, true, true}, // avTooShortH4Tag
    {4, 87, TitleKind::Plain, T::txtTooLongH4Tag_2, T::txtSummary_6, true, true}, // avTooLongH4Tag
    {4, 139, TitleKind::Plain, T::txtDuplicateH4Tag, T::txtSummary_6, true, true}, // avDuplicateH4Tags
    {3, 88, TitleKind::Summary, T::txtH5Tag, T::txtSummary_6, false, true}, // avH5Tag
    {4, 218, TitleKind::Plain, T::txtWithH5Tag_2, T::txtSummary_6, true, true}, // avURLsWithH5Tag
    {4, 89, TitleKind::Plain, T::txtWithoutH5Tag_2, T::txtSummary_6, true, true}, // avURLsWithoutH5Tag
    {4, 90, TitleKind::Plain, T::txtTooShortH5Tag_2, T::txtSummary_6, true, true}, // avTooShortH5Tag
    {4, 91, TitleKind::Plain, T::txtTooLongH5Tag_2, T::txtSummary_6, true, true}, // avTooLongH5Tag
    {4, 140, TitleKind::Plain, T::txtDuplicateH5Tag, T::txtSummary_6, true, true}, // avDuplicateH5Tags
    {3, 92, TitleKind::Summary, T::txtH6Tag, T::txtSummary_6, false, true}, // avH6Tag
    {4, 219, TitleKind::Plain, T::txtWithH6Tag_2, T::txtSummary_6, true, true}, // avURLsWithH6Tag
    {4, 93, TitleKind::Plain, T::txtWithoutH6Tag_2, T::txtSummary_6, true, true}, // avURLsWithoutH6Tag
    {4, 94, TitleKind::Plain, T::txtTooShortH6Tag_2, T::txtSummary_6, true, true}, // avTooShortH6Tag
    {4, 95, TitleKind::Plain, T::txtTooLongH6Tag_2, T::txtSummary_6, true, true}, // avTooLongH6Tag
    {4, 141, TitleKind::Plain, T::txtDuplicateH6Tag, T::txtSummary_6, true, true}, // avDuplicateH6Tags
    {1, 100, TitleKind::Summary, T::txtIMGTagS, T::txtSummary_6, false, true}, // avIMGTags
    {2, 195, TitleKind::Plain, T::txtURLSWithoutIMGTagS_2, T::txtSummary_6, true, true}, // avURLsWithoutIMGTags
    {2, 196, TitleKind::Plain, T::txtURLSWithIMGTagS_2, T::txtSummary_6, true, true}, // avURLsWithIMGTags
    {2, 158, TitleKind::Plain, T::txtWithoutALTAndTITLEAttribute, T::txtSummary_6, true, true}, // avIMGTagsWithoutALTAndTITLEAttribute
    {2, 204, TitleKind::Plain, T::txtWithALTAndTITLEAttribute, T::txtSummary_6, true, true}, // avIMGTagsWithALTAndTITLEAttribute
    {2, 157, TitleKind::Plain, T::txtWithIdenticalALTAndTITLEAttribute, T::txtSummary_6, true, true}, // avIMGTagsWithIdenticalALTAndTITLE
    {2, 153, TitleKind::Summary, T::txtTITLEAttribute_4, T::txtSummary_6, false, true}, // avIMGTagTITLEAttribute
    {3, 154, TitleKind::Plain, T::txtWithoutTITLEAttribute_2, T::txtSummary_6, true, true}, // avIMGTagsWithoutTITLEAttribute
    {3, 203, TitleKind::Plain, T::txtWithTITLEAttribute_2, T::txtSummary_6, true, true}, // avIMGTagsWithTITLEAttribute
    {3, 155, TitleKind::Plain, T::txtTooShortTITLEAttribute, T::txtSummary_6, true, true}, // avIMGTagsWithTooShortTITLEAttribute
    {3, 156, TitleKind::Plain, T::txtTooLongTITLEAttribute, T::txtSummary_6, true, true}, // avIMGTagsWithTooLongTITLEAttribute
    {2, 101, TitleKind::Summary, T::txtALTAttribute_5, T::txtSummary_6, false, true}, // avIMGTagALTAttribute
    {3, 150, TitleKind::Plain, T::txtWithoutALTAttribute_3, T::txtSummary_6, true, true}, // avIMGTagsWithoutALTAttribute
    {3, 202, TitleKind::Plain, T::txtWithALTAttribute_2, T::txtSummary_6, true, true}, // avIMGTagsWithALTAttribute
    {3, 151, TitleKind::Plain, T::txtTooShortALTAttribute_2, T::txtSummary_6, true, true}, // avIMGTagsWithTooShortALTAttribute
    {3, 152, TitleKind::Plain, T::txtTooLongALTAttribute_2, T::txtSummary_6, true, true}, // avIMGTagsWithTooLongALTAttribute
    {2, 208, TitleKind::Plain, T::txtIMGTagS_2, T::txtSummary_6, true, true}, // avIMGTags_2
    {1, 111, TitleKind::Summary, T::txtSocialNetwork, T::txtSummary_6, false, true}, // avSocialNetwork
    {2, 188, TitleKind::Plain, T::txtWithoutSocialSharesLikes, T::txtSummary_6, true, true}, // avURLsWithoutSocialSharesLikes
    {2, 201, TitleKind::Plain, T::txtWithSocialSharesLikes, T::txtSummary_6, true, true}, // avURLsWithSocialSharesLikes
    {2, 147, TitleKind::Plain, T::txtPinterest_2, T::txtSummary_6, true, true}, // avPinterest
    {2, 148, TitleKind::Plain, T::txtLinkedIn_2, T::txtSummary_6, true, true}, // avLinkedIn
    {2, 115, TitleKind::Plain, T::txtGoogle, T::txtSummary_6, true, true}, // avGooglePlus
    {1, 108, TitleKind::Summary, T::txtMIMETypes_7, T::txtSummary_6, false, true}, // avMIMETypeDocumentType
    {2, 178, TitleKind::Plain, T::txtHTMLHyperTextMarkupLanguage, T::txtSummary_6, true, true}, // avMIMETypeHTMLHyperTextMarkupLanguage
    {2, 167, TitleKind::Plain, T::txtCSSCascadingStyleSheet, T::txtSummary_6, true, true}, // avMIMETypeCSSCascadingStyleSheet
    {2, 168, TitleKind::Plain, T::txtJSJavaScript, T::txtSummary_6, true, true}, // avMIMETypeJSJavaScript
    {2, 169, TitleKind::Plain, T::txtXMLExtensibleMarkupLanguage, T::txtSummary_6, true, true}, // avMIMETypeXMLExtensibleMarkupLanguage
    {2, 170, TitleKind::Plain, T::txtPDFPortableDocumentFormat, T::txtSummary_6, true, true}, // avMIMETypePDFPortableDocumentFormat
    {2, 171, TitleKind::Plain, T::txtJPEGJointPhotographicExpertsGroup, T::txtSummary_6, true, true}, // avMIMETypeJPEGJointPhotographicExperts
    {2, 172, TitleKind::Plain, T::txtPNGPortableNetworkGraphics, T::txtSummary_6, true, true}, // avMIMETypePNGPortableNetworkGraphics
    {2, 173, TitleKind::Plain, T::txtGIFGraphicsInterchangeFormat, T::txtSummary_6, true, true}, // avMIMETypeGIFGraphicsInterchangeFormat
    {2, 174, TitleKind::Plain, T::txtBMPBitmap, T::txtSummary_6, true, true}, // avMIMETypeBMPBitmap
    {2, 207, TitleKind::Plain, T::txtImages_4, T::txtSummary_6, true, true}, // avImages
    {2, 175, TitleKind::Plain, T::txtAudio, T::txtSummary_6, true, true}, // avMIMETypeAudio
    {2, 176, TitleKind::Plain, T::txtVideo, T::txtSummary_6, true, true}, // avMIMETypeVideo
    {2, 177, TitleKind::Plain, T::txtFlash, T::txtSummary_6, true, true}, // avMIMETypeFlash
    {2, 183, TitleKind::Plain, T::txtOtherMIMETypes, T::txtSummary_6, true, true}, // avOtherMIMETypes
    {1, 47, TitleKind::Summary, T::txtSitemaps, T::txtSummary_6, false, true}, // avSitemaps
    {1, 103, TitleKind::Summary, T::txtDomain_2, T::txtSummary_6, false, true}, // avDomain
    {2, 105, TitleKind::Plain, T::txtGEOIPInformation_2, T::txtSummary_6, false, true}, // avGEOIPInformation
    {2, 106, TitleKind::Plain, T::txtRobotsTxt_4, T::txtSummary_6, false, true}, // avRobotsTxt
    {2, 212, TitleKind::Summary, T::txtALLOWDISALLOW, T::txtSummary_6, false, true}, // avRobotsTxtALLOWDISALLOW
    {3, 180, TitleKind::Plain, T::txtDISALLOWStatements, T::txtSummary_6, true, true}, // avRobotsTxtDISALLOWStatements
    {3, 182, TitleKind::Plain, T::txtDisallowedURLS, T::txtSummary_6, true, true}, // avURLsDisallowedByRobotsTxt
    {3, 179, TitleKind::Plain, T::txtALLOWStatements, T::txtSummary_6, true, true}, // avRobotsTxtALLOWStatements
    {3, 181, TitleKind::Plain, T::txtAllowedURLS, T::txtSummary_6, true, true}, // avURLsAllowedByRobotsTxt
    {2, 107, TitleKind::Plain, T::txtHumansTxt_3, T::txtSummary_6, false, true}, // avHumansTxt
    {2, 185, TitleKind::Plain, T::txtFavIcon, T::txtSummary_6, false, true}, // avFavoriteIcon
    {2, 186, TitleKind::Plain, T::txtMobileTouchIcon_3, T::txtSummary_6, false, true}, // avMobileTouchIcon
    {2, 149, TitleKind::Plain, T::txtReverseDNSLookUp_2, T::txtSummary_6, false, true}, // avReverseDNSLookUp
};

// Appendix rows, with ids from 4998 up, sit at levels 1 and 2: the two group rows 4998 and 4999
// are each followed by their level-2 rows and are the only rows here with the check-box flag
// false. No appendix row sets the limit-column flag. In the analysis table above, by contrast,
// every row sets the check-box flag, and only the Summary rows, the Slash row and the rows under
// avDomain such as 105 or 149 leave the limit flag false.
constexpr ReportPageNode kAppendixPages[] = {
    {1, 4998, TitleKind::Plain, T::txtHTTPStatusCodes_2, T::txtSummary_6, false, false}, // apHTTPStatusCodesGroup
    {2, 5001, TitleKind::Plain, T::txtHTTPStatusCodes100199, T::txtSummary_6, false, true}, // apHTTPStatusCodes100To199
    {2, 5002, TitleKind::Plain, T::txtHTTPStatusCodes200299, T::txtSummary_6, false, true}, // apHTTPStatusCodes200To299
    {2, 5003, TitleKind::Plain, T::txtHTTPStatusCodes300399, T::txtSummary_6, false, true}, // apHTTPStatusCodes300To399
    {2, 5004, TitleKind::Plain, T::txtHTTPStatusCodes400499, T::txtSummary_6, false, true}, // apHTTPStatusCodes400To499
    {2, 5005, TitleKind::Plain, T::txtHTTPStatusCodes500599, T::txtSummary_6, false, true}, // apHTTPStatusCodes500To599
    {2, 5006, TitleKind::Plain, T::txtHTTPStatusCodes900999, T::txtSummary_6, false, true}, // apHTTPStatusCodes900To999
    {1, 4999, TitleKind::Plain, T::txtMIMETypes_9, T::txtSummary_6, false, false}, // apMIMETypesGroup
    {2, 5008, TitleKind::Plain, T::txtMIMETypesApplication, T::txtSummary_6, false, true}, // apMIMETypesApplication
    {2, 5009, TitleKind::Plain, T::txtMIMETypesAudio, T::txtSummary_6, false, true}, // apMIMETypesAudio
    {2, 5010, TitleKind::Plain, T::txtMIMETypesImage, T::txtSummary_6, false, true}, // apMIMETypesImage
    {2, 5011, TitleKind::Plain, T::txtMIMETypesText, T::txtSummary_6, false, true}, // apMIMETypesText
    {2, 5012, TitleKind::Plain, T::txtMIMETypesVideo, T::txtSummary_6, false, true}, // apMIMETypesVideo
    {2, 5013, TitleKind::Plain, T::txtOtherMIMETypes_2, T::txtSummary_6, false, true}, // apOtherMIMETypes
    {1, 5014, TitleKind::Plain, T::txtHTMLTagList_3, T::txtSummary_6, false, true}, // apHTMLTagList
    {1, 5015, TitleKind::Plain, T::txtCSSTagList_3, T::txtSummary_6, false, true}, // apCSSTagList
};

// Every per-URL row is at level 1 with a Plain title and an id in the 2000s, so this table is one
// flat list. Only the referring and linked URL rows (2008, 2009) and the LINK, A and IMG tag rows
// (2021 to 2023) set the limit-column flag; all rows set the check-box flag.
constexpr ReportPageNode kURLReportPages[] = {
    {1, 2000, TitleKind::Plain, T::txtLinkInfo, T::txtSummary_6, false, true}, // upLinkInfo
    {1, 2001, TitleKind::Plain, T::txtExtendedLinkInfo, T::txtSummary_6, false, true}, // upExtendedLinkInfo
    {1, 2002, TitleKind::Plain, T::txtMETATagS, T::txtSummary_6, false, true}, // upMETATags
    {1, 2003, TitleKind::Plain, T::txtExtendedMETATagInformation, T::txtSummary_6, false, true}, // upExtendedMETATagInformation
    {1, 2004, TitleKind::Plain, T::txtKeywords_4, T::txtSummary_6, false, true}, // upKeywords
    {1, 2005, TitleKind::Plain, T::txtHTagS, T::txtSummary_6, false, true}, // upHTags
    {1, 2006, TitleKind::Plain, T::txtHTagDistribution_2, T::txtSummary_6, false, true}, // upHTagDistribution
    {1, 2007, TitleKind::Plain, T::txtLinkDistribution_2, T::txtSummary_6, false, true}, // upLinkDistribution
    {1, 2008, TitleKind::Plain, T::txtReferringURLS, T::txtSummary_6, true, true}, // upReferringURLs
    {1, 2009, TitleKind::Plain, T::txtLinkedURLS, T::txtSummary_6, true, true}, // upLinkedURLs
    {1, 2021, TitleKind::Plain, T::txtLinkTagS, T::txtSummary_6, true, true}, // upLINKTags
    {1, 2022, TitleKind::Plain, T::txtATagS, T::txtSummary_6, true, true}, // upATags
    {1, 2023, TitleKind::Plain, T::txtImgTagS, T::txtSummary_6, true, true}, // upIMGTags
    {1, 2011, TitleKind::Plain, T::txtContentSourceRatio, T::txtSummary_6, false, true}, // upContentSourceRatio
    {1, 2012, TitleKind::Plain, T::txtContent_5, T::txtSummary_6, false, true}, // upContent
    {1, 2013, TitleKind::Plain, T::txtContentStatistics_2, T::txtSummary_6, false, true}, // upContentStatistics
    {1, 2014, TitleKind::Plain, T::txtSocialMedia_2, T::txtSummary_6, false, true}, // upSocialMedia
    {1, 2015, TitleKind::Plain, T::txtHTMLTagList_2, T::txtSummary_6, false, true}, // upHTMLTagList
    {1, 2016, TitleKind::Plain, T::txtCSSTagList_2, T::txtSummary_6, false, true}, // upCSSTagList
    {1, 2017, TitleKind::Plain, T::txtRedirections_3, T::txtSummary_6, false, true}, // upRedirections
    {1, 2018, TitleKind::Plain, T::txtConnectionProtocol_2, T::txtSummary_6, false, true}, // upConnectionProtocol
    {1, 2019, TitleKind::Plain, T::txtSourceCode_3, T::txtSummary_6, false, true}, // upSourceCode
    {1, 2020, TitleKind::Plain, T::txtImageInfo_2, T::txtSummary_6, false, true}, // upImageInfo
};

} // namespace

// Each accessor returns a span over a namespace-scope constexpr array, so the rows live for the
// whole run and a pointer or span taken from them stays valid; the span length is the array's
// element count.
std::span<const ReportPageNode> AnalysisReportPageNodes() { return kAnalysisPages; }
// The appendix table is reachable only through this accessor and FindReportPageNode, since
// ReportPageNodes never returns it.
std::span<const ReportPageNode> AnalysisReportAppendixNodes() { return kAppendixPages; }
// Rows come back in table order, which is not sorted by id: rows 2021 to 2023 come before 2011.
std::span<const ReportPageNode> URLReportPageNodes() { return kURLReportPages; }

// Picks the table for a pages mode: pmAnalyseReport gives the analysis rows and pmURLReport the
// per-URL rows. Any other value yields an empty span, so a caller iterating it simply sees no
// pages.
std::span<const ReportPageNode> ReportPageNodes(int pagesMode)
{
    switch (pagesMode) {
    case pmAnalyseReport: return kAnalysisPages;
    case pmURLReport: return kURLReportPages;
    // An empty span has size zero and no element, so callers must check it before indexing.
    default: return {};
    }
}

// Linear search over the analysis, appendix and per-URL tables in that order, returning a pointer
// into the static row for the first id match, or nullptr when no table has it. Because it stops at
// the first hit, an id repeated in a later table would never be found there; the shown tables use
// separate ranges (0 to 219, 4998 to 5015, 2000 to 2023). Example: 72 returns the H1 tag summary
// row, 9999 returns nullptr.
const ReportPageNode *FindReportPageNode(int id)
{
    // The braced list holds three spans, which are views, so building it copies no rows and the
    // returned pointer refers into a static array, not into a temporary.
    for (std::span<const ReportPageNode> nodes : {AnalysisReportPageNodes(), AnalysisReportAppendixNodes(),
                                                  URLReportPageNodes()})
        for (const ReportPageNode &n : nodes)
            if (n.id == id)
                return &n;
    return nullptr;
}

// Builds a row's title from its text ids through texts::text. Plain uses only the first text,
// Summary appends the summary text in parentheses, Joined adds the second text after a space and
// Slash after a slash. Example: the ROBOTS Index row (id 128) is Joined, so its title is the text
// of txtURLSWithROBOTSTag, a space, then the text of txtIndex; the dashboard row (id 1) is the
// only Slash row and joins txtSummary_6 and txtOverview with a slash.
QString ReportPageTitle(const ReportPageNode &node)
{
    const QString &a = texts::text(node.a);
    switch (node.kind) {
    // Plain ignores node.b; the tables still fill it with txtSummary_6 for Plain rows, which has
    // no effect on the title.
    case TitleKind::Plain: return a;
    // Summary rows take the summary text from txtSummary_6() rather than from node.b, so their
    // second text id plays no part in the title.
    case TitleKind::Summary: return a + QStringLiteral(" (") + txtSummary_6() + QLatin1Char(')');
    case TitleKind::Joined: return a + QLatin1Char(' ') + texts::text(node.b);
    case TitleKind::Slash: return a + QLatin1Char('/') + texts::text(node.b);
    }
    // Reached only when kind holds a value outside the four enumerators; the first text alone is
    // used then.
    return a;
}

// Title of the page with the given id, found through FindReportPageNode in any of the three
// tables; an unknown id gives an empty QString, the same result as a row whose text is empty.
QString GetNodeTitle(int NodeNumber)
{
    const ReportPageNode *node = FindReportPageNode(NodeNumber);
    return node ? ReportPageTitle(*node) : QString();
}

// Display text for a stored row limit. -2 gives an empty string, -1 gives the txtUnset7 text or,
// if that is empty, the infinity sign U+221E, and every other value its decimal form, e.g. 250
// gives "250" and -7 gives "-7".
QString PageLimitText(int limit)
{
    if (limit == -2)
        return QString();
    // The infinity sign is the fallback so that -1 still shows something when txtUnset7 has no
    // text; ParsePageLimit maps only that sign back to -1.
    if (limit == -1)
        return txtUnset7().isEmpty() ? QStringLiteral("\u221E") : txtUnset7();
    return QString::number(limit);
}

// Reads a limit typed or picked as text; ok must point to a bool, since it is written on every
// path. Blanks around the text are trimmed first, so " 50 " gives 50.
int ParsePageLimit(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    *ok = true;
    // An empty field is not an error: it reads as -2, the value PageLimitText shows as empty.
    if (t.isEmpty())
        return -2;
    // The sign is compared after trimming, so only the single character U+221E on its own, not
    // text containing it, counts as unlimited.
    if (t == QStringLiteral("\u221E"))
        return -1;
    bool number = false;
    const int n = t.toInt(&number);
    // toInt alone would accept a leading sign; requiring n >= 0 and a digit first rejects "-5" and
    // "+5", while "05" still gives 5.
    if (number && n >= 0 && t.front().isDigit())
        return n;
    *ok = false;
    // Any other text, such as "abc", "1.5", "+5" or a number too large for int, ends here with *ok
    // false and -2, the same value as empty text, so callers must check ok to tell the two apart.
    return -2;
}

// Choices offered for a page's row limit, built once on the first call as a function-local static
// and returned by reference, so the list lives for the whole run. Every entry parses through
// ParsePageLimit: the infinity sign gives -1 and the others their numbers from 10 to 5000 in
// rising order.
const QStringList &PageLimitChoices()
{
    static const QStringList choices = {
        QStringLiteral("\u221E"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"),
        QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75"), QStringLiteral("100"),
        QStringLiteral("150"), QStringLiteral("200"), QStringLiteral("250"), QStringLiteral("500"),
        QStringLiteral("750"), QStringLiteral("1000"), QStringLiteral("1250"), QStringLiteral("1500"),
        QStringLiteral("2000"), QStringLiteral("2500"), QStringLiteral("5000")};
    return choices;
}

} // namespace ovl
