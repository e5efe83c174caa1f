#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

// A string list kept in case-insensitive order that ignores duplicates
// (compared without regard to case) and owns a counter per entry: the number
// of times the entry was added. An entry keeps the letter case in which it was
// first added.
//
// Adding costs one hash look-up; the sorted order is built when the list is
// read after a change, so filling it with many entries stays linear.
class TSortedStringList
{
public:
    // Adds S (count 1) or raises the count of the entry equal to S.
    void Add(QStringView S);
    void Clear();

    qsizetype Count() const { return qsizetype(FEntries.size()); }
    bool IsEmpty() const { return FEntries.empty(); }
    // The entry at Index in sorted order, and its counter.
    const QString &Strings(qsizetype Index) const;
    std::int32_t Counter(qsizetype Index) const;
    // Sorted position of the entry equal to S without regard to case, or -1.
    qsizetype IndexOf(QStringView S) const;
    bool Contains(QStringView S) const { return IndexOf(S) >= 0; }
    QStringList ToStringList() const;

private:
    struct Entry
    {
        QString Text;
        QString Key; // case-folded
        std::int32_t Count;
    };
    void foldInto(QStringView s, QString &out) const;
    void ensureSorted() const;

    std::vector<Entry> FEntries;               // in order of first addition
    QHash<QString, qsizetype> FIndex;          // folded text -> FEntries index
    mutable std::vector<qsizetype> FOrder;     // sorted permutation of FEntries
    mutable std::vector<qsizetype> FRank;      // FEntries index -> sorted position
    mutable bool FSorted = true;
    mutable QString FKeyBuffer;                // reused for look-ups
};
