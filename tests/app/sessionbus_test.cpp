/*
 * Tests TSessionBusAddress, which decides whether to name a session bus address before libdbus
 * makes its first connection. The first test calls the static AddressToName against a temporary
 * runtime folder, a second folder holding a listening bus socket, and search paths with and
 * without an executable dbus-launch script that only exits with failure. It checks which cases get
 * an address and which are left to libdbus. The second test constructs the object in a controlled
 * process environment. It checks that DBUS_SESSION_BUS_ADDRESS is set only while the object lives,
 * and that an address the user already set is kept.
 */
#include <gtest/gtest.h>

#include "app/sessionbus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening socket at PATH, as a session bus's is.
int ListenAt(const QString& path)
{
    // Any failure in socket, bind or listen returns -1, which callers assert against. Because
    // address is zero-filled and at most sizeof sun_path - 1 bytes are copied, the last byte of
    // sun_path always stays zero and the name stays terminated.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof address.sun_path - 1));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
        return -1;
    return fd;
}

}  // namespace

// The address is named only where libdbus could neither find a bus nor start one: then its first
// connection would fork for a dbus-launch that is not there.
TEST(SessionBusAddress, NamedOnlyWhereNoBusCanBeFound)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString runtime = work.filePath(QStringLiteral("runtime"));
    const QString busRuntime = work.filePath(QStringLiteral("busruntime"));
    const QString noLaunch = work.filePath(QStringLiteral("bin"));
    const QString withLaunch = work.filePath(QStringLiteral("launchbin"));
    for (const QString& folder : {runtime, busRuntime, noLaunch, withLaunch})
        ASSERT_TRUE(QDir().mkpath(folder));
    // Only busRuntime gets a listening socket named bus. The runtime folder stays empty, so the
    // first two no-address cases differ only in that socket.
    const int bus = ListenAt(busRuntime + QStringLiteral("/bus"));
    ASSERT_GE(bus, 0);
    // The script's presence on the search path is what the third case depends on, not what it
    // does; it only exits 1. The owner-execute bit is set so it counts as a program.
    QFile launcher(withLaunch + QStringLiteral("/dbus-launch"));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.write("#!/bin/sh\nexit 1\n");
    launcher.close();
    launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A dbus-launch installed on the machine lies outside the search paths given here. Where it
    // exists, the cases with no bus and no launcher expect no address.
    const bool systemLaunch = QFileInfo::exists(QStringLiteral("/usr/bin/dbus-launch"));

    struct TCase {
        const char* Name;
        QByteArray Named;
        QString Runtime;
        QString Path;
        QByteArray Expected;  // empty: left to libdbus
    } cases[] = {
        {"an address already named", "unix:path=/run/elsewhere", runtime, noLaunch, {}},
        {"a bus at the runtime folder's socket", {}, busRuntime, noLaunch, {}},
        {"a dbus-launch on the search path", {}, runtime, noLaunch + u':' + withLaunch, {}},
        {"no bus, no dbus-launch", {}, runtime, noLaunch,
         systemLaunch ? QByteArray() : "unix:path=" + QFile::encodeName(runtime) + "/bus"},
        {"no runtime folder: the user's standard one", {}, QString(), noLaunch,
         systemLaunch || QFileInfo::exists(QStringLiteral("/run/user/4242/bus")) ? QByteArray() : QByteArray("unix:path=/run/user/4242/bus")},
    };
    // Every case passes uid 4242. In the last case the runtime folder is empty, so the expected
    // address becomes /run/user/4242/bus, built from that uid; a machine that already has that
    // socket expects nothing.
    for (const TCase& c : cases)
        EXPECT_EQ(TSessionBusAddress::AddressToName(c.Named, c.Runtime, c.Path, 4242), c.Expected) << c.Name;
    ::close(bus);
}

// Named only for the start: the programs the editor runs later get the environment it was given.
TEST(SessionBusAddress, EnvironmentComesBackAfterTheStart)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QByteArray oldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // qgetenv gives an empty array both for an unset variable and for one set to empty, so this
    // flag is what lets the end of the test tell them apart.
    const bool hadAddress = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldPath = qgetenv("PATH");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Both variables point at the empty temporary folder, so neither a bus socket nor a
    // dbus-launch can be found through them.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work.path()));
    qputenv("PATH", QFile::encodeName(work.path()));
    {
        const TSessionBusAddress bus;
        // With a system dbus-launch no address is named, so the value is only checked without one.
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/dbus-launch"))) {
            EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + QFile::encodeName(work.path()) + "/bus");
        }
    }
    // Leaving the scope destroyed the object, which took the variable back to unset.
    EXPECT_FALSE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
    // An address the user named is never touched.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/elsewhere");
    {
        const TSessionBusAddress bus;
        EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/elsewhere");
    }
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/elsewhere");
    // Restoring through hadAddress keeps an originally unset variable unset rather than leaving it
    // set to empty.
    if (hadAddress)
        qputenv("DBUS_SESSION_BUS_ADDRESS", oldAddress);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    qputenv("PATH", oldPath);
}
