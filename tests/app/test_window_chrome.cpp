// The main window's smaller fittings: the ribbon's help button, the view
// configuration button, the colours of the three boxes and the hint pause.
#include "app_fixture.h"

#include "app/hint_pause.h"
#include "reports/engine/data_source.h"
#include "reports/engine/layout.h"
#include "reports/engine/report_definition.h"
#include "reports/engine/report_preview.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

// The button is clicked once, then again after switching to English, so `opened` must hold exactly
// two addresses in that order. The expected first one is the German page, the second the English
// one.
TEST(AppWindowChrome, TheRibbonHelpButtonOpensTheOnlineHelpInTheCurrentLanguage)
{
    WindowFixture f;
    QToolButton *help = f.window->btnMainPagerHelp;
    ASSERT_NE(help, nullptr);
    // The button must sit in the pager's top-right corner widget rather than on a page, so it
    // stays visible whichever ribbon tab is selected.
    EXPECT_EQ(help->parentWidget(), f.window->tbpMainPager->cornerWidget(Qt::TopRightCorner));
    help->click();
    f.window->btnEnglish->click();
    help->click();
    EXPECT_EQ(f.opened, (QStringList{"https://www.tenvoric.com/de/produkte/Ovelmark/Ovelmark-online-hilfe",
                                     "https://www.tenvoric.com/en/products/Ovelmark/Ovelmark-online-help"}));
}

TEST(AppWindowChrome, TheViewConfigurationButtonSitsBesideTheViewTitle)
{
    WindowFixture f;
    QToolButton *b = f.window->btnConfigViewMenu;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->parentWidget(), f.window->lblAnalysisViewTitle->parentWidget());
    ASSERT_EQ(b->menu(), f.window->ViewConfigMenu);
    EXPECT_EQ(b->menu()->objectName(), "ViewConfigMenu");
    EXPECT_TRUE(b->menu()->isEmpty());
    // The menu is checked to be empty, and the button is expected to be disabled because of that.
    EXPECT_FALSE(b->isEnabled()) << "an empty menu offers nothing";
    // It carries the log command's caption, in the current language.
    QAction *log = f.window->action(QStringLiteral("acLOGDummy"));
    EXPECT_FALSE(log->text().isEmpty());
    // The caption is compared before and after the language switch, so it must follow the action's
    // translated text rather than keep a copy taken once.
    EXPECT_EQ(b->text(), log->text());
    f.window->btnEnglish->click();
    EXPECT_EQ(b->text(), log->text());
}

TEST(AppWindowChrome, TheThreeBoxesHaveAGreyBorderAndAnOrangeButton)
{
    WindowFixture f;
    // The window is shown so the boxes are painted with the window's styling before grab() renders
    // them.
    f.window->resize(1400, 900);
    f.window->show();
    for (QComboBox *box : {f.window->cbURL, f.window->cbReportTemplate, f.window->cbReportTemplate2}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // A fixed 240 by 28 size makes the sample points predictable: the border at (0, 14) and
        // the button at (236, 3).
        box->resize(240, 28);
        const QImage img = box->grab().toImage();
        ASSERT_FALSE(img.isNull());
        const int mid = img.height() / 2;
        EXPECT_EQ(img.pixelColor(0, mid), QColor(0x43, 0x43, 0x43)) << "the border";
        // The drop-down button's area at the right end, beside its arrow.
        EXPECT_EQ(img.pixelColor(img.width() - 4, 3), QColor(0xFF, 0x72, 0x00)) << "the button";
    }
}

TEST(AppWindowChrome, AWidgetsHintIsShownByTheHintPause)
{
    WindowFixture f;
    HintHidePause pause(10000);
    // Installed on the application, so the pause sees the ToolTip event before the button's own
    // handling does.
    qApp->installEventFilter(&pause);
    QPushButton withHint(QStringLiteral("x"));
    withHint.setToolTip(QStringLiteral("What this button does"));
    withHint.show();
    // The event carries the same local point and its global mapping that a resting mouse would
    // produce.
    QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), withHint.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&withHint, &e);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "What this button does");
    // The tooltip is hidden so the second half starts with none visible.
    QToolTip::hideText();
    // A widget without a hint of its own is left to its own handling.
    QPushButton none(QStringLiteral("y"));
    none.show();
    QHelpEvent e2(QEvent::ToolTip, QPoint(2, 2), none.mapToGlobal(QPoint(2, 2)));
    // The filter is called directly so its return value can be checked: false means it did not
    // take the event.
    EXPECT_FALSE(pause.eventFilter(&none, &e2));
    // Removed so later tests in the same process do not pass through this filter.
    qApp->removeEventFilter(&pause);
}

