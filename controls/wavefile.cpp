/*
 * Reads a RIFF WAVE file. OpenFile walks the chunk list to take the format chunk and find the data
 * chunk, whose first byte sits at FHeaderSize. Read, SeekMS and ExtractToStream then work only
 * inside that data chunk. Open puts OpenFile between two calls to Close, so a refused file leaves
 * every field at its closed default, and the QFile is kept only once all checks pass.
 */
#include "controls/wavefile.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// A short read counts as failure, so a truncated header is refused rather than parsed from a
// partly filled buffer.
bool ReadExact(QFile& f, char* buf, qint64 n)
{
    return f.read(buf, n) == n;
}

bool ReadU32(QFile& f, uint32_t& v)
{
    char b[4];
    if (!ReadExact(f, b, 4))
        return false;
    v = qFromLittleEndian<uint32_t>(b);
    return true;
}

// Any pairing not listed here, such as 12-bit PCM or 16-bit float, is Unsupported, and that makes
// OpenFile refuse the file.
TQVSampleKind KindOf(uint16_t tag, uint16_t bits)
{
    if (tag == WAVE_FORMAT_PCM) {
        switch (bits) {
        case 8: return TQVSampleKind::UInt8;
        case 16: return TQVSampleKind::Int16;
        case 24: return TQVSampleKind::Int24;
        case 32: return TQVSampleKind::Int32;
        default: return TQVSampleKind::Unsupported;
        }
    }
    if (tag == WAVE_FORMAT_IEEE_FLOAT) {
        if (bits == 32)
            return TQVSampleKind::Float32;
        if (bits == 64)
            return TQVSampleKind::Float64;
    }
    return TQVSampleKind::Unsupported;
}
} // namespace

bool TQVWAVEFile::Open(const QString& FileName)
{
    Close();
    // Every refusal leaves the reader closed, with no file held open.
    if (OpenFile(FileName))
        return true;
    Close();
    return false;
}

bool TQVWAVEFile::OpenFile(const QString& FileName)
{
    auto f = std::make_unique<QFile>(FileName);
    if (!f->open(QIODevice::ReadOnly))
        return false;
    const qint64 fileSize = f->size();

    char id[4];
    uint32_t riffSize = 0;
    if (!ReadExact(*f, id, 4) || std::memcmp(id, "RIFF", 4) != 0 || !ReadU32(*f, riffSize)
        || !ReadExact(*f, id, 4) || std::memcmp(id, "WAVE", 4) != 0)
        return false;

    bool haveFormat = false;
    uint16_t subFormat = 0;
    // Chunks are word-aligned: an odd-sized chunk is followed by one pad byte.
    while (f->pos() + 8 <= fileSize) {
        uint32_t size = 0;
        if (!ReadExact(*f, id, 4) || !ReadU32(*f, size))
            return false;
        const qint64 body = f->pos();
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (size < 16)
                return false;
            // The buffer is zero-filled, so fields beyond a short chunk read as 0. Bytes past 40
            // in a longer chunk are skipped by the seek below.
            char fmt[40] = {};
            const qint64 want = std::min<qint64>(size, sizeof fmt);
            if (!ReadExact(*f, fmt, want))
                return false;
            FWFX.wFormatTag = qFromLittleEndian<uint16_t>(fmt + 0);
            FWFX.nChannels = qFromLittleEndian<uint16_t>(fmt + 2);
            FWFX.nSamplesPerSec = qFromLittleEndian<uint32_t>(fmt + 4);
            FWFX.nAvgBytesPerSec = qFromLittleEndian<uint32_t>(fmt + 8);
            FWFX.nBlockAlign = qFromLittleEndian<uint16_t>(fmt + 12);
            FWFX.wBitsPerSample = qFromLittleEndian<uint16_t>(fmt + 14);
            FWFX.cbSize = size >= 18 ? qFromLittleEndian<uint16_t>(fmt + 16) : 0;
            FWFX.wExtra = size >= 20 ? qFromLittleEndian<uint16_t>(fmt + 18) : 0;
            // In an extensible chunk, bytes 24..25 begin the sub-format GUID and carry the real
            // format tag.
            if (size >= 26)
                subFormat = qFromLittleEndian<uint16_t>(fmt + 24);
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            FHeaderSize = body;
            // A truncated file (or a streamed header with a dummy size) ends where the file ends.
            FDataSize = std::min<qint64>(size, fileSize - body);
            break;
        }
        // Example: a 13-byte chunk whose body starts at 100 is followed by a pad byte, so the next
        // header is at 114. The clamp turns a chunk size that runs past the file into the end of
        // the loop.
        const qint64 next = body + static_cast<qint64>(size) + (size & 1);
        if (!f->seek(std::min(next, fileSize)))
            return false;
    }
    // FHeaderSize stays 0 only when no data chunk was found, since a data body always starts at
    // offset 20 or later.
    if (!haveFormat || FHeaderSize == 0)
        return false;

    const uint16_t tag = FWFX.wFormatTag == WAVE_FORMAT_EXTENSIBLE ? subFormat : FWFX.wFormatTag;
    FSampleKind = KindOf(tag, FWFX.wBitsPerSample);
    // Zero channels or a zero rate are refused because both are divisors in GetDurationMs.
    if (FSampleKind == TQVSampleKind::Unsupported || FWFX.nChannels == 0 || FWFX.nSamplesPerSec == 0)
        return false;
    if (!f->seek(FHeaderSize))
        return false;
    FFS = std::move(f);
    FIsOpen = true;
    return true;
}

