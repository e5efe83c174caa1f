/*
 * Desktop-side helpers: reading screen metrics into shared globals, opening addresses or programs
 * after an optional connection prompt, keeping a combo box's recent-entry history, and drawing a
 * language flag. OpenURL and OpenURLWithParams share one OK/Cancel prompt, and neither runs a
 * shell. The prompt's texts come from GlobalText in the current interface language, so they are
 * empty until the text table has installed its look-up.
 */
#include "settings/gui/global_routines_gui.h"

#include "settings/global_routines.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <QWidget>

namespace ovl {

int ScreenWidth = 0, ScreenHeight = 0, ScreenColorDepth = 0;

void ReadScreenMetrics(QWidget *Window)
{
    QScreen *screen = Window ? Window->screen() : QGuiApplication::primaryScreen();
    // With no screen available the three globals keep their previous values, which are 0 before
    // any successful call.
    if (!screen)
        return;
    ScreenWidth = screen->geometry().width();
    ScreenHeight = screen->geometry().height();
    ScreenColorDepth = screen->depth();
}

namespace {

bool askConnection()
{
    const TLanguageID lang = CurrentLanguage();
    return QMessageBox::information(QApplication::activeWindow(), GlobalText("txtEstablishInternetConnection", lang),
                                    GlobalText("txtPleaseMakeSureThatTheConnectionToYourInt", lang),
                                    QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

} // namespace

void OpenURL(const QString &Target, bool AskFirst)
{
    if (AskFirst && !askConnection())
        return;
    // A plain path is a local file; anything with a scheme is handed over as it is.
    const QUrl url = QUrl::fromUserInput(Target, QString(), QUrl::AssumeLocalFile);
    QDesktopServices::openUrl(url);
}

void OpenURLWithParams(const QString &Target, const QString &Parameters, bool AskFirst)
{
    if (AskFirst && !askConnection())
        return;
    // splitCommand honours quotes, so a quoted program path with blanks stays one item; an empty
    // or blank Target yields no items and starts nothing.
    QStringList args = QProcess::splitCommand(Target);
    if (args.isEmpty())
        return;
    const QString program = args.takeFirst();
    // Parameters is passed as one single argument even when it contains blanks.
    if (!Parameters.isEmpty())
        args << Parameters;
    QProcess::startDetached(program, args);
}

void AddComboHistory(QComboBox *Combo, int MaxCount)
{
    if (!Combo)
        return;
    const QString text = Combo->currentText();
    if (text.isEmpty())
        return;
    // Qt::MatchFixedString matches the whole text ignoring case: typing "FOO" over items "Foo",
    // "bar" moves the existing "Foo" to the top and keeps its spelling.
    const int i = Combo->findText(text, Qt::MatchFixedString);   // without regard to case
    // Moving an item keeps the count unchanged, so MaxCount needs no trimming on this path.
    if (i >= 0) {
        const QString item = Combo->itemText(i);
        Combo->removeItem(i);
        Combo->insertItem(0, item);
        Combo->setCurrentIndex(0);
        return;
    }
    Combo->insertItem(0, text);
    Combo->setCurrentIndex(0);
    if (MaxCount >= 0)
        while (Combo->count() > MaxCount)
            Combo->removeItem(Combo->count() - 1);
}

QPixmap LanguageFlag(TLanguageID language, int height)
{
    const int h = height, w = height * 3 / 2;
    QPixmap pm(w, h);
    QPainter p(&pm);
    // Stripes are painted back to front. Example: height 16 gives a 24×16 pixmap; the bands end at
    // (2*16+2)/3 = 11 and (16+2)/3 = 6, so black covers rows 0–5, red rows 6–10 and gold rows
    // 11–15.
    if (language == lIdGerman) {
        p.fillRect(0, 0, w, h, QColor(0xFF, 0xCE, 0x00));
        p.fillRect(0, 0, w, (2 * h + 2) / 3, QColor(0xDD, 0x00, 0x00));
        p.fillRect(0, 0, w, (h + 2) / 3, Qt::black);
    } else {
        // Every language other than German gets this design: white diagonals h/5 wide, a white
        // cross h/4 wide, then a red cross half that width over it.
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(pm.rect(), QColor(0x01, 0x21, 0x69));
        const qreal cross = h / 4.0;
        p.setPen(QPen(Qt::white, h / 5.0));
        p.drawLine(QPointF(0, 0), QPointF(w, h));
        p.drawLine(QPointF(0, h), QPointF(w, 0));
        p.setPen(QPen(Qt::white, cross));
        p.drawLine(QPointF(0, h / 2.0), QPointF(w, h / 2.0));
        p.drawLine(QPointF(w / 2.0, 0), QPointF(w / 2.0, h));
        p.setPen(QPen(QColor(0xC8, 0x10, 0x2E), cross / 2));
        p.drawLine(QPointF(0, h / 2.0), QPointF(w, h / 2.0));
        p.drawLine(QPointF(w / 2.0, 0), QPointF(w / 2.0, h));
    }
    return pm;
}

} // namespace ovl
