#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The bytes a text file written in the code page would hold, byte-order mark included
// (0 = UTF-8). Empty when the code page has no converter here.
QByteArray GetBytesWithChosenEncoding(const QString& text, int codePage = 0);

// MD5 as 32 upper-case hexadecimal digits.
QString CalculateMD5HashFromBytes(const QByteArray& bytes);

// The subtitle database's movie hash: size plus the 64-bit little-endian words of the first and
// last 64 KiB, as 16 upper-case hexadecimal digits. Empty when the file is missing or unreadable.
QString CalculateFileHash(const QString& fileName);

// Standard Base64 in one line.
QString EncodeBase64FromBytes(const QByteArray& bytes);

// Base64 of a text. A text that Latin-1 holds exactly is stored as Latin-1 bytes, as existing
// settings files hold it; any other text is stored as UTF-8 so no character is lost.
QString EncodeBase64String(const QString& text);

// Reverse of EncodeBase64String; nullopt for a text that is not valid Base64.
std::optional<QString> DecodeBase64String(const QString& text);
