#pragma once
#include <QByteArray>
#include <QString>

// Limits and the probe address of the internet helpers. The program copies its settings here;
// tests point the probe at 127.0.0.1.
struct TInternetSettings {
    QString ProbeHost = QStringLiteral("api.microsofttranslator.com");
    quint16 ProbePort = 80;
    int ProbeTimeoutMs = 2000;
    int TransferTimeoutMs = 30000; // between two bytes
    int DeadlineMs = 120000;       // the whole request, however the bytes come
    qint64 MaxBodyBytes = 50 * 1024 * 1024;
};

TInternetSettings& InternetSettings();

// Opens the address with the desktop's default handler; the address is one argument, no shell.
void OpenURL(const QString& address);

// True when a TCP connection to the probe host opens within the probe time-out.
bool IsInternetAlive();

// HTTP GET; the body decoded by the response's character set (UTF-8 when it names none).
// Empty on any failure: no connection, time-out, a status other than 2xx (redirects are not
// followed), a broken transfer or a body over the size cap.
QString GetURLAsString(const QString& address);

// HTTP GET into memory, with the same rules; empty on any failure.
QByteArray DownloadFileToStream(const QString& address);
