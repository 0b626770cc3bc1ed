#pragma once

#include <QByteArray>
#include <QString>

// With no session bus anywhere and no dbus-launch to start one, the first D-Bus connection (the
// accessibility bridge's, made while the window is built) would still fork the process to run a
// dbus-launch that is not there, which costs the start-up tens of milliseconds. While it lives this
// names the bus's standard address, where the connection fails at once as it would have anyway.
class TSessionBusAddress
{
public:
    TSessionBusAddress();
    ~TSessionBusAddress();
    TSessionBusAddress(const TSessionBusAddress&) = delete;
    TSessionBusAddress& operator=(const TSessionBusAddress&) = delete;

    // The address to name given the environment, or empty where libdbus finds a bus (or can start
    // one) by itself: an address already named, a bus at the runtime folder's socket, a dbus-launch.
    static QByteArray AddressToName(const QByteArray& named, const QString& runtimeFolder, const QString& searchPath,
                                    uint userId);

private:
    bool FNamed = false;
};
