/*
 * Turns memo design text into plain text plus formatting runs, then measures and draws it with
 * fonts resolved against a per-thread 96-dpi reference image. expandText replaces bracketed tokens
 * through a resolver and passes the remaining text to RichBuilder, which consumes a small set of
 * HTML tags and entities and records bold, italic, underline, strike and colour runs. layoutText,
 * sizeToFitWords, fittingLength and lineWidth measure with fontEntry's cached metrics, and
 * drawText lays the text out again with QTextLayout and paints it inside a padded cell. Measuring
 * and drawing share the same font cache and reference device, so heights computed during
 * preparation match what is painted.
 */
#include "reports/engine/memo_text.h"

#include "reports/engine/report_fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <memory>

namespace ovl::report {

namespace {

// Builds the text and its runs; the look of each appended character is the state of
// the HTML tags read so far.
class RichBuilder
{
public:
    // When html is false, appendDesign copies text verbatim and take() drops every run, so the
    // result is plain text.
    explicit RichBuilder(bool html) : m_html(html) {}

    // Resolved token values come through here, so any '<' or '&' they contain stays literal even
    // in HTML mode; put only drops CR.
    void appendPlain(const QString &s)
    {
        for (QChar c : s)
            put(c);
    }

    void appendDesign(const QString &s)
    {
        if (!m_html) {
            appendPlain(s);
            return;
        }
        // Each '<' whose tag is recognised and each known entity is consumed whole; anything else
        // is appended as a literal character. Example: "a &lt; b" finds ';' three characters after
        // '&', the name "lt" decodes to '<'.
        for (int i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            if (c == u'<') {
                const int close = s.indexOf(u'>', i + 1);
                // The close > i test also rejects indexOf returning -1; unknown tags such as "<p>"
                // make tag() return false, so the '<' is printed and the rest is read as text.
                if (close > i && tag(s.mid(i + 1, close - i - 1))) {
                    i = close;
                    continue;
                }
            } else if (c == u'&') {
                const int semi = s.indexOf(u';', i + 1);
                // semi - i <= 8 limits a name to seven characters: "&nbsp;" (distance 5)
                // qualifies, while a lone '&' followed by a far ';' stays literal.
                if (semi > i && semi - i <= 8) {
                    const QString name = s.mid(i + 1, semi - i - 1);
                    const QChar decoded = entity(name);
                    if (!decoded.isNull()) {
                        put(decoded);
                        i = semi;
                        continue;
                    }
                }
            }
            put(c);
        }
    }

    // Flushes the pending run first so the last styled stretch is not lost; the builder's text and
    // runs are moved out.
    RichText take()
    {
        flushRun();
        RichText out;
        out.text = std::move(m_text);
        if (m_html)
            out.runs = std::move(m_runs);
        return out;
    }

private:
    // Styles are nesting counters, so "<b><b>x</b>" is still bold; colours form a stack matched by
    // </font>.
    struct Look
    {
        int bold = 0, italic = 0, underline = 0, strike = 0;
        std::vector<QColor> colors;
        bool plain() const { return !bold && !italic && !underline && !strike && colors.empty(); }
    };

    void put(QChar c)
    {
        if (c == u'\r')
            return;   // CR LF and CR alone both end a line as LF does
        m_text.append(c);
    }

