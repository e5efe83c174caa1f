#pragma once
// The HTML fragments for the maker's online help that list every node of the analysis
// tree: title, description and a preview picture per row.
#include "texts/language_id.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace ovl {

struct HelpListRow
{
    QString title;
    QString description;
};

// One fragment: a table with a header row (German or English head words) and one row
// per node in tree order; the row number names the preview pictures. Lines end with
// CR LF and are indented two blanks per level.
QString AnalysisViewHTMLList(const std::vector<HelpListRow> &rows, TLanguageID language);

// The fragment's file name on the desktop ("analysis-view-list-de.html", "...-en.html").
QString AnalysisViewHTMLListFileName(TLanguageID language);

// Writes the fragment in UTF-8, replacing an existing file; false when it cannot be
// written (error says why).
bool WriteAnalysisViewHTMLList(const QString &path, const std::vector<HelpListRow> &rows, TLanguageID language,
                               QString *error = nullptr);

} // namespace ovl
