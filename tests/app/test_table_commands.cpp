// The result table commands of the main window on a stored crawl: export through the
// save dialog off the window's thread with its notice, the pages that write nothing,
// write errors, and the column width commands.
#include "app_fixture.h"
#include "../crawler/result_db_fixture.h"

#include "analysis/analysis_view_ids.h"
#include "views/result_grid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

class TableCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w.window->SetLanguage(lIdEnglish);
        w.window->show();
        w.window->resize(1200, 800);
        w.dialogs->fileNames.push_back(makeStoredCrawl(dir, QStringLiteral("http://www.example.com/"), 300, 300));
        w.window->action(QStringLiteral("acLoadAnalyseDB"))->trigger();
        ASSERT_TRUE(w.window->ShowSelectedAnalysisView(avURLList));
        ASSERT_NE(w.window->ShownGrid(), nullptr);
        ASSERT_EQ(w.window->ShownGrid()->model()->rowCount(), 300);
        w.notifications->calls.clear();
        ApplicationSettings->FntOnExportTable = true;
        ApplicationSettings->FUseNotifications = true;
        ApplicationSettings->FnmInfoPanel = true;
    }
    // Runs an export command and waits for its end.
    bool exportTo(const char *command, const QString &file)
    {
        w.dialogs->saveNames.push_back(file);
        w.window->action(QString::fromLatin1(command))->trigger();
        QElapsedTimer t;
        t.start();
        while (w.window->tableExportRunning() && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !w.window->tableExportRunning();
    }
    int lines(const QString &file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : -1;
    }
    bool notified() const { return w.notifications->calls.join('\n').contains(QStringLiteral("successfully exported")); }

    WindowFixture w;
    QTemporaryDir dir;
};

} // namespace

TEST_F(TableCommands, ExportWritesEveryRowAndTellsTheUser)
{
    const QString file = dir.filePath(QStringLiteral("urls.csv"));
    ASSERT_TRUE(exportTo("acExportToCSV", file));
    EXPECT_EQ(lines(file), 301);
    EXPECT_EQ(w.dialogs->saveTitles.last(), QStringLiteral("Export to CSV format"));
    EXPECT_EQ(w.dialogs->saveFilters.last(), QStringLiteral("CSV format (*.csv)"));
    EXPECT_TRUE(notified()) << w.notifications->calls.join('\n').toStdString();
    EXPECT_TRUE(w.notifications->calls.join('\n').contains(QStringLiteral("urls.csv in the folder ") + dir.path() + '/'));
    EXPECT_TRUE(w.window->action(QStringLiteral("acExportToXLS"))->isEnabled());

    // Without the notice setting the file is written silently.
    w.notifications->calls.clear();
    ApplicationSettings->FntOnExportTable = false;
    const QString xls = dir.filePath(QStringLiteral("urls.xls"));
    ASSERT_TRUE(exportTo("acExportToXLS", xls));
    EXPECT_TRUE(QFile::exists(xls));
    EXPECT_FALSE(notified());
}

TEST_F(TableCommands, CancelledDialogsOtherPagesAndWriteErrorsGiveNoNotice)
{
    // Cancelled save dialog.
    w.window->action(QStringLiteral("acExportToJSON"))->trigger();
    EXPECT_FALSE(w.window->tableExportRunning());
    // The dashboard: the dialog is shown but nothing is written.
    w.window->action(QStringLiteral("acSwitchToDashboard"))->trigger();
    ASSERT_EQ(w.window->ShownGrid(), nullptr);
    const QString onDashboard = dir.filePath(QStringLiteral("dash.csv"));
    ASSERT_TRUE(exportTo("acExportToCSV", onDashboard));
    EXPECT_FALSE(QFile::exists(onDashboard));
    // A folder that does not exist: an error, no notice.
    ASSERT_TRUE(w.window->ShowSelectedAnalysisView(avURLList));
    const size_t tasks = w.dialogs->tasks.size();
    ASSERT_TRUE(exportTo("acExportToPDF", dir.filePath(QStringLiteral("missing/t.pdf"))));
    ASSERT_EQ(w.dialogs->tasks.size(), tasks + 1);
    EXPECT_EQ(w.dialogs->tasks.back().icon, Dialogs::TaskIcon::Error);
    EXPECT_FALSE(notified());
}

TEST_F(TableCommands, ClipboardHoldsTheWholeTable)
{
    w.window->action(QStringLiteral("acCopyTableToClipboard"))->trigger();
    const QStringList rows = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(rows.size(), 301);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("URL\t")));
}

TEST_F(TableCommands, ColumnCommandsFitAndSize)
{
    QTableView *table = w.window->ShownGrid()->table();
    QHeaderView *h = table->horizontalHeader();
    auto sum = [h] {
        int s = 0;
        for (int c = 0; c < h->count(); ++c)
            s += h->sectionSize(c);
        return s;
    };
    w.window->action(QStringLiteral("acFitColumnsToWidth"))->trigger();
    EXPECT_EQ(sum(), table->viewport()->width());
    // Auto size: each column as wide as its contents plus padding, whatever the grid's width.
    w.window->action(QStringLiteral("acAutoSizeColumns"))->trigger();
    const int sized = sum();
    table->resizeColumnToContents(1);
    const int contents = h->sectionSize(1);
    w.window->action(QStringLiteral("acAutoSizeColumns"))->trigger();
    EXPECT_EQ(h->sectionSize(1), contents + 10);
    // Auto fit on narrower contents fills the width.
    if (sized < table->viewport()->width() - w.window->TempWidthCorrection) {
        w.window->action(QStringLiteral("acAutoFitColumns"))->trigger();
        EXPECT_EQ(sum(), table->viewport()->width());
    }
}
