#pragma once
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

class QIODevice;

// The first 20 bytes of a WAVE format chunk, little-endian in the file.
struct TWAVEFormatEx
{
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
    uint16_t wExtra = 0; // bytes 18..19 of a longer chunk (valid bits of an extensible format)
};
static_assert(sizeof(TWAVEFormatEx) == 20, "the record mirrors 20 bytes of the format chunk");

// How one sample value is stored, from the format tag (or the extensible sub-format) and the bit depth.
enum class TQVSampleKind { Unsupported, UInt8, Int16, Int24, Int32, Float32, Float64 };

class TQVWAVEFile
{
public:
    TQVWAVEFile() = default;
    ~TQVWAVEFile() = default;
    TQVWAVEFile(const TQVWAVEFile&) = delete;
    TQVWAVEFile& operator=(const TQVWAVEFile&) = delete;

    // Opens only files whose samples can be decoded: a data chunk must exist.
    bool Open(const QString& FileName);
    // Reads at most up to the end of the data chunk; returns the bytes read.
    qint64 Read(void* Buffer, qint64 Count);
    void Close();

    const TWAVEFormatEx& GetWaveFormatEx() const { return FWFX; }
    uint32_t GetSamplesPerSecond() const { return FWFX.nSamplesPerSec; }
    uint32_t GetChannels() const { return FWFX.nChannels; }
    uint32_t GetBitsPerSample() const { return FWFX.wBitsPerSample; }
    // Sample values over all channels.
    qint64 GetNbsSamples() const;
    uint32_t GetDurationMs() const;
    void SeekMS(int PosMS);
    // Writes [StartMS, StopMS) as a WAVE stream; returns the bytes written (-1 on a write failure).
    qint64 ExtractToStream(int StartMS, int StopMS, QIODevice* Output);

    bool IsOpen() const { return FIsOpen; }
    TQVSampleKind SampleKind() const { return FSampleKind; }
    int BytesPerSample() const { return FWFX.wBitsPerSample / 8; }
    int FrameSize() const { return BytesPerSample() * FWFX.nChannels; }
    qint64 HeaderSize() const { return FHeaderSize; }
    qint64 DataSize() const { return FDataSize; }

private:
    bool OpenFile(const QString& FileName);
    qint64 ByteOffsetOf(int PosMS) const;

    std::unique_ptr<QFile> FFS;
    qint64 FHeaderSize = 0;
    qint64 FDataSize = 0;
    TWAVEFormatEx FWFX;
    TQVSampleKind FSampleKind = TQVSampleKind::Unsupported;
    bool FIsOpen = false;
};
