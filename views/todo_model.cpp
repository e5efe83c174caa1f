#include "views/todo_model.h"

#include "texts/texts.h"
#include "views/table_lines.h"
#include "views/view_texts.h"


#include <stdexcept>

namespace ovl {
namespace {

struct GroupDef
{
    int id = 0;
    QString headerId;
};

struct ToDoTable
{
    std::vector<GroupDef> groups;
    std::vector<ToDoItemDef> items;
};

const QStringList kCounterTests = {QStringLiteral("gt0"), QStringLiteral("lt1"), QStringLiteral("ne")};
const QStringList kDomainTests = {QStringLiteral("gt399"), QStringLiteral("eq1"), QStringLiteral("empty")};

const ToDoTable &table()
{
    // Built on the first call and kept for the program's life; a C++ static local is initialised
    // only once, even when two threads make the first call together.
    static const ToDoTable t = [] {
        ToDoTable r;
        for (const TableLine &line : ReadTableLines(QStringLiteral(":/views/todo.tsv"), "the to-do table")) {
            auto fail = [&line](const char *what) { line.fail(what); };
            const QStringList &items = line.items;
            if (items[0] == QLatin1String("group")) {
                if (items.size() != 4)
                    fail("a group has four items");
                // Item 1 is the group id and item 3 its header text id; item 2 is not read.
                r.groups.push_back({items[1].toInt(), items[3]});
            } else if (items[0] == QLatin1String("item")) {
                if (items.size() != 8 || r.groups.empty())
                    fail("an item has eight items and follows a group");
                ToDoItemDef d;
                d.number = items[1].toInt();
                d.group = r.groups.back().id;
                d.test = items[2];
                d.sources = items[3].split(QLatin1Char(','));
                d.textId = items[4];
                // A dash means no arguments; the list stays empty and the text must then hold no
                // count marks.
                if (items[5] != QLatin1String("-"))
                    d.arguments = items[5].split(QLatin1Char(','));
                d.image = items[6].toInt();
                // A dash becomes -1, which the page reads as a finding with nothing to open.
                d.view = items[7] == QLatin1String("-") ? -1 : items[7].toInt();
                // Only the counter tests have their sources checked at load time; the column names
                // of the domain tests are taken as they stand.
                if (kCounterTests.contains(d.test)) {
                    for (const QString &s : d.sources)
                        if (!CrawlFigures::isCounterName(s))
                            fail("an unknown counter");
                } else if (!kDomainTests.contains(d.test)) {
                    fail("an unknown test");
                }
                r.items.push_back(d);
            } else {
                fail("an unknown line kind");
            }
        }
        return r;
    }();
    return t;
}

// gt0 and lt1 read the first source counter, and lt1 holds for 0 or any negative count; ne
// compares the first two counters.
bool holds(const ToDoItemDef &d, const CrawlFigures &f)
{
    if (d.test == QLatin1String("gt0"))
        return f.counter(d.sources[0]) > 0;
    if (d.test == QLatin1String("lt1"))
        return f.counter(d.sources[0]) < 1;
    if (d.test == QLatin1String("ne"))
        return f.counter(d.sources[0]) != f.counter(d.sources.value(1));
    // The domain tests say nothing when the crawl has no domain row.
    if (!f.domain)
        return false;
    if (d.test == QLatin1String("gt399"))
        return f.domain->number(d.sources[0]) > 399;
    if (d.test == QLatin1String("eq1"))
        return f.domain->number(d.sources[0]) == 1;
    // The empty test holds only when every listed domain column has empty text: with sources a,b
    // where a is blank and b is set, it gives false.
    for (const QString &column : d.sources)
        if (!f.domain->text(column).isEmpty())
            return false;
    return true;
}

qint64 argumentValue(const QString &name, const CrawlFigures &f)
{
    if (CrawlFigures::isCounterName(name))
        return f.counter(name);
    // A name that is not a counter is read as a domain column; with no domain row it counts as 0.
    return f.domain ? f.domain->number(name) : 0;
}

QString itemText(const ToDoItemDef &d, const CrawlFigures &f)
{
    std::vector<qint64> values;
    for (const QString &a : d.arguments)
        values.push_back(argumentValue(a, f));
    QString text = textByName(d.textId);
    if (FillCountMarks(text, values))
        return text;
    // A translation whose marks do not match: the English wording, which the table
    // is checked against, rather than a text with a wrong or missing figure.
    if (const auto id = textIdByName(d.textId)) {
        QString english = texts::textIn(lIdEnglish, *id);
        if (FillCountMarks(english, values))
            return english;
    }
    return text;
}

} // namespace

const std::vector<ToDoItemDef> &ToDoItemDefs() { return table().items; }

// Example: "%d of %d pages" with {3, 7} becomes "3 of 7 pages"; with {3} there are 2 marks for 1
// value, so it returns false and the text stays as it was.
bool FillCountMarks(QString &text, const std::vector<qint64> &values)
{
    const QString mark = QStringLiteral("%d");
    if (text.count(mark) != qsizetype(values.size()))
        return false;
    QString out;
    qsizetype from = 0;
    for (qint64 v : values) {
        // The count check above guarantees one mark per value, so indexOf finds a mark on every
        // pass of the loop.
        const qsizetype at = text.indexOf(mark, from);
        out += text.mid(from, at - from) + QString::number(v);
        from = at + mark.size();
    }
    out += text.mid(from);
    text = out;
    return true;
}

std::vector<ToDoGroup> BuildToDoList(const CrawlFigures &figures)
{
    const ToDoTable &t = table();
    std::vector<ToDoGroup> groups;
    // Every group is listed, even one where no finding holds, which then has no items; the whole
    // item table is scanned once per group.
    for (const GroupDef &g : t.groups) {
        ToDoGroup group;
        group.GroupID = g.id;
        group.Header = textByName(g.headerId);
        for (const ToDoItemDef &d : t.items)
            if (d.group == g.id && holds(d, figures))
                group.items.push_back({d.number, itemText(d, figures), d.image, d.view, g.id});
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace ovl
