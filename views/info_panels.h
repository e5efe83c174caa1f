#pragma once
// The key-value panels of the domain, GEO IP and icon pages as data (compiled-in table
// views/data/info_panels.tsv), and what a site icon's stored bytes say about it. The
// pages fill their labels from here, and a report builder prints the same rows.
#include <QImage>
#include <QString>
#include <vector>

namespace ovl {

struct InfoPanelGroup
{
    QString name;     // group box ("gbServer")
    QString textId;   // caption text id
    bool colon = false;
    QString caption() const;   // in the current language
};

struct InfoPanelRow
{
    QString panel;          // "server", "location", "icon"
    QString group;          // group box name, empty for none
    QString captionLabel;   // "lblIPAddyV4"
    QString textId;         // "txtIPV4"
    bool colon = false;
    QString valueLabel;     // "lblIPAddyV4Text"
    QString source;         // DomainTable column, or =type/=width/=height/=colors
    QString caption() const;   // in the current language
};

// Every row, in table order; the rows of one panel; a group by name (nullptr: none).
const std::vector<InfoPanelRow> &infoPanelRows();
std::vector<InfoPanelRow> infoPanelRows(const QString &panel);
const InfoPanelGroup *infoPanelGroup(const QString &name);

// A stored value as the panels show it: "-" when it is empty.
QString panelValue(const QString &text);

// A site icon as the icon panel shows it. Decoding refuses pictures beyond the size
// cap; a file that does not decode gives no picture, "-" values and the reason.
struct SiteIconInfo
{
    QImage image;          // null when there is none
    QString type = QStringLiteral("-");     // the file name's extension with its point
    QString width = QStringLiteral("-");
    QString height = QStringLiteral("-");
    QString colors = QStringLiteral("-");   // the pixel format's text
    QString error;         // why a stored picture shows nothing; empty otherwise
    // The value of a row's =source.
    QString value(const QString &source) const;
};

// Largest edge and area of an icon the pages decode.
constexpr int kMaxIconEdge = 4096;

// What the stored bytes and file name of an icon say; no file name means no icon.
SiteIconInfo describeSiteIcon(const QByteArray &data, const QString &fileName);
// The text of a decoded picture's pixel format in the current language.
QString pixelFormatText(const QImage &image);
// The extension of a file name or address with its point ("" without one).
QString fileNameExtension(const QString &fileName);

} // namespace ovl
