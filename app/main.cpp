#include "app/mainform.h"
#include "app/sessionbus.h"
#include "app/startshow.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    // Until the window is up: the accessibility bridge looks for the session bus while it is built.
    auto bus = std::make_unique<TSessionBusAddress>();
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
    ShowAtStart(*frmMain);
    bus.reset();
    return app.exec();
}
