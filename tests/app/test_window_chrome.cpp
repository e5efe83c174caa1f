// The main window's smaller fittings: the ribbon's help button, the view
// configuration button, the colours of the three boxes and the hint pause.
#include "app_fixture.h"

#include "app/hint_pause.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

TEST(AppWindowChrome, TheRibbonHelpButtonOpensTheOnlineHelpInTheCurrentLanguage)
{
    WindowFixture f;
    QToolButton *help = f.window->btnMainPagerHelp;
    ASSERT_NE(help, nullptr);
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
    EXPECT_FALSE(b->isEnabled()) << "an empty menu offers nothing";
    // It carries the log command's caption, in the current language.
    QAction *log = f.window->action(QStringLiteral("acLOGDummy"));
    EXPECT_FALSE(log->text().isEmpty());
    EXPECT_EQ(b->text(), log->text());
    f.window->btnEnglish->click();
    EXPECT_EQ(b->text(), log->text());
}

TEST(AppWindowChrome, TheThreeBoxesHaveAGreyBorderAndAnOrangeButton)
{
    WindowFixture f;
    f.window->resize(1400, 900);
    f.window->show();
    for (QComboBox *box : {f.window->cbURL, f.window->cbReportTemplate, f.window->cbReportTemplate2}) {
        SCOPED_TRACE(box->objectName().toStdString());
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
    qApp->installEventFilter(&pause);
    QPushButton withHint(QStringLiteral("x"));
    withHint.setToolTip(QStringLiteral("What this button does"));
    withHint.show();
    QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), withHint.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&withHint, &e);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "What this button does");
    QToolTip::hideText();
    // A widget without a hint of its own is left to its own handling.
    QPushButton none(QStringLiteral("y"));
    none.show();
    QHelpEvent e2(QEvent::ToolTip, QPoint(2, 2), none.mapToGlobal(QPoint(2, 2)));
    EXPECT_FALSE(pause.eventFilter(&none, &e2));
    qApp->removeEventFilter(&pause);
}
