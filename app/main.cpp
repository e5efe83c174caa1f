// The program: one instance only, the main window with its splash screen while the
// stored state loads, then the window's message loop.
#include "app/frm_ovelmark.h"
#include "app/hint_pause.h"
#include "app/quit_signals.h"
#include "app/single_instance.h"
#include "app/splash.h"
#include "settings/gui/global_routines_gui.h"

#include <QApplication>

int main(int argc, char *argv[])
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
    const auto closeWindow = [&window] { window.close(); };
    // Before the engine loads: it leaves a handler that is already there in place.
    ovl::InstallQuitSignals(closeWindow);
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
    ovl::InstallQuitSignals(closeWindow); // the stored state attached the first databases

    window.show();
    window.IsLoading = false;
    window.repaint();
    splash.finish(&window);
    return app.exec();
}
