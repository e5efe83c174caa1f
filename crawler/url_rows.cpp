/*
 * Builds the SQL of the crawl's URL rows and detail rows, and runs row statements in which empty
 * texts are written as '' literals. The column tables feed PlaceholderInsertSql, which gives each
 * group its placeholder value, and RowUpdateSql and RowUpdateColumns, which share one column
 * order. In TRowStatement, Bind sorts each value into a parameter or an empty text, takes or
 * prepares the cached query for that pattern and binds the values; Execute then runs what was
 * bound and clears its bindings. LeaveEmptyTexts drops the cache, so it belongs before the first
 * Bind of an update.
 */
#include "crawler/url_rows.h"

#include "platform/db/database.h"

#include <QStringList>

#include <stdexcept>

namespace ovl {

namespace {

// Columns whose placeholder value is -1.
const char *const kMinusOne[] = {"HTTPSTATUS", "TITLELENGTH", "KEYWORDSLENGTH", "KEYWORDSCOUNT",
                                 "DESCRIPTIONLENGTH", "KEYWORDSINTITLETAG", "KEYWORDSINDESCRIPTIONTAG",
                                 "KEYWORDSINHTAGS", "URLLENGTH", "KEYWORDSINCONTENT", "DESCRIPTIONCOUNT",
                                 "KEYWORDSOCCCOUNT", "ACOUNT", "LINKCOUNT"};
// Columns whose placeholder value is 0; the start URL's insert leaves FAULTYLINKS out.
const char *const kZero[] = {"STATUS", "INTERNALLINKS", "EXTERNALLINKS", "ANALYSISTIME", "LOCATION",
                             "WORDCOUNT", "DIFFERENTWORDCOUNT", "URLLEVEL", "CHARCOUNT", "PINTEREST",
                             "LINKEDIN", "GPLUS", "URLH0COUNT", "URLH1COUNT", "URLH2COUNT", "URLH3COUNT",
                             "URLH4COUNT", "URLH5COUNT", "URLH6COUNT", "FAILURESTATUS", "CONTSIZE",
                             "CLEANCONTSIZE", "COMPSIZE", "SRCSIZE", "STYLECNT", "SCRIPTCNT",
                             "COMMENTCOUNT", "CDATACOUNT", "DTDCOUNT", "PHPCOUNT", "XMLCOUNT", "IMGCOUNT",
                             "VIDEOCOUNT", "DOCTYPECOUNT", "METACOUNT", "HTOTALCOUNT", "TITLECOUNT",
                             "BASECOUNT", "FAULTYLINKS"};
// Date columns; their placeholder is the literal '1899-12-30 00:00:00', the same moment as
// ZeroDateTime.
const char *const kDates[] = {"LASTUPDATED", "LASTPING", "LASTADDEDTOSITEMAP"};
// Text columns inserted as ''; the start URL's insert leaves ENCODING out.
const char *const kTexts[] = {"MIMETYPE", "REQUESTDATETIME", "CHARSET", "SERVER", "TITLE", "DOCTYPE", "BASE",
                              "ALTERNATE", "CANONICAL", "KEYWORDS", "DESCRIPTION", "REDIRECTLIST",
                              "HTMLTAGDATA", "CSSTAGDATA", "ROBOTS", "REFRESH", "EXPIRES", "REVISIT",
                              "ABSTRACT", "GOOGLEBOT", "CONNECTIONLIST", "URLCONTENT",
                              "KEYWORDSINTITLETAGLIST", "KEYWORDSINDESCRIPTIONTAGLIST",
                              "KEYWORDSINHTAGSLIST", "RAWHEADER", "URLSOURCE", "LINKLIST",
                              "DIFFERENTWORDSLIST", "KEYWORDSINCONTENTLIST", "ENCODING"};

// Column order of RowUpdateSql and RowUpdateColumns; a caller's value vector must follow it.
// RETRYCOUNT and CONTSRCRATIO are here but in none of the placeholder groups.
const char *const kUpdateColumns[] = {
    "RETRYCOUNT", "HTTPSTATUS", "STATUS", "INTERNALLINKS", "EXTERNALLINKS", "ANALYSISTIME", "MIMETYPE",
    "REQUESTDATETIME", "CHARSET", "SERVER", "LOCATION", "TITLE", "TITLELENGTH", "DOCTYPE", "BASE",
    "ALTERNATE", "CANONICAL", "KEYWORDS", "KEYWORDSLENGTH", "KEYWORDSCOUNT", "DESCRIPTION",
    "DESCRIPTIONLENGTH", "REDIRECTLIST", "HTMLTAGDATA", "CSSTAGDATA", "ROBOTS", "REFRESH", "EXPIRES",
    "REVISIT", "ABSTRACT", "GOOGLEBOT", "CONNECTIONLIST", "URLCONTENT", "LASTUPDATED", "WORDCOUNT",
    "DIFFERENTWORDCOUNT", "URLLEVEL", "CHARCOUNT", "PINTEREST", "LINKEDIN", "GPLUS", "URLH0COUNT",
    "URLH1COUNT", "URLH2COUNT", "URLH3COUNT", "URLH4COUNT", "URLH5COUNT", "URLH6COUNT",
    "KEYWORDSINTITLETAG", "KEYWORDSINTITLETAGLIST", "KEYWORDSINDESCRIPTIONTAG",
    "KEYWORDSINDESCRIPTIONTAGLIST", "KEYWORDSINHTAGS", "KEYWORDSINHTAGSLIST", "URLLENGTH", "FAILURESTATUS",
    "RAWHEADER", "CONTSIZE", "CLEANCONTSIZE", "COMPSIZE", "SRCSIZE", "CONTSRCRATIO", "STYLECNT",
    "SCRIPTCNT", "COMMENTCOUNT", "CDATACOUNT", "DTDCOUNT", "PHPCOUNT", "XMLCOUNT", "IMGCOUNT", "VIDEOCOUNT",
    "DOCTYPECOUNT", "METACOUNT", "HTOTALCOUNT", "TITLECOUNT", "BASECOUNT", "URLSOURCE", "LINKLIST",
    "DIFFERENTWORDSLIST", "KEYWORDSINCONTENT", "KEYWORDSINCONTENTLIST", "DESCRIPTIONCOUNT",
    "KEYWORDSOCCCOUNT", "ACOUNT", "LINKCOUNT", "ENCODING", "FAULTYLINKS"};

} // namespace

// Midnight of 1899-12-30, the date also written as the placeholder of every column in kDates.
QDateTime ZeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// A normal row names 91 columns (4 fixed, then 14, 39, 3 and 31 from the tables); the start URL's
// names 89, without FAULTYLINKS and ENCODING.
QString PlaceholderInsertSql(bool startURL)
{
    // Only ID and URL are parameters; the constants stand in the statement, so the
    // engine fills the text columns itself instead of receiving one empty BLOB each.
    QStringList cols{"ID", "URL", "RETRYCOUNT", "CONTSRCRATIO"};
    // RETRYCOUNT starts at 1 and CONTSRCRATIO at 0.0 as literals, so only :ID and :URL are left to
    // bind.
    QStringList values{":ID", ":URL", "1", "0.0"};
    for (const char *n : kMinusOne) { cols << n; values << "-1"; }
    for (const char *n : kZero) {
        // Exact, case-sensitive match against the table entry.
        if (startURL && QLatin1String(n) == QLatin1String("FAULTYLINKS"))
            continue; // stays NULL until the row is first updated
        cols << n;
        values << "0";
    }
    for (const char *n : kDates) { cols << n; values << "'1899-12-30 00:00:00'"; }
    for (const char *n : kTexts) {
        if (startURL && QLatin1String(n) == QLatin1String("ENCODING"))
            continue;
        cols << n;
        values << "''";
    }
    return QStringLiteral("INSERT INTO URLTable(%1) VALUES (%2)")
        .arg(cols.join(QLatin1String(", ")), values.join(QLatin1String(", ")));
}

// Binds the only two parameters of PlaceholderInsertSql; every other column is a literal in that
// statement.
void BindPlaceholderRow(db::Query &q, int id, const QString &url)
{
    q.setInt(QStringLiteral("ID"), id);
    q.setString(QStringLiteral("URL"), url);
}

// Same order as the SET list of RowUpdateSql, so index i of a values vector lines up with both.
QStringList RowUpdateColumns()
{
    QStringList c;
    for (const char *n : kUpdateColumns)
        c << QLatin1String(n);
    return c;
}

// ENCODING is the text column that PlaceholderInsertSql skips for the start URL; passed to
// LeaveEmptyTexts, it is still assigned by an update when its value is empty.
QStringList PlaceholderNullTexts()
{
    return {QStringLiteral("ENCODING")};
}

// Gives "UPDATE URLTable SET RETRYCOUNT = :RETRYCOUNT, HTTPSTATUS = :HTTPSTATUS, ... WHERE ID =
// :ID"; the caller binds ID as well.
QString RowUpdateSql()
{
    QStringList sets;
    for (const char *c : kUpdateColumns)
        sets << QStringLiteral("%1 = :%1").arg(QLatin1String(c));
    return QStringLiteral("UPDATE URLTable SET %1 WHERE ID = :ID").arg(sets.join(QLatin1String(", ")));
}

// Detail-row inserts; each parameter is named after its column.
const char *const kParentInsertSql = "INSERT INTO ParentURLTable(PID, URLID) VALUES (:PID, :URLID)";
const char *const kFaultyInsertSql =
    "INSERT INTO FaultyURLTable(PARENTURL, EXTRACTEDURL, EXTRACTEDURLSOURCE) "
    "VALUES (:PARENTURL, :EXTRACTEDURL, :EXTRACTEDURLSOURCE)";
const char *const kATagInsertSql =
    "INSERT INTO ATagDetailTable(ID, ASOURCE, ATITLE, ALANG, AHREFLANG, AREL, ATARGET, AHREF, ATYPE, "
    "ACONTENT) VALUES (:ID, :ASOURCE, :ATITLE, :ALANG, :AHREFLANG, :AREL, :ATARGET, :AHREF, :ATYPE, :ACONTENT)";
const char *const kIMGTagInsertSql =
    "INSERT INTO IMGTagDetailTable(ID, IMGTAGURL, IMGSOURCE, IMGALT, IMGTITLE, IMGSRC, IMGWIDTH, IMGHEIGHT, "
    "IMGTITLESIZE, IMGALTSIZE, IMGLANG, HTTPSTATUS, MIMETYPE) VALUES (:ID, :IMGTAGURL, :IMGSOURCE, :IMGALT, "
    ":IMGTITLE, :IMGSRC, :IMGWIDTH, :IMGHEIGHT, :IMGTITLESIZE, :IMGALTSIZE, :IMGLANG, :HTTPSTATUS, :MIMETYPE)";
const char *const kHTagInsertSql =
    "INSERT INTO HTagDetailTable(ID, HTAGURL, HTYPE, HCONTENT, HSIZE, HSRC, HTTPSTATUS, MIMETYPE) "
    "VALUES (:ID, :HTAGURL, :HTYPE, :HCONTENT, :HSIZE, :HSRC, :HTTPSTATUS, :MIMETYPE)";
const char *const kMetaTagInsertSql =
    "INSERT INTO MetaTagDetailTable(ID, METASRC, METANAME, METACONTENT) "
    "VALUES (:ID, :METASRC, :METANAME, :METACONTENT)";
const char *const kLinkTagInsertSql =
    "INSERT INTO LinkTagDetailTable(ID, LINKSRC, LINKHREF, LINKHREFLANG, LINKREL, LINKTARGET, LINKTYPE) "
    "VALUES (:ID, :LINKSRC, :LINKHREF, :LINKHREFLANG, :LINKREL, :LINKTARGET, :LINKTYPE)";

} // namespace ovl

