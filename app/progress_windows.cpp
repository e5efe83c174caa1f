/*
 * Builds the program's three progress dialogs and the grid delegate that draws a percentage as a
 * bar. The analysis dialog is a frameless endless marquee under a label. Each of the two load
 * dialogs has a cancel button that only sets FCancelReloading. They also have language buttons
 * whose SetLanguage writes the choice into the shared application settings and reapplies the
 * texts. ProgressCellDelegate draws column 2 as an orange bar, with its caption drawn in two
 * clipped passes.
 */
#include "app/progress_windows.h"

#include "settings/gui/global_routines_gui.h"
#include "texts/texts.h"

#include <QCoreApplication>
#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

TfrmAnalysisProgress::TfrmAnalysisProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAnalysisProgress"));
    auto *layout = new QVBoxLayout(this);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setWordWrap(true);
    AdvSmoothWin8Marquee1 = new QProgressBar(this);
    AdvSmoothWin8Marquee1->setRange(0, 0); // an endless marquee
    AdvSmoothWin8Marquee1->setTextVisible(false);
    layout->addWidget(lblProgress);
    layout->addWidget(AdvSmoothWin8Marquee1);
    setMinimumWidth(420);
}

TfrmLoadDetailDataProgress::TfrmLoadDetailDataProgress(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLoadDetailDataProgress"));
    auto *layout = new QVBoxLayout(this);
    lblProgress = new QLabel(this);
    pbProgress = new QProgressBar(this);
    pbProgress->setRange(0, 100);
    layout->addWidget(lblProgress);
    layout->addWidget(pbProgress);
    auto *buttons = new QHBoxLayout;
    btnGerman = new QPushButton(QStringLiteral("DE"), this);
    btnEnglish = new QPushButton(QStringLiteral("EN"), this);
    btnGerman->setCheckable(true);
    btnEnglish->setCheckable(true);
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnCancel = new QPushButton(this);
    buttons->addWidget(btnGerman);
    buttons->addWidget(btnEnglish);
    buttons->addStretch(1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnGerman, &QPushButton::clicked, this, [this] { SetLanguage(lIdGerman); });
    connect(btnEnglish, &QPushButton::clicked, this, [this] { SetLanguage(lIdEnglish); });
    // SetLanguage runs last because it sets the button states and captions; with no settings
    // object German is used.
    SetLanguage(ApplicationSettings ? ApplicationSettings->FCurrentLanguageID : lIdGerman);
}

void TfrmLoadDetailDataProgress::btnCancelClick()
{
    // Cancel only sets the flag and disables the button so it cannot be pressed twice;
    // processEvents lets the disabled state paint at once.
    FCancelReloading = true;
    btnCancel->setEnabled(false);
    QCoreApplication::processEvents();
}

void TfrmLoadDetailDataProgress::SetLanguage(TLanguageID LanguageID)
{
    // The choice is written to the shared settings, so it stays the current language for the rest
    // of the program.
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = LanguageID;
    btnGerman->setChecked(LanguageID == lIdGerman);
    btnEnglish->setChecked(LanguageID == lIdEnglish);
    // An id other than German or English changes no texts and checks neither button, but the
    // cancel caption is still refreshed.
    if (LanguageID == lIdGerman)
        ApplyGermanTexts();
    else if (LanguageID == lIdEnglish)
        ApplyEnglishTexts();
    btnCancel->setText(txtCancel());
}

