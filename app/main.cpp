#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("cuewright");
    QMainWindow window;
    window.setWindowTitle("Cuewright");
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
