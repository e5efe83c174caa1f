/*
 * Builds the SQL behind each analysis view and tracks its sort state. LoadAnalysisFunctions reads
 * the catalogue and takes thresholds from ThresholdsSource, else from the settings object, else
 * from the defaults. It then gives the tree builder one data object per row. CreateDataObject
 * expands each row into a base statement ending in ORDER BY, default and current statements and an
 * optional count statement. CreateNewSQLExec changes the current sort when a column is chosen.
 * GetCurrentSQLExec makes sorts on text BLOB columns order by a cast text prefix, and
 * splitSortedStatement takes both forms apart again.
 */
#include "analysis/analysis_object.h"

#include "analysis/analysis_view_ids.h"
#include "settings/app_settings.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace ovl {

// Null until assigned.
TAnalysisObject *AnalysisObject = nullptr;

namespace {

// Suffix of DefaultBaseSQL; only a base statement that ends with it gets a field and a direction
// appended.
const QLatin1String kOrderBy(" ORDER BY");

// Every BLOB SUB_TYPE TEXT column of the result database's tables.
constexpr std::array kTextBlobColumns = {
    "ABSTRACT", "ACONTENT", "AHREF", "AHREFLANG", "ALANG", "ALTERNATE", "APPDEVELOPER", "APPLICATION",
    "APPVENDOR", "APPVERSION", "AREL", "ASOURCE",
    "ATARGET", "ATITLE", "ATYPE", "BASE", "CANONICAL", "CHARSET", "CONNECTIONLIST", "CPU",
    "CSSTAGDATA", "DESCRIPTION", "DIFFERENTWORDSLIST", "DOCTYPE", "DOMAINIPV4", "DOMAINIPV6",
    "ENCODING", "ERRORMAIL", "EXCHANGESERVER", "EXCLUDEDURL", "EXPIRES", "EXTRACTEDURL",
    "EXTRACTEDURLSOURCE", "FAVICONFILE", "GEOINFOCITY", "GEOINFOCOUNTRYCODE",
    "GEOINFOCOUNTRYNAME", "GEOINFOIP", "GEOINFOLATITUDE", "GEOINFOLONGITUDE",
    "GEOINFOREGIONCODE", "GEOINFOSTATUS", "GEOIPINFOAPIKEY", "GEOINFOTIMEZONEOFFSET", "GEOINFOZIPPOSTALCODE",
    "GOOGLEBOT", "HCONTENT", "HOST", "HSRC", "HTAGURL", "HTMLTAGDATA", "HUMANSTXT", "IMGALT",
    "IMGHEIGHT", "IMGLANG", "IMGSOURCE", "IMGSRC", "IMGTAGURL", "IMGTITLE", "IMGWIDTH",
    "INCLUDEDURL", "KEYWORDS", "KEYWORDSINCONTENTLIST", "KEYWORDSINDESCRIPTIONTAGLIST",
    "KEYWORDSINHTAGSLIST", "KEYWORDSINTITLETAGLIST", "LINKHREF", "LINKHREFLANG", "LINKLIST",
    "LINKREL", "LINKSRC", "LINKTARGET", "LINKTYPE", "METACONTENT", "METANAME", "METASRC",
    "MIMETYPE", "MOBILEICONFILE", "NAMESERVER", "ORIGROBOTSENTRY", "OS", "PARENTURL",
    "PREPAREDEXCLUDELISTITEM", "PREPAREDINCLUDELISTITEM", "PROTOCOL", "PROXYPASSWORD", "PROXYSERVER",
    "PROXYUSERNAME", "RAWHEADER",
    "REDIRECTLIST", "REFRESH", "REQUESTDATETIME", "RESPONSIBLEMAIL", "REVERSEDNSLOOKUP",
    "REVISIT", "ROBOTS", "ROBOTSTXT", "SERVER", "SITEMAPCONTENTLIST", "SITEMAPLIST", "TITLE",
    "URL", "URLCONTENT", "URLNAME", "URLSOURCE", "USERAGENT", "WWWURLNAME",
};

// Accepts only an ASCII name of 1 to 63 characters that starts with a letter and continues with
// letters, digits, '_' or '$'. "URL_2" passes; "2URL", "a b" and "x;--" fail. This keeps the
// column name appended to the SQL a bare identifier.
bool isIdentifier(const QString &s)
{
    if (s.isEmpty() || s.size() > 63)
        return false;
    if (!(s[0].isLetter() && s[0].unicode() < 128))
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'));
    });
}

