#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovelmark"));
    QApplication::setOrganizationName(QStringLiteral("Tenvoric"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ovelmark"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
