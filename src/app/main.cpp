#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavlin V2"));
    QApplication::setOrganizationName(QStringLiteral("Tavlin"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavlin V2"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