// Replaces the direction word that ends the statement (any letter case), keeping the rest.
void replaceTrailingWord(QString &sql, QLatin1String from, QLatin1String to)
{
    // Example: "... ORDER BY URL asc" ends with " ASC" case-insensitively and becomes "... ORDER
    // BY URL DESC"; a statement that does not end with that word is left as it is.
    const QString tail = QLatin1Char(' ') + from;
    if (sql.endsWith(tail, Qt::CaseInsensitive)) {
        sql.chop(tail.size());
        sql += QLatin1Char(' ') + to;
    }
}

} // namespace

// Copied field by field, so a threshold added to AnalysisThresholds also needs a line here, or it
// keeps its default.
AnalysisThresholds thresholdsFromSettings(const TApplicationSettingsObject &s)
{
    AnalysisThresholds t;
    t.TitleTagMinLength = s.TitleTagMinLength;
    t.TitleTagMaxLength = s.TitleTagMaxLength;
    t.DescriptionTagMinLength = s.DescriptionTagMinLength;
    t.DescriptionTagMaxLength = s.DescriptionTagMaxLength;
    t.KeywordTagMinLength = s.KeywordTagMinLength;
    t.KeywordTagMaxLength = s.KeywordTagMaxLength;
    t.KeywordsMinCount = s.KeywordsMinCount;
    t.KeywordsMaxCount = s.KeywordsMaxCount;
    t.HeaderTagMinLength = s.HeaderTagMinLength;
    t.HeaderTagMaxLength = s.HeaderTagMaxLength;
    t.H1TagMinLength = s.H1TagMinLength;
    t.H1TagMaxLength = s.H1TagMaxLength;
    t.H2TagMinLength = s.H2TagMinLength;
    t.H2TagMaxLength = s.H2TagMaxLength;
    t.H3TagMinLength = s.H3TagMinLength;
    t.H3TagMaxLength = s.H3TagMaxLength;
    t.H4TagMinLength = s.H4TagMinLength;
    t.H4TagMaxLength = s.H4TagMaxLength;
    t.H5TagMinLength = s.H5TagMinLength;
    t.H5TagMaxLength = s.H5TagMaxLength;
    t.H6TagMinLength = s.H6TagMinLength;
    t.H6TagMaxLength = s.H6TagMaxLength;
    t.ImageTitleTagMinLength = s.ImageTitleTagMinLength;
    t.ImageTitleTagMaxLength = s.ImageTitleTagMaxLength;
    t.ImageAltTagMinLength = s.ImageAltTagMinLength;
    t.ImageAltTagMaxLength = s.ImageAltTagMaxLength;
    return t;
}

bool isTextBlobColumn(const QString &field)
{
    // Compared in upper case, so "url" and "Url" both match.
    const QByteArray upper = field.toUpper().toLatin1();
    return std::any_of(kTextBlobColumns.begin(), kTextBlobColumns.end(),
                       [&](const char *c) { return upper == c; });
}

