#pragma once
// What the result grids show in a cell and in which colour: pure rules, no widgets.
#include <QColor>
#include <QString>

namespace ovl {

class TApplicationSettingsObject;

// A keyword-use list (keyword, "#|TCS|#", count, "#|TS|#" per entry) without its
// counts: the keywords joined by ",", the last one followed by a blank.
QString StripKeywordCounts(const QString &value);

// The text a result grid shows for a cell of view viewId: list separators turned into
// readable text, and, in column 1, the units of the length, size and ratio views.
// row is the data row (0 the first); the header and filter rows never reach here.
QString GridDisplayText(int viewId, int column, const QString &value);

// The colours of the HTTP status ranges (0x00BBGGRR each).
struct StatusColours
{
    quint32 c1xx = 16711680, c2xx = 32768, c3xx = 32768, c4xx = 255, c5xx = 255, c9xx = 255;
    static StatusColours fromSettings(const TApplicationSettingsObject &settings);
};

// The selection colour of the grids, also used to hide "-1" on a selected row.
inline constexpr quint32 kGridSelectionColour = 0x000072FF;

// Font colour of a data cell: a "-1" cell takes the background's colour so that it
// does not show; otherwise the row's HTTP status (text of its status cell) picks the
// range colour, a status that is not a number paints black, and a status outside the
// ranges keeps the default colour (an invalid QColor). hasStatusColumn false: default.
QColor CellFontColour(const QString &cellText, bool hasStatusColumn, const QString &statusText,
                      bool highlighted, const StatusColours &colours);

// A Windows colour value (0x00BBGGRR) as a QColor.
QColor colourFromBGR(quint32 bgr);

// A cell's tooltip: its whole text, shown as text even when it looks like markup.
QString PlainTextToolTip(const QString &text);

} // namespace ovl
