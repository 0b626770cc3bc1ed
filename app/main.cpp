#include "app/mainform.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cuewright"));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    TfrmMain* frmMain = new TfrmMain(arguments);
    if (!frmMain->Started()) {
        delete frmMain;
        return 1;
    }
    frmMain->setAttribute(Qt::WA_DeleteOnClose);
    frmMain->EnableStartupWindows();
    frmMain->show();
    // Without a window manager (a bare X server, a kiosk) nothing else gives the window the
    // keyboard, and its shortcuts would not answer until it is clicked.
    frmMain->activateWindow();
    return app.exec();
}