    // Returns true when the tag is consumed. The name is lowercased, a leading '/' marks a closing
    // tag and a trailing '/' is dropped, so "<br/>" works; head is the first word, so "<font
    // color=red>" gives "font".
    bool tag(const QString &raw)
    {
        const QString t = raw.trimmed().toLower();
        const bool closing = t.startsWith(u'/');
        QString name = closing ? t.mid(1).trimmed() : t;
        if (name.endsWith(u'/'))
            name.chop(1);
        const QString head = name.section(u' ', 0, 0);
        if (head == u"br") {
            put(u'\n');
            return true;
        }
        if (head != u"b" && head != u"i" && head != u"u" && head != u"s" && head != u"strike" && head != u"font")
            return false;
        // Ends the current run before the look changes, so text before the tag keeps its old look.
        flushRun();
        int delta = closing ? -1 : 1;
        // Clamping at zero keeps an unmatched closing tag from cancelling a later opening one.
        auto bump = [delta](int &v) { v = std::max(0, v + delta); };
        if (head == u"b")
            bump(m_look.bold);
        else if (head == u"i")
            bump(m_look.italic);
        else if (head == u"u")
            bump(m_look.underline);
        else if (head == u"s" || head == u"strike")
            bump(m_look.strike);
        else if (closing) {
            // Surplus </font> tags are ignored.
            if (!m_look.colors.empty())
                m_look.colors.pop_back();
        } else {
            // <font color="#rrggbb"> or a colour name; anything else keeps the colour
            QColor color;
            // Searches the raw tag, then strips '=' and one opening quote and reads up to a quote
            // or space. Example: ` color="#ff0000" size=2` yields "#ff0000".
            const int at = raw.indexOf(QLatin1String("color"), 0, Qt::CaseInsensitive);
            if (at >= 0) {
                QString v = raw.mid(at + 5).trimmed();
                if (v.startsWith(u'='))
                    v = v.mid(1).trimmed();
                if (v.startsWith(u'"') || v.startsWith(u'\''))
                    v = v.mid(1);
                int end = 0;
                while (end < v.size() && v.at(end) != u'"' && v.at(end) != u'\'' && !v.at(end).isSpace())
                    ++end;
                color = QColor::fromString(v.left(end));
            }
            // A missing or invalid colour pushes a copy of the current one (or an invalid QColor),
            // so the matching </font> still pops exactly one entry.
            m_look.colors.push_back(color.isValid() ? color : (m_look.colors.empty() ? QColor() : m_look.colors.back()));
        }
        m_runStart = int(m_text.size());
        return true;
    }

    // Returns a null QChar for unknown names, which leaves the '&' literal. "#65" is decimal and
    // "#x41" hex; zero and codes from 0xD800 up are rejected, so the result is always one
    // non-surrogate UTF-16 unit.
    static QChar entity(const QString &name)
    {
        if (name == u"amp")
            return u'&';
        if (name == u"lt")
            return u'<';
        if (name == u"gt")
            return u'>';
        if (name == u"quot")
            return u'"';
        if (name == u"apos")
            return u'\'';
        if (name == u"nbsp")
            return QChar(0xA0);
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                         : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code < 0xD800)
                return QChar(char16_t(code));
        }
        return QChar();
    }

    // Stretches that are empty or have no styling yield no run; only the run start moves to the
    // end.
    void flushRun()
    {
        const int end = int(m_text.size());
        if (m_html && end > m_runStart && !m_look.plain()) {
            TextRun run;
            run.start = m_runStart;
            run.length = end - m_runStart;
            run.bold = m_look.bold > 0;
            run.italic = m_look.italic > 0;
            run.underline = m_look.underline > 0;
            run.strikeOut = m_look.strike > 0;
            if (!m_look.colors.empty())
                run.color = m_look.colors.back();
            m_runs.push_back(run);
        }
        m_runStart = end;
    }

    bool m_html;
    QString m_text;
    std::vector<TextRun> m_runs;
    Look m_look;
    int m_runStart = 0;
};

} // namespace

// Without expressions, a resolver or any '[', the whole design is read as design text. Otherwise
// each bracketed token goes to resolve; an unmatched '[' or ']' stops the scan and the rest is
// appended unchanged.
RichText expandText(const QString &design, bool allowExpressions, bool allowHtml, const TokenResolver &resolve)
{
    RichBuilder out(allowHtml);
    if (!allowExpressions || !resolve || !design.contains(u'[')) {
        out.appendDesign(design);
        return out.take();
    }
    int pos = 0;
    while (pos < design.size()) {
        const int open = design.indexOf(u'[', pos);
        if (open < 0)
            break;
        const int close = design.indexOf(u']', open + 1);
        if (close < 0)
            break;
        // "[[x]" : the token is the innermost bracketed part
        const int inner = design.lastIndexOf(u'[', close);
        out.appendDesign(design.mid(pos, inner - pos));
        // Example: "a[[x]b" gives open 1, close 4, inner 2; "a[" is appended, the token is "x",
        // and scanning resumes at "b".
        const QString token = design.mid(inner + 1, close - inner - 1);
        // A resolved value is appended as plain text; a failed lookup re-emits "[token]" through
        // appendDesign, brackets included.
        if (const std::optional<QString> value = resolve(token))
            out.appendPlain(*value);
        else
            out.appendDesign(design.mid(inner, close - inner + 1));
        pos = close + 1;
    }
    out.appendDesign(design.mid(pos));
    return out.take();
}

