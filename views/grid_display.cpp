/*
 * Turns raw grid cells into display text and chooses their font colours. Cells carry in-band
 * markers: GridDisplayText removes or replaces them, first folding keyword counts away for the
 * four keyword views, and then adds units or formatting to column 1 of some views. Status colours
 * come from the settings as 00BBGGRR values that colourFromBGR turns into QColor. PlainTextToolTip
 * escapes crawled text for tooltips.
 */
#include "views/grid_display.h"

#include "analysis/analysis_view_ids.h"
#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "views/view_texts.h"

#include <QLocale>

namespace ovl {

namespace {
const QString kTCS = QStringLiteral("#|TCS|#");
const QString kTS = QStringLiteral("#|TS|#");
} // namespace

// Each pass replaces the span from the first "#|TCS|#" through the next "#|TS|#" with "," while
// more than one "#|TCS|#" remains, else with a blank. For example,
// "a#|TCS|#3#|TS|#b#|TCS|#1#|TS|#" becomes "a,b#|TCS|#1#|TS|#" and then "a,b ".
QString StripKeywordCounts(const QString &value)
{
    QString v = value;
    int failedPasses = 0;
    while (v.contains(kTCS, Qt::CaseInsensitive)) {
        const qsizetype tcs = v.indexOf(kTCS, 0, Qt::CaseInsensitive);
        const qsizetype ts = v.indexOf(kTS, tcs + kTCS.size(), Qt::CaseInsensitive);
        if (ts < 0) {
            // A count without its entry end: give up after a few tries, leaving the rest.
            if (++failedPasses >= 10)
                break;
            // Nothing changed, so the next pass repeats the same search; only failedPasses ends
            // the loop.
            continue;
        }
        const qsizetype entries = v.count(kTCS, Qt::CaseInsensitive);
        v.replace(tcs, ts + kTS.size() - tcs, entries > 1 ? QStringLiteral(",") : QStringLiteral(" "));
    }
    return v;
}

QString GridDisplayText(int viewId, int column, const QString &value)
{
    QString v = value;
    if (viewId == avURLsWithKeywordsInTITLETag || viewId == avURLsWithKeywordsInDESCRIPTIONTag ||
        viewId == avURLsWithKeywordsInHTags || viewId == avURLsWithKeywordsInContent)
        v = StripKeywordCounts(v);
    // For views other than the four keyword views, the markers are still present here: "#|TS|#" is
    // dropped and "#|TCS|#" becomes " | ".
    v.replace(kTS, QString(), Qt::CaseInsensitive);
    v.replace(kTCS, QStringLiteral(" | "), Qt::CaseInsensitive);
    for (const char *sep : {"#|LS|#", "#|CES|#", "#|DTS|#", "#|DTCS|#", "#|SMS|#", "#|UIS|#"})
        v.replace(QLatin1String(sep), QString(), Qt::CaseInsensitive);
    // Units and formatting apply to column 1 only; other columns return the cleaned text.
    if (column != 1)
        return v;
    switch (viewId) {
    case avURLLength:
    case avContent:
        return v + QLatin1Char(' ') + textByName(QStringLiteral("txtCharacters"));
    // "1234567" with the group separator "," becomes the FormatByteSize text followed by
    // "(1,234,567 " and the bytes word. Text that is not a number is returned unchanged, and an
    // empty separator leaves the digits as they are.
    case avURLSize: {
        bool ok = false;
        const qint64 bytes = v.toLongLong(&ok);
        if (!ok)
            return v;
        const QString sep = QLocale().groupSeparator();
        const QString digits = sep.isEmpty() ? v : InsertThousandSeparators(v, sep.at(0));
        return FormatByteSize(bytes) + QStringLiteral(" (") + digits + QLatin1Char(' ') +
               textByName(QStringLiteral("txtByteS")) + QLatin1Char(')');
    }
    case avRatioOfContentAndSourceCode: {
        // The cell comes in the chosen language's notation; a plain "12.5" reads too.
        const QLocale l;
        bool ok = false;
        // For example, 12.5 gives "12.50% " with the content word, then " / 87.50% " with the
        // source code word.
        double p = l.toDouble(v, &ok);
        if (!ok)
            p = QLocale::c().toDouble(v, &ok);
        if (!ok)
            return v;
        return l.toString(p, 'f', 2) + QStringLiteral("% ") + textByName(QStringLiteral("txtContent_10")) +
               QStringLiteral(" / ") + l.toString(100.0 - p, 'f', 2) + QStringLiteral("% ") +
               textByName(QStringLiteral("txtSourcecode"));
    }
    default:
        return v;
    }
}

// Casts each TColor to quint32, in the order 1xx, 2xx, 3xx, 4xx, 5xx, 9xx.
StatusColours StatusColours::fromSettings(const TApplicationSettingsObject &s)
{
    auto u = [](TColor c) { return static_cast<quint32>(c); };
    return {u(s.HTTPStatus1XXURLColor), u(s.HTTPStatus2XXURLColor), u(s.HTTPStatus3XXURLColor),
            u(s.HTTPStatus4XXURLColor), u(s.HTTPStatus5XXURLColor), u(s.HTTPStatus9XXURLColor)};
}

// The low byte is red and the third is blue: 0x00FF0000 gives QColor(0, 0, 255). The top byte is
// ignored.
QColor colourFromBGR(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Returns an invalid QColor without a status column and for status codes outside the listed
// hundreds, e.g. 600. A cell of "-1" is white, or the selection colour when highlighted. A status
// that does not parse counts as -1 and gives black.
QColor CellFontColour(const QString &cellText, bool hasStatusColumn, const QString &statusText,
                      bool highlighted, const StatusColours &colours)
{
    if (!hasStatusColumn)
        return {};
    if (cellText == QLatin1String("-1"))
        return highlighted ? colourFromBGR(kGridSelectionColour) : QColor(Qt::white);
    bool ok = false;
    int status = statusText.trimmed().toInt(&ok);
    if (!ok)
        status = -1;
    if (status == -1)
        return QColor(Qt::black);
    if (status >= 100 && status <= 199)
        return colourFromBGR(colours.c1xx);
    if (status >= 200 && status <= 299)
        return colourFromBGR(colours.c2xx);
    if (status >= 300 && status <= 399)
        return colourFromBGR(colours.c3xx);
    if (status >= 400 && status <= 499)
        return colourFromBGR(colours.c4xx);
    if (status >= 500 && status <= 599)
        return colourFromBGR(colours.c5xx);
    if (status >= 900 && status <= 999)
        return colourFromBGR(colours.c9xx);
    return {};
}

// Empty text gives an empty tooltip; the pre-wrap style keeps the text's line breaks and runs of
// blanks.
QString PlainTextToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Rich-text detection would render crawled markup; escaping keeps it literal.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace ovl
