#pragma once
// Data sources of a report: what a master data band prints one band per record of.
// Sources are opened on the preparing thread at the start of each pass and closed at
// its end, so a source must own or snapshot everything it reads: the SQL source opens
// its own connection and reads in one read-only snapshot transaction.
#include "platform/db/database.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ovl::report {

class DataSource
{
public:
    explicit DataSource(QString name) : m_name(std::move(name)) {}
    virtual ~DataSource() = default;
    QString name() const { return m_name; }

    virtual void open() = 0;    // throws on failure (the preparation then fails)
    virtual void close() = 0;
    virtual void first() = 0;   // back to record 0
    virtual bool eof() const = 0;
    virtual void next() = 0;
    virtual int recordNo() const = 0;   // from 0
    // The field of the current record as text; empty for NULL or an unknown field.
    virtual QString value(const QString &field) const = 0;

private:
    QString m_name;
};

// Rows of one SELECT over a result database, read with a connection of its own.
class SqlDataSource : public DataSource
{
public:
    using Params = std::vector<std::pair<QString, QVariant>>;
    SqlDataSource(QString name, QString database, QString sql, Params params = {},
                  db::ConnectionOptions options = {});
    ~SqlDataSource() override;

    // At most this many records (the first ones); -1: all.
    void setRecordLimit(int limit) { m_limit = limit; }

    void open() override;
    void close() override;
    void first() override;
    bool eof() const override { return m_eof || (m_limit >= 0 && m_recordNo >= m_limit); }
    void next() override;
    int recordNo() const override { return m_recordNo; }
    QString value(const QString &field) const override;

private:
    void execute();
    QString m_database, m_sql;
    Params m_params;
    db::ConnectionOptions m_options;
    struct Open;
    std::unique_ptr<Open> m_open;
    bool m_eof = true;
    int m_recordNo = 0;
    int m_limit = -1;
};

// A fixed number of records; values come from a provider (may be empty, in which
// case memos get their values through the report's named-value callback, asking for
// this source's record number).
class CountedDataSource : public DataSource
{
public:
    using Provider = std::function<QString(int record, const QString &field)>;
    CountedDataSource(QString name, int count, Provider provider = {})
        : DataSource(std::move(name)), m_count(count < 0 ? 0 : count), m_provider(std::move(provider))
    {
    }
    void setCount(int count) { m_count = count < 0 ? 0 : count; }
    int count() const { return m_count; }

    void open() override { m_recordNo = 0; }
    void close() override {}
    void first() override { m_recordNo = 0; }
    bool eof() const override { return m_recordNo >= m_count; }
    void next() override { ++m_recordNo; }
    int recordNo() const override { return m_recordNo; }
    QString value(const QString &field) const override
    {
        return m_provider && !eof() ? m_provider(m_recordNo, field) : QString();
    }

private:
    int m_count;
    Provider m_provider;
    int m_recordNo = 0;
};

// Exactly one record without fields: a band bound to it prints once.
class SingleRecordSource : public CountedDataSource
{
public:
    explicit SingleRecordSource(QString name) : CountedDataSource(std::move(name), 1) {}
};

} // namespace ovl::report
