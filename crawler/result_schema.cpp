/*
 * Keeps the crawl result database's schema as constant data and turns it into SQL. Each table is a
 * named list of pairs of column name and Firebird type. ResultTables gathers them once into a
 * static list, which FindResultTable searches by name and whose entries CreateSql renders as
 * CREATE TABLE statements. ResultSchemaSteps puts those statements in order with the URLTable
 * index, the ID generator and its trigger as numbered steps. Each step carries the error code and
 * log text used when it fails, and the tag detail tables are left out unless the options ask for
 * them. ResultTableNames reads the table names back from those same steps, so the two can never
 * disagree.
 */
#include "crawler/result_schema.h"

namespace ovl {

namespace {

// The column lists, in the order the tables are created with.
const std::vector<TColumnDef> kURLTable = {
    {"ID", "BIGINT PRIMARY KEY NOT NULL"},
    {"RETRYCOUNT", "INTEGER"},
    {"HTTPSTATUS", "INTEGER"},
    {"STATUS", "SMALLINT"},
    {"URL", "BLOB SUB_TYPE TEXT"},
    {"INTERNALLINKS", "INTEGER"},
    {"EXTERNALLINKS", "INTEGER"},
    {"ANALYSISTIME", "INTEGER"},
    {"MIMETYPE", "BLOB SUB_TYPE TEXT"},
    {"REQUESTDATETIME", "BLOB SUB_TYPE TEXT"},
    {"CHARSET", "BLOB SUB_TYPE TEXT"},
    {"SERVER", "BLOB SUB_TYPE TEXT"},
    {"LOCATION", "INTEGER"},
    {"TITLE", "BLOB SUB_TYPE TEXT"},
    {"TITLELENGTH", "INTEGER"},
    {"DOCTYPE", "BLOB SUB_TYPE TEXT"},
    {"BASE", "BLOB SUB_TYPE TEXT"},
    {"ALTERNATE", "BLOB SUB_TYPE TEXT"},
    {"CANONICAL", "BLOB SUB_TYPE TEXT"},
    {"KEYWORDS", "BLOB SUB_TYPE TEXT"},
    {"KEYWORDSLENGTH", "INTEGER"},
    {"KEYWORDSCOUNT", "INTEGER"},
    {"DESCRIPTION", "BLOB SUB_TYPE TEXT"},
    {"DESCRIPTIONLENGTH", "INTEGER"},
    {"REDIRECTLIST", "BLOB SUB_TYPE TEXT"},
    {"HTMLTAGDATA", "BLOB SUB_TYPE TEXT"},
    {"CSSTAGDATA", "BLOB SUB_TYPE TEXT"},
    {"ROBOTS", "BLOB SUB_TYPE TEXT"},
    {"REFRESH", "BLOB SUB_TYPE TEXT"},
    {"EXPIRES", "BLOB SUB_TYPE TEXT"},
    {"REVISIT", "BLOB SUB_TYPE TEXT"},
    {"ABSTRACT", "BLOB SUB_TYPE TEXT"},
    {"GOOGLEBOT", "BLOB SUB_TYPE TEXT"},
    {"CONNECTIONLIST", "BLOB SUB_TYPE TEXT"},
    {"URLCONTENT", "BLOB SUB_TYPE TEXT"},
    {"LASTUPDATED", "TIMESTAMP"},
    {"WORDCOUNT", "INTEGER"},
    {"DIFFERENTWORDCOUNT", "INTEGER"},
    {"URLLEVEL", "INTEGER"},
    {"CHARCOUNT", "INTEGER"},
    {"PINTEREST", "INTEGER"},
    {"LINKEDIN", "INTEGER"},
    {"GPLUS", "INTEGER"},
    {"URLH0COUNT", "INTEGER"},
    {"URLH1COUNT", "INTEGER"},
    {"URLH2COUNT", "INTEGER"},
    {"URLH3COUNT", "INTEGER"},
    {"URLH4COUNT", "INTEGER"},
    {"URLH5COUNT", "INTEGER"},
    {"URLH6COUNT", "INTEGER"},
    {"LASTPING", "TIMESTAMP"},
    {"KEYWORDSINTITLETAG", "INTEGER"},
    {"KEYWORDSINTITLETAGLIST", "BLOB SUB_TYPE TEXT"},
    {"KEYWORDSINDESCRIPTIONTAG", "INTEGER"},
    {"KEYWORDSINDESCRIPTIONTAGLIST", "BLOB SUB_TYPE TEXT"},
    {"KEYWORDSINHTAGS", "INTEGER"},
    {"KEYWORDSINHTAGSLIST", "BLOB SUB_TYPE TEXT"},
    {"LASTADDEDTOSITEMAP", "TIMESTAMP"},
    {"URLLENGTH", "INTEGER"},
    {"FAILURESTATUS", "SMALLINT"},
    {"RAWHEADER", "BLOB SUB_TYPE TEXT"},
    {"CONTSIZE", "INTEGER"},
    {"CLEANCONTSIZE", "INTEGER"},
    {"COMPSIZE", "INTEGER"},
    {"SRCSIZE", "INTEGER"},
    {"CONTSRCRATIO", "FLOAT"},
    {"STYLECNT", "INTEGER"},
    {"SCRIPTCNT", "INTEGER"},
    {"COMMENTCOUNT", "INTEGER"},
    {"CDATACOUNT", "INTEGER"},
    {"DTDCOUNT", "INTEGER"},
    {"PHPCOUNT", "INTEGER"},
    {"XMLCOUNT", "INTEGER"},
    {"IMGCOUNT", "INTEGER"},
    {"VIDEOCOUNT", "INTEGER"},
    {"DOCTYPECOUNT", "INTEGER"},
    {"METACOUNT", "INTEGER"},
    {"HTOTALCOUNT", "INTEGER"},
    {"TITLECOUNT", "INTEGER"},
    {"BASECOUNT", "INTEGER"},
    {"URLSOURCE", "BLOB SUB_TYPE TEXT"},
    {"LINKLIST", "BLOB SUB_TYPE TEXT"},
    {"DIFFERENTWORDSLIST", "BLOB SUB_TYPE TEXT"},
    {"KEYWORDSINCONTENT", "INTEGER"},
    {"KEYWORDSINCONTENTLIST", "BLOB SUB_TYPE TEXT"},
    {"KEYWORDSOCCCOUNT", "INTEGER"},
    {"DESCRIPTIONCOUNT", "INTEGER"},
    {"ACOUNT", "INTEGER"},
    {"LINKCOUNT", "INTEGER"},
    {"ENCODING", "BLOB SUB_TYPE TEXT"},
    {"FAULTYLINKS", "INTEGER"},
};
// PID is BIGINT like URLTable's ID, while URLID is declared INTEGER. This table renders as "CREATE
// TABLE ParentURLTable (PID BIGINT, URLID INTEGER)".
const std::vector<TColumnDef> kParentURLTable = {
    {"PID", "BIGINT"},
    {"URLID", "INTEGER"},
};
// Only three text columns and no ID or key column, so a row holds the parent URL's text itself
// rather than a number pointing into URLTable.
const std::vector<TColumnDef> kFaultyURLTable = {
    {"PARENTURL", "BLOB SUB_TYPE TEXT"},
    {"EXTRACTEDURL", "BLOB SUB_TYPE TEXT"},
    {"EXTRACTEDURLSOURCE", "BLOB SUB_TYPE TEXT"},
};
// DOMAINURL is the one bounded column here, an ASCII VARCHAR of 4000. SCREENSHOT, FAVICON and
// MOBILEICON are plain BLOBs for binary data, and the other text fields are BLOB SUB_TYPE TEXT, so
// their length has no declared limit.
const std::vector<TColumnDef> kDomainTable = {
    {"DOMAINURL", "VARCHAR(4000) CHARACTER SET ASCII"},
    {"HTTPSTATUS", "INTEGER"},
    {"ANALYSISDATE", "TIMESTAMP"},
    {"URLSOURCE", "BLOB SUB_TYPE TEXT"},
    {"SCREENSHOT", "BLOB"},
    {"ROBOTSTXT", "BLOB SUB_TYPE TEXT"},
    {"HUMANSTXT", "BLOB SUB_TYPE TEXT"},
    {"PROTOCOL", "BLOB SUB_TYPE TEXT"},
    {"HOST", "BLOB SUB_TYPE TEXT"},
    {"URLNAME", "BLOB SUB_TYPE TEXT"},
    {"WWWURLNAME", "BLOB SUB_TYPE TEXT"},
    {"SITEMAPLIST", "BLOB SUB_TYPE TEXT"},
    {"SITEMAPCONTENTLIST", "BLOB SUB_TYPE TEXT"},
    {"DOMAINIPV4", "BLOB SUB_TYPE TEXT"},
    {"DOMAINIPV6", "BLOB SUB_TYPE TEXT"},
    {"NAMESERVER", "BLOB SUB_TYPE TEXT"},
    {"CPU", "BLOB SUB_TYPE TEXT"},
    {"OS", "BLOB SUB_TYPE TEXT"},
    {"RESPONSIBLEMAIL", "BLOB SUB_TYPE TEXT"},
    {"ERRORMAIL", "BLOB SUB_TYPE TEXT"},
    {"EXCHANGESERVER", "BLOB SUB_TYPE TEXT"},
    {"GEOINFOIP", "BLOB SUB_TYPE TEXT"},
    {"GEOINFOSTATUS", "BLOB SUB_TYPE TEXT"},
    {"GEOINFOCOUNTRYCODE", "BLOB SUB_TYPE TEXT"},
    {"GEOINFOCOUNTRYNAME", "BLOB SUB_TYPE TEXT"},
    {"GEOINFOREGIONCODE", "BLOB SUB_TYPE TEXT"},
    {"GEOINFOCITY", "BLOB SUB_TYPE TEXT"},
    {"GEOINFOZIPPOSTALCODE", "BLOB SUB_TYPE TEXT"},
    {"GEOINFOLATITUDE", "BLOB SUB_TYPE TEXT"},
    {"GEOINFOLONGITUDE", "BLOB SUB_TYPE TEXT"},
    {"GEOINFOTIMEZONEOFFSET", "BLOB SUB_TYPE TEXT"},
    {"REVERSEDNSLOOKUP", "BLOB SUB_TYPE TEXT"},
    {"FAVICON", "BLOB"},
    {"MOBILEICON", "BLOB"},
    {"FAVICONFILE", "BLOB SUB_TYPE TEXT"},
    {"MOBILEICONFILE", "BLOB SUB_TYPE TEXT"},
    {"DUPLICATECONTENT", "INTEGER"},
    {"DOMAINCREATION", "TIMESTAMP"},
};
// The columns are mostly INTEGER. MAXURLSTOANALYSE is the one BIGINT, and the proxy, user agent
// and API key values are stored as text BLOBs. ANALYSEURL is declared exactly as in DomainTable
// and StatisticsTable.
const std::vector<TColumnDef> kSettingsTable = {
    {"ANALYSEURL", "VARCHAR(4000) CHARACTER SET ASCII"},
    {"ANALYSERMODE", "INTEGER"},
    {"EXTIMGINFINDB", "INTEGER"},
    {"EXTATAGINFINDB", "INTEGER"},
    {"EXTKINKTAGINFINDB", "INTEGER"},
    {"EXTMETATAGINFINDB", "INTEGER"},
    {"EXTHTAGINFINDB", "INTEGER"},
    {"EXTMAJORTAGINFINDB", "INTEGER"},
    {"STRIPOFFURLPARAMS", "INTEGER"},
    {"DETECTIMAGESANDFILES", "INTEGER"},
    {"DETECTIMAGESINFILESCSS", "INTEGER"},
    {"DETECTIMAGESANDFILESXML", "INTEGER"},
    {"DETECTH1TOH6TAGS", "INTEGER"},
    {"MAXURLSTOANALYSE", "BIGINT"},
    {"USEPROXYSERVER", "INTEGER"},
    {"PROXYSERVER", "BLOB SUB_TYPE TEXT"},
    {"PROXYUSERNAME", "BLOB SUB_TYPE TEXT"},
    {"PROXYPASSWORD", "BLOB SUB_TYPE TEXT"},
    {"PROXYSERVERPORT", "INTEGER"},
    {"MAXTHREADCOUNT", "INTEGER"},
    {"HTMLTAGANALYSIS", "INTEGER"},
    {"CSSTAGANALYSIS", "INTEGER"},
    {"THREADPRIORITY", "INTEGER"},
    {"CREATIONDELAY", "INTEGER"},
    {"HTTPCONREADTIMEOUT", "INTEGER"},
    {"HTTPCONTIMEOUT", "INTEGER"},
    {"HTTPCONREDIRECTIONS", "INTEGER"},
    {"HTTPCONRETRIES", "INTEGER"},
    {"HTTPCONRETRYMAXSLEEPTIME", "INTEGER"},
    {"HTTPCONRETRYMAXSLEEPTIMEINC", "INTEGER"},
    {"HTTPCONAUTHENTIFICATIONRETRIES", "INTEGER"},
    {"USERAGENT", "BLOB SUB_TYPE TEXT"},
    {"ANALYSESINGLEURL", "INTEGER"},
    {"EXTRACTCONTENT", "INTEGER"},
    {"SCREENSHOTWIDTH", "INTEGER"},
    {"SCREENSHOTHEIGHT", "INTEGER"},
    {"URLANALYSISDEPTH", "INTEGER"},
    {"GEOIPINFOANALYSISDEPTH", "INTEGER"},
    {"GEOIPINFOAPIKEY", "BLOB SUB_TYPE TEXT"},
    {"USEROBOTSINCLUDELIST", "INTEGER"},
    {"USEROBOTSEXCLUDELIST", "INTEGER"},
    {"ANALYSEEXTERNALURLS", "INTEGER"},
};
// Counters are BIGINT. ANALYSEURL and ANALYSISDATE are typed as in DomainTable,
// CONTENTSOURCERATIOAVERAGE is the one FLOAT and ANALYSISSTATUS the one INTEGER.
const std::vector<TColumnDef> kStatisticsTable = {
    {"ANALYSEURL", "VARCHAR(4000) CHARACTER SET ASCII"},
    {"ANALYSISDATE", "TIMESTAMP"},
    {"ADDEDCOUNT", "BIGINT"},
    {"PROCESSEDCOUNT", "BIGINT"},
    {"ANALYSEDCOUNT", "BIGINT"},
    {"NEEDEDSECONDS", "BIGINT"},
    {"METATAGS", "BIGINT"},
    {"IMGLINKS", "BIGINT"},
    {"URLSWITHINLINECSS", "BIGINT"},
    {"INTERNALLINKS", "BIGINT"},
    {"EXTERNALLINKS", "BIGINT"},
    {"INTERNALURLS", "BIGINT"},
    {"EXTERNALURLS", "BIGINT"},
    {"DATAURLS", "BIGINT"},
    {"FAULTYLINKSINSOURCE", "BIGINT"},
    {"HTTP1URLS", "BIGINT"},
    {"HTTP2URLS", "BIGINT"},
    {"HTTP3URLS", "BIGINT"},
    {"HTTP4URLS", "BIGINT"},
    {"HTTP5URLS", "BIGINT"},
    {"HTTP9URLS", "BIGINT"},
    {"URLSWITHOUTLINKS", "BIGINT"},
    {"URLSWITHEXTERNALLINKS", "BIGINT"},
    {"URLSWITHINTERNALLINKS", "BIGINT"},
    {"NEWSFEEDURLS", "BIGINT"},
    {"URLSWITHROBOTSTAG", "BIGINT"},
    {"URLSWITHROBOTSTAGINDEX", "BIGINT"},
    {"URLSWITHROBOTSTAGFOLLOW", "BIGINT"},
    {"URLSWITHROBOTSTAGNOINDEX", "BIGINT"},
    {"URLSWITHROBOTSTAGNOFOLLOW", "BIGINT"},
    {"URLSWITHROBOTSTAGNOIMAGEINDEX", "BIGINT"},
    {"URLSWITHROBOTSTAGNOIMAGECLICK", "BIGINT"},
    {"URLSWITHROBOTSTAGNONE", "BIGINT"},
    {"URLSWITHROBOTSTAGUNAVAILABLE", "BIGINT"},
    {"URLSWITHROBOTSTAGNOODP", "BIGINT"},
    {"URLSWITHROBOTSTAGREFRESHTAG", "BIGINT"},
    {"URLSWITHGOOGLEBOTSTAG", "BIGINT"},
    {"URLSWITHGOOGLEBOTSTAGINDEX", "BIGINT"},
    {"URLSWITHGOOGLEBOTSTAGFOLLOW", "BIGINT"},
    {"URLSWITHGOOGLEBOTSTAGNOINDEX", "BIGINT"},
    {"URLSWITHGOOGLEBOTSTAGNOFOLLOW", "BIGINT"},
    {"URLSWITHGOOGLEBOTSTAGNOARCHIVE", "BIGINT"},
    {"URLSWITHGOOGLEBOTSTAGNOSNIPPET", "BIGINT"},
    {"URLSWITHGOOGLEBOTSTAGNONE", "BIGINT"},
    {"URLSWITHGOOGLEBOTSTAGUNAVAIL", "BIGINT"},
    {"URLSWITHGOOGLEBOTSTAGNOODP", "BIGINT"},
    {"URLSWITHEXPIRESTAG", "BIGINT"},
    {"URLSWITHREVISITAFTERTAG", "BIGINT"},
    {"URLSWITHABSTRACTTAG", "BIGINT"},
    {"CANONICALURLS", "BIGINT"},
    {"URLSWITHLASTUPDATEDTAG", "BIGINT"},
    {"URLSWITHTITLETAG", "BIGINT"},
    {"URLSWITHOUTTITLETAG", "BIGINT"},
    {"URLSWITHTOSHORTTITLETAG", "BIGINT"},
    {"URLSWITHTOLONGTITLETAG", "BIGINT"},
    {"URLSWITHDESCRIPTIONTAG", "BIGINT"},
    {"URLSWITHOUTDESCRIPTIONTAG", "BIGINT"},
    {"URLSWITHTOSHORTDESCRIPTIONTAG", "BIGINT"},
    {"URLSWITHTOLONGDESCRIPTIONTAG", "BIGINT"},
    {"URLSWITHKEYWORDSTAG", "BIGINT"},
    {"URLSWITHOUTKEYWORDSTAG", "BIGINT"},
    {"URLSWITHTOSHORTKEYWORDSTAG", "BIGINT"},
    {"URLSWITHTOLONGKEYWORDSTAG", "BIGINT"},
    {"URLSWITHTOMUCHKEYWORDS", "BIGINT"},
    {"URLSWITHLESSKEYWORDS", "BIGINT"},
    {"URLSWITHKEYWORDSINTITLETAG", "BIGINT"},
    {"URLSWITHKEYWORDSINDESCRIPTION", "BIGINT"},
    {"URLSWITHKEYWORDSINHTAGS", "BIGINT"},
    {"URLSWITHHTAGS", "BIGINT"},
    {"URLSWITHOUTHTAGS", "BIGINT"},
    {"URLSWITHDUPLICATEHTAGS", "BIGINT"},
    {"URLSWITHHTAG", "BIGINT"},
    {"URLSWITHOUTHTAG", "BIGINT"},
    {"URLSWITHTOSHORTHTAG", "BIGINT"},
    {"URLSWITHTOLONGHTAG", "BIGINT"},
    {"URLSWITHDUPLICATEHTAG", "BIGINT"},
    {"URLSWITHH1TAG", "BIGINT"},
    {"URLSWITHOUTH1TAG", "BIGINT"},
    {"URLSWITHTOSHORTH1TAG", "BIGINT"},
    {"URLSWITHTOLONGH1TAG", "BIGINT"},
    {"URLSWITHDUPLICATEH1TAG", "BIGINT"},
    {"URLSWITHH2TAG", "BIGINT"},
    {"URLSWITHOUTH2TAG", "BIGINT"},
    {"URLSWITHTOSHORTH2TAG", "BIGINT"},
    {"URLSWITHTOLONGH2TAG", "BIGINT"},
    {"URLSWITHDUPLICATEH2TAG", "BIGINT"},
    {"URLSWITHH3TAG", "BIGINT"},
    {"URLSWITHOUTH3TAG", "BIGINT"},
    {"URLSWITHTOSHORTH3TAG", "BIGINT"},
    {"URLSWITHTOLONGH3TAG", "BIGINT"},
    {"URLSWITHDUPLICATEH3TAG", "BIGINT"},
    {"URLSWITHH4TAG", "BIGINT"},
    {"URLSWITHOUTH4TAG", "BIGINT"},
    {"URLSWITHTOSHORTH4TAG", "BIGINT"},
    {"URLSWITHTOLONGH4TAG", "BIGINT"},
    {"URLSWITHDUPLICATEH4TAG", "BIGINT"},
    {"URLSWITHH5TAG", "BIGINT"},
    {"URLSWITHOUTH5TAG", "BIGINT"},
    {"URLSWITHTOSHORTH5TAG", "BIGINT"},
    {"URLSWITHTOLONGH5TAG", "BIGINT"},
    {"URLSWITHDUPLICATEH5TAG", "BIGINT"},
    {"URLSWITHH6TAG", "BIGINT"},
    {"URLSWITHOUTH6TAG", "BIGINT"},
    {"URLSWITHTOSHORTH6TAG", "BIGINT"},
    {"URLSWITHTOLONGH6TAG", "BIGINT"},
    {"URLSWITHDUPLICATEH6TAG", "BIGINT"},
    {"URLSWITHIMAGES", "BIGINT"},
    {"URLSWITHOUTIMAGES", "BIGINT"},
    {"IMGWITHIDENTICALALTANDTITLETAG", "BIGINT"},
    {"IMGWITHOUTALTANDTITLETAG", "BIGINT"},
    {"IMGWITHALTTAG", "BIGINT"},
    {"IMGWITHOUTALTTAG", "BIGINT"},
    {"IMGWITHTOSHORTALTTAG", "BIGINT"},
    {"IMGWITHTOLONGALTTAG", "BIGINT"},
    {"IMGWITHTITLETAG", "BIGINT"},
    {"IMGWITHOUTTITLETAG", "BIGINT"},
    {"IMGWITHTOSHORTTITLETAG", "BIGINT"},
    {"IMGWITHTOLONGTITLETAG", "BIGINT"},
    {"HTMLFILES", "BIGINT"},
    {"CSSFILES", "BIGINT"},
    {"JSFILES", "BIGINT"},
    {"XMLFILES", "BIGINT"},
    {"PDFFILES", "BIGINT"},
    {"JPEGFILES", "BIGINT"},
    {"PNGFILES", "BIGINT"},
    {"GIFFILES", "BIGINT"},
    {"BMPFILES", "BIGINT"},
    {"AUDIOFILES", "BIGINT"},
    {"VIDEOFILES", "BIGINT"},
    {"FLASHFILES", "BIGINT"},
    {"COMPRESSEDURLS", "BIGINT"},
    {"URLSUSINGCOOKIES", "BIGINT"},
    {"URLSWITHSOCIALSHARES", "BIGINT"},
    {"URLSWITHPINTERESTSHARES", "BIGINT"},
    {"URLSWITHLINKEDINSHARES", "BIGINT"},
    {"URLSWITHGOOGLEPLUSSHARES", "BIGINT"},
    {"DISALLOWSTATEMENTSINROBOTSTXT", "BIGINT"},
    {"ALLOWSTATEMENTSINROBOTSTXT", "BIGINT"},
    {"CHARCOUNT", "BIGINT"},
    {"WORDCOUNT", "BIGINT"},
    {"DIFFERENTWORDCOUNT", "BIGINT"},
    {"CONTENTSOURCERATIOAVERAGE", "FLOAT"},
    {"AVERAGECHARCOUNT", "BIGINT"},
    {"AVERAGEWORDCOUNT", "BIGINT"},
    {"AVERAGEDIFFERENTWORDCOUNT", "BIGINT"},
    {"URLSWITHCONTENT", "BIGINT"},
    {"URLSWITHMETATAGS", "BIGINT"},
    {"URLSWITHOUTMETATAGS", "BIGINT"},
    {"URLSWITHFAULTYLINKSINSOURCE", "BIGINT"},
    {"INLINECSS", "BIGINT"},
    {"NOCANONICALURLS", "BIGINT"},
    {"URLSWITHOUTROBOTSTAG", "BIGINT"},
    {"URLSWITHOUTGOOGLEBOTSTAG", "BIGINT"},
    {"REDIRECTEDURLS", "BIGINT"},
    {"URLSWITHALTERNATETAG", "BIGINT"},
    {"URLSWITHKEYWORDSINCONTENT", "BIGINT"},
    {"OTHERFILES", "BIGINT"},
    {"HTAGS", "BIGINT"},
    {"H1TAGS", "BIGINT"},
    {"H2TAGS", "BIGINT"},
    {"H3TAGS", "BIGINT"},
    {"H4TAGS", "BIGINT"},
    {"H5TAGS", "BIGINT"},
    {"H6TAGS", "BIGINT"},
    {"IMGWITHALTANDTITLETAG", "BIGINT"},
    {"TOSHORTHTAGS", "BIGINT"},
    {"TOLONGHTAGS", "BIGINT"},
    {"TOSHORTH1TAGS", "BIGINT"},
    {"TOLONGH1TAGS", "BIGINT"},
    {"TOSHORTH2TAGS", "BIGINT"},
    {"TOLONGH2TAGS", "BIGINT"},
    {"TOSHORTH3TAGS", "BIGINT"},
    {"TOLONGH3TAGS", "BIGINT"},
    {"TOSHORTH4TAGS", "BIGINT"},
    {"TOLONGH4TAGS", "BIGINT"},
    {"TOSHORTH5TAGS", "BIGINT"},
    {"TOLONGH5TAGS", "BIGINT"},
    {"TOSHORTH6TAGS", "BIGINT"},
    {"TOLONGH6TAGS", "BIGINT"},
    {"ANALYSISSTATUS", "INTEGER"},
    {"FAILEDURLS", "BIGINT"},
    {"URLSWITHLINKS", "BIGINT"},
    {"URLSWITHINTEXTLINKS", "BIGINT"},
    {"IMAGELINKS", "BIGINT"},
    {"IMAGEURLS", "BIGINT"},
    {"URLSWITHOUTSOCIALSHARES", "BIGINT"},
    {"URLSWITHOUTCONTENT", "BIGINT"},
    {"URLSWITHROBOTSTAGNOARCHIVE", "BIGINT"},
    {"URLSWITHROBOTSTAGNOSNIPPET", "BIGINT"},
    {"DUPLICATEHTAGS", "BIGINT"},
    {"DUPLICATEH1TAGS", "BIGINT"},
    {"DUPLICATEH2TAGS", "BIGINT"},
    {"DUPLICATEH3TAGS", "BIGINT"},
    {"DUPLICATEH4TAGS", "BIGINT"},
    {"DUPLICATEH5TAGS", "BIGINT"},
    {"DUPLICATEH6TAGS", "BIGINT"},
};
// Two text columns: the entry as read and the prepared item built from it. This table is created
// unconditionally, as step 16.
const std::vector<TColumnDef> kRobotsExcludeListTable = {
    {"ORIGROBOTSENTRY", "BLOB SUB_TYPE TEXT"},
    {"PREPAREDEXCLUDELISTITEM", "BLOB SUB_TYPE TEXT"},
};
// A single text column, created unconditionally as step 17.
const std::vector<TColumnDef> kRobotsExcludedURLsTable = {
    {"EXCLUDEDURL", "BLOB SUB_TYPE TEXT"},
};
// A single text column, created as step 20.
const std::vector<TColumnDef> kMimeTypeTable = {
    {"MIMETYPE", "BLOB SUB_TYPE TEXT"},
};
// Four text columns; this is the last table created (step 21), and its failure log is the only one
// with a suffix.
const std::vector<TColumnDef> kIdentifier = {
    {"APPLICATION", "BLOB SUB_TYPE TEXT"},
    {"APPVERSION", "BLOB SUB_TYPE TEXT"},
    {"APPVENDOR", "BLOB SUB_TYPE TEXT"},
    {"APPDEVELOPER", "BLOB SUB_TYPE TEXT"},
};
// The first of the five optional detail tables. Each begins with a BIGINT ID typed like URLTable's
// ID. This one is created only by step 11, when the analyser mode is amOvelmark and
// SaveExtLinkTagInfoInDB is on.
const std::vector<TColumnDef> kLinkTagDetailTable = {
    {"ID", "BIGINT"},
    {"LINKSRC", "BLOB SUB_TYPE TEXT"},
    {"LINKHREF", "BLOB SUB_TYPE TEXT"},
    {"LINKHREFLANG", "BLOB SUB_TYPE TEXT"},
    {"LINKREL", "BLOB SUB_TYPE TEXT"},
    {"LINKTARGET", "BLOB SUB_TYPE TEXT"},
    {"LINKTYPE", "BLOB SUB_TYPE TEXT"},
};
// Created only by step 12, under amOvelmark with SaveExtMETATagInfoInDB on.
const std::vector<TColumnDef> kMetaTagDetailTable = {
    {"ID", "BIGINT"},
    {"METASRC", "BLOB SUB_TYPE TEXT"},
    {"METANAME", "BLOB SUB_TYPE TEXT"},
    {"METACONTENT", "BLOB SUB_TYPE TEXT"},
};
// Created only by step 13. HTYPE is the one bounded text column among the detail tables, a UTF8
// VARCHAR of 10; HSIZE is numeric.
const std::vector<TColumnDef> kHTagDetailTable = {
    {"ID", "BIGINT"},
    {"HTAGURL", "BLOB SUB_TYPE TEXT"},
    {"HTYPE", "VARCHAR(10) CHARACTER SET UTF8"},
    {"HCONTENT", "BLOB SUB_TYPE TEXT"},
    {"HSIZE", "INTEGER"},
    {"HSRC", "BLOB SUB_TYPE TEXT"},
    {"HTTPSTATUS", "INTEGER"},
    {"MIMETYPE", "BLOB SUB_TYPE TEXT"},
};
// Created only by step 14. All of its columns except ID are text BLOBs.
const std::vector<TColumnDef> kATagDetailTable = {
    {"ID", "BIGINT"},
    {"ASOURCE", "BLOB SUB_TYPE TEXT"},
    {"ATITLE", "BLOB SUB_TYPE TEXT"},
    {"ALANG", "BLOB SUB_TYPE TEXT"},
    {"AHREFLANG", "BLOB SUB_TYPE TEXT"},
    {"AREL", "BLOB SUB_TYPE TEXT"},
    {"ATARGET", "BLOB SUB_TYPE TEXT"},
    {"AHREF", "BLOB SUB_TYPE TEXT"},
    {"ATYPE", "BLOB SUB_TYPE TEXT"},
    {"ACONTENT", "BLOB SUB_TYPE TEXT"},
};
// Created only by step 15. IMGWIDTH and IMGHEIGHT are stored as text, while the title and alt
// sizes are INTEGER.
const std::vector<TColumnDef> kIMGTagDetailTable = {
    {"ID", "BIGINT"},
    {"IMGTAGURL", "BLOB SUB_TYPE TEXT"},
    {"IMGSOURCE", "BLOB SUB_TYPE TEXT"},
    {"IMGALT", "BLOB SUB_TYPE TEXT"},
    {"IMGTITLE", "BLOB SUB_TYPE TEXT"},
    {"IMGSRC", "BLOB SUB_TYPE TEXT"},
    {"IMGWIDTH", "BLOB SUB_TYPE TEXT"},
    {"IMGHEIGHT", "BLOB SUB_TYPE TEXT"},
    {"IMGTITLESIZE", "INTEGER"},
    {"IMGALTSIZE", "INTEGER"},
    {"IMGLANG", "BLOB SUB_TYPE TEXT"},
    {"HTTPSTATUS", "INTEGER"},
    {"MIMETYPE", "BLOB SUB_TYPE TEXT"},
};
// Mirrors RobotsExcludeListTable with the included item instead; created as step 18.
const std::vector<TColumnDef> kRobotsIncludeListTable = {
    {"ORIGROBOTSENTRY", "BLOB SUB_TYPE TEXT"},
    {"PREPAREDINCLUDELISTITEM", "BLOB SUB_TYPE TEXT"},
};
// A single text column, created as step 19.
const std::vector<TColumnDef> kRobotsIncludedURLsTable = {
    {"INCLUDEDURL", "BLOB SUB_TYPE TEXT"},
};

} // namespace

// Converts each column name from Latin-1 and keeps the column order. The result has one entry per
// column.
QStringList TTableDef::ColumnNames() const
{
    QStringList names;
    for (const TColumnDef &c : Columns)
        names << QString::fromLatin1(c.Name);
    return names;
}

// For example, ParentURLTable gives "CREATE TABLE ParentURLTable (PID BIGINT, URLID INTEGER)".
// Names and types are inserted verbatim from the constant lists, so a type string must be valid
// Firebird as written.
QString TTableDef::CreateSql() const
{
    QString sql = QStringLiteral("CREATE TABLE ") + QString::fromLatin1(Name) + QStringLiteral(" (");
    for (size_t i = 0; i < Columns.size(); ++i) {
        // The separator goes before every column but the first, so no comma is left before the
        // closing parenthesis.
        if (i)
            sql += QStringLiteral(", ");
        // The name and the type are joined by exactly one space.
        sql += QString::fromLatin1(Columns[i].Name) + u' ' + QString::fromLatin1(Columns[i].Type);
    }
    return sql + u')';
}

// The list is a function-local static: it is built on the first call, with C++11's thread-safe
// initialisation, by copying each column vector. Every later call returns the same object, so
// pointers handed out by FindResultTable stay valid for the rest of the program.
const std::vector<TTableDef> &ResultTables()
{
    // The entries are in the order ResultSchemaSteps creates them. Table names must stay unique,
    // because lookups return the first match.
    static const std::vector<TTableDef> tables = {
        {"DomainTable", kDomainTable},
        {"SettingsTable", kSettingsTable},
        {"StatisticsTable", kStatisticsTable},
        {"URLTable", kURLTable},
        {"ParentURLTable", kParentURLTable},
        {"FaultyURLTable", kFaultyURLTable},
        {"LinkTagDetailTable", kLinkTagDetailTable},
        {"MetaTagDetailTable", kMetaTagDetailTable},
        {"HTagDetailTable", kHTagDetailTable},
        {"ATagDetailTable", kATagDetailTable},
        {"IMGTagDetailTable", kIMGTagDetailTable},
        {"RobotsExcludeListTable", kRobotsExcludeListTable},
        {"RobotsExcludedURLsTable", kRobotsExcludedURLsTable},
        {"RobotsIncludeListTable", kRobotsIncludeListTable},
        {"RobotsIncludedURLsTable", kRobotsIncludedURLsTable},
        {"MimeTypeTable", kMimeTypeTable},
        {"Identifier", kIdentifier},
    };
    // The same list is returned on every call; it is never changed after it is built.
    return tables;
}

// Does a linear scan of the 17 entries, comparing names case-insensitively, so "urltable" finds
// URLTable.
const TTableDef *FindResultTable(const QString &name)
{
    for (const TTableDef &t : ResultTables())
        if (name.compare(QLatin1StringView(t.Name), Qt::CaseInsensitive) == 0)
            return &t;
    // The result is nullptr when no table has that name, including for an empty string.
    return nullptr;
}

// Collects the steps through two local helpers: table for CREATE TABLE steps and statement for
// fixed SQL.
std::vector<TSchemaStep> ResultSchemaSteps(const TSchemaOptions &o)
{
    // Only amOvelmark unlocks the detail tables; in any other mode the five Save switches have no
    // effect.
    const bool detail = o.AnalyserMode == amOvelmark;
    std::vector<TSchemaStep> steps;
    // For example, code 100150 yields "CoreEngine Error 100150 - [DOMAINCRAWLER] - ", the text
    // logged before the database's message.
    auto prefix = [](int code) { return QStringLiteral("CoreEngine Error %1 - [DOMAINCRAWLER] - ").arg(code); };
    // Every name passed to this helper below appears in ResultTables, so the lookup finds a table.
    auto table = [&](int step, const char *name, int code, const QString &suffix = QString()) {
        const TTableDef *t = FindResultTable(QLatin1StringView(name));
        // TableName is taken from the definition rather than from the argument, so it always has
        // the table's own spelling.
        steps.push_back({step, t->CreateSql(), code, prefix(code), suffix, QString::fromLatin1(t->Name)});
    };
    // Used for the index, generator and trigger. The caller passes the prefix, and both suffix and
    // table name stay empty; that empty name is how ResultTableNames tells these steps apart from
    // table steps.
    auto statement = [&](int step, const QString &sql, int code, const QString &pre) {
        steps.push_back({step, sql, code, pre, QString(), QString()});
    };

    // Order matters. URLTable must exist before its index (step 5) and its trigger (step 8), and
    // the generator must exist before the trigger that calls it.
    table(1, "DomainTable", 100150);
    table(2, "SettingsTable", 100160);
    table(3, "StatisticsTable", 100170);
    table(4, "URLTable", 100180);
    // A unique index on URLTable's ID column; its log prefix adds the index name after the common
    // text.
    statement(5, QStringLiteral("CREATE UNIQUE INDEX IDX_ID ON URLTable(ID)"), 100190,
              prefix(100190) + QStringLiteral("IDX_ID - "));
    // Steps 6 and 7 share code 100210, so the code alone does not tell a failed creation from a
    // failed reset; the step number does.
    statement(6, QStringLiteral("CREATE GENERATOR genID"), 100210, prefix(100210));
    // Because the generator starts at 0 and GEN_ID with a step of 1 increments before it returns,
    // the first ID the trigger assigns is 1.
    statement(7, QStringLiteral("SET GENERATOR genID TO 0"), 100210, prefix(100210));
    // The trigger fills ID from genID only when an insert leaves it null. An insert that supplies
    // its own ID keeps it and does not advance the generator.
    statement(8,
              QStringLiteral("CREATE TRIGGER trigID FOR URLTable ACTIVE BEFORE INSERT POSITION 0 AS "
                             "BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(genID, 1); END"),
              100220, prefix(100220));
    // Every step from here on logs code 100230, so only the step number or the table name tells
    // these failures apart.
    table(9, "ParentURLTable", 100230);
    table(10, "FaultyURLTable", 100230);
    // Skipped steps keep their numbers, which leaves gaps. With no detail tables the numbers jump
    // from 10 to 16 and the list holds 16 steps; each enabled switch adds one step, up to 21.
    if (detail && o.SaveExtLinkTagInfoInDB)
        table(11, "LinkTagDetailTable", 100230);
    if (detail && o.SaveExtMETATagInfoInDB)
        table(12, "MetaTagDetailTable", 100230);
    if (detail && o.SaveExtHTagInfoInDB)
        table(13, "HTagDetailTable", 100230);
    if (detail && o.SaveExtATagInfoInDB)
        table(14, "ATagDetailTable", 100230);
    if (detail && o.SaveExtImageInfoInDB)
        table(15, "IMGTagDetailTable", 100230);
    table(16, "RobotsExcludeListTable", 100230);
    table(17, "RobotsExcludedURLsTable", 100230);
    table(18, "RobotsIncludeListTable", 100230);
    table(19, "RobotsIncludedURLsTable", 100230);
    table(20, "MimeTypeTable", 100230);
    // The only step that sets a suffix, which is appended after the database's message in the log.
    table(21, "Identifier", 100230, QStringLiteral(" | CreateTable Identifer"));
    return steps;
}

// With the detail tables off this gives 12 names. Under amOvelmark with all five switches on it
// gives all 17 names of ResultTables, in the same order.
QStringList ResultTableNames(const TSchemaOptions &options)
{
    QStringList names;
    // The steps are built afresh on each call. Steps with an empty TableName are the index,
    // generator and trigger, and they are skipped.
    for (const TSchemaStep &s : ResultSchemaSteps(options))
        if (!s.TableName.isEmpty())
            names << s.TableName;
    // The result holds no duplicates, since each table step names a different table.
    return names;
}

} // namespace ovl
