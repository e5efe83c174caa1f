// The result table commands of the main window: export in eight formats (off this
// thread, with progress and cancel), copy to the clipboard, and the column widths.
#include "texts/texts.h"

#include "analysis/analysis_data_module.h"
#include "app/dialogs.h"
#include "app/frm_ovelmark.h"
#include "app/progress_windows.h"
#include "crawler/domain_crawler.h"
#include "settings/global_routines.h"
#include "texts/text_format.h"
#include "views/result_grid.h"
#include "views/table_export.h"
#include "views/table_print_preview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QThread>

namespace ovl {

namespace {

// Ties one export command to its format: the action's object name, the format, the save dialog's
// filter text and the extension given to the proposed file name.
struct FormatCommand
{
    const char *action;
    TableExportFormat format;
    const char *filter;
    const char *extension;
};

// Eight entries, one per export format. connectTableCommands connects each action from this table,
// and ExportShownTable looks up its format's entry here again to get the dialog title, filter and
// extension.
const FormatCommand kFormats[] = {
    {"acExportToXLS", TableExportFormat::Xls, "XLS format (*.xls)", "xls"},
    {"acExportToCSV", TableExportFormat::Csv, "CSV format (*.csv)", "csv"},
    {"acExportToXML", TableExportFormat::Xml, "XML format (*.xml)", "xml"},
    {"acExportToJSON", TableExportFormat::Json, "JSON format (*.json)", "json"},
    {"acExportToASCII", TableExportFormat::Ascii, "ASCII format (*.txt)", "txt"},
    {"acExportToPDF", TableExportFormat::Pdf, "PDF format (*.pdf)", "pdf"},
    {"acExportToDoc", TableExportFormat::Doc, "DOC format (*.doc)", "doc"},
    {"acExportToHTML", TableExportFormat::Html, "HTML format (*.html)", "html"},
};

// Linear search by format. A format missing from the table gets the first entry (XLS), so the
// caller always receives a usable record.
const FormatCommand &formatCommand(TableExportFormat f)
{
    for (const FormatCommand &c : kFormats)
        if (c.format == f)
            return c;
    return kFormats[0];
}

// One part of a proposed file name without the characters that file systems or
// shells take badly.
QString cleanPart(QString part)
{
    // Any character in this set is dropped rather than replaced, so "a (b)" becomes "a b". Callers
    // turn dots, slashes and spaces into hyphens before calling, where they want a separator kept.
    static const QString bad = QStringLiteral("()|<>\\^+=?[]\";:,*");
    QString out;
    for (QChar c : part)
        if (!bad.contains(c))
            out += c;
    return out;
}

// Columns fitted to the visible width of the table, in proportion to their widths.
void fitColumnsToWidth(QTableView *table)
{
    QHeaderView *h = table->horizontalHeader();
    const int n = h->count();
    int sum = 0;
    // Only visible sections count, so hidden columns keep their width and take no share of the
    // space.
    for (int c = 0; c < n; ++c)
        sum += h->isSectionHidden(c) ? 0 : h->sectionSize(c);
    const int width = table->viewport()->width();
    // Covers a header with no columns, all columns hidden or zero wide, and a table not yet laid
    // out. The sum also guards the division below.
    if (n == 0 || sum <= 0 || width <= 0)
        return;
    int used = 0, last = -1;
    for (int c = 0; c < n; ++c) {
        if (h->isSectionHidden(c))
            continue;
        // Each column keeps its share of the old total: widths 100 and 300 (sum 400) in an
        // 800-pixel viewport become 100*800/400 = 200 and 300*800/400 = 600. The product is taken
        // in 64 bits so large widths times a wide viewport cannot overflow int. The header's
        // minimum width still applies.
        const int w = std::max(h->minimumSectionSize(), int(qint64(h->sectionSize(c)) * width / sum));
        h->resizeSection(c, w);
        // used tracks what the columns really got, minimum clamps included, so the correction
        // below also takes back pixels added by a clamp.
        used += w;
        last = c;
    }
    // Rounding leaves a few pixels: the last column takes them.
    if (last >= 0 && used != width)
        h->resizeSection(last, std::max(h->minimumSectionSize(), h->sectionSize(last) + width - used));
}

// Columns sized to their contents (the rows on screen and the header) plus padding.
void autoSizeColumns(QTableView *table, int padding)
{
    QHeaderView *h = table->horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        // Qt measures the cells on screen and the header; the padding is added after that, so 10
        // gives each column ten pixels beyond its widest text.
        table->resizeColumnToContents(c);
        h->resizeSection(c, h->sectionSize(c) + padding);
    }
}

// Total width of the visible columns. acAutoFitColumnsExecute compares it with the viewport to
// decide whether to stretch.
int columnsWidth(QTableView *table)
{
    QHeaderView *h = table->horizontalHeader();
    int sum = 0;
    for (int c = 0; c < h->count(); ++c)
        sum += h->isSectionHidden(c) ? 0 : h->sectionSize(c);
    return sum;
}

} // namespace

