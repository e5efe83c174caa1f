#pragma once
// The interface text table: one text per TextId in the current interface
// language. The table starts empty; a loader fills it with one language.
// A switch publishes a complete table at once, so a reader on any thread sees
// either the old or the new language, never a mix. A reference returned by
// text() stays valid for the life of the program.

#include "texts/language_id.h"
#include "texts/text_ids.h"

#include <QString>

namespace ovl::texts {

// The text of id in the current interface language (empty before the first load).
const QString &text(TextId id);

// The text of id in the given language, whatever the current one.
const QString &textIn(TLanguageID language, TextId id);

// The language of the current table; false while no loader has run yet.
bool loadedLanguage(TLanguageID *language);

// The id's name as written in the table ("txtCancel").
const char *idName(TextId id);

// The text of the id named name ("txtCancel") in the given language; empty for a
// name the table does not hold. The routines below the text table (durations,
// version and update texts) read the table through it.
QString textByName(const char *name, TLanguageID language);

// Called by each loader before it publishes its table, with the loader's
// language: the report engine registers here to switch its own texts.
using ReportTextsLoader = void (*)(TLanguageID);
void setReportTextsLoader(ReportTextsLoader loader);

} // namespace ovl::texts

// Fill the whole table with the English or the German texts.
void ApplyEnglishTexts();
void ApplyGermanTexts();
// Runs the loader of language; any other value runs none.
void ApplyLanguageTexts(TLanguageID language);
