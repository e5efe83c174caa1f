#pragma once
// The statements of the crawl's URL rows: the placeholder row of a newly found URL,
// the update of a URL's row when its analysis is final, and the detail rows.
#include <QDateTime>
#include <QString>

namespace ovl {

namespace db {
class Query;
}

// The date-time 0: what an unset date is stored as.
QDateTime ZeroDateTime();

// INSERT of a URL row with its ID given, every other column at its placeholder value;
// the start URL's row leaves ENCODING and FAULTYLINKS NULL.
QString PlaceholderInsertSql(bool startURL = false);
void BindPlaceholderRow(db::Query &query, int id, const QString &url);

// UPDATE of every measured column of a URL row, found by :ID.
QString RowUpdateSql();

extern const char *const kParentInsertSql;
extern const char *const kFaultyInsertSql;
extern const char *const kATagInsertSql;
extern const char *const kIMGTagInsertSql;
extern const char *const kHTagInsertSql;
extern const char *const kMetaTagInsertSql;
extern const char *const kLinkTagInsertSql;

} // namespace ovl