void TfrmOvelmark::connectTableCommands()
{
    // Created before any export can run. ExportShownTable rebuilds these options from the settings
    // and passes the previous values in as the base, so the object lasts for the window's
    // lifetime.
    m_exportOptions = std::make_shared<TableExportOptions>();
    for (const FormatCommand &c : kFormats) {
        const TableExportFormat f = c.format;
        connect(action(QString::fromLatin1(c.action)), &QAction::triggered, this, [this, f] { ExportShownTable(f); });
    }
    // One page setup per grid, index 0 for AV1DBGrid and 1 for AV2DBGrid (see GridPrintSettings).
    // Every print command dereferences them, so they must exist before any print action fires.
    m_gridPrint[0] = std::make_shared<TablePageSetup>();
    m_gridPrint[1] = std::make_shared<TablePageSetup>();
    connect(action(QStringLiteral("acPrintTable")), &QAction::triggered, this, [this] { acPrintTableExecute(); });
    connect(action(QStringLiteral("acPrintTablePreview")), &QAction::triggered, this,
            [this] { acPrintTablePreviewExecute(); });
    connect(action(QStringLiteral("acPrintAnalysisReport")), &QAction::triggered, this,
            [this] { acPrintAnalysisReportExecute(); });
    connect(action(QStringLiteral("acPrinterSetup")), &QAction::triggered, this, [this] { acPrinterSetupExecute(); });
    connect(action(QStringLiteral("acCopyTableToClipboard")), &QAction::triggered, this,
            [this] { acCopyTableToClipboardExecute(); });
    connect(action(QStringLiteral("acAutoFitColumns")), &QAction::triggered, this, [this] { acAutoFitColumnsExecute(); });
    connect(action(QStringLiteral("acAutoSizeColumns")), &QAction::triggered, this,
            [this] { acAutoSizeColumnsExecute(); });
    connect(action(QStringLiteral("acFitColumnsToWidth")), &QAction::triggered, this,
            [this] { acFitColumnsToWidthExecute(); });
}

// Returns a grid only while the site structure page is on top and the analysis pager shows one of
// the two table views. Dashboard and other pages give nullptr, which every table command treats as
// "nothing to do".
TResultGrid *TfrmOvelmark::ShownGrid() const
{
    if (!tbpAnalyserPager || tbpAnalyserPager->currentWidget() != pWebSiteStructure)
        return nullptr;
    if (AnalysisPager->currentWidget() == pAnalysisView1)
        return AV1DBGrid;
    if (AnalysisPager->currentWidget() == pAnalysisView2)
        return AV2DBGrid;
    return nullptr;
}

