// The local collaboration stub as a program, for trying two running instances by hand:
//   collab_stub_server PORT NICK:KEY [NICK:KEY ...]
// It listens on 127.0.0.1 only and logs each operation it answers.
#include "../collabstub.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: collab_stub_server PORT NICK:KEY [NICK:KEY ...]\n";
        return 2;
    }
    TCollabStub stub(static_cast<quint16>(args[1].toUShort()));
    if (!stub.Listening()) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << args[1] << "\n";
        return 1;
    }
    for (int i = 2; i < args.size(); ++i)
        stub.AddUser(args[i].section(QLatin1Char(':'), 0, 0), args[i].section(QLatin1Char(':'), 1));
    stub.Intercept = [](const QString& op, const QByteArray&) {
        QTextStream(stdout) << op << Qt::endl;
        return std::optional<TStubReply>();
    };
    QTextStream(stdout) << "listening at " << stub.Address() << " namespace " << TCollabStub::NameSpace() << Qt::endl;
    return app.exec();
}
