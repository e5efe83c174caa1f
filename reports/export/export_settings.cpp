/*
 * Maps the export commands to formats and builds the ExportOptions a writer gets from the
 * application settings object. exportCommands holds one row per ExportFormat value, in the enum's
 * order, built once on first call and handed out by reference. exportOptionsFromSettings starts
 * from the defaults of ExportOptions, sets the title for every format, and then copies only the
 * chosen format's settings, so every other field keeps its default. Positions in the settings'
 * picture lists become PictureType values through pictureTypeFromList: the four-item list for HTML
 * 4/5 and SVG, the six-item list elsewhere.
 */
#include "reports/export/export_settings.h"

#include "settings/app_settings.h"

namespace ovl::report {

const std::vector<ExportCommand> &exportCommands()
{
    // The DOC command writes DOCX under the docx extension, and the three HTML commands share
    // label and extension and differ only in the format they select.
    static const std::vector<ExportCommand> commands = {
        {"acReportBMPExport", ExportFormat::BMP, "BMP", "bmp"},
        {"acReportCSVExport", ExportFormat::CSV, "CSV", "csv"},
        {"acReportDOCExport", ExportFormat::DOCX, "DOCX", "docx"},
        {"acReportGIFExport", ExportFormat::GIF, "GIF", "gif"},
        {"acReportHTML4Export", ExportFormat::HTML4Div, "HTML", "html"},
        {"acReportHTML5Export", ExportFormat::HTML5Div, "HTML", "html"},
        {"acReportHTMLExport", ExportFormat::HTMLTable, "HTML", "html"},
        {"acReportJPEGExport", ExportFormat::JPEG, "JPG", "jpg"},
        {"acReportODSExport", ExportFormat::ODS, "ODS", "ods"},
        {"acReportODTExport", ExportFormat::ODT, "ODT", "odt"},
        {"acReportPDFExport", ExportFormat::PDF, "Adobe Acrobat PDF", "pdf"},
        {"acReportPPTXExport", ExportFormat::PPTX, "PPTX", "pptx"},
        {"acReportRTFExport", ExportFormat::RTF, "RTF", "rtf"},
        {"acReportSimpleTXTExport", ExportFormat::Text, "TEXT", "txt"},
        {"acReportSVGExport", ExportFormat::SVG, "SVG", "svg"},
        {"acReportTIFFExport", ExportFormat::TIFF, "TIFF", "tif"},
        {"acReportXLSExport", ExportFormat::XLS, "XLS", "xls"},
        {"acReportXLSXExport", ExportFormat::XLSX, "XLSX", "xlsx"},
        {"acReportXMLExport", ExportFormat::XML, "XML", "xml"},
    };
    return commands;
}

ExportOptions exportOptionsFromSettings(const TApplicationSettingsObject &s, ExportFormat format, const QString &title)
{
    // A fresh ExportOptions on each call, so nothing from an earlier export carries over.
    ExportOptions o;
    o.title = title;
    // Each of the nineteen formats has its own case, so no default branch is needed, and a case
    // reads only the settings of its own format.
    switch (format) {
    // The four image formats set only monochrome and cropping; JPEG adds its quality and TIFF the
    // choice of one frame per page.
    case ExportFormat::BMP:
        o.monochrome = s.FReportImageExportBMPMonochrome;
        o.crop = s.FReportImageExportBMPCropImages;
        break;
    case ExportFormat::GIF:
        o.monochrome = s.FReportImageExportGIFMonochrome;
        o.crop = s.FReportImageExportGIFCropImages;
        break;
    case ExportFormat::JPEG:
        o.monochrome = s.FReportImageJPEGMonoChrome;
        o.crop = s.FReportImageJPEGCropImages;
        o.jpegQuality = s.FReportImageExportJPEGQuality;
        break;
    case ExportFormat::TIFF:
        o.monochrome = s.FReportImageExportTIFFMonochrome;
        o.crop = s.FReportImageExportTIFFCropImages;
        o.multiImage = s.FReportImageExportTIFFMultiImages;
        break;
    case ExportFormat::CSV:
        o.forceQuotes = s.FReportCSVForceQuotes;
        o.oemCodePage = s.FReportCSVOEMCodePage;
        // An empty delimiter falls back to a semicolon and a longer one is cut to its first
        // character, so ",;" gives ",".
        o.delimiter = s.FReportCSVDelimiterChar.isEmpty() ? QStringLiteral(";") : s.FReportCSVDelimiterChar.left(1);
        o.utf8 = s.FReportCSVUTF8;
        o.dataOnly = s.FReportCSVSupressHeaderAndFooter;
        break;
    case ExportFormat::DOCX:
        // Six-item list: position 4 gives PictureType::PNG (stored as 0), position 1 gives EMF,
        // and any position outside 0..5 also gives PNG.
        o.pictureType = pictureTypeFromList(s.FReportDOCExportPictureType, false);
        o.dataOnly = s.FReportDOCSupressHeaderAndFooter;
        break;
    case ExportFormat::HTML4Div:
    case ExportFormat::HTML5Div: {
        // One flag chooses between each HTML5 setting and its HTML4 twin, so both commands read
        // their own settings through a single code path.
        const bool five = format == ExportFormat::HTML5Div;
        o.html5 = five;
        // The report's pictures always go in: "all pictures" has no switch in the
        // dialog and is off in every settings file the program writes, so read as
        // "pictures" it took the header's logo out of every HTML 4/5 export.
        o.pictures = true;
        o.embeddedCss = five ? s.FReportHTML5EmbeddedCSS : s.FReportHTML4EmbeddedCSS;
        o.embeddedPictures = five ? s.FReportHTML5EmbeddedPictures : s.FReportHTML4EmbeddedPictures;
        o.dataOnly = five ? s.FReportHTML5SuppressHeaderAndFooter : s.FReportHTML4SuppressHeaderAndFooter;
        o.exportAnchors = five ? s.FReportHTML5ExportAnchors : s.FReportHTML4ExportAnchors;
        o.formatted = five ? s.FReportHTML5Formatted : s.FReportHTML4Formatted;
        o.multiPage = five ? s.FReportHTML5MultiPage : s.FReportHTML4MultiPage;
        o.navigation = five ? s.FReportHTML5Navigation : s.FReportHTML4Navigation;
        // The four-item list: position 2 gives JPG, position 3 PNG, and anything outside 0..3 PNG.
        o.pictureType = pictureTypeFromList(five ? s.FReportHTML5PictureFormat : s.FReportHTML4PictureFormat, true);
        break;
    }
    case ExportFormat::HTMLTable:
        o.background = s.FReportHTMLBackground;
        o.centered = s.FReportHTMLCentered;
        o.dataOnly = s.FReportHTMLSuppressHeaderAndFooter;
        o.emptyLines = s.FReportHTMLEmptyLines;
        // Unlike HTML 4/5, the table HTML export takes its pictures switch from the settings, and
        // its picture list has six items.
        o.pictures = s.FReportHTMLExportPictures;
        o.styles = s.FReportHTMLExportStyles;
        o.fixedWidth = s.FReportHTMLFixedWidth;
        o.multiPage = s.FReportHTMLMultiPage;
        o.navigation = s.FReportHTMLNavigator;
        o.pictureType = pictureTypeFromList(s.FReportHTMLExportPictureType, false);
        break;
    case ExportFormat::ODS:
        // ODS and ODT read parallel settings into the same eight options, each from its own
        // format's fields.
        o.background = s.FReportODSBackGround;
        o.dataOnly = s.FReportODSSupressHeadersAndFooters;
        o.emptyLines = s.FReportODSEmptyLines;
        o.pageBreaks = s.FReportODSPageBreaks;
        o.styles = s.FReportODSExportStyles;
        o.singleSheet = s.FReportODSSingleSheet;
        o.wysiwyg = s.FReportODSWYSIWYG;
        o.pictureType = pictureTypeFromList(s.FReportODSExportPictureType, false);
        break;
    case ExportFormat::ODT:
        o.background = s.FReportODTBackGround;
        o.dataOnly = s.FReportODTSupressHeadersAndFooters;
        o.emptyLines = s.FReportODTEmptyLines;
        o.pageBreaks = s.FReportODTPageBreaks;
        o.styles = s.FReportODTExportStyles;
        o.singleSheet = s.FReportODTSingleSheet;
        o.wysiwyg = s.FReportODTWYSIWYG;
        o.pictureType = pictureTypeFromList(s.FReportODTExportPictureType, false);
        break;
    case ExportFormat::PDF:
        // PDF leaves dataOnly, pictures and the document properties at their defaults; its JPEG
        // quality comes from its own setting, not from the JPEG export's.
        o.background = s.FReportPDFBackground;
        o.viewerCenterWindow = s.FReportPDFViewerCenterWindow;
        o.embedFonts = s.FReportPDFEmbedFonts;
        o.viewerFitWindow = s.FReportPDFViewerFitWindow;
        o.viewerHideMenubar = s.FReportPDFViewerHideMenubar;
        o.viewerHideToolbar = s.FReportPDFViewerHideToolbar;
        o.viewerHideWindowUI = s.FReportPDFViewerHieWindowsUserInterface;
        o.outline = s.FReportPDFOutline;
        o.pdfA = s.FReportPDFCreatePDFA;
        o.viewerPrintScaling = s.FReportPDFViewerPrintScaling;
        o.jpegQuality = s.FReportPDFJPEGQuality;
        o.permitPrint = s.FReportPDFPermissionPrint;
        o.permitModify = s.FReportPDFPermissionModify;
        o.permitCopy = s.FReportPDFPermissionCopyTextAndGraphics;
        o.permitAnnotations = s.FReportPDFAddOrModifyTextAnnotations;
        break;
    case ExportFormat::PPTX:
        o.pictureType = pictureTypeFromList(s.FReportPPTXExportPictureType, false);
        o.dataOnly = s.FReportPPTXSupressHeaderAndFooter;
        break;
    case ExportFormat::RTF:
        o.pageBreaks = s.FReportRTFPageBreaks;
        o.pictures = s.FReportRTFExportPictures;
        // Copied as stored; what 0, 1 and 2 mean is given at ExportOptions::rtfHeaderFooterMode.
        o.rtfHeaderFooterMode = s.FReportRTFHeaderFooterMode;
        o.pictureType = pictureTypeFromList(s.FReportRTFExportPictureType, false);
        o.dataOnly = s.FReportRTFSupressHeadersAndFooters;
        o.wysiwyg = s.FReportRTFWYSIWYG;
        break;
    case ExportFormat::Text:
        o.emptyLines = s.FReportTXTEmptyLines;
        o.frames = s.FReportTXTOEMFrames;
        o.oemCodePage = s.FReportTXTOEMCodePage;
        o.pageBreaks = s.FReportTXTPageBreaks;
        o.dataOnly = s.FReportTXTSupressHeaderAndFooter;
        break;
    case ExportFormat::SVG:
        o.embeddedCss = s.FReportSVGExportCSS;
        o.embeddedPictures = s.FReportSVGEmbeddPictures;
        o.formatted = s.FReportSVGFormatted;
        o.multiPage = s.FReportSVGMultiPage;
        o.pictureType = pictureTypeFromList(s.FReportSVGExportPictureType, true);
        break;
    case ExportFormat::XLS:
        // XLS sets no picture type, so pictureType stays 0 (PNG); grid lines and merged cells are
        // read for no other format.
        o.background = s.FReportXLSBackGround;
        o.emptyLines = s.FReportXLSEmptyLines;
        o.pictures = s.FReportXLSExportPictures;
        o.styles = s.FReportXLSExportStyles;
        o.pageBreaks = s.FReportXLSPageBreaks;
        o.dataOnly = s.FReportXLSSuppressHeaderAndFooter;
        o.wysiwyg = s.FReportXLSWYSIWYG;
        o.gridLines = s.FReportXLSGridLines;
        o.mergeCells = s.FReportXLSMergeCells;
        break;
    case ExportFormat::XLSX:
        o.dataOnly = s.FReportXLSXSuppressHeaderAndFooter;
        o.emptyLines = s.FReportXLSXEmptyLines;
        o.pageBreaks = s.FReportXLSXPageBreaks;
        // XLSX takes its picture type from the six-item list, like DOCX and PPTX.
        o.pictureType = pictureTypeFromList(s.FReportXLSXExportPictureType, false);
        o.singleSheet = s.FReportXLSXSingleSheet;
        o.wysiwyg = s.FReportXLSXWYSIWYG;
        break;
    case ExportFormat::XML:
        o.background = s.FReportXMLBackground;
        o.emptyLines = s.FReportXMLEmptyLines;
        o.pageBreaks = s.FReportXMLPageBreaks;
        o.styles = s.FReportXMLExportStyles;
        o.dataOnly = s.FReportXMLSupressHeaderAndFooter;
        o.wysiwyg = s.FReportXMLWYSIWYG;
        // Values other than the three known ones leave the split off.
        o.xmlSplit = s.FReportXMLSplit >= 0 && s.FReportXMLSplit <= 2 ? s.FReportXMLSplit : 0;
        // The row count is copied unchanged even when the split is off; it matters only with
        // xmlSplit 2, and a stored split of 3 or -1 has already become 0 above.
        o.xmlSplitRows = s.FReportXMLSplitRowCount;
        break;
    }
    // Fields no case touched, such as creator or the PDF author, subject and producer, keep the
    // defaults given in ExportOptions.
    return o;
}

} // namespace ovl::report
