#pragma once
// The busy window shown while long work runs, the progress window with a cancel
// button, and the drawing of the crawl progress grid's percent column.
#include "settings/app_settings.h"

#include <QDialog>
#include <QStyledItemDelegate>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ovl {

// A small window with a label and a running marquee; no texts of its own.
class TfrmAnalysisProgress : public QDialog
{
public:
    explicit TfrmAnalysisProgress(QWidget *parent = nullptr);
    QLabel *lblProgress = nullptr;
    QProgressBar *AdvSmoothWin8Marquee1 = nullptr;
};

// A progress bar, a label and a cancel flag that the work polls between its steps.
class TfrmLoadDetailDataProgress : public QDialog
{
public:
    explicit TfrmLoadDetailDataProgress(QWidget *parent = nullptr);
    void SetLanguage(TLanguageID LanguageID);

    QProgressBar *pbProgress = nullptr;
    QLabel *lblProgress = nullptr;
    QPushButton *btnCancel = nullptr, *btnGerman = nullptr, *btnEnglish = nullptr, *btnHelp = nullptr;
    bool FCancelReloading = false;

private:
    void btnCancelClick();
};

// The window of the re-analysis' rebuild: a headline, the current table's bar and
// row text, the bar of all tables and the table's name; Cancel and the language
// buttons below. No border or caption bar, on top of the other windows.
class TfrmLoadDatabaseProgress : public QDialog
{
public:
    explicit TfrmLoadDatabaseProgress(QWidget *parent = nullptr);
    void SetLanguage(TLanguageID LanguageID);
    // Puts the window over the centre of another (the main window).
    void CentreOver(const QWidget *other);

    QLabel *lblRenealysePreparationProgress = nullptr;
    QProgressBar *pbProcess = nullptr;
    QLabel *lblProgress = nullptr;
    QProgressBar *pbOverallProgress = nullptr;
    QLabel *lblStep = nullptr;
    QPushButton *btnCancel = nullptr, *btnGerman = nullptr, *btnEnglish = nullptr, *btnHelp = nullptr;
    bool FCancelReloading = false;

private:
    void btnCancelClick();
};

// Column 2 of the progress grid: the cell's percent as an orange bar with the
// percent centred on it.
class ProgressCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The bar's share of the cell for the cell's text (0 when it is not a number).
    static double fraction(const QString &cellText);
    // "45%"; an empty cell gives "0%".
    static QString caption(const QString &cellText);
};

} // namespace ovl
