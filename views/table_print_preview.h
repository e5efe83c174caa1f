#pragma once
// The print settings window of a result table: the page layout of the grid at hand
// with a live preview of its first page. What it changes stays in the grid's print
// settings (Grid); nothing here writes the settings object.
#include "settings/app_settings.h"
#include "views/table_paginator.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPrinter;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace ovl {

class TfrmTablePrintPreview : public QDialog
{
public:
    // The result of the Print button (OK is QDialog::Accepted).
    static constexpr int PrintResult = 2;

    TfrmTablePrintPreview(QWidget *parent, QSize screenSize);

    // Set by the caller before showing: the grid's print settings, the view title, the
    // rows of the first page, and the stored settings (for Defaults).
    TablePageSetup *Grid = nullptr;
    QString ViewTitle;
    QStringList PreviewHeaders;
    std::vector<QStringList> PreviewRows;
    std::vector<int> PreviewWidths;
    std::function<TablePageSetup()> StoredSettings;
    // Opens the printer set-up for the chosen printer; false when cancelled.
    std::function<bool(QPrinter &)> PrinterSetupDialog;
    // The chosen printer's name (empty: the default printer).
    QString selectedPrinter() const;
    // The printer as the printer set-up left it, when it was confirmed for the printer
    // still chosen; else null.
    std::shared_ptr<QPrinter> configuredPrinter() const;
    // Opens the online help page.
    std::function<void()> OpenHelp;

    void SetLanguage(TLanguageID LanguageID);
    void UpdateControls();
    void UpdatePreviewer();
    void ClearPreview();
    void btnDefaultsClick();
    void btnPrinterSetupClick();
    // The first page as the preview shows it (tests).
    QImage previewImage() const;

    bool Loading = false;
    bool Updating = false;

    QTabWidget *AnalysisPager = nullptr;
    QWidget *PreviewPaintBox = nullptr;
    QCheckBox *cbTablePrintSettingsRepeatFixedRows = nullptr, *cbTablePrintSettingsAutoSizeRows = nullptr,
              *cbTablePrintSettingsCenterOnPage = nullptr, *cbTablePrintSettingsPrintGraphics = nullptr,
              *cbTablePrintSettingsAutoSizeColumns = nullptr;
    QComboBox *cbTableGeneralPrintFitToPage = nullptr, *cbTableGeneralPrintBorderStyle = nullptr,
              *cbPrinteSelection = nullptr, *cbTablePrintPageOrientation = nullptr,
              *cbTableGeneralPrintTitlePosition = nullptr, *cbTableGeneralPrintPageNumberPosition = nullptr,
              *cbTableGeneralPrintDatePosition = nullptr, *cbTableGeneralPrintTimePosition = nullptr;
    QDoubleSpinBox *seTablePrintSettingsTopMargin = nullptr, *seTablePrintSettingsLeftMargin = nullptr,
                   *seTablePrintSettingsBottomMargin = nullptr, *seTablePrintSettingsRightMargin = nullptr,
                   *seTablePrintSettingsColumnSpacing = nullptr, *seTablePrintSettingsRowSpacing = nullptr,
                   *seTablePrintSettingsTitleSpacing = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnPrint = nullptr, *btnDefaults = nullptr,
                *btnPrinterSetup = nullptr;
    QToolButton *btnGerman = nullptr, *btnEnglish = nullptr, *btnHelp = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    std::vector<std::pair<QWidget *, QString>> m_captions;   // control, text id ("" for none)
    std::vector<std::pair<QLabel *, QString>> m_labels;      // label, text id with its colon rule
    std::shared_ptr<QPrinter> m_configured;
};

} // namespace ovl
