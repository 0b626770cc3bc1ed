#pragma once

#include <QStringList>
// Line-oriented text files (UTF-8, LF written; LF, CR or CR LF read) and two size helpers.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QFileDevice;

// Mode 0 reads; any other mode writes. An existing file opened for writing is appended to, or rewritten when
// overwrite is set; a missing file is created empty for writing, whatever the mode.
class TQVCustomFile {
public:
    TQVCustomFile(const QString& fileName, uint8_t mode, bool overwrite);
    virtual ~TQVCustomFile() = default;
    TQVCustomFile(const TQVCustomFile&) = delete;
    TQVCustomFile& operator=(const TQVCustomFile&) = delete;

    bool Ready() const { return FReady; }
    // 0 after success, else the QFileDevice::FileError of the last operation.
    int32_t ErrorCode() const { return FErrorCode; }

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool Eof() = 0;

protected:
    QString FFileName;
    uint8_t FFileMode;
    bool FReady = false;
    bool FOverwrite;
    int32_t FErrorCode = 0;
};

class TQVTextFile : public TQVCustomFile {
public:
    TQVTextFile(const QString& fileName, uint8_t mode, bool overwrite);
    ~TQVTextFile() override;

    void Open() override;
    // A rewritten file replaces the old one only here, so a failed write never leaves half a file.
    void Close() override;
    bool Eof() override;
    // False when not ready, on an error, or at the end of the file.
    bool ReadLn(QString& line);
    bool WriteLn(const QString& line);

private:
    void StoreResult();
    std::unique_ptr<QFileDevice> FFile;
};

// "1.5 kb", "1.43 mb", "1024 bytes"; 0 gives " bytes".
QString FormatBytesSize(int32_t count);

// A whole file's bytes as text, decoded as subtitle files are: a byte-order mark, else strict UTF-8,
// else the charset detection's first guess that decodes cleanly, else Windows-1252. The mark is dropped.
QString DecodeTextData(const QByteArray& data);
// The lines of a text file's bytes, decoded by DecodeTextData; CR LF, LF and CR all end a line, and a
// final line mark adds no empty line.
QStringList TextLines(const QByteArray& data);
// The lines of a whole text file, decoded by DecodeTextData; CR LF, LF and CR all end a line, and a
// final line mark adds no empty line. Empty when the file cannot be read.
QStringList ReadTextFileLines(const QString& fileName);
// The bytes of one of the program's own small files (settings, shortcuts, recent files, styles,
// actors). Nothing when the file is missing, is not a regular file (reading a pipe would wait for a
// writer for ever), cannot be read or is larger than maxBytes; *why then says which, and stays
// empty for a missing file.
std::optional<QByteArray> ReadSmallFile(const QString& fileName, qint64 maxBytes, QString* why = nullptr);
// The size in bytes; no value when the file cannot be opened.
std::optional<int64_t> GetFileSize(const QString& fileName);
