#pragma once
// A memo's text: tokens expanded, the HTML subset read into runs, and the text laid
// out into lines at a width. Layout always measures on one reference device of 96
// dots per inch, so report units are its pixels and every device (screen, printer,
// PDF) gets the same line breaks; drawing scales the painter instead.
#include "reports/engine/prepared_report.h"

#include <QFont>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace ovl::report {

struct RichText
{
    QString text;
    std::vector<TextRun> runs;   // only for HTML memos
};

// Answers a token's inner text ("PAGE", "ANCHORPAGE:x", "NAME"); nullopt: print it as written.
using TokenResolver = std::function<std::optional<QString>(const QString &token)>;

// The memo text with tokens answered (when expressions are allowed) and, for an HTML
// memo, its tags read into runs. Answers are inserted as plain text.
RichText expandText(const QString &design, bool allowExpressions, bool allowHtml, const TokenResolver &resolve);
// True when the text holds a token that needs the finished page count or an anchor page.
bool hasLateTokens(const QString &design);

QFont qfont(const FontSpec &spec);

struct TextLine
{
    int start = 0, length = 0;   // in the text
    double y = 0, height = 0;    // from the top of the text
};

struct LaidOutText
{
    std::vector<TextLine> lines;
    double height = 0;
};

// Lines of the text at the given width (no wrap: one line per line feed).
LaidOutText layoutText(const RichText &text, const FontSpec &font, double width, bool wordWrap, HAlign align);

// The largest size, from the font's own down to 4 points in half points, at which no
// word of the text is wider than width.
double sizeToFitWords(const QString &text, const FontSpec &font, double width);

// How many characters of line, from its start, fit in width: what a text that does
// not wrap shows of a line wider than its box.
int fittingLength(const QString &line, const FontSpec &font, double width);
// The width of one line of text, as layout measures it.
double lineWidth(const QString &line, const FontSpec &font);

// Draws a text item's text inside rect (report units) as layoutText lays it out.
void drawText(QPainter &painter, const QRectF &rect, const QString &text, const std::vector<TextRun> *runs,
              const TextStyle &style);

} // namespace ovl::report
