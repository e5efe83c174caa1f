// Loaded into the real program (LD_PRELOAD) by the process tests, to use it as a user
// would without a display. With OVL_DRIVE_OPEN it opens that stored crawl through the
// open command and its file dialog, clicks the analysis tree's nodes until a result
// grid shows rows, and then writes "ovl-driver: grid shown" to standard error. With
// OVL_DRIVE_WATCH it only writes "ovl-driver: modal shown" once a modal window (a
// message box) is open, and leaves it open. A line "close" on standard input closes the
// main window as its close box does.
//
// It knows the program only by the names of its objects, so it links nothing of ours.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <unistd.h>

namespace {

enum class Step { WaitForWindow, WaitForCrawl, ClickNodes, Done };

struct Driver
{
    QString file = QString::fromLocal8Bit(qgetenv("OVL_DRIVE_OPEN"));
    bool watchOnly = file.isEmpty();
    Step step = Step::WaitForWindow;
    int node = 0;
    int ticks = 0;
    int fileDialogTicks = 0;
    QByteArray input;

    static QMainWindow *window()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmOvelmark"))
                return qobject_cast<QMainWindow *>(w);
        return nullptr;
    }

    static void say(const char *text)
    {
        std::fprintf(stderr, "ovl-driver: %s\n", text);
        std::fflush(stderr);
    }

    static bool gridShowsRows(QMainWindow *w)
    {
        for (const char *name : {"AV1DBGrid", "AV2DBGrid"}) {
            auto *grid = w->findChild<QWidget *>(QLatin1String(name));
            if (!grid || !grid->isVisible())
                continue;
            for (const QTableView *table : grid->findChildren<QTableView *>())
                if (table->isVisible() && table->model() && table->model()->rowCount() > 0)
                    return true;
        }
        return false;
    }

    void tick()
    {
        if (watchOnly) {
            if (step != Step::Done && QApplication::activeModalWidget()) {
                step = Step::Done;
                say("modal shown");
            }
            return;
        }
        QMainWindow *w = window();
        if (!w || step == Step::Done)
            return;
        // The file dialog of the open command gets the stored crawl; any other
        // question on the way is answered with its default.
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                // Typed as a user would type it: the folder's listing comes later and
                // may be slow, the typed name is taken as it is.
                if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(file);
                else
                    dialog->selectFile(file);
                if (++fileDialogTicks % 40 == 0)
                    std::fprintf(stderr, "ovl-driver: the file dialog is still open: %s in %s\n",
                                 qPrintable(dialog->selectedFiles().join(QLatin1Char(','))),
                                 qPrintable(dialog->directory().absolutePath()));
                static_cast<QDialog *>(dialog)->accept();   // QFileDialog::accept through the public base
            } else if (auto *other = qobject_cast<QDialog *>(modal)) {
                other->reject();
            }
            return;
        }
        switch (step) {
        case Step::WaitForWindow:
            if (!w->isVisible())
                return;
            if (QAction *open = w->findChild<QAction *>(QStringLiteral("acLoadAnalyseDB")); open && open->isEnabled()) {
                step = Step::WaitForCrawl;
                QTimer::singleShot(0, open, &QAction::trigger);
            }
            return;
        case Step::WaitForCrawl:
            if (w->windowTitle().contains(QFileInfo(file).fileName()))
                step = Step::ClickNodes;
            return;
        case Step::ClickNodes: {
            if (gridShowsRows(w)) {
                step = Step::Done;
                say("grid shown");
                return;
            }
            // One node a second, in tree order, until one shows a grid with rows.
            auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("tvAnalysis"));
            if (!tree || ticks++ % 20 != 0)
                return;
            QTreeWidgetItemIterator it(tree);
            for (int i = 0; i < node && *it; ++i)
                ++it;
            QTreeWidgetItem *item = *it;
            if (!item)
                return;
            ++node;
            tree->setCurrentItem(item);
            emit tree->itemClicked(item, 0);
            return;
        }
        case Step::Done:
            return;
        }
    }

    void readInput()
    {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            return;
        input.append(buffer, n);
        if (input.contains("close\n")) {
            input.clear();
            if (QMainWindow *w = window())
                w->close();
        }
    }
};

void startDriver()
{
    if (qEnvironmentVariableIsEmpty("OVL_DRIVE_OPEN") && qEnvironmentVariableIsEmpty("OVL_DRIVE_WATCH"))
        return;
    auto *driver = new Driver;
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [driver] { driver->tick(); });
    timer->start(50);
    auto *stdinNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(stdinNotifier, &QSocketNotifier::activated, stdinNotifier, [driver] { driver->readInput(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