void TfrmOvelmark::ExportShownTable(TableExportFormat format)
{
    // Only one table job runs at a time: m_tableJob is set from startTableJob until
    // tableExportFinished or cancelTableExport clears it.
    if (tbpAnalyserPager->currentWidget() != pWebSiteStructure || m_tableJob || !ApplicationSettings)
        return;
    const FormatCommand &command = formatCommand(format);
    QAction *commandAction = action(QString::fromLatin1(command.action));
    const QString viewTitle = lblAnalysisViewTitle->text();

    // The proposed name: "Export", the host, the view title and today's date.
    const QString host = DomainCrawler ? DomainCrawler->FParsedURLHost : QString();
    // The locale's short date can contain separators that are illegal or awkward in file names.
    // They become hyphens, and cleanPart then strips what is left of its set.
    QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    for (QChar c : {QLatin1Char('.'), QLatin1Char(';'), QLatin1Char(':'), QLatin1Char('/')})
        date.replace(c, QLatin1Char('-'));
    // The four parts are joined with underscores. In the host and the view title, dots, slashes
    // and spaces turn into hyphens first, so a host "a.b/c" contributes "a-b-c".
    const QString name = cleanPart(uiText(TextId::txtExport)) + QLatin1Char('_') +
                         cleanPart(QString(host).replace(QLatin1Char('.'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('-'))) +
                         QLatin1Char('_') +
                         cleanPart(QString(viewTitle).replace(QLatin1Char(' '), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('-'))) +
                         QLatin1Char('_') + cleanPart(date);
    // ExportFolder may be empty, in which case the proposed name has no folder. Otherwise it gets
    // exactly one trailing slash before the name is appended.
    QString folder = ApplicationSettings->ExportFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The dialog's title is the command's menu text without its accelerator ampersand. Its result
    // passes through WithExtension with the format's extension before use.
    const QString file = WithExtension(dialogs().saveFileName(this, commandAction->text().remove(QLatin1Char('&')),
                                                              QString::fromLatin1(command.filter),
                                                              QString::fromLatin1(command.extension),
                                                              folder + name + QLatin1Char('.') +
                                                                  QString::fromLatin1(command.extension)),
                                       QString::fromLatin1(command.extension));
    // An empty name means the user cancelled the dialog; nothing has been changed yet.
    if (file.isEmpty())
        return;
    // The grid is fetched after the modal dialog, because its event loop may have changed the page
    // in the meantime.
    TResultGrid *grid = ShownGrid();
    if (!grid || !AnalysisDataModule)
        return;
    TableExportSource source = TableExportSource::fromGrid(*grid, AnalysisDataModule->ResultDBConnection.database(),
                                                           AnalysisDataModule->connectionOptions());
    // A grid with no bound query has nothing to export.
    if (source.statement.sql.isEmpty())
        return;
    *m_exportOptions = TableExportOptionsFromSettings(*ApplicationSettings, *m_exportOptions, viewTitle,
                                                      lblAnalysisViewDescription->text());

    // Kept on the window because tableExportFinished needs them after the job has been deleted:
    // the file for the success notice, the title, the format for the HTML browser option, and the
    // flag that this is no print job.
    m_tableFile = file;
    m_tableTitle = viewTitle;
    m_tableFormat = int(format);
    m_tablePrinting = false;
    const qint64 rows = source.rowCount;
    // Only DOC and XLS get a progress text; the other formats show the bar with an empty label.
    startTableJob(new TableExportJob(format, file, std::move(source), *m_exportOptions), rows,
                  format == TableExportFormat::Doc   ? uiText(TextId::txtExportingTableDataToDOCFile)
                  : format == TableExportFormat::Xls ? uiText(TextId::txtExportingTableDataToXLSFile)
                                                     : QString());
}

void TfrmOvelmark::startTableJob(TableExportJob *job, qint64 rows, const QString &progressText)
{
    // Set here and restored by tableExportFinished or cancelTableExport, whichever ends the job.
    // Each start is matched by one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_tableProgress = new TfrmLoadDetailDataProgress(this);
    if (ApplicationSettings)
        m_tableProgress->SetLanguage(ApplicationSettings->FCurrentLanguageID);
    // QProgressBar takes int, so row counts above INT_MAX are clamped, and the progress handler
    // clamps to the same maximum.
    m_tableProgress->pbProgress->setRange(0, int(std::min<qint64>(rows, INT_MAX)));
    m_tableProgress->pbProgress->setValue(0);
    m_tableProgress->lblProgress->setText(progressText);
    m_tableProgress->show();
    m_tableJob = job;
    // The thread has no parent and the job is moved onto it. Both are deleted by hand after the
    // thread has quit, in tableExportFinished or cancelTableExport.
    m_tableThread = new QThread;
    m_tableJob->moveToThread(m_tableThread);
    connect(m_tableThread, &QThread::started, m_tableJob, &TableExportJob::run);
    // The job lives on the worker thread and this window on the GUI thread, so Qt queues these
    // signals and the handlers run on the GUI thread. The progress handler checks for the window
    // because cancelTableExport may already have deleted it.
    connect(m_tableJob, &TableExportJob::progress, this, [this](qint64 done, qint64) {
        if (m_tableProgress)
            m_tableProgress->pbProgress->setValue(int(std::min<qint64>(done, m_tableProgress->pbProgress->maximum())));
    });
    connect(m_tableJob, &TableExportJob::finished, this,
            [this](const QString &error, bool cancelled) { tableExportFinished(error, cancelled); });
    // The progress window's Cancel stops the export between two rows.
    connect(m_tableProgress->btnCancel, &QPushButton::clicked, this, [this] {
        if (m_tableJob)
            m_tableJob->cancel();
    });
    // The job's run slot starts through the started connection above, on the worker thread.
    m_tableThread->start();
    // Runs with m_tableJob already set, so any check of it here sees the running job.
    UpdateButtons();
}

void TfrmOvelmark::tableExportFinished(const QString &error, bool cancelled)
{
    // The thread must stop before the job object it runs is deleted.
    if (m_tableThread) {
        m_tableThread->quit();
        m_tableThread->wait();
    }
    delete m_tableJob;
    m_tableJob = nullptr;
    delete m_tableThread;
    m_tableThread = nullptr;
    if (m_tableProgress) {
        m_tableProgress->close();
        delete m_tableProgress;
        m_tableProgress = nullptr;
    }
    QApplication::restoreOverrideCursor();
    const QFileInfo info(m_tableFile);
    // Taken and cleared before the branches, so a restarted print below sets the field afresh in
    // printGrid.
    TResultGrid *printedGrid = m_tablePrintGrid;
    m_tablePrintGrid = nullptr;
    if (!error.isEmpty() && m_tablePrinting) {
        // The printer could not take the table: say so in the interface's language and
        // offer a PDF file instead.
        const QString reason = uiText(TextId::txtTheTableCouldNotBePrinted) + QLatin1Char('\n') + error;
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        // The PDF fallback reprints from the grid that failed, and only while that grid is still
        // the one on screen; otherwise the error is only reported.
        if (!printedGrid || printedGrid != ShownGrid()) {
            dialogs().taskMessage(this, Dialogs::TaskIcon::Error, uiText(TextId::txtPrintTable), reason, {});
        } else if (choosePdfPrintFile(*printer, reason)) {
            if (ApplicationSettings)
                SetLanguage(ApplicationSettings->FCurrentLanguageID);
            UpdateButtons();
            // printGrid starts a new job (m_tableJob is null again) and that job's end comes back
            // here. The early return skips the refresh below, which has already been done above.
            printGrid(printedGrid, printer);
            return;
        }
    } else if (!error.isEmpty()) {
        dialogs().taskMessage(this, Dialogs::TaskIcon::Error, uiText(TextId::txtExport), error, {});
    } else if (!cancelled && m_tablePrinting) {
        if (ApplicationSettings && ApplicationSettings->FntOnPrintTable)
            NotifyUser(uiText(TextId::txtTablePrinted),
                       texts::formatText(TextId::txtTheTableSWasSuccessfullyPrinted, {m_tableTitle}));
    } else if (!cancelled) {
        if (ApplicationSettings && ApplicationSettings->FntOnExportTable) {
            // The notice names the folder with a trailing slash, and the file name separately.
            QString folder = info.absolutePath();
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            NotifyUser(uiText(TextId::txtTableExported),
                       texts::formatText(TextId::txtTheTableSWasSuccessfullyExportedToTheFil,
                                  {m_tableTitle, info.fileName(), folder}));
        }
        // Only a successful HTML export is opened, and only through the openWithDesktop option
        // when the setting asks for it.
        if (TableExportFormat(m_tableFormat) == TableExportFormat::Html && ApplicationSettings &&
            ApplicationSettings->FHTMLAutoShowInBrowserAfterExport && m_options.openWithDesktop)
            m_options.openWithDesktop(info.absoluteFilePath());
    }
    if (ApplicationSettings)
        SetLanguage(ApplicationSettings->FCurrentLanguageID);
    UpdateButtons();
}

// Ends a running job at once, without waiting for its finished signal.
void TfrmOvelmark::cancelTableExport()
{
    if (!m_tableJob)
        return;
    m_tableJob->cancel();
    // The job's end arrives as a queued call; take it here instead.
    disconnect(m_tableJob, nullptr, this, nullptr);
    // cancel only asks the job to stop between rows; quit and wait return once run has come back,
    // so the deletes below are not concurrent with it.
    m_tableThread->quit();
    m_tableThread->wait();
    delete m_tableJob;
    m_tableJob = nullptr;
    delete m_tableThread;
    m_tableThread = nullptr;
    delete m_tableProgress;
    m_tableProgress = nullptr;
    QApplication::restoreOverrideCursor();
}

TablePageSetup &TfrmOvelmark::GridPrintSettings(const TResultGrid *grid)
{
    // Any grid other than AV2DBGrid, nullptr included, maps to the first setup.
    return *m_gridPrint[grid == AV2DBGrid ? 1 : 0];
}

void TfrmOvelmark::applyStoredPrintSettings(TResultGrid *grid)
{
    if (ApplicationSettings) {
        // The grid's page setup is replaced wholesale from the stored settings each time a print
        // command prepares it.
        GridPrintSettings(grid) = TablePrintSetupFromSettings(*ApplicationSettings, lblAnalysisViewTitle->text());
        // The table prints in the font the grid shows it in.
        GridPrintSettings(grid).font = grid->table()->font();
    }
}

namespace {

bool systemPrintDialog(QWidget *parent, QPrinter &printer)
{
    // The dialog edits the given printer in place; true only when the user accepts it.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

bool TfrmOvelmark::printersInstalled() const
{
    // The printersInstalled option, when set, replaces the check against the system's printer
    // list.
    return m_options.printersInstalled ? m_options.printersInstalled() : !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool TfrmOvelmark::choosePdfPrintFile(QPrinter &printer, const QString &reason)
{
    // The user first confirms the PDF alternative. The reason text explains why a printer cannot
    // be used: none installed, or the print failed.
    if (!dialogs().taskConfirm(this, Dialogs::TaskIcon::Warning, uiText(TextId::txtPrintTable), reason,
                               uiText(TextId::txtPrintToAPDFFileInstead), true))
        return false;
    QString folder = ApplicationSettings ? ApplicationSettings->ExportFolder : QString();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Proposed name: the view title without cleanPart's characters, in the export folder, with
    // ".pdf".
    const QString file = WithExtension(dialogs().saveFileName(this, uiText(TextId::txtPrintTable),
                                                              QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"),
                                                              folder + cleanPart(lblAnalysisViewTitle->text()) +
                                                                  QStringLiteral(".pdf")),
                                       QStringLiteral("pdf"));
    if (file.isEmpty())
        return false;
    // From here on the printer writes a PDF file instead of driving a device; the caller goes on
    // printing through it.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return true;
}

void TfrmOvelmark::printGrid(TResultGrid *grid, std::shared_ptr<QPrinter> configured)
{
    // Refuses while an export or print job runs, since startTableJob holds one job at a time.
    if (!grid || !AnalysisDataModule || m_tableJob)
        return;
    TableExportSource source = TableExportSource::fromGrid(*grid, AnalysisDataModule->ResultDBConnection.database(),
                                                           AnalysisDataModule->connectionOptions());
    if (source.statement.sql.isEmpty())
        return;
    // The printer as its dialog set it up (paper, copies, range, duplex, a file), or
    // the one last chosen.
    std::shared_ptr<QPrinter> printer = std::move(configured);
    // Without a configured printer (report command) the last used printer name is reused, and with
    // no printer installed the PDF offer decides whether to go on.
    if (!printer) {
        printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        if (!m_printerName.isEmpty())
            printer->setPrinterName(m_printerName);
        if (!printersInstalled() && !choosePdfPrintFile(*printer, uiText(TextId::txtNoPrinterIsInstalled)))
            return;
    }
    // The printerCreated option sees every printer before the job receives it, configured or not.
    if (m_options.printerCreated)
        m_options.printerCreated(*printer);
    m_tableTitle = lblAnalysisViewTitle->text();
    m_tablePrinting = true;
    m_tablePrintGrid = grid;
    const qint64 rows = source.rowCount;
    // A copy of the grid's setup, so the job has its own values while the window's setup may
    // change. The font is the grid's current one.
    TablePageSetup setup = GridPrintSettings(grid);
    setup.font = grid->table()->font();
    startTableJob(new TableExportJob(printer, std::move(source), setup), rows, QString());
}

void TfrmOvelmark::acPrintTableExecute()
{
    if (TResultGrid *grid = ShownGrid()) {
        applyStoredPrintSettings(grid);
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        if (!m_printerName.isEmpty())
            printer->setPrinterName(m_printerName);
        // The printer dialog opens with the orientation stored for this grid.
        printer->setPageOrientation(GridPrintSettings(grid).landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // With no printer installed there is nothing to choose: a PDF file is offered.
        bool ok = false;
        if (!printersInstalled())
            ok = choosePdfPrintFile(*printer, uiText(TextId::txtNoPrinterIsInstalled));
        else
            ok = m_options.printDialog ? m_options.printDialog(*printer) : systemPrintDialog(this, *printer);
        if (ok) {
            // The orientation chosen in the dialog goes to both grids and the settings.
            const bool landscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
            // The orientation is shared by both grids and stored as 1 for landscape, 0 for
            // portrait.
            m_gridPrint[0]->landscape = m_gridPrint[1]->landscape = landscape;
            if (ApplicationSettings)
                ApplicationSettings->FTablePrintPageOrientation = landscape ? 1 : 0;
            // The name is remembered only for real printers; a dialog that chose a file keeps the
            // earlier name.
            if (printer->outputFileName().isEmpty())
                m_printerName = printer->printerName();
            printGrid(grid, printer);
        }
    }
    // Runs whether or not a grid was shown or printing started, as in the other print commands.
    if (ApplicationSettings)
        SetLanguage(ApplicationSettings->FCurrentLanguageID);
    UpdateButtons();
}

void TfrmOvelmark::acPrintTablePreviewExecute()
{
    TResultGrid *grid = ShownGrid();
    // The window needs a grid's settings for its controls: without a grid it does not open.
    if (!grid || !AnalysisDataModule)
        return;
    // The size option, when valid, replaces the window's own size as the reference for the preview
    // window.
    TfrmTablePrintPreview window(this, m_options.screenSize.isValid() ? m_options.screenSize : size());
    applyStoredPrintSettings(grid);
    // Points into m_gridPrint, so changes the preview makes to the page setup stay with this grid
    // after it closes.
    window.Grid = &GridPrintSettings(grid);
    window.ViewTitle = lblAnalysisViewTitle->text();
    // Lets the preview reset its controls to the stored settings, with the grid's font, as
    // applyStoredPrintSettings does.
    window.StoredSettings = [this, grid] {
        TablePageSetup setup = TablePrintSetupFromSettings(*ApplicationSettings, lblAnalysisViewTitle->text());
        setup.font = grid->table()->font();
        return setup;
    };
    window.PrinterSetupDialog = [this](QPrinter &printer) {
        return m_options.printDialog ? m_options.printDialog(printer) : systemPrintDialog(this, printer);
    };
    window.OpenHelp = [this] { OpenMakerLink(QStringLiteral("acShowHelpWebsite")); };
    // The first page's rows, read once.
    const TableExportSource source = TableExportSource::fromGrid(
        *grid, AnalysisDataModule->ResultDBConnection.database(), AnalysisDataModule->connectionOptions());
    window.PreviewHeaders = source.headers;
    window.PreviewWidths = source.columnWidths;
    try {
        // The callback returns false to stop: after the 300th row is added, 300 < 300 is false and
        // reading ends, so the preview holds at most 300 rows.
        ForEachSourceRow(source, [&window](const ExportRow &r) {
            window.PreviewRows.push_back(r.texts);
            return window.PreviewRows.size() < 300;
        });
    } catch (const std::exception &) {
        // The preview shows what could be read.
    }
    const int result = m_options.showPrintPreview ? m_options.showPrintPreview(window) : window.exec();
    // Only the preview's print result prints. Its chosen printer name is remembered, and its
    // configured printer goes to printGrid unchanged.
    if (result == TfrmTablePrintPreview::PrintResult) {
        m_printerName = window.selectedPrinter();
        printGrid(grid, window.configuredPrinter());
    }
    if (ApplicationSettings)
        SetLanguage(ApplicationSettings->FCurrentLanguageID);
    UpdateButtons();
}

void TfrmOvelmark::acPrintAnalysisReportExecute()
{
    // Prints the shown grid straight away, with no dialog, to the last chosen printer or to a PDF
    // when none is installed.
    if (TResultGrid *grid = ShownGrid())
        printGrid(grid);
    if (ApplicationSettings)
        SetLanguage(ApplicationSettings->FCurrentLanguageID);
    UpdateButtons();
}

void TfrmOvelmark::acPrinterSetupExecute()
{
    QPrinter printer;
    if (!m_printerName.isEmpty())
        printer.setPrinterName(m_printerName);
    if (m_options.printDialog)
        m_options.printDialog(printer);
    else
        systemPrintDialog(this, printer);
    // The orientation is read from the printer after the dialog closes, whatever the dialog
    // returned, and goes to both grids and the settings as in acPrintTableExecute.
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    m_gridPrint[0]->landscape = m_gridPrint[1]->landscape = landscape;
    if (ApplicationSettings)
        ApplicationSettings->FTablePrintPageOrientation = landscape ? 1 : 0;
}

void TfrmOvelmark::acCopyTableToClipboardExecute()
{
    TResultGrid *grid = ShownGrid();
    if (!grid || !AnalysisDataModule)
        return;
    const TableExportSource source = TableExportSource::fromGrid(
        *grid, AnalysisDataModule->ResultDBConnection.database(), AnalysisDataModule->connectionOptions());
    if (source.statement.sql.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The clipboard text is tab-separated: a header line, then one line per row, each ending in a
    // newline.
    QString text = source.headers.join(QLatin1Char('\t')) + QLatin1Char('\n');
    try {
        ForEachSourceRow(source, [&text](const ExportRow &row) {
            // Each cell is passed through OneLineCellText so that a cell's own line breaks cannot
            // split a row. Returning true reads every row.
            QStringList cells = row.texts;
            for (QString &c : cells)
                c = OneLineCellText(c);
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
            return true;
        });
        // The clipboard is written only after the whole table has been read; a read error leaves
        // it as it was.
        QApplication::clipboard()->setText(text);
    } catch (const std::exception &e) {
        // The cursor is restored before the message box opens, since the box waits for the user.
        QApplication::restoreOverrideCursor();
        dialogs().taskMessage(this, Dialogs::TaskIcon::Error, action(QStringLiteral("acCopyTableToClipboard"))->text(),
                              QString::fromStdString(e.what()), {});
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TfrmOvelmark::acFitColumnsToWidthExecute()
{
    // Both grids are resized, not only the one on screen.
    for (TResultGrid *grid : {AV1DBGrid, AV2DBGrid})
        if (grid)
            fitColumnsToWidth(grid->table());
}

void TfrmOvelmark::acAutoSizeColumnsExecute()
{
    // Ten pixels of padding on every column, as in acAutoFitColumnsExecute.
    for (TResultGrid *grid : {AV1DBGrid, AV2DBGrid})
        if (grid)
            autoSizeColumns(grid->table(), 10);
}

void TfrmOvelmark::acAutoFitColumnsExecute()
{
    for (TResultGrid *grid : {AV1DBGrid, AV2DBGrid}) {
        if (!grid)
            continue;
        QTableView *table = grid->table();
        autoSizeColumns(table, 10);
        // Columns first get their content widths. Only when they need less than the viewport minus
        // TempWidthCorrection are they stretched to fill it; wider tables keep their content
        // widths and scroll.
        if (columnsWidth(table) < table->viewport()->width() - TempWidthCorrection)
            fitColumnsToWidth(table);
    }
}

} // namespace ovl
