// The program: one instance only, the main window with its splash screen while the
// stored state loads, then the window's message loop.
#include "app/frm_ovelmark.h"
#include "app/hint_pause.h"
#include "app/quit_signals.h"
#include "app/single_instance.h"
#include "app/splash.h"
#include "platform/db/engine_shutdown.h"
#include "platform/memory/allocator.h"
#include "settings/gui/global_routines_gui.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Before any thread exists, so that every thread (the engine's too) inherits it.
    ovl::BlockQuitSignals();
    ovl::TuneAllocator();

    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Ovelmark"));
        QApplication::setOrganizationName(QStringLiteral("Tenvoric"));

        // A second start asks the first to come forward and ends before any window exists.
        ovl::SingleInstanceGuard guard(ovl::singleInstanceName());
        if (!guard.tryAcquire())
            return 0;

        ovl::ReadScreenMetrics(nullptr);
        ovl::TfrmOvelmark window;
        // A quit request from now on waits for the end of the start-up.
        ovl::QuitSignals quit(&window, [&window] { return window.CloseWithoutQuestions(); });
        guard.setRaiseHandler([&window] {
            qInfo("ovelmark: raised by a second start");
            if (window.isMinimized())
                window.showNormal();
            window.raise();
            window.activateWindow();
        });
        QApplication::setQuitOnLastWindowClosed(true);
        ovl::SetHintHidePause(app, 10000);

        window.IsLoading = true;
        ovl::StartupSplash splash;
        splash.show();
        QCoreApplication::processEvents();
        window.LoadStoredState([&splash](const QString &line) { splash.addLine(line); });

        window.show();
        window.IsLoading = false;
        window.repaint();
        splash.finish(&window);
        quit.startupDone();
        result = app.exec();
    }
    // Every connection was closed with the window: the engine ends here, in order,
    // rather than from an exit handler while the process comes down.
    ovl::db::shutdownEmbeddedEngine();
    return result;
}
