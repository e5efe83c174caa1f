/*
 * Builds the online-help table that lists the analysis views and writes it to a file.
 * AnalysisViewHTMLList collects the markup through Lines, one indented line per tag. It walks the
 * rows in order, so each row's index also names its preview picture. WriteAnalysisViewHTMLList
 * encodes that text as UTF-8 and hands it to AtomicFile.
 */
#include "views/help_lists.h"

#include "platform/io/atomic_file.h"

#include <QFile>
#include <QSaveFile>

namespace ovl {
namespace {

// Base path of the preview pictures: both the full-size images and those under thumbs/ are named
// analysis-view<row index>.jpg below it.
const QString kPictures = QStringLiteral("/images/Screenshots/Ovelmark/English/analysis-views/");

class Lines
{
public:
    // Indents two blanks per level and ends every line with CR LF: add(3, "<h6>x</h6>") appends
    // six blanks, the tag and "\r\n".
    void add(int level, const QString &line) { m_text += QString(level * 2, QLatin1Char(' ')) + line + kEnd; }
    QString text() const { return m_text; }

private:
    static inline const QString kEnd = QStringLiteral("\r\n");
    QString m_text;
};

} // namespace

QString AnalysisViewHTMLListFileName(TLanguageID language)
{
    // Any language other than German gets the English file name.
    return language == lIdGerman ? QStringLiteral("analysis-view-list-de.html")
                                 : QStringLiteral("analysis-view-list-en.html");
}

QString AnalysisViewHTMLList(const std::vector<HelpListRow> &rows, TLanguageID language)
{
    const bool german = language == lIdGerman;
    Lines out;
    out.add(0, QStringLiteral("<table class=\"ol-typo-table table-rounded table-gray\" style=\"width: 100%;\" border=\"0\">"));
    out.add(0, QStringLiteral("<thead>"));
    out.add(1, QStringLiteral("<tr>"));
    out.add(2, QStringLiteral("<th class=\"first\" scope=\"col\" style=\"text-transform: uppercase;\" align=\"left\">NAME</th>"));
    out.add(2, QStringLiteral("<th scope=\"col\" style=\"text-transform: uppercase; text-align:left;\" align=\"left\">%1</th>")
                   .arg(german ? QStringLiteral("BESCHREIBUNG") : QStringLiteral("DESCRIPTION")));
    out.add(2, QStringLiteral("<th class=\"last\" scope=\"col\" style=\"text-transform: uppercase;\" align=\"center\">%1</th>")
                   .arg(german ? QStringLiteral("VORSCHAU") : QStringLiteral("PREVIEW")));
    out.add(1, QStringLiteral("</tr>"));
    out.add(0, QStringLiteral("</thead>"));
    out.add(0, QStringLiteral("<tbody>"));
    for (size_t n = 0; n < rows.size(); ++n) {
        // Our own texts; escaped all the same, so that a quote or bracket in a future
        // wording cannot break the attribute or the markup.
        const QString title = rows[n].title.toHtmlEscaped();
        const QString description = rows[n].description.toHtmlEscaped();
        // From the second row on, rows alternate between plain and ol-typo-row-caption, and the
        // final row adds last. With three rows the classes are none, ol-typo-row-caption and last;
        // with two, the second is "ol-typo-row-caption last"; a single row gets last only. With no
        // rows the table keeps its header and an empty tbody.
        const bool odd = n % 2 == 1, last = n + 1 == rows.size();
        QString cls = odd ? QStringLiteral("ol-typo-row-caption") : QString();
        if (last)
            cls = odd ? QStringLiteral("ol-typo-row-caption last") : QStringLiteral("last");
        out.add(1, cls.isEmpty() ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"%1\">").arg(cls));
        out.add(2, QStringLiteral("<td class=\"first\" style=\"width: 200px; text-align: left; vertical-align: top;\">"));
        out.add(3, QStringLiteral("<h6>%1</h6>").arg(title));
        out.add(2, QStringLiteral("</td>"));
        out.add(2, QStringLiteral("<td align=\"left\" style=\"text-align: left; vertical-align: top;\">"));
        out.add(3, QStringLiteral("<p>%1</p>").arg(description));
        out.add(2, QStringLiteral("</td>"));
        out.add(2, QStringLiteral("<td class=\"last\" style=\"width: 160px; text-align: center; vertical-align: top;\">"));
        // The zero-based row index picks the picture, so row 0 links analysis-view0.jpg and shows
        // thumbs/analysis-view0.jpg; the escaped title also fills the alt text.
        out.add(3, QStringLiteral("<a href=\"%1analysis-view%2.jpg\" data-lightbox=\"on;group:1stgroup\" data-spotlight=\"on\">")
                       .arg(kPictures)
                       .arg(n));
        out.add(4, QStringLiteral("<img src=\"%1thumbs/analysis-view%2.jpg\" width=\"150\" alt=\"Analysis view - %3\" />")
                       .arg(kPictures)
                       .arg(n)
                       .arg(title));
        out.add(3, QStringLiteral("</a>"));
        out.add(2, QStringLiteral("</td>"));
        out.add(1, QStringLiteral("</tr>"));
    }
    out.add(0, QStringLiteral("</tbody>"));
    out.add(0, QStringLiteral("</table>"));
    return out.text();
}

bool WriteAnalysisViewHTMLList(const QString &path, const std::vector<HelpListRow> &rows, TLanguageID language,
                               QString *error)
{
    AtomicFile file(path);
    const QByteArray bytes = AnalysisViewHTMLList(rows, language).toUtf8();
    // The steps run in order and stop at the first failure: open, a write of every byte, then
    // commit; a short write counts as failure. error is filled only when the caller passed one.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ovl