// Case-sensitive test for tokens whose values are known only once pages are counted.
bool hasLateTokens(const QString &design)
{
    return design.contains(QLatin1String("[TOTALPAGES")) || design.contains(QLatin1String("[ANCHORPAGE:"));
}

QFont qfont(const FontSpec &spec)
{
    // The report's font name chooses one of the fonts the engine loaded itself, never
    // fontconfig's substitute for it.
    QFont font;
    font.setFamilies({layoutFamily(spec.family)});
    // Sizes of zero or below become one point, since setPointSizeF does not accept them.
    font.setPointSizeF(spec.size > 0 ? spec.size : 1);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    // Unhinted outlines measure the same at every resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

// 96 dots per inch: one pixel is one report unit.
QPaintDevice *referenceDevice()
{
    // One image per thread, so measuring on several threads never shares a paint device; 3780 dots
    // per metre × 0.0254 ≈ 96 dots per inch.
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

struct FontEntry
{
    FontSpec spec;
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
};

// Checks the last hit, then scans the cache. A returned reference is valid only until a later call
// adds a font, because the 66th distinct spec clears all entries.
const FontEntry &fontEntry(const FontSpec &spec)
{
    thread_local std::vector<std::unique_ptr<FontEntry>> cache;
    thread_local FontEntry *last = nullptr;
    if (last && last->spec == spec)
        return *last;
    for (auto &entry : cache)
        if (entry->spec == spec)
            return *(last = entry.get());
    if (cache.size() > 64)
        cache.clear();
    auto entry = std::make_unique<FontEntry>();
    entry->spec = spec;
    // Binding the font to the reference device makes its point size resolve at 96 dpi.
    entry->font = QFont(qfont(spec), referenceDevice());
    entry->metrics = std::make_unique<QFontMetricsF>(entry->font, referenceDevice());
    cache.push_back(std::move(entry));
    return *(last = cache.back().get());
}

// Runs only switch attributes on over the base font, so a bold base font stays bold inside every
// run; null runs give no ranges.
QList<QTextLayout::FormatRange> formatRanges(const std::vector<TextRun> *runs, const QFont &base)
{
    QList<QTextLayout::FormatRange> ranges;
    if (!runs)
        return ranges;
    for (const TextRun &run : *runs) {
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.length;
        QFont f = base;
        if (run.bold)
            f.setBold(true);
        if (run.italic)
            f.setItalic(true);
        if (run.underline)
            f.setUnderline(true);
        if (run.strikeOut)
            f.setStrikeOut(true);
        range.format.setFont(f);
        if (run.color.isValid())
            range.format.setForeground(run.color);
        ranges.append(range);
    }
    return ranges;
}

QTextOption textOption(bool wordWrap, HAlign align)
{
    QTextOption option;
    // Long words (URLs) break anywhere rather than run out of their cell.
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    switch (align) {
    case HAlign::Left: option.setAlignment(Qt::AlignLeft); break;
    case HAlign::Right: option.setAlignment(Qt::AlignRight); break;
    case HAlign::Center: option.setAlignment(Qt::AlignHCenter); break;
    case HAlign::Block: option.setAlignment(Qt::AlignJustify); break;
    }
    return option;
}

// Runs QTextLayout over the text; calls onLine for each line.
template<class F>
double runLayout(QTextLayout &layout, double width, bool wordWrap, F onLine)
{
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Without wrapping, a width of 1e7 is effectively unlimited, so lines end only at line
        // separators.
        line.setLineWidth(wordWrap ? std::max(1.0, width) : 1e7);
        line.setPosition(QPointF(0, y));
        onLine(line, y);
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace

// Empty text gives no lines and zero height. Plain single-line text that fits, or is unwrapped,
// becomes one line of the metrics' height without running QTextLayout.
LaidOutText layoutText(const RichText &text, const FontSpec &font, double width, bool wordWrap, HAlign align)
{
    LaidOutText out;
    const FontEntry &entry = fontEntry(font);
    const double lineHeight = entry.metrics->height();
    if (text.text.isEmpty())
        return out;
    const bool simple = text.runs.empty() && !text.text.contains(u'\n');
    if (simple && (!wordWrap || entry.metrics->horizontalAdvance(text.text) <= width)) {
        out.lines.push_back({0, int(text.text.size()), 0, lineHeight});
        out.height = lineHeight;
        return out;
    }
    QString laid = text.text;
    // LineSeparator keeps one paragraph, and the one-for-one replacement keeps line offsets
    // aligned with the runs and the original text.
    laid.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laid, entry.font, referenceDevice());
    layout.setTextOption(textOption(wordWrap, align));
    layout.setFormats(formatRanges(&text.runs, entry.font));
    out.height = runLayout(layout, width, wordWrap, [&](const QTextLine &line, double y) {
        out.lines.push_back({line.textStart(), line.textLength(), y, line.height()});
    });
    return out;
}

// Splits on whitespace and lowers the size in 0.5 steps until every word alone fits width.
// Example: size 10 tries 10, 9.5 … 4.5; if none fits it returns 4. A size of 4 or less is returned
// unchanged.
double sizeToFitWords(const QString &text, const FontSpec &font, double width)
{
    QStringList words;
    QString word;
    for (QChar c : text) {
        if (c.isSpace()) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words << word;
    FontSpec f = font;
    for (double size = font.size; size > 4; size -= 0.5) {
        f.size = size;
        const FontEntry &entry = fontEntry(f);
        bool fits = true;
        for (const QString &w : words)
            fits = fits && entry.metrics->horizontalAdvance(w) <= width;
        if (fits)
            return size;
    }
    return std::min(font.size, 4.0);
}

// Binary search keeps fits as the longest prefix known to fit and over as the shortest known not
// to. Example: ten characters with room for six: mid 5 fits, mid 7 does not, mid 6 fits, result 6.
int fittingLength(const QString &line, const FontSpec &font, double width)
{
    const QFontMetricsF &metrics = *fontEntry(font).metrics;
    if (metrics.horizontalAdvance(line) <= width)
        return int(line.size());
    int fits = 0, over = int(line.size());
    while (over - fits > 1) {
        const int mid = (fits + over) / 2;
        (metrics.horizontalAdvance(line.left(mid)) <= width ? fits : over) = mid;
    }
    // Backs off one unit so a surrogate pair is never split.
    if (fits > 0 && line.at(fits - 1).isHighSurrogate())
        --fits;
    return fits;
}

double lineWidth(const QString &line, const FontSpec &font)
{
    return fontEntry(font).metrics->horizontalAdvance(line);
}

// Lays the text out at the inner width after gapX/gapY padding, then offsets it for vertical
// alignment; text taller than the cell starts above it when centred or bottom-aligned.
void drawText(QPainter &painter, const QRectF &rect, const QString &text, const std::vector<TextRun> *runs,
              const TextStyle &style)
{
    if (text.isEmpty())
        return;
    const FontEntry &entry = fontEntry(style.font);
    const QRectF inner = rect.adjusted(style.gapX, style.gapY, -style.gapX, -style.gapY);
    QString laid = text;
    laid.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laid, entry.font, referenceDevice());
    QTextOption option = textOption(style.wordWrap, style.hAlign);
    if (!style.wordWrap) {
        // unwrapped lines are aligned in the cell's width
        option.setWrapMode(QTextOption::NoWrap);
    }
    layout.setTextOption(option);
    layout.setFormats(formatRanges(runs, entry.font));
    const double width = std::max(1.0, inner.width());
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    double top = inner.top();
    if (style.vAlign == VAlign::Center)
        top += (inner.height() - y) / 2;
    else if (style.vAlign == VAlign::Bottom)
        top += inner.height() - y;
    painter.save();
    // Clips to the outer rect only when the text overflows by more than half a unit.
    if (y > inner.height() + 0.5 || layout.maximumWidth() > width + 0.5)
        painter.setClipRect(rect, Qt::IntersectClip);
    // The pen gives the base colour; run colours override it through the formats.
    painter.setPen(style.font.color);
    layout.draw(&painter, QPointF(inner.left(), top));
    painter.restore();
}

} // namespace ovl::report
