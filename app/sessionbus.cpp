#include "app/sessionbus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

const char* const AddressVariable = "DBUS_SESSION_BUS_ADDRESS";

}  // namespace

QByteArray TSessionBusAddress::AddressToName(const QByteArray& named, const QString& runtimeFolder, const QString& searchPath,
                                             uint userId)
{
    if (!named.isEmpty())
        return {};
    const QString folder = runtimeFolder.isEmpty() ? QStringLiteral("/run/user/%1").arg(userId) : runtimeFolder;
    const QString socket = folder + QStringLiteral("/bus");
    if (QFileInfo::exists(socket))
        return {};
    // libdbus runs dbus-launch from its own folder first, then from the search path.
    QStringList folders = searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders.prepend(QStringLiteral("/usr/bin"));
    if (!QStandardPaths::findExecutable(QStringLiteral("dbus-launch"), folders).isEmpty())
        return {};
    return "unix:path=" + QFile::encodeName(socket);
}

TSessionBusAddress::TSessionBusAddress()
{
    const QByteArray address = AddressToName(qgetenv(AddressVariable), qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                             qEnvironmentVariable("PATH"), static_cast<uint>(getuid()));
    if (address.isEmpty())
        return;
    FNamed = qputenv(AddressVariable, address);
}

TSessionBusAddress::~TSessionBusAddress()
{
    // The programs started later (a browser, ffmpeg) see the environment the program was given.
    if (FNamed)
        qunsetenv(AddressVariable);
}
