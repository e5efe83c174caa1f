#include "parser/sorted_string_list.h"

#include <algorithm>

void TSortedStringList::foldInto(QStringView s, QString &out) const
{
    out.resize(s.size());
    QChar *d = out.data();
    const QChar *p = s.data();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < 128) {
            d[i] = (c >= 'A' && c <= 'Z') ? QChar(char16_t(c + 32)) : QChar(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(c, p[i + 1].unicode()));
            d[i] = QChar(QChar::highSurrogate(f));
            d[i + 1] = QChar(QChar::lowSurrogate(f));
            ++i;
        } else {
            d[i] = QChar(QChar::toCaseFolded(c));
        }
    }
}

void TSortedStringList::Add(QStringView S)
{
    foldInto(S, FKeyBuffer);
    auto it = FIndex.constFind(FKeyBuffer);
    if (it != FIndex.constEnd()) {
        Entry &e = FEntries[size_t(it.value())];
        if (e.Count < INT32_MAX)
            ++e.Count;
        return;
    }
    FEntries.push_back(Entry{S.toString(), FKeyBuffer, 1});
    FIndex.insert(FEntries.back().Key, qsizetype(FEntries.size() - 1));
    FSorted = false;
}

void TSortedStringList::Clear()
{
    FEntries.clear();
    FIndex.clear();
    FOrder.clear();
    FRank.clear();
    FSorted = true;
}

void TSortedStringList::ensureSorted() const
{
    if (FSorted)
        return;
    FOrder.resize(FEntries.size());
    for (size_t i = 0; i < FOrder.size(); ++i)
        FOrder[i] = qsizetype(i);
    std::sort(FOrder.begin(), FOrder.end(), [this](qsizetype a, qsizetype b) {
        return FEntries[size_t(a)].Key < FEntries[size_t(b)].Key;
    });
    FRank.resize(FEntries.size());
    for (size_t i = 0; i < FOrder.size(); ++i)
        FRank[size_t(FOrder[i])] = qsizetype(i);
    FSorted = true;
}

const QString &TSortedStringList::Strings(qsizetype Index) const
{
    ensureSorted();
    return FEntries[size_t(FOrder[size_t(Index)])].Text;
}

std::int32_t TSortedStringList::Counter(qsizetype Index) const
{
    ensureSorted();
    return FEntries[size_t(FOrder[size_t(Index)])].Count;
}

qsizetype TSortedStringList::IndexOf(QStringView S) const
{
    foldInto(S, FKeyBuffer);
    auto it = FIndex.constFind(FKeyBuffer);
    if (it == FIndex.constEnd())
        return -1;
    ensureSorted();
    return FRank[size_t(it.value())];
}

QStringList TSortedStringList::ToStringList() const
{
    ensureSorted();
    QStringList out;
    out.reserve(Count());
    for (qsizetype i : FOrder)
        out.append(FEntries[size_t(i)].Text);
    return out;
}
