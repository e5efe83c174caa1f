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
// Those columns, in the statement's order.
QStringList RowUpdateColumns();
// The text columns a placeholder row may leave NULL (the start URL's row): an update
// must assign them even when their value is empty.
QStringList PlaceholderNullTexts();

extern const char *const kParentInsertSql;
extern const char *const kFaultyInsertSql;
extern const char *const kATagInsertSql;
extern const char *const kIMGTagInsertSql;
extern const char *const kHTagInsertSql;
extern const char *const kMetaTagInsertSql;
extern const char *const kLinkTagInsertSql;

} // namespace ovl

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace ovl {

namespace db {
class Connection;
class Transaction;
}

// An INSERT or UPDATE whose empty text values stand in the statement as '' instead
// of being sent as parameters: every text parameter becomes a BLOB of its own, and
// most text columns of a row are empty. One prepared statement is kept per pattern
// of empty values met.
class TRowStatement
{
public:
    // Insert: "INSERT INTO table(columns) VALUES (...)". Update (keyColumn not empty):
    // "UPDATE table SET column = ... WHERE keyColumn = :keyColumn".
    TRowStatement(db::Connection &connection, const QString &table, const QStringList &columns,
                  const QString &keyColumn = QString());
    ~TRowStatement();

    // For an update of rows whose text columns already hold '' (placeholder rows):
    // an empty text is left out of the statement, except in the columns named here.
    // Assigning '' again would store a new empty BLOB and leave the row's old one
    // behind as garbage until the engine collects it: some 50 bytes each, 30 a row.
    void LeaveEmptyTexts(const QStringList &exceptColumns);

    // values in the order of the columns, then the key's value for an update.
    void Execute(db::Transaction &transaction, const std::vector<QVariant> &values);
    // The same in two steps: Bind readies the statement and takes the values (the
    // texts turned into the engine's encoding), Execute runs what was bound last.
    void Bind(const std::vector<QVariant> &values);
    void Execute(db::Transaction &transaction);

private:
    QString sqlFor(const QByteArray &pattern) const;

    db::Connection &m_connection;
    QString m_table;
    QStringList m_columns;
    QString m_key;
    bool m_leaveEmpty = false;
    QByteArray m_mustAssign; // per column: 1 where an empty text is still assigned
    struct Variant
    {
        QByteArray pattern; // per column: 'p' a parameter, 'e' an empty text
        std::shared_ptr<db::Query> query;
        quint64 lastUse = 0;
    };
    static constexpr size_t kMaxVariants = 8;
    std::vector<Variant> m_variants;
    quint64 m_uses = 0;
    std::shared_ptr<db::Query> m_bound;
};

} // namespace ovl
