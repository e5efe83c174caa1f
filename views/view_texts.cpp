/*
 * Reads the view and URL-detail texts once from two tab-separated resources into tables keyed by
 * id, then turns them into captions, titles and descriptions. Each text cell holds a text-id name,
 * which textByName resolves in the current language, and "-" stands for an empty cell. A view
 * row's count cell names a counter. GetStringFromID reads that counter live from the crawl
 * controller, while TreeCaptionWithCount takes a count supplied by the caller, so a tree can show
 * precomputed row counts.
 */
#include "views/view_texts.h"

#include "crawler/domain_crawler.h"
#include "settings/global_routines.h"
#include "texts/texts.h"
#include "views/view_definitions.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QTextStream>

namespace ovl {

namespace {

struct ViewTextRow
{
    QString caption, count, title, description;
};

struct DetailTextRow
{
    QString title, description;
};

struct TextTables
{
    QHash<int, ViewTextRow> views;
    QHash<int, DetailTextRow> details;
};

// If the resource cannot be opened, this returns no lines, so the tables stay empty and every
// looked-up id falls back to the not-translated text. Empty lines and lines starting with '#' are
// skipped.
QStringList dataLines(const QString &resource)
{
    QFile f(resource);
    QStringList lines;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line;
    }
    return lines;
}

QString orEmpty(const QString &cell) { return cell == QLatin1String("-") ? QString() : cell; }

const TextTables &tables()
{
    // This is built on the first call only, since a function-local static is initialised once.
    // Column 1 is never read. Rows with too few cells are skipped. A repeated id replaces the
    // earlier row, because QHash::insert overwrites. A non-numeric id cell becomes 0 through
    // toInt.
    static const TextTables t = [] {
        TextTables r;
        for (const QString &line : dataLines(QStringLiteral(":/views/view_texts.tsv"))) {
            const QStringList c = line.split(QLatin1Char('\t'));
            if (c.size() < 6)
                continue;
            r.views.insert(c[0].toInt(), {orEmpty(c[2]), orEmpty(c[3]), orEmpty(c[4]), orEmpty(c[5])});
        }
        for (const QString &line : dataLines(QStringLiteral(":/views/detail_texts.tsv"))) {
            const QStringList c = line.split(QLatin1Char('\t'));
            if (c.size() < 4)
                continue;
            r.details.insert(c[0].toInt(), {orEmpty(c[2]), orEmpty(c[3])});
        }
        return r;
    }();
    return t;
}

// View ids that have no texts: they give the empty text, never the not-translated text.
bool isSilentViewId(int id)
{
    return (id >= 33 && id <= 46) || id == 49 || id == 50 || id == 102 || id == 110 ||
           (id >= 112 && id <= 114) || id == 116 || id == 118 || id == 119 || id == 121 ||
           (id >= 143 && id <= 146);
}

QString notTranslated(int id) { return QStringLiteral("Not translated yet - ") + QString::number(id); }

// FAdded is read straight from the crawl controller's progress atomic. Every other name, and
// FAdded when there is no controller, goes to chartCounterValue.
qint64 countOf(const QString &source, const TDomainCrawler *crawler)
{
    if (crawler && source == QLatin1String("FAdded"))
        return crawler->FProgressData.FAdded.load();
    return chartCounterValue(source, crawler);
}

} // namespace

std::optional<TextId> textIdByName(const QString &name)
{
    // This maps each name that idName gives for ids 0 to kTextIdCount-1 back to its id. It is
    // built once. If two ids share a name, the later id wins.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        h.reserve(kTextIdCount);
        for (int i = 0; i < kTextIdCount; ++i)
            h.insert(QString::fromLatin1(texts::idName(static_cast<TextId>(i))), i);
        return h;
    }();
    const auto it = index.constFind(name);
    if (it == index.constEnd())
        return std::nullopt;
    return static_cast<TextId>(*it);
}

QString textByName(const QString &name)
{
    const auto id = textIdByName(name);
    return id ? texts::text(*id) : QString();
}

// Only the separator's first character is used. An empty separator gives the plain digits.
QString formatCount(qint64 value)
{
    const QString sep = QLocale().groupSeparator();
    if (sep.isEmpty())
        return QString::number(value);
    return InsertThousandSeparators(QString::number(value), sep.at(0));
}

std::optional<qint64> ViewCaptionCount(int ID, const TDomainCrawler *crawler)
{
    const auto &views = tables().views;
    const auto it = views.constFind(ID);
    if (it == views.constEnd() || it->count.isEmpty())
        return std::nullopt;
    return countOf(it->count, crawler);
}

QString TreeCaptionWithCount(int ID, qint64 count)
{
    const auto &views = tables().views;
    const auto it = views.constFind(ID);
    // For a view without a count cell, the caption comes from GetStringFromID without a
    // controller. An unknown id gives the not-translated text, and a silent id gives the empty
    // text.
    if (it == views.constEnd() || it->count.isEmpty())
        return GetStringFromID(ID, vtmTreeCaption, nullptr);
    return textByName(it->caption) + QStringLiteral(" [") + formatCount(count) + QLatin1Char(']');
}

QString GetStringFromID(int ID, int Mode, const TDomainCrawler *crawler)
{
    if (Mode < 0 || Mode > 5)
        return {};
    const TextTables &t = tables();
    // Detail modes are handled before the silent-id filter, so a silent view id can still have
    // detail texts.
    if (Mode == vtmDetailTitle || Mode == vtmDetailDescription) {
        const auto it = t.details.constFind(ID);
        if (it == t.details.constEnd())
            return notTranslated(ID);
        return textByName(Mode == vtmDetailTitle ? it->title : it->description);
    }
    const bool isView = ID >= 0 && ID <= 219;
    if (isView && isSilentViewId(ID))
        return {};
    const auto it = t.views.constFind(ID);
    if (it == t.views.constEnd())
        return notTranslated(ID);
    switch (Mode) {
    case vtmTreeCaption: {
        QString caption = textByName(it->caption);
        if (!it->count.isEmpty())
            caption += QStringLiteral(" [") + formatCount(countOf(it->count, crawler)) + QLatin1Char(']');
        return caption;
    }
    case vtmDescription:
        return textByName(it->description);
    // An empty title cell gives the not-translated text rather than the empty text, unlike the
    // description mode, which returns whatever textByName gives.
    case vtmTitle:
        // The appendix pages have no title.
        if (it->title.isEmpty())
            return notTranslated(ID);
        return textByName(it->title);
    default:
        // Reserved: each view with a title has an entry that is empty in both languages.
        if (it->title.isEmpty())
            return notTranslated(ID);
        return {};
    }
}

} // namespace ovl
