#pragma once
// A zip package built in memory (ODF and Office Open XML files), then written at once.
#include <QByteArray>
#include <QString>
#include <list>
#include <utility>

namespace ovl::report {

class ZipPackage
{
public:
    // Entries are written in the order added; `stored` leaves one uncompressed (the
    // ODF "mimetype" entry must be first and stored).
    void add(const QString &name, QByteArray data, bool stored = false);
    // The zip file's bytes; throws ExportError.
    QByteArray build() const;

private:
    struct Entry
    {
        QString name;
        QByteArray data;
        bool stored;
    };
    std::list<Entry> m_entries;
};

} // namespace ovl::report
