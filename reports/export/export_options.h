#pragma once
// The report export formats and their options. The main window fills an ExportOptions
// from the settings object (exportOptionsFromSettings); the writers read only this.
#include <QString>

namespace ovl::report {

enum class ExportFormat {
    BMP, CSV, DOCX, GIF, HTML4Div, HTML5Div, HTMLTable, JPEG, ODS, ODT, PDF, PPTX, RTF, Text, SVG, TIFF,
    XLS, XLSX, XML
};

// Picture types of the writers. The settings hold the position of the item the user
// chose in a list (pictureTypeFromList); EMF and WMF, which no library here writes,
// become PNG.
enum class PictureType { PNG = 0, BMP = 1, EMF = 2, WMF = 3, JPG = 4, GIF = 5 };

// The settings pages' picture lists: the six-item list (0 "BMP", 1 "EMF", 2 "GIF",
// 3 "JPG", 4 "PNG", 5 "WMF") and the four-item list of SVG and HTML 4/5 (0 "BMP",
// 1 "EMF", 2 "JPG", 3 "PNG"). A position outside its list gives PNG.
inline int pictureTypeFromList(int position, bool fourItemList)
{
    static constexpr PictureType six[] = {PictureType::BMP, PictureType::EMF, PictureType::GIF,
                                          PictureType::JPG, PictureType::PNG, PictureType::WMF};
    static constexpr PictureType four[] = {PictureType::BMP, PictureType::EMF, PictureType::JPG, PictureType::PNG};
    if (fourItemList)
        return int(position >= 0 && position < 4 ? four[position] : PictureType::PNG);
    return int(position >= 0 && position < 6 ? six[position] : PictureType::PNG);
}

struct ExportOptions
{
    // Shared by the grid and document formats.
    bool dataOnly = false;          // leave out page headers and footers
    bool emptyLines = false;        // keep vertical gaps as empty rows
    bool pageBreaks = false;        // a break (or a new sheet start) at each report page
    bool styles = true;             // fonts and fills
    bool background = false;        // fills of boxes
    bool singleSheet = true;        // one sheet (else one per report page)
    bool wysiwyg = true;            // column widths from the page
    bool pictures = true;
    int pictureType = 0;            // PictureType
    bool gridLines = true;          // XLS: the sheet shows grid lines
    bool mergeCells = false;        // XLS: a text over several columns joins them
    QString creator = QStringLiteral("Tenvoric Ovelmark");
    QString title;

    // CSV and text
    QString delimiter = QStringLiteral(";");
    bool forceQuotes = false;
    bool utf8 = true;
    bool oemCodePage = false;
    bool frames = false;            // text: boxes drawn with characters

    // Images
    bool monochrome = false;
    bool crop = false;
    int jpegQuality = 90;
    bool multiImage = false;        // TIFF: one frame per page

    // HTML
    bool embeddedCss = true;
    bool embeddedPictures = true;
    bool exportAnchors = true;
    bool formatted = true;
    bool navigation = false;
    bool multiPage = false;         // HTML, SVG: one file per report page
    bool centered = false;
    bool fixedWidth = false;
    bool html5 = true;

    // RTF
    int rtfHeaderFooterMode = 0;    // 0 text, 1 print (page header/footer groups), 2 none

    // XML
    int xmlSplit = 0;               // 0 none, 1 a sheet per report page, 2 every xmlSplitRows rows
    int xmlSplitRows = 0;

    // PDF
    bool pdfA = false;
    bool compressed = true;
    bool outline = false;
    bool embedFonts = true;
    bool viewerHideToolbar = false, viewerHideMenubar = false, viewerHideWindowUI = false,
         viewerFitWindow = false, viewerCenterWindow = false, viewerPrintScaling = true;
    bool permitPrint = true, permitModify = true, permitCopy = true, permitAnnotations = true;
    QString author = QStringLiteral("Tenvoric Ovelmark");
    QString subject = QStringLiteral("Tenvoric Ovelmark PDF Export");
    QString producer = QStringLiteral("Tenvoric Ovelmark");
};

} // namespace ovl::report