namespace {

// A data band of 200 generated rows ("row 1", "row 2", ...) in field F0. This is long enough that
// a 400-pixel-high preview can scroll both up and down from 200.
std::shared_ptr<const report::PreparedReport> tallReport()
{
    using namespace ovl::report;
    Report r;
    Band *band = r.addPage()->addBand(BandKind::MasterData);
    band->height = 20;
    band->dataSet = r.addDataSource<CountedDataSource>(QStringLiteral("Rows"), 200, [](int record, const QString &) {
        return QStringLiteral("row %1").arg(record);
    });
    MemoObject *cell = band->addMemo();
    cell->setBounds(0, 0, 300, 18);
    cell->dataField = QStringLiteral("F0");
    return prepare(r);
}

// The page area is the viewport of the preview's scrolling canvas.
QScrollBar *previewBar(report::ReportPreview *p)
{
    return static_cast<QAbstractScrollArea *>(p->pageArea()->parentWidget())->verticalScrollBar();
}

int previewScroll(report::ReportPreview *p) { return previewBar(p)->value(); }

void sendWheel(QWidget *target, int delta, ulong stamp)
{
    // The wheel is sent at the widget's centre with only an angle delta. In Qt, 120 is one notch,
    // and a negative value scrolls down.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    e.setTimestamp(stamp);
    QApplication::sendEvent(target, &e);
}

} // namespace

TEST(AppWindowChrome, AWheelStepAnywhereScrollsBothReportPreviewsAndIsPassedOn)
{
    WindowFixture f;
    f.window->resize(1200, 900);
    f.window->show();
    const auto prepared = tallReport();
    for (report::ReportPreview *p : {f.window->ReportPreview, f.window->URLReportPreview}) {
        p->resize(600, 400);
        p->setReport(prepared);
        p->setZoomMode(report::ZoomMode::PageWidth);
        // The ASSERT also confirms that the bar's range reaches 200, because QScrollBar would
        // otherwise clamp the value.
        previewBar(p)->setValue(200);
        ASSERT_EQ(previewScroll(p), 200);
    }
    // Over the address box: one step down, then two steps up in one event, then half
    // a step twice (a fine wheel), each event with its own time stamp.
    QWidget *elsewhere = f.window->cbURL;
    // Traced from 200: one notch down gives 220, so a notch is 20 pixels. Two notches up gives
    // 180. The first half notch leaves 180, and the second completes a notch, giving 160. Partial
    // deltas are therefore accumulated.
    sendWheel(elsewhere, -120, 1);
    EXPECT_EQ(previewScroll(f.window->ReportPreview), 220);
    EXPECT_EQ(previewScroll(f.window->URLReportPreview), 220);
    sendWheel(elsewhere, 240, 2);
    EXPECT_EQ(previewScroll(f.window->ReportPreview), 180);
    sendWheel(elsewhere, 60, 3);
    EXPECT_EQ(previewScroll(f.window->ReportPreview), 180);
    sendWheel(elsewhere, 60, 4);
    EXPECT_EQ(previewScroll(f.window->ReportPreview), 160);
    EXPECT_EQ(previewScroll(f.window->URLReportPreview), 160);

    // The event is not taken: the control under the mouse still gets it.
    struct Seen : QObject
    {
        int wheels = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // The filter counts wheel events and returns false, so the label still receives them.
            wheels += e->type() == QEvent::Wheel;
            return false;
        }
    } seen;
    QLabel *label = f.window->lblAnalysisViewTitle;
    label->installEventFilter(&seen);
    sendWheel(label, -120, 5);
    EXPECT_EQ(seen.wheels, 1);
    // 160 plus one notch down gives 180: the previews scrolled while the label still saw the
    // event.
    EXPECT_EQ(previewScroll(f.window->ReportPreview), 180);

    // A window of its own (a dialog) leaves the previews alone.
    QWidget other;
    other.resize(100, 100);
    // A separate top-level widget is outside the main window, so the previews stay at 180.
    sendWheel(&other, -120, 6);
    EXPECT_EQ(previewScroll(f.window->ReportPreview), 180);
}

TEST(AppWindowChrome, TheRibbonTabsStartAfterAMarginOf105)
{
    WindowFixture f;
    f.window->resize(1000, 700);
    f.window->show();
    // The window is resized again after show(), and events are processed, so the margin is checked
    // after a relayout and not only at first show.
    f.window->resize(1100, 760);
    QCoreApplication::processEvents();
    QWidget *margin = f.window->tbpMainPager->cornerWidget(Qt::TopLeftCorner);
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(margin->width(), 105);
    // The tab bar must begin at or beyond the 105-pixel corner widget, not underneath it.
    EXPECT_GE(f.window->tbpMainPager->tabBar()->geometry().left(), 105);
}