namespace ovl {

// Holds the connection by reference, so it must outlive the statement; nothing is prepared until
// the first Bind.
TRowStatement::TRowStatement(db::Connection &connection, const QString &table, const QStringList &columns,
                             const QString &keyColumn)
    : m_connection(connection), m_table(table), m_columns(columns), m_key(keyColumn)
{
}

TRowStatement::~TRowStatement() = default;

// Takes effect only for an update (key set), since an insert must give a value for every listed
// column. The cache is dropped because its SQL was built under the previous rule. With
// {"ENCODING"}, an empty ENCODING still yields "ENCODING = ''" while an empty TITLE is left out.
void TRowStatement::LeaveEmptyTexts(const QStringList &exceptColumns)
{
    m_leaveEmpty = !m_key.isEmpty();
    m_mustAssign = QByteArray(m_columns.size(), 0);
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        m_mustAssign[i] = exceptColumns.contains(m_columns[i], Qt::CaseInsensitive) ? 1 : 0;
    m_variants.clear();
}

// An insert keeps every column in its column list and puts '' in the matching value slot; an
// update leaves a skipped column out of SET altogether.
QString TRowStatement::sqlFor(const QByteArray &pattern) const
{
    QStringList parts;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (pattern[i] == 'e' && m_leaveEmpty && !m_mustAssign[i])
            continue;
        const QString value = pattern[i] == 'e' ? QStringLiteral("''") : QLatin1Char(':') + m_columns[i];
        parts << (m_key.isEmpty() ? value : m_columns[i] + QStringLiteral(" = ") + value);
    }
    if (m_key.isEmpty())
        return QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
            .arg(m_table, m_columns.join(QLatin1String(", ")), parts.join(QLatin1String(", ")));
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :%3").arg(m_table, parts.join(QLatin1String(", ")), m_key);
}

