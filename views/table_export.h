#pragma once
// Writing a result table to a file: every row of the view's statement (with the grid's
// filters and sort), read on a connection of its own and written as it is read, so
// the export neither depends on the rows the grid has fetched nor holds them all.
#include "analysis/result_set_model.h"
#include "platform/db/database.h"
#include "views/table_paginator.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPagedPaintDevice;

namespace ovl {

class TResultGrid;

enum class TableExportFormat { Ascii, Csv, Doc, Html, Json, Pdf, Xls, Xml };

struct TableExportOptions
{
    // CSV
    QChar csvDelimiter = QLatin1Char(';');
    bool csvQuoteEmpty = false;   // empty cells as ""
    bool csvAlwaysQuote = true;   // every cell in quotes (else only where needed)
    // HTML
    int htmlTableWidth = 100;     // per cent
    int htmlBorder = 1, htmlCellSpacing = 0, htmlCellPadding = 0;
    bool htmlColors = true, htmlFonts = true;
    bool htmlEntities = true;     // characters outside ASCII as numeric entities
    bool htmlNoWrap = false;
    bool htmlXhtml = false;
    // DOC
    bool docCellColors = true;
    // XLS
    bool xlsGridLines = true;
    bool xlsColumnWidths = true;  // the sheet's columns as wide as the grid's
    bool xlsWrap = true;
    // PDF
    TablePageSetup page;
    QString title;        // the view title (HTML, DOC and PDF title)
    QString description;  // the view description (PDF subject)
};

// The table at the moment the export starts: where its rows come from and how its
// columns show them. Plain data: the job reads nothing of the window.
struct TableExportSource
{
    QString database;
    db::ConnectionOptions connection;
    ResultSetModel::Statement statement;
    QStringList headers;            // column captions
    QStringList fields;             // field name per column
    std::vector<int> sourceColumns; // statement column per grid column (-1: none)
    std::vector<int> columnWidths;  // grid column widths in pixels
    int viewId = -1;
    qint64 rowCount = 0;            // rows expected (for progress)

    // The grid's columns, filters and sort; empty database when the grid shows nothing.
    static TableExportSource fromGrid(const TResultGrid &grid, const QString &database,
                                      const db::ConnectionOptions &connection);
};

// One row as the table writers see it: the displayed text of each column and, for
// cells that hold a plain stored number, that number.
struct ExportRow
{
    QStringList texts;
    std::vector<bool> isNumber;
    std::vector<double> numbers;
};

// Writes the rows that `next` gives (false: no more) to path in the format. Progress
// is called with the rows done; cancel ends the work early. Throws std::runtime_error
// with a readable message when the file cannot be written; a cancelled or failed
// export leaves no file behind (an existing file stays as it was).
void WriteTable(TableExportFormat format, const QString &path, const QStringList &headers, const QStringList &fields,
                const std::function<bool(ExportRow &)> &next, const TableExportOptions &options,
                const std::vector<int> &columnWidths, const std::atomic<bool> *cancel = nullptr,
                const std::function<void(qint64)> &progress = {});

// The same for the rows of a source, read on a connection of its own.
void ExportTable(TableExportFormat format, const QString &path, const TableExportSource &source,
                 const TableExportOptions &options, const std::atomic<bool> *cancel = nullptr,
                 const std::function<void(qint64)> &progress = {});

// Visits every row of a source as texts (clipboard, printing).
void ForEachSourceRow(const TableExportSource &source, const std::function<bool(const ExportRow &)> &visit,
                      const std::atomic<bool> *cancel = nullptr);

// Prints every row of a source on a printer (or PDF printer): a first pass counts the
// pages so that page numbers read "n/total", the second draws them. The printer's page
// layout is set from the set-up.
void PrintTable(QPagedPaintDevice &printer, const TableExportSource &source, TablePageSetup setup,
                const std::atomic<bool> *cancel = nullptr, const std::function<void(qint64)> &progress = {});

// Thrown when the cancel flag ended the work.
struct ExportCancelled
{
};

// An export as a job for a worker thread: run() does the work and ends with finished();
// cancel() may be called from any thread.
class TableExportJob : public QObject
{
    Q_OBJECT
public:
    TableExportJob(TableExportFormat format, QString path, TableExportSource source, TableExportOptions options);
    // A print job: the rows go to printer, which the job uses alone until it ends.
    TableExportJob(std::shared_ptr<QPagedPaintDevice> printer, TableExportSource source, TablePageSetup setup);
    void run();
    void cancel() { m_cancel = true; }

signals:
    // At most every 50 ms.
    void progress(qint64 done, qint64 total);
    // error empty: written; cancelled: stopped by cancel().
    void finished(const QString &error, bool cancelled);

private:
    TableExportFormat m_format;
    QString m_path;
    TableExportSource m_source;
    TableExportOptions m_options;
    std::atomic<bool> m_cancel{false};
    std::shared_ptr<QPagedPaintDevice> m_printer;
};

class TApplicationSettingsObject;

// The export options that the settings ask for. The CSV quoting switches keep their
// state in `current` when no CSV setting is set (the first setting that is set wins).
TableExportOptions TableExportOptionsFromSettings(const TApplicationSettingsObject &settings,
                                                  TableExportOptions current, const QString &title,
                                                  const QString &description);
// The stored table print settings as a page set-up with the view title.
TablePageSetup TablePrintSetupFromSettings(const TApplicationSettingsObject &settings, const QString &title);

// A cell text made safe for spreadsheet programs: a text that starts with "=", "+",
// "-", "@" or a tab or carriage return gets a leading apostrophe so it stays text.
QString SpreadsheetSafeText(const QString &text);

// A cell's text on one line of a text export or the clipboard: line breaks, tabs and
// other control characters become blanks, so a row never splits in the reader.
QString OneLineCellText(const QString &text);
// A cell's text for a CSV field: control characters (NUL, ESC ...) become blanks; line
// breaks stay, inside the field's quotes.
QString CsvCellText(const QString &text);

} // namespace ovl
