/*
 * Implements a case-insensitive counting set whose sorted view is built only when it is read. Add
 * folds the text into FLookUp, hashes it and probes FSlots linearly: a hit raises that entry's
 * count, while a miss appends the text and then its folded key to FChars and records an Entry. The
 * slot table is grown so that it stays at most half full. Every reader except Count and IsEmpty
 * calls ensureSorted, which after any Add rebuilds FOrder and FRank by sorting on a four-unit
 * prefix and then the rest of the key. Clear frees large buffers and keeps smaller ones for reuse.
 */
#include "parser/sorted_string_list.h"

#include <algorithm>
#include <cstring>

namespace {

// Buffers this large are given back on Clear, so that one huge page does not
// pin its memory in a parser that lives as long as its thread.
constexpr size_t kKeepChars = size_t(1) << 20;
// Measured in entries; FSlots is kept up to twice this size, which matches the half-full load of
// the slot table.
constexpr size_t kKeepEntries = size_t(1) << 16;

// Slots are picked from the low bits of the hash, so this step folds the high bits into the low 32
// bits before truncating.
inline std::uint32_t finishHash(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return std::uint32_t(h);
}

// The first four code units, the first one highest, so that comparing two
// prefixes as numbers orders as comparing the texts does (a missing unit
// counts as 0, below every unit that can follow).
inline std::uint64_t prefixOf(const char16_t *k, qsizetype len)
{
    // Example: "ab" gives units 0x61, 0x62, 0, 0 and "abc" gives 0x61, 0x62, 0x63, 0. The first
    // number is smaller, so "ab" sorts before "abc".
    std::uint64_t p = 0;
    for (qsizetype i = 0; i < 4; ++i)
        p = (p << 16) | (i < len ? k[i] : 0u);
    return p;
}

} // namespace

// Each unit is written at the same index it was read from. A valid surrogate pair is folded as one
// code point, and a lone surrogate is folded on its own.
std::uint32_t TSortedStringList::foldInto(QStringView s, char16_t *d)
{
    const char16_t *p = s.utf16();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 128) {
            // Adding 32 maps 'A' through 'Z' onto 'a' through 'z'.
            d[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(c, p[i + 1]));
            d[i] = QChar::highSurrogate(f);
            d[i + 1] = QChar::lowSurrogate(f);
            ++i;
        } else {
            d[i] = QChar::toCaseFolded(c);
        }
    }
    // The hash takes four units at a time.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ std::uint64_t(n);
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t v;
        // memcpy reads four units as one 64-bit word without any alignment or aliasing problem.
        std::memcpy(&v, d + i, sizeof v);
        h = (h ^ v) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    // Packs the last zero to three units, which the loop above did not take.
    std::uint64_t tail = 0;
    for (; i < n; ++i)
        tail = (tail << 16) | d[i];
    h = (h ^ tail) * 0x100000001B3ull;
    return finishHash(h);
}

size_t TSortedStringList::findSlot(const char16_t *k, qsizetype len, std::uint32_t hash) const
{
    // The mask works only because the size of FSlots is a power of two. The probe always ends
    // because the table is never more than half full.
    const size_t mask = FSlots.size() - 1;
    size_t slot = hash & mask;
    for (;;) {
        const std::uint32_t idx = FSlots[slot];
        if (idx == kEmpty)
            return slot;
        const Entry &e = FEntries[idx];
        // The hash and length are compared first, so the units are compared only for likely
        // matches.
        if (e.Hash == hash && e.Length == len && std::equal(k, k + len, key(e)))
            return slot;
        slot = (slot + 1) & mask;
    }
}

void TSortedStringList::grow()
{
    // Entries are reinserted using their stored hashes, with no refolding. FEntries keeps its
    // order, so FOrder and FRank stay valid.
    const size_t size = FSlots.empty() ? 64 : FSlots.size() * 2;
    FSlots.assign(size, kEmpty);
    const size_t mask = size - 1;
    for (size_t i = 0; i < FEntries.size(); ++i) {
        size_t slot = FEntries[i].Hash & mask;
        while (FSlots[slot] != kEmpty)
            slot = (slot + 1) & mask;
        FSlots[slot] = std::uint32_t(i);
    }
}