TfrmLoadDatabaseProgress::TfrmLoadDatabaseProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmLoadDatabaseProgress"));
    auto *outer = new QVBoxLayout(this);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlProgress"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(panel);
    lblRenealysePreparationProgress = new QLabel(panel);
    lblRenealysePreparationProgress->setObjectName(QStringLiteral("lblRenealysePreparationProgress"));
    lblRenealysePreparationProgress->setWordWrap(true);
    QFont headline = lblRenealysePreparationProgress->font();
    // The headline is drawn at 1.6 times the dialog's font size, so 9 pt becomes 14.4 pt.
    headline.setPointSizeF(headline.pointSizeF() * 1.6);
    lblRenealysePreparationProgress->setFont(headline);
    lblRenealysePreparationProgress->setStyleSheet(QStringLiteral("color: #FF7200;"));
    pbProcess = new QProgressBar(panel);
    pbProcess->setObjectName(QStringLiteral("pbProcess"));
    lblProgress = new QLabel(panel);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    pbOverallProgress = new QProgressBar(panel);
    pbOverallProgress->setObjectName(QStringLiteral("pbOverallProgress"));
    lblStep = new QLabel(panel);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    for (QWidget *w : std::initializer_list<QWidget *>{lblRenealysePreparationProgress, pbProcess, lblProgress,
                                                        pbOverallProgress, lblStep})
        layout->addWidget(w);
    outer->addWidget(panel);

    auto *buttons = new QHBoxLayout;
    btnGerman = new QPushButton(this);
    btnEnglish = new QPushButton(this);
    btnGerman->setObjectName(QStringLiteral("btnGerman"));
    btnEnglish->setObjectName(QStringLiteral("btnEnglish"));
    btnGerman->setIcon(QIcon(LanguageFlag(lIdGerman)));
    btnEnglish->setIcon(QIcon(LanguageFlag(lIdEnglish)));
    for (QPushButton *b : {btnGerman, btnEnglish}) {
        b->setCheckable(true);
        // autoDefault is off on the language and help buttons and cancel is the default, so Enter
        // presses cancel.
        b->setAutoDefault(false);
    }
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setAutoDefault(false);
    btnHelp->hide();
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setDefault(true);
    buttons->addWidget(btnGerman);
    buttons->addWidget(btnEnglish);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
    setMinimumWidth(480);

    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnGerman, &QPushButton::clicked, this, [this] { SetLanguage(lIdGerman); });
    connect(btnEnglish, &QPushButton::clicked, this, [this] { SetLanguage(lIdEnglish); });
    // FormCreate
    lblProgress->clear();
    // FCancelReloading starts false, and only btnCancelClick sets it.
    FCancelReloading = false;
}

void TfrmLoadDatabaseProgress::CentreOver(const QWidget *other)
{
    // adjustSize runs first so rect() has the final size. A 480 by 200 dialog has its rect centre
    // at (239, 99), so over a window centred at (800, 450) it moves to (561, 351).
    adjustSize();
    if (other)
        move(other->frameGeometry().center() - rect().center());
}

void TfrmLoadDatabaseProgress::btnCancelClick()
{
    FCancelReloading = true;
    btnCancel->setEnabled(false);
    QCoreApplication::processEvents();
}

void TfrmLoadDatabaseProgress::SetLanguage(TLanguageID LanguageID)
{
    if (ApplicationSettings)
        ApplicationSettings->FCurrentLanguageID = LanguageID;
    btnGerman->setChecked(LanguageID == lIdGerman);
    btnEnglish->setChecked(LanguageID == lIdEnglish);
    if (LanguageID == lIdGerman)
        ApplyGermanTexts();
    else if (LanguageID == lIdEnglish)
        ApplyEnglishTexts();
    btnCancel->setText(txtCancel());
    // The headline text is taken from the text table after the language's texts have been applied.
    lblRenealysePreparationProgress->setText(texts::text(TextId::txtPreparingForReanalysis));
}

double ProgressCellDelegate::fraction(const QString &cellText)
{
    bool ok = false;
    const double v = cellText.trimmed().toDouble(&ok);
    // The cell text is a percentage: "37.5" gives 0.375, and text that is no number, an empty cell
    // included, gives 0.
    return ok ? v / 100.0 : 0.0;
}

QString ProgressCellDelegate::caption(const QString &cellText)
{
    // An empty cell reads "0%"; any other text is kept as it stands, with a percent sign added.
    return (cellText.isEmpty() ? QStringLiteral("0") : cellText) + QLatin1Char('%');
}

void ProgressCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // Only column 2 holds a progress value; every other column uses the default drawing.
    if (index.column() != 2) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = index.data().toString();
    const QRect cell = option.rect;
    // A 200-pixel cell holding "37.5" gives a 75-pixel bar; values below 0 or above 100 are
    // clamped to the cell.
    const int barWidth = int(fraction(text) * cell.width());
    const QRect bar(cell.left(), cell.top(), std::clamp(barWidth, 0, cell.width()), cell.height());
    painter->save();
    painter->fillRect(cell, option.palette.base());
    painter->fillRect(bar, QColor(0xFF, 0x72, 0x00)); // orange
    const QString label =
        option.fontMetrics.elidedText(caption(text), Qt::ElideRight, cell.width());
    // Inside the bar dark on the orange (white on it cannot be read), outside it in
    // the window text colour.
    painter->setClipRect(bar);
    painter->setPen(QColor(0x20, 0x20, 0x20));
    painter->drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, label);
    // The second clip starts one pixel right of the bar. For an empty bar, right() is left minus
    // one, so this clip covers the whole cell.
    painter->setClipRect(QRect(bar.right() + 1, cell.top(), cell.right() - bar.right(), cell.height()));
    painter->setPen(option.palette.color(QPalette::WindowText));
    painter->drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, label);
    painter->restore();
}

} // namespace ovl
