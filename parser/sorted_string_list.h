#pragma once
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
// A page adds thousands of words, most of them again and again, so adding
// must not allocate: every entry's text and its case-folded key live in one
// character buffer, found through an open-addressing hash table. The sorted
// order is built when the list is read after a change, so filling it with
// many entries stays linear.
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
    // The same text without making a QString; valid until the list changes.
    QStringView StringView(qsizetype Index) const;
    std::int32_t Counter(qsizetype Index) const;
    // Sorted position of the entry equal to S without regard to case, or -1.
    qsizetype IndexOf(QStringView S) const;
    bool Contains(QStringView S) const { return IndexOf(S) >= 0; }
    QStringList ToStringList() const;

private:
    struct Entry
    {
        qsizetype Text;     // offset in FChars; the folded key follows the text
        qsizetype Length;   // of the text and of the key alike
        std::uint32_t Hash; // of the key
        std::int32_t Count;
    };
    // Writes the folded form of s to d (s.size() units) and returns its hash.
    static std::uint32_t foldInto(QStringView s, char16_t *d);
    const char16_t *key(const Entry &e) const { return FChars.data() + e.Text + e.Length; }
    // Slot of the entry with this key, or the empty slot where it belongs.
    size_t findSlot(const char16_t *k, qsizetype len, std::uint32_t hash) const;
    void grow();
    void ensureSorted() const;

    struct SortItem
    {
        std::uint64_t Prefix; // the key's first units, for most comparisons
        qsizetype Index;
    };

    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    std::vector<Entry> FEntries;         // in order of first addition
    std::vector<char16_t> FChars;        // text and key of every entry
    std::vector<std::uint32_t> FSlots;   // FEntries index or kEmpty; size a power of two
    mutable std::vector<qsizetype> FOrder;  // sorted permutation of FEntries
    mutable std::vector<qsizetype> FRank;   // FEntries index -> sorted position
    mutable std::vector<QString> FTexts;    // made on demand by Strings()
    mutable std::vector<SortItem> FSortItems; // kept to sort without allocating
    mutable bool FSorted = true;
    mutable std::vector<char16_t> FLookUp;  // folded key of Add and IndexOf
};
