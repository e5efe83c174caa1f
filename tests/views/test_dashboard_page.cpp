// The dashboard and to-do list pages offscreen: labels and charts from a counter
// fixture, the panel layout as the page is resized, the wheel, clicks and double clicks,
// and every target of a row, chart or finding present in the analysis tree.
#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "analysis/analysis_view_ids.h"
#include "crawler/domain_crawler.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "views/analysis_tree.h"
#include "views/dashboard_page.h"
#include "views/todo_page.h"
#include "views/view_dispatcher.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QMouseEvent>
#include <QPieSeries>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace ovl;

namespace {

// Synthesizes one left click at local point (2, 2), which lies inside even small labels, by
// sending a press and then a release straight to the widget, so no event loop has to run. The
// release carries no held buttons, as a real one does.
void click(QWidget *w)
{
    const QPoint at(2, 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// Counter fixture for the dashboard tests: the added total of 1234567 shows the locale's group
// separator (1,234,567 in en-US, 1.234.567 in German), the 4xx count of 3 and internal count of 0
// are both expected in red, and the status value is expected to read "Complete" in English.
CrawlFigures figures()
{
    CrawlFigures f;
    f.FAnalyseURL = QStringLiteral("http://127.0.0.1:8080/");
    f.FAdded = 1234567;
    f.FAnalysed = 1234560;
    f.counters.FHTTP2URLS = 20;
    f.counters.FHTTP4URLS = 3;
    f.counters.FINTERNALURLS = 0;
    f.counters.FANALYSISSTATUS = 2;
    return f;
}

// Each test gets its own TDashboardPage at 1200x800, shown so that geometry and layout are real.
// Texts are English during the test and switched back to German afterwards, so the process-wide
// text set ends each test as German.
struct Page : ::testing::Test
{
    void SetUp() override
    {
        ApplyEnglishTexts();
        page.resize(1200, 800);
        page.show();
    }
    void TearDown() override { ApplyGermanTexts(); }
    // Looks a label up by object name anywhere below the page and yields null if no such child
    // exists, which is why the first test asserts non-null before dereferencing.
    QLabel *label(const char *name) { return page.findChild<QLabel *>(QString::fromLatin1(name)); }
    QWidget *panel(const char *name) { return page.findChild<QWidget *>(QString::fromLatin1(name)); }

    TDashboardPage page;
};

} // namespace

// Before any figures are loaded every value label shows "-" and the pie series is empty. The
// series pointer is taken once here and checked again after filling and clearing, so the same
// series object must be refilled and emptied, not replaced.
TEST_F(Page, EmptyUntilFilledThenShowsTheFiguresAndColours)
{
    ASSERT_NE(label("dbplblHTTP4xx"), nullptr);
    EXPECT_EQ(label("dbplblHTTP4xx")->text(), QStringLiteral("HTTP Statuscode 400-499:"));
    EXPECT_EQ(label("dbplblHTTP4xxText")->text(), QStringLiteral("-"));
    auto *chart = page.findChild<QChartView *>(QStringLiteral("dbpHTTPStatusChart"));
    ASSERT_NE(chart, nullptr);
    // The cast relies on the first series of the status chart being a pie series.
    auto *series = static_cast<QPieSeries *>(chart->chart()->series().at(0));
    EXPECT_EQ(series->count(), 0);

    // The en-US locale makes the added count read 1,234,567 with comma grouping.
    page.CreateDashBoard(figures(), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(label("dbplblURLText")->text(), QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(label("dbplblURLsInDBText")->text(), QStringLiteral("1,234,567 URL's"));
    EXPECT_EQ(label("dbplblURLsInDBText")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(label("dbplblHTTP4xxText")->text(), QStringLiteral("3 URL's"));
    EXPECT_EQ(label("dbplblHTTP4xxText")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(label("dbplblHTTP5xxText")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(label("dbplblInternalURLsText")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(label("dbplblAnalysisStatusText")->text(), QStringLiteral("Complete"));
    // Two slices, 2xx then 4xx, in their swatches' colours.
    ASSERT_EQ(series->count(), 2);
    EXPECT_EQ(series->slices()[0]->value(), 20);
    EXPECT_EQ(series->slices()[0]->color(), QColor(39, 174, 96));
    EXPECT_EQ(series->slices()[1]->color(), QColor(192, 57, 43));
    // The colour swatch panel beside the 4xx row must share the 4xx slice's colour, so legend and
    // chart agree.
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("dbpcpHTTP4xx"))->palette().color(QPalette::Window),
              QColor(192, 57, 43));

    // The language switch re-captions; clearing empties values and charts again.
    ApplyGermanTexts();
    // Same figures with German texts and German locale: captions re-read the German texts and the
    // count regroups with dots.
    page.CreateDashBoard(figures(), QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(label("dbplblURLsInDB")->text(), QStringLiteral("URL's in der Datenbank:"));
    EXPECT_EQ(label("dbplblURLsInDBText")->text(), QStringLiteral("1.234.567 URL's"));
    EXPECT_EQ(label("dbplblAnalysisStatusText")->text(), QStringLiteral("Vollständig"));
    // Clearing puts every value back to "-" in black and empties the pie series again.
    page.ClearDashBoard();
    EXPECT_EQ(label("dbplblURLsInDBText")->text(), QStringLiteral("-"));
    EXPECT_EQ(label("dbplblURLsInDBText")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(series->count(), 0);
}

// For each count c from 1 to 8 the page is sized so the back panel is exactly 8 + c * 333 pixels
// wide. Each panel's geometry must then match DashboardPanelRects(c), compared index by index in
// DashboardPanels() order.
TEST_F(Page, PanelsFollowTheWidthInOneToEightColumns)
{
    const auto &defs = DashboardPanels();
    for (int c = 1; c <= 8; ++c) {
        // The page width that gives c columns: back panel = page less the scroll bar and
        // the back panel's margins.
        const int backWidth = 8 + c * 333;
        // Page width = back panel width + 16 for the back panel's margins + the vertical scroll
        // bar's width + the frame on both sides; for c = 3 that is 1007 + 16 + bar + 2 * frame.
        page.resize(backWidth + 16 + page.verticalScrollBar()->sizeHint().width() + 2 * page.frameWidth(), 700);
        // Lets the resize and the resulting relayout run before the geometry is read.
        QApplication::processEvents();
        ASSERT_EQ(page.DashboardBackPanel->width(), backWidth);
        EXPECT_EQ(page.FDashboardColumnCount, c);
        // The expected height takes no column count, so the back panel keeps one height at every
        // width.
        EXPECT_EQ(page.DashboardBackPanel->height(), DashboardBackPanelHeight());
        const auto rects = DashboardPanelRects(c);
        for (size_t i = 0; i < defs.size(); ++i)
            EXPECT_EQ(panel(defs[i].name.toLatin1().constData())->geometry(), rects[i])
                << c << " " << defs[i].name.toStdString();
    }
    // A few pixels narrower: one column fewer; a few wider again: the same count, and a
    // panel moved by hand stays where it is.
    page.resize(page.width() - 4, 700);
    QApplication::processEvents();
    EXPECT_EQ(page.FDashboardColumnCount, 7);
    page.resize(page.width() + 10, 700);
    QApplication::processEvents();
    EXPECT_EQ(page.FDashboardColumnCount, 8);
    // The next resize leaves the count at 8, and the hand-moved panel keeps its position.
    panel("dbpHTags")->move(1, 1);
    page.resize(page.width() + 3, 700);
    QApplication::processEvents();
    EXPECT_EQ(panel("dbpHTags")->pos(), QPoint(1, 1));
    // Too narrow for a single column: the panels stay.
    page.resize(200, 700);
    QApplication::processEvents();
    EXPECT_EQ(page.FDashboardColumnCount, 8);
}

// In each panel, each value label of kind Row is mapped into the panel's coordinates. It must be
// at least 14 pixels tall, start strictly below the previous row's bottom (the first below the
// 24-pixel caption bar), and end above the panel's height. Other row kinds are skipped.
TEST_F(Page, EveryRowFitsInsideItsPanelWithoutOverlap)
{
    QApplication::processEvents();
    for (const DashboardPanelDef &p : DashboardPanels()) {
        QWidget *box = panel(p.name.toLatin1().constData());
        int previousBottom = 24;   // below the caption bar
        for (const DashboardRowDef &r : p.rows) {
            if (r.kind != DashboardRowDef::Row)
                continue;
            QLabel *value = page.findChild<QLabel *>(r.name + QStringLiteral("Text"));
            const QRect at(value->mapTo(box, QPoint(0, 0)), value->size());
            EXPECT_GE(at.height(), 14) << r.name.toStdString();
            EXPECT_GT(at.top(), previousBottom) << r.name.toStdString();
            EXPECT_LT(at.bottom(), p.height) << r.name.toStdString();
            previousBottom = at.bottom();
        }
    }
}

// With German captions and values, a caption is allowed to be cut only when it could not fit its
// row anyway.
TEST_F(Page, GermanCaptionsShowWholeAndALongValueGivesWay)
{
    ApplyGermanTexts();
    page.CreateDashBoard(figures(), QLocale(QLocale::German, QLocale::Germany));
    QApplication::processEvents();
    for (const DashboardPanelDef &p : DashboardPanels())
        for (const DashboardRowDef &r : p.rows) {
            if (r.kind != DashboardRowDef::Row)
                continue;
            QLabel *caption = page.findChild<QLabel *>(r.name);
            QLabel *value = page.findChild<QLabel *>(r.name + QStringLiteral("Text"));
            // "Domainregistrierung" beside "Kein Registrierungsdatum verfügbar": a caption
            // that fits its row at all is never cut for the value.
            const int need = caption->fontMetrics().horizontalAdvance(caption->text());
            // A caption counts as fitting when its text width plus 40 pixels fits the row's
            // parent; only then must the label be at least as wide as its text.
            if (need + 40 <= caption->parentWidget()->width()) {
                EXPECT_GE(caption->width(), need) << r.name.toStdString() << ": " << caption->text().toStdString();
            }
            // Caption and value never overlap, and the value's tooltip repeats its text, so a
            // value cut short can still be read on hover.
            EXPECT_LE(caption->geometry().right(), value->geometry().left()) << r.name.toStdString();
            EXPECT_EQ(value->toolTip(), value->text()) << r.name.toStdString();
        }
}

TEST_F(Page, TheWheelScrollsTwentyPixelsAStep)
{
    QScrollBar *bar = page.verticalScrollBar();
    // The content must scroll more than 100 pixels at this size, otherwise the expected positions
    // would be clamped.
    ASSERT_GT(bar->maximum(), 100);
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), page.viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page.viewport(), &e);
    };
    // One wheel notch is a delta of 120: two notches down reach 40 and one notch up returns to 20,
    // so each notch moves 20 pixels.
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(bar->value(), 40);
    wheel(120);
    EXPECT_EQ(bar->value(), 20);
    // Loading figures, here with the default locale argument, scrolls the page back to the top.
    page.CreateDashBoard(figures());
    EXPECT_EQ(bar->value(), 0);
}

// For each Row, both caption and value label are clicked. A clickable row must emit viewRequested
// exactly once with its view and show a pointing hand, a non-clickable one emits nothing and keeps
// the arrow. A panel with a chart emits its chart view when the chart's viewport is clicked.
TEST_F(Page, ClickableRowsAndChartsAskForTheirViewsWithAHandCursor)
{
    QSignalSpy spy(&page, &TDashboardPage::viewRequested);
    int rows = 0;
    for (const DashboardPanelDef &p : DashboardPanels()) {
        for (const DashboardRowDef &r : p.rows) {
            if (r.kind != DashboardRowDef::Row)
                continue;
            for (QLabel *l : {page.findChild<QLabel *>(r.name), page.findChild<QLabel *>(r.name + "Text")}) {
                ASSERT_NE(l, nullptr) << r.name.toStdString();
                spy.clear();
                click(l);
                if (r.clickable()) {
                    ASSERT_EQ(spy.size(), 1) << r.name.toStdString();
                    EXPECT_EQ(spy[0][0].toInt(), r.view);
                    EXPECT_EQ(l->cursor().shape(), Qt::PointingHandCursor) << r.name.toStdString();
                } else {
                    EXPECT_TRUE(spy.isEmpty()) << r.name.toStdString();
                    EXPECT_EQ(l->cursor().shape(), Qt::ArrowCursor) << r.name.toStdString();
                }
            }
            // The bool adds 1 per clickable row, so more than 140 clickable rows must exist.
            rows += r.clickable();
        }
        if (p.hasChart()) {
            spy.clear();
            click(page.findChild<QChartView *>(p.chartName)->viewport());
            ASSERT_EQ(spy.size(), 1) << p.chartName.toStdString();
            EXPECT_EQ(spy[0][0].toInt(), p.chartView);
        }
    }
    EXPECT_GT(rows, 140);
    // Every progress row opens the URL list; the META tag chart its own view.
    for (const char *name : {"dbplblURLsInDB", "dbplblURLsAnalysed", "dbplblURLsProcessed", "dbplblURLsFailedToAnalyseText"}) {
        spy.clear();
        click(label(name));
        ASSERT_EQ(spy.size(), 1);
        EXPECT_EQ(spy[0][0].toInt(), avURLList);
    }
    // A view that cannot be opened makes its row inert.
    page.CanOpenView = [](int view) { return view != avHTTPStatusCode400To499; };
    page.ClearDashBoard();
    spy.clear();
    click(label("dbplblHTTP4xxText"));
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(label("dbplblHTTP4xxText")->cursor().shape(), Qt::ArrowCursor);
}

// The catalogue fills a tree with the analysis functions. Each chart view, each clickable row's
// view and each to-do finding with a non-negative view must have a node there, and a negative view
// marks a finding that opens nothing.
TEST(DashboardTargets, EveryTargetHasANodeInTheAnalysisTree)
{
    TAnalysisObject catalogue;
    TAnalysisTreeView tree;
    catalogue.LoadAnalysisFunctions(&tree);
    for (const DashboardPanelDef &p : DashboardPanels()) {
        if (p.hasChart()) {
            EXPECT_NE(tree.findNode(p.chartView), nullptr) << p.chartName.toStdString();
        }
        for (const DashboardRowDef &r : p.rows) {
            if (r.clickable()) {
                EXPECT_NE(tree.findNode(r.view), nullptr) << r.name.toStdString() << " " << r.view;
            }
        }
    }
    for (const ToDoItemDef &d : ToDoItemDefs()) {
        if (d.view >= 0) {
            EXPECT_NE(tree.findNode(d.view), nullptr) << "finding " << d.number << " " << d.view;
        }
    }
}

// Every chart and clickable value is clicked against a crawl built from the designed fixture
// database in a temporary directory. Each click must make the dispatcher's current view the
// target, and no error or information message may appear from the module or the dispatcher.
TEST(DashboardTargets, EveryClickOpensItsViewOnTheDesignedCrawl)
{
    ApplyEnglishTexts();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("designed.db"));
    fixture::buildDesignedCrawl(file);
    TDomainCrawler crawler;
    crawler.FResultDataBaseFileName = file;
    crawler.FSaveExtHTagInfoInDB = true;
    crawler.FSaveExtImageInfoInDB = true;
    TAnalysisDataModule module;
    QStringList errors;
    module.ShowMessage = [&](const QString &m) { errors << m; };
    ViewDispatcher views(&module, &crawler);
    views.ShowError = [&](const QString &m) { errors << m; };
    views.ShowInformation = [&](const QString &m) { errors << m; };
    // The view area is owned here and destroyed at the end of the test; it is shown at a real size
    // while the views open.
    std::unique_ptr<QWidget> area(views.createViewArea());
    area->resize(1200, 800);
    area->show();
    TAnalysisObject catalogue;
    views.LoadTree(catalogue);

    TDashboardPage page;
    // A row is clickable only if the dispatcher's own tree has a node for its view, matching what
    // the dispatcher can open.
    page.CanOpenView = [&](int view) { return views.tvAnalysis->findNode(view) != nullptr; };
    QObject::connect(&page, &TDashboardPage::viewRequested, &views,
                     [&](int view) { views.ShowSelectedAnalysisView(view); });
    page.show();
    int opened = 0;
    for (const DashboardPanelDef &p : DashboardPanels()) {
        std::vector<std::pair<QWidget *, int>> targets;
        if (p.hasChart())
            targets.push_back({page.findChild<QChartView *>(p.chartName)->viewport(), p.chartView});
        for (const DashboardRowDef &r : p.rows)
            if (r.clickable())
                targets.push_back({page.findChild<QLabel *>(r.name + QStringLiteral("Text")), r.view});
        for (const auto &[widget, view] : targets) {
            // Resetting to -1 before each click keeps a view opened by an earlier click from
            // satisfying the check.
            views.CurrentAnalysisView = -1;
            click(widget);
            EXPECT_EQ(views.CurrentAnalysisView, view) << p.name.toStdString() << " " << view;
            ++opened;
        }
    }
    // More than 150 targets must have been opened, and the gathered messages are printed if any
    // arrived.
    EXPECT_GT(opened, 150);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The plain TEST has no TearDown, so German texts are restored here by hand.
    ApplyGermanTexts();
}

// Nine groups get headers G0 to G8; group 2 holds two findings and group 1 one finding whose view
// is -1. The fourth field of an item lands under Qt::UserRole, as the 124 check shows.
TEST(ToDoPage, GroupsAndFindingsWithMarksAndADoubleClickOpensTheView)
{
    ApplyEnglishTexts();
    TToDoListPage page;
    page.resize(900, 600);
    page.show();
    EXPECT_EQ(page.dbpFailuresCaption->text(), QStringLiteral("ToDo list"));
    std::vector<ToDoGroup> groups(9);
    for (int g = 0; g < 9; ++g) {
        groups[g].GroupID = g;
        groups[g].Header = QStringLiteral("G%1").arg(g);
    }
    groups[2].items.push_back({24, QStringLiteral(" 3 URL's with HTTP Statuscode 4XX"), tiError, 7, 2});
    groups[2].items.push_back({27, QStringLiteral(" no feeds"), tiInformation, 124, 2});
    groups[1].items.push_back({4, QStringLiteral(" duplicate"), tiError, -1, 1});
    // Building the list twice must replace its contents: still nine headers and two children in
    // group 2.
    for (int run = 0; run < 2; ++run)
        page.CreateToDoList(groups);
    QTreeWidget *list = page.lvToDoList;
    ASSERT_EQ(list->topLevelItemCount(), 9);
    EXPECT_EQ(list->topLevelItem(8)->text(0), QStringLiteral("G8"));
    QTreeWidgetItem *linking = list->topLevelItem(2);
    ASSERT_EQ(linking->childCount(), 2);
    EXPECT_EQ(linking->child(0)->text(0), QStringLiteral(" 3 URL's with HTTP Statuscode 4XX"));
    EXPECT_EQ(linking->child(1)->data(0, Qt::UserRole).toInt(), 124);
    // The error finding carries an icon, and a group without findings has no children.
    EXPECT_FALSE(linking->child(0)->icon(0).isNull());
    EXPECT_EQ(list->topLevelItem(0)->childCount(), 0);

    QSignalSpy spy(&page, &TToDoListPage::viewRequested);
    // Sends press, release, double-click and release, the order Qt delivers for a real double
    // click; releases carry no held button.
    auto doubleClickAt = [&](QPoint at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &e);
        }
    };
    auto doubleClick = [&](QTreeWidgetItem *item) { doubleClickAt(list->visualItemRect(item).center()); };
    // Double-clicking the first finding in group 2 requests avHTTPStatusCode400To499.
    doubleClick(linking->child(0));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), avHTTPStatusCode400To499);
    // A group header, a finding without a view and empty space do nothing.
    doubleClick(linking);
    doubleClick(list->topLevelItem(1)->child(0));
    // The selection is cleared so that the blank-space double-click is made with no item selected.
    list->clearSelection();
    // Two pixels above the viewport's bottom, below the last row of nine headers and three
    // findings.
    doubleClickAt(QPoint(10, list->viewport()->height() - 2));
    EXPECT_EQ(spy.size(), 1);
    EXPECT_TRUE(linking->isExpanded());
    ApplyGermanTexts();
}
