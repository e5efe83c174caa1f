#pragma once
#include <QString>
#include <QStringList>

namespace ovl {

// A string list kept in case-insensitive alphabetical order that ignores an entry it
// already holds (compared without regard to case).
class SortedStringList
{
public:
    // Adds the text at its sorted place; false when the list already holds it.
    bool add(const QString &s);
    bool contains(const QString &s) const { return indexOf(s) >= 0; }
    qsizetype indexOf(const QString &s) const;
    bool remove(const QString &s);
    void clear() { m_items.clear(); }
    qsizetype count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QString &at(qsizetype i) const { return m_items.at(i); }
    const QStringList &items() const { return m_items; }
    QStringList::const_iterator begin() const { return m_items.cbegin(); }
    QStringList::const_iterator end() const { return m_items.cend(); }

private:
    QStringList m_items;
};

} // namespace ovl