qint64 TQVWAVEFile::Read(void* Buffer, qint64 Count)
{
    if (!FIsOpen || Count <= 0)
        return 0;
    // Counts the bytes from the current position to the data end. With header 44, data 1000 and
    // position 1000, a request for 100 bytes reads 44.
    const qint64 left = FHeaderSize + FDataSize - FFS->pos();
    const qint64 n = std::min(Count, left);
    if (n <= 0)
        return 0;
    const qint64 got = FFS->read(static_cast<char*>(Buffer), n);
    return got < 0 ? 0 : got;
}

void TQVWAVEFile::Close()
{
    FFS.reset();
    FWFX = {};
    FHeaderSize = FDataSize = 0;
    FSampleKind = TQVSampleKind::Unsupported;
    FIsOpen = false;
}

qint64 TQVWAVEFile::GetNbsSamples() const
{
    const int bps = BytesPerSample();
    // Example: 4000 bytes of 16-bit stereo give 2000 values, which are 1000 frames.
    return bps > 0 ? FDataSize / bps : 0;
}

uint32_t TQVWAVEFile::GetDurationMs() const
{
    if (!FIsOpen)
        return 0;
    // Example: 176400 bytes of 16-bit stereo at 44100 Hz are 44100 frames, so 1000 ms, rounded to
    // the nearest millisecond.
    const double frames = static_cast<double>(FDataSize) / BytesPerSample() / FWFX.nChannels;
    return static_cast<uint32_t>(std::nearbyint(frames * 1000.0 / FWFX.nSamplesPerSec));
}

qint64 TQVWAVEFile::ByteOffsetOf(int PosMS) const
{
    // The format's own bytes per second and block size; a header with zeros there gets the derived ones.
    const qint64 perSecond = FWFX.nAvgBytesPerSec ? FWFX.nAvgBytesPerSec
                                                  : static_cast<qint64>(FrameSize()) * FWFX.nSamplesPerSec;
    const qint64 block = FWFX.nBlockAlign ? FWFX.nBlockAlign : FrameSize();
    qint64 b = static_cast<qint64>(std::nearbyint(PosMS / 1000.0 * static_cast<double>(perSecond)));
    // The offset is cut down to a whole block. At 176400 bytes per second and block 4, 1234 ms
    // gives 217678, then 217676. The clamp maps negative times to 0 and late ones to the data end.
    b -= b % block;
    return std::clamp<qint64>(b, 0, FDataSize);
}

void TQVWAVEFile::SeekMS(int PosMS)
{
    if (FIsOpen)
        FFS->seek(FHeaderSize + ByteOffsetOf(PosMS));
}

qint64 TQVWAVEFile::ExtractToStream(int StartMS, int StopMS, QIODevice* Output)
{
    if (!FIsOpen || !Output)
        return -1;
    const qint64 s = ByteOffsetOf(StartMS);
    const qint64 n = std::max<qint64>(ByteOffsetOf(StopMS) - s, 0);
    char head[48];
    std::memcpy(head, "RIFF", 4);
    // The RIFF size counts everything after its own field: the 48 header bytes minus 8, plus the
    // data.
    qToLittleEndian<uint32_t>(static_cast<uint32_t>(n + 40), head + 4);
    std::memcpy(head + 8, "WAVEfmt ", 8);
    qToLittleEndian<uint32_t>(20, head + 16);
    qToLittleEndian<uint16_t>(FWFX.wFormatTag, head + 20);
    qToLittleEndian<uint16_t>(FWFX.nChannels, head + 22);
    qToLittleEndian<uint32_t>(FWFX.nSamplesPerSec, head + 24);
    qToLittleEndian<uint32_t>(FWFX.nAvgBytesPerSec, head + 28);
    qToLittleEndian<uint16_t>(FWFX.nBlockAlign, head + 32);
    qToLittleEndian<uint16_t>(FWFX.wBitsPerSample, head + 34);
    qToLittleEndian<uint16_t>(FWFX.cbSize, head + 36);
    qToLittleEndian<uint16_t>(FWFX.wExtra, head + 38);
    std::memcpy(head + 40, "data", 4);
    qToLittleEndian<uint32_t>(static_cast<uint32_t>(n), head + 44);
    if (Output->write(head, sizeof head) != sizeof head)
        return -1;
    // The read position is restored at the end, so an ongoing run of Read calls is not disturbed.
    const qint64 keep = FFS->pos();
    FFS->seek(FHeaderSize + s);
    QByteArray buf;
    qint64 left = n;
    while (left > 0) {
        buf = FFS->read(std::min<qint64>(left, 1 << 20));
        if (buf.isEmpty() || Output->write(buf) != buf.size())
            break;
        left -= buf.size();
    }
    FFS->seek(keep);
    // Any early stop, an empty read or a short write, returns -1. For example, 1000..2000 ms at
    // 176400 bytes per second returns 176448.
    return left == 0 ? n + 48 : -1;
}