void TSortedStringList::Add(QStringView S)
{
    // The check runs before the lookup, so even a duplicate can trigger growth. Example: with 64
    // slots and 32 entries, (32 + 1) * 2 = 66 > 64, so the table grows to 128.
    if ((FEntries.size() + 1) * 2 > FSlots.size())
        grow();
    const qsizetype len = S.size();
    // Most words of a page were met before: fold into the look-up buffer and
    // copy only what is new into the entries' characters.
    if (FLookUp.size() < size_t(len))
        FLookUp.resize(size_t(len));
    const std::uint32_t hash = foldInto(S, FLookUp.data());
    const size_t slot = findSlot(FLookUp.data(), len, hash);
    const std::uint32_t idx = FSlots[slot];
    if (idx != kEmpty) {
        Entry &e = FEntries[idx];
        // The count saturates rather than overflows.
        if (e.Count < INT32_MAX)
            ++e.Count;
        return;
    }
    const size_t at = FChars.size();
    // The text is written first and then the key, the layout that key() relies on. This insert may
    // reallocate FChars, which invalidates earlier StringView results.
    FChars.insert(FChars.end(), S.utf16(), S.utf16() + len);
    FChars.insert(FChars.end(), FLookUp.data(), FLookUp.data() + len);
    FSlots[slot] = std::uint32_t(FEntries.size());
    FEntries.push_back(Entry{qsizetype(at), len, hash, 1});
    // The new entry has no sorted position yet.
    FSorted = false;
}

void TSortedStringList::Clear()
{
    auto empty = [](auto &v, size_t keep) {
        if (v.capacity() > keep)
            std::remove_reference_t<decltype(v)>().swap(v);
        else
            v.clear();
    };
    empty(FChars, kKeepChars);
    empty(FLookUp, kKeepChars);
    empty(FEntries, kKeepEntries);
    empty(FOrder, kKeepEntries);
    empty(FRank, kKeepEntries);
    empty(FSortItems, kKeepEntries);
    FTexts.clear();
    if (FSlots.size() > 2 * kKeepEntries)
        std::vector<std::uint32_t>().swap(FSlots);
    else
        std::fill(FSlots.begin(), FSlots.end(), kEmpty);
    // An empty list is already in order.
    FSorted = true;
}

void TSortedStringList::ensureSorted() const
{
    if (FSorted)
        return;
    std::vector<SortItem> &items = FSortItems;
    items.resize(FEntries.size());
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = SortItem{prefixOf(key(FEntries[i]), FEntries[i].Length), qsizetype(i)};
    // Keys are unique, so the order is total and the result does not depend on
    // the sort's algorithm. Texts compare by their UTF-16 units, as QString does.
    std::sort(items.begin(), items.end(), [this](const SortItem &a, const SortItem &b) {
        if (a.Prefix != b.Prefix)
            return a.Prefix < b.Prefix;
        const Entry &ea = FEntries[size_t(a.Index)];
        const Entry &eb = FEntries[size_t(b.Index)];
        const char16_t *ka = key(ea);
        const char16_t *kb = key(eb);
        const qsizetype n = std::min(ea.Length, eb.Length);
        // When the prefixes are equal, the first four units already match, so the comparison
        // resumes at unit 4. When one key is a prefix of the other, the shorter key sorts first.
        for (qsizetype i = 4; i < n; ++i) {
            if (ka[i] != kb[i])
                return ka[i] < kb[i];
        }
        return ea.Length < eb.Length;
    });
    FOrder.resize(items.size());
    FRank.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        FOrder[i] = items[i].Index;
        FRank[size_t(items[i].Index)] = qsizetype(i);
    }
    // Cached QStrings were indexed by the old sorted positions.
    FTexts.clear();
    FSorted = true;
}

QStringView TSortedStringList::StringView(qsizetype Index) const
{
    ensureSorted();
    // Index is a sorted position, mapped through FOrder to the entry.
    const Entry &e = FEntries[size_t(FOrder[size_t(Index)])];
    return QStringView(FChars.data() + e.Text, e.Length);
}

const QString &TSortedStringList::Strings(qsizetype Index) const
{
    ensureSorted();
    if (FTexts.size() != FEntries.size())
        FTexts.assign(FEntries.size(), QString());
    QString &t = FTexts[size_t(Index)];
    if (t.isNull()) {
        const Entry &e = FEntries[size_t(FOrder[size_t(Index)])];
        t = QString(reinterpret_cast<const QChar *>(FChars.data() + e.Text), e.Length);
    }
    return t;
}

std::int32_t TSortedStringList::Counter(qsizetype Index) const
{
    ensureSorted();
    return FEntries[size_t(FOrder[size_t(Index)])].Count;
}

qsizetype TSortedStringList::IndexOf(QStringView S) const
{
    if (FEntries.empty())
        return -1;
    // FLookUp is mutable, so this const lookup still writes state that it shares with Add.
    if (FLookUp.size() < size_t(S.size()))
        FLookUp.resize(size_t(S.size()));
    const std::uint32_t hash = foldInto(S, FLookUp.data());
    const std::uint32_t idx = FSlots[findSlot(FLookUp.data(), S.size(), hash)];
    if (idx == kEmpty)
        return -1;
    ensureSorted();
    // FRank turns the entry's index into its sorted position.
    return FRank[idx];
}

QStringList TSortedStringList::ToStringList() const
{
    ensureSorted();
    QStringList out;
    out.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i)
        out.append(StringView(i).toString());
    return out;
}
