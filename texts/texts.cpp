#include "texts/texts.h"

#include "texts/text_data.h"

#include "settings/app_settings.h"
#include "settings/global_routines.h"

#include <QHash>
#include <QLocale>

#include <atomic>
#include <memory>
#include <vector>

namespace ovl::texts {
namespace {

struct Table {
    int language = -1; // -1: the empty table before the first load
    std::vector<QString> texts;
};

// The three tables are built once and never change or go away while the
// program runs, so a published pointer and every reference into it stay valid.
const Table *buildTable(int language)
{
    auto *t = new Table;
    t->language = language;
    t->texts.reserve(data::kCount);
    const char *const *column = language == lIdEnglish ? data::kEnglish : data::kGerman;
    for (int i = 0; i < data::kCount; ++i)
        t->texts.push_back(language < 0 ? QString() : QString::fromUtf8(column[i]));
    return t;
}

const Table &tableOf(int language)
{
    static const std::unique_ptr<const Table> empty(buildTable(-1));
    static const std::unique_ptr<const Table> english(buildTable(lIdEnglish));
    static const std::unique_ptr<const Table> german(buildTable(lIdGerman));
    switch (language) {
    case lIdEnglish: return *english;
    case lIdGerman: return *german;
    default: return *empty;
    }
}

std::atomic<const Table *> g_current{nullptr};
std::atomic<ReportTextsLoader> g_reportLoader{nullptr};

const Table &current()
{
    const Table *t = g_current.load(std::memory_order_acquire);
    return t ? *t : tableOf(-1);
}

void publish(TLanguageID language)
{
    // From the first load on, the routines below the table read their texts here.
    SetGlobalTextLookup(&textByName);
    if (auto loader = g_reportLoader.load(std::memory_order_acquire))
        loader(language);
    g_current.store(&tableOf(language), std::memory_order_release);
    // Whatever reads the interface language reads the language of this table.
    if (language == lIdEnglish || language == lIdGerman)
        NoteInterfaceLanguage(language);
    // Numbers and dates shown to the user follow the interface language. The crawl
    // threads format with the system's locale or none, never with this default.
    QLocale::setDefault(language == lIdGerman ? QLocale(QLocale::German, QLocale::Germany)
                                              : QLocale(QLocale::English, QLocale::UnitedStates));
}

const QString &at(const Table &t, TextId id)
{
    const auto i = static_cast<int>(id);
    if (i < 0 || i >= static_cast<int>(t.texts.size())) {
        static const QString none;
        return none;
    }
    return t.texts[static_cast<size_t>(i)];
}

} // namespace

const QString &text(TextId id) { return at(current(), id); }

const QString &textIn(TLanguageID language, TextId id)
{
    if (language != lIdEnglish && language != lIdGerman)
        return at(tableOf(-1), id);
    return at(tableOf(language), id);
}

bool loadedLanguage(TLanguageID *language)
{
    const Table &t = current();
    if (t.language < 0)
        return false;
    if (language)
        *language = static_cast<TLanguageID>(t.language);
    return true;
}

const char *idName(TextId id)
{
    const auto i = static_cast<int>(id);
    return i >= 0 && i < data::kCount ? data::kIds[i] : "";
}

QString textByName(const char *name, TLanguageID language)
{
    static const QHash<QByteArray, int> byName = [] {
        QHash<QByteArray, int> h;
        h.reserve(data::kCount);
        for (int i = 0; i < data::kCount; ++i)
            h.insert(QByteArray(data::kIds[i]), i);
        return h;
    }();
    const auto it = byName.constFind(QByteArray::fromRawData(name, qsizetype(qstrlen(name))));
    return it == byName.constEnd() ? QString() : textIn(language, static_cast<TextId>(*it));
}

void setReportTextsLoader(ReportTextsLoader loader) { g_reportLoader.store(loader, std::memory_order_release); }

} // namespace ovl::texts

void ApplyEnglishTexts() { ovl::texts::publish(lIdEnglish); }

void ApplyGermanTexts() { ovl::texts::publish(lIdGerman); }

void ApplyLanguageTexts(TLanguageID language)
{
    if (language == lIdGerman)
        ApplyGermanTexts();
    else if (language == lIdEnglish)
        ApplyEnglishTexts();
}