void TRowStatement::Execute(db::Transaction &transaction, const std::vector<QVariant> &values)
{
    Bind(values);
    Execute(transaction);
}

// Moving m_bound out means a second Execute without a new Bind throws instead of running the same
// row again.
void TRowStatement::Execute(db::Transaction &transaction)
{
    if (!m_bound)
        throw std::logic_error("row statement: no values bound");
    std::shared_ptr<db::Query> q = std::move(m_bound);
    q->execute(transaction);
    // Every value is bound again for the next row: the texts of this one (a page's
    // content among them) are not kept in each cached statement until then.
    q->clearBindings();
}

// Resetting first means a throw below leaves nothing bound. An update with 3 columns needs 4
// values, the key's value last.
void TRowStatement::Bind(const std::vector<QVariant> &values)
{
    m_bound.reset();
    if (qsizetype(values.size()) != m_columns.size() + (m_key.isEmpty() ? 0 : 1))
        throw std::logic_error("row statement: the values do not match the columns");
    QByteArray pattern(m_columns.size(), 'p');
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const QVariant &v = values[size_t(i)];
        // Only a QString value counts as an empty text; a null QVariant or a value of another type
        // stays a parameter.
        if (v.metaType().id() == QMetaType::QString && v.toString().isEmpty())
            pattern[i] = 'e';
    }
    // A prepared statement holds a few hundred KB inside the engine, per worker: only
    // the patterns used last are kept, the one unused longest makes room for a new one.
    ++m_uses;
    // Linear search over at most kMaxVariants cached patterns.
    Variant *slot = nullptr;
    for (Variant &v : m_variants)
        if (v.pattern == pattern) {
            slot = &v;
            break;
        }
    if (!slot) {
        // m_uses grows on every Bind, so the smallest lastUse marks the pattern unused longest,
        // and that one is replaced.
        if (m_variants.size() < kMaxVariants) {
            slot = &m_variants.emplace_back();
        } else {
            slot = &m_variants.front();
            for (Variant &v : m_variants)
                if (v.lastUse < slot->lastUse)
                    slot = &v;
        }
        slot->query.reset(); // the old statement is released before the new one is prepared
        slot->query = std::make_shared<db::Query>(m_connection, sqlFor(pattern));
        slot->pattern = pattern;
    }
    slot->lastUse = m_uses;
    const std::shared_ptr<db::Query> &q = slot->query;
    // Only 'p' columns have a parameter in the statement; the 'e' ones are literals or left out.
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (pattern[i] == 'p')
            q->setValue(m_columns[i], values[size_t(i)]);
    // For an update, the key's value is the element after the last column.
    if (!m_key.isEmpty())
        q->setValue(m_key, values[size_t(m_columns.size())]);
    m_bound = q;
}

} // namespace ovl
