#include "app/progress_windows.h"

#include "texts/texts.h"

#include <QCoreApplication>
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
    SetLanguage(ApplicationSettings ? ApplicationSettings->FCurrentLanguageID : lIdGerman);
}

void TfrmLoadDetailDataProgress::btnCancelClick()
{
    FCancelReloading = true;
    btnCancel->setEnabled(false);
    QCoreApplication::processEvents();
}

void TfrmLoadDetailDataProgress::SetLanguage(TLanguageID LanguageID)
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
}

double ProgressCellDelegate::fraction(const QString &cellText)
{
    bool ok = false;
    const double v = cellText.trimmed().toDouble(&ok);
    return ok ? v / 100.0 : 0.0;
}

QString ProgressCellDelegate::caption(const QString &cellText)
{
    return (cellText.isEmpty() ? QStringLiteral("0") : cellText) + QLatin1Char('%');
}

void ProgressCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    if (index.column() != 2) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = index.data().toString();
    const QRect cell = option.rect;
    const int barWidth = int(fraction(text) * cell.width());
    const QRect bar(cell.left(), cell.top(), std::clamp(barWidth, 0, cell.width()), cell.height());
    painter->save();
    painter->fillRect(cell, option.palette.base());
    painter->fillRect(bar, QColor(0xFF, 0x72, 0x00)); // orange
    const QString label =
        option.fontMetrics.elidedText(caption(text), Qt::ElideRight, cell.width());
    // Inside the bar in the highlight text colour, outside it in the window text colour.
    painter->setClipRect(bar);
    painter->setPen(option.palette.color(QPalette::HighlightedText));
    painter->drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, label);
    painter->setClipRect(QRect(bar.right() + 1, cell.top(), cell.right() - bar.right(), cell.height()));
    painter->setPen(option.palette.color(QPalette::WindowText));
    painter->drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, label);
    painter->restore();
}

} // namespace ovl
