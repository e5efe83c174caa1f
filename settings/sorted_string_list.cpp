/*
 * Keeps SortedStringList's items in case-insensitive order by binary search. add inserts at the
 * lower bound unless an entry equal without regard to case already sits there, indexOf looks an
 * entry up the same way, and remove works through indexOf.
 */
#include "settings/sorted_string_list.h"

#include <algorithm>

namespace ovl {

namespace {
bool lessCi(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}
} // namespace

qsizetype SortedStringList::indexOf(const QString &s) const
{
    const auto it = std::lower_bound(m_items.cbegin(), m_items.cend(), s, lessCi);
    // The lower bound is the first item not less than s, so only an exact case-insensitive match
    // there counts: "abc" finds "ABC".
    if (it != m_items.cend() && it->compare(s, Qt::CaseInsensitive) == 0)
        return it - m_items.cbegin();
    return -1;
}

bool SortedStringList::add(const QString &s)
{
    const auto it = std::lower_bound(m_items.cbegin(), m_items.cend(), s, lessCi);
    if (it != m_items.cend() && it->compare(s, Qt::CaseInsensitive) == 0)
        return false;
    m_items.insert(it - m_items.cbegin(), s);
    return true;
}

bool SortedStringList::remove(const QString &s)
{
    const qsizetype i = indexOf(s);
    if (i < 0)
        return false;
    m_items.removeAt(i);
    return true;
}

} // namespace ovl
