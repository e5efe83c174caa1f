#pragma once
// Result databases for the analysis tests and benchmarks: the crawl engine's schema
// with designed rows. GUI-free and without test-framework code, so that the
// benchmark can use it too.
#include <QString>
#include <QVariant>
#include <map>

namespace ovl::fixture {

using Row = std::map<QString, QVariant>;   // column name -> value (absent: NULL)

// Creates a result database file with every table of the schema (all tag detail
// tables included) and the Identifier row naming `application`.
void createResultDatabase(const QString &path, const QString &application = QStringLiteral("Ovelmark"));

// Writes rows into a database in one transaction, each table's INSERT prepared once.
class Writer
{
public:
    explicit Writer(const QString &path);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void insert(const QString &table, const Row &row);
    // A URLTable row: every number of the table 0, -1 in the length columns of
    // pages' tags, every text empty, then the given values on top.
    void insertUrl(const Row &values);
    void commit();

private:
    struct Impl;
    Impl *d;
};

// The designed crawl of the analysis tests (see result_fixture.cpp for its rows).
void buildDesignedCrawl(const QString &path);

// A crawl of `urls` internal HTML pages (plus a few other types), for benchmarks.
void buildLargeCrawl(const QString &path, int urls);

} // namespace ovl::fixture