namespace {

const QRegularExpression &plainSortPattern()
{
    // Matches a sort on a single field at the very end. Group 1 is the statement before ORDER BY,
    // group 2 the field and group 3 the direction. The greedy group 1 runs to the last ORDER BY. A
    // trailing ';' or a sort on several fields prevents a match.
    static const QRegularExpression re(
        QStringLiteral("^(SELECT\\s.*)\\s+ORDER\\s+BY\\s+([A-Za-z][A-Za-z0-9_$]*)\\s+(ASC|DESC)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

} // namespace

// Plain columns sort by their upper-cased name. Text BLOB columns sort by their first
// kAlphabeticalSortPrefix characters, cast to UTF8 VARCHAR with the UNICODE collation. For
// example, field "title" with qualifier "OVL_SORTED" puts OVL_SORTED.TITLE inside the cast.
QString sortKeyExpression(const QString &field, const QString &qualifier)
{
    const QString name = qualifier.isEmpty() ? field.toUpper() : qualifier + QLatin1Char('.') + field.toUpper();
    if (!isTextBlobColumn(field))
        return name;
    const int n = kAlphabeticalSortPrefix;
    return QStringLiteral("CAST(SUBSTRING(%1 FROM 1 FOR %2) AS VARCHAR(%2) CHARACTER SET UTF8) COLLATE UNICODE")
        .arg(name, QString::number(n));
}

// Only a statement that matches plainSortPattern and sorts on a text BLOB column is rewritten; any
// other comes back unchanged. For example, "SELECT URL FROM T ORDER BY url desc" becomes "SELECT *
// FROM (SELECT URL FROM T) OVL_SORTED ORDER BY CAST(SUBSTRING(OVL_SORTED.URL ...)) COLLATE UNICODE
// DESC".
QString alphabeticalSortSQL(const QString &sql)
{
    const QRegularExpressionMatch m = plainSortPattern().match(sql);
    if (!m.hasMatch() || !isTextBlobColumn(m.captured(2)))
        return sql;
    // The query becomes a derived table, so that the sort also works on grouped
    // queries and on a select-list alias (which then names the output column).
    return QStringLiteral("SELECT * FROM (%1) OVL_SORTED ORDER BY %2 %3")
        .arg(m.captured(1), sortKeyExpression(m.captured(2), QStringLiteral("OVL_SORTED")), m.captured(3).toUpper());
}

// Takes apart both the wrapped form from alphabeticalSortSQL and the plain ORDER BY form. Trailing
// semicolons are stripped first, then the wrapped form is tried before the plain one. If neither
// matches, the whole statement becomes select, with no sort field.
SortedStatement splitSortedStatement(const QString &sql)
{
    SortedStatement out;
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    // Case-sensitive, with single spaces, exactly as alphabeticalSortSQL writes it; any variant
    // falls through to the plain pattern.
    static const QRegularExpression wrapped(
        QStringLiteral("^SELECT \\* FROM \\((.*)\\) OVL_SORTED ORDER BY CAST\\(SUBSTRING\\(OVL_SORTED\\.([A-Za-z][A-Za-z0-9_$]*) "
                       "FROM 1 FOR \\d+\\) AS VARCHAR\\(\\d+\\) CHARACTER SET UTF8\\) COLLATE UNICODE (ASC|DESC)$"),
        QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m = wrapped.match(s);
    if (!m.hasMatch())
        m = plainSortPattern().match(s);
    if (!m.hasMatch()) {
        out.select = s;
        return out;
    }
    out.select = m.captured(1);
    // The field comes back upper-cased; the direction test ignores letter case.
    out.sortField = m.captured(2).toUpper();
    out.descending = m.captured(3).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    return out;
}

// Choosing a new column replaces the field and keeps the current direction; choosing the same
// column again flips between ASC and DESC. Nothing changes for a name that is not a bare
// identifier or for a view without a sort.
void TAnalysisDataObject::CreateNewSQLExec(int SortCol, const QString &SortColName)
{
    if (!isIdentifier(SortColName))
        return;
    if (!DefaultBaseSQL.endsWith(kOrderBy, Qt::CaseInsensitive))
        return; // the view has no sort: its statement takes no ORDER BY field
    if (SortCol != CurrentSortColumn) {
        CurrentSortColumn = SortCol;
        CurrentSortColName = SortColName;
        // Example: base "SELECT ... ORDER BY", direction "DESC" and column 3 "URL" give "SELECT
        // ... ORDER BY URL DESC".
        CurrentSQLExec = DefaultBaseSQL + QLatin1Char(' ') + SortColName + QLatin1Char(' ') + CurrentSortDirName;
    } else if (CurrentSortDir == sdAscending) {
        CurrentSortColName = SortColName;
        CurrentSortDir = sdDescending;
        CurrentSortDirName = QStringLiteral("DESC");
        // Only the trailing direction word is swapped; the field already in the statement stays.
        replaceTrailingWord(CurrentSQLExec, QLatin1String("ASC"), QLatin1String("DESC"));
    } else {
        CurrentSortColName = SortColName;
        CurrentSortDir = sdAscending;
        CurrentSortDirName = QStringLiteral("ASC");
        replaceTrailingWord(CurrentSQLExec, QLatin1String("DESC"), QLatin1String("ASC"));
    }
}

QString TAnalysisDataObject::GetCurrentSQLExec() const
{
    // An empty statement stays empty, with no ';'. Otherwise BLOB sorts are rewritten before the
    // ';' is appended, and splitSortedStatement strips that ';' again.
    if (CurrentSQLExec.isEmpty())
        return QString();
    return alphabeticalSortSQL(CurrentSQLExec) + QLatin1Char(';');
}

std::unique_ptr<TAnalysisDataObject> TAnalysisObject::CreateDataObject(const CatalogueRow &row,
                                                                       const AnalysisCatalogue &catalogue,
                                                                       const AnalysisThresholds &thresholds)
{
    auto d = std::make_unique<TAnalysisDataObject>();
    d->ViewLayout = row.layout;
    d->ID = row.id;
    if (!row.select.isEmpty()) {
        const QString select = expandCatalogueText(row.select, catalogue, thresholds);
        const QString from = expandCatalogueText(row.from, catalogue, thresholds);
        // Example: select "URL", from "T" and sort field URL ASC give the base "SELECT URL FROM T
        // ORDER BY" and the default "SELECT URL FROM T ORDER BY URL ASC".
        d->DefaultBaseSQL = QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + from;
        if (!row.sortField.isEmpty())
            d->DefaultBaseSQL += kOrderBy;
        if (row.hasCount)
            d->SQLCountString = QStringLiteral("SELECT COUNT(*) FROM ") + from + QLatin1Char(';');
    }
    if (!row.sortField.isEmpty()) {
        d->DefaultSortColumn = row.sortColumn;
        d->DefaultSortColName = row.sortField;
        d->DefaultSortDir = row.sortDir == QLatin1String("DESC") ? sdDescending : sdAscending;
        d->DefaultSortDirName = row.sortDir;
        d->DefaultSQLExec = d->DefaultBaseSQL + QLatin1Char(' ') + row.sortField + QLatin1Char(' ') + row.sortDir;
    } else {
        d->DefaultSQLExec = d->DefaultBaseSQL;
        // The dashboard has no sort field but still gets "ASC" as its direction name.
        if (row.id == avDashboard)
            d->DefaultSortDirName = QStringLiteral("ASC");
    }
    // The current sort starts equal to the default; CreateNewSQLExec changes only the current
    // fields.
    d->CurrentSortColumn = d->DefaultSortColumn;
    d->CurrentSortColName = d->DefaultSortColName;
    d->CurrentSortDir = d->DefaultSortDir;
    d->CurrentSortDirName = d->DefaultSortDirName;
    d->CurrentSQLExec = d->DefaultSQLExec;
    return d;
}

int TAnalysisObject::LoadAnalysisFunctions(AnalysisTreeBuilder *TreeView)
{
    if (!TreeView)
        return -1;
    const AnalysisCatalogue &catalogue = analysisCatalogue();
    // Thresholds are read once per call, so changed settings reach the statements only when this
    // runs again.
    AnalysisThresholds thresholds;
    if (ThresholdsSource)
        thresholds = ThresholdsSource();
    else if (ApplicationSettings)
        thresholds = thresholdsFromSettings(*ApplicationSettings);
    // The tree is cleared and rebuilt in catalogue order, and each node passes its catalogue
    // parent id (-1 for a root). A CatalogueError from expansion leaves this call after clearTree
    // and skips finishTree.
    TreeView->clearTree();
    for (const CatalogueRow &row : catalogue.rows)
        TreeView->addNode(row.parentId, row.titleTextId, row.titleEnglish,
                          CreateDataObject(row, catalogue, thresholds));
    TreeView->finishTree();
    return -1;
}

} // namespace ovl
