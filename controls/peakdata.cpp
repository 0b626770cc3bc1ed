/*
 * Turns a WAVE reader's samples into a table of signed 16-bit Max/Min pairs, one per hundredth of
 * a second across all channels, and stores or restores that table in a little-endian cache file.
 * CreatePeakTab reads the audio in large chunks, reduces each block with BlockPeak, then boosts
 * quiet material through NormalizePeakTab. LoadCache and SaveCache share one 34-byte header
 * layout, so both must change together.
 */
#include "controls/peakdata.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// Only the ten characters are written and compared, never the terminating zero; a different
// version is refused, so a layout change needs a new CacheVersion.
constexpr char Magic[] = "QVPeakFile";
constexpr uint32_t CacheVersion = 256;

int16_t ClampPeak(double v)
{
    return static_cast<int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

// Largest and smallest value of Count samples, scaled to signed 16 bits.
template <typename T, typename Scale>
inline void MinMax(const unsigned char* p, size_t Count, int& Max, int& Min, Scale Fn)
{
    T hi = std::numeric_limits<T>::lowest();
    T lo = std::numeric_limits<T>::max();
    const T* v = reinterpret_cast<const T*>(p);
    for (size_t i = 0; i < Count; ++i) {
        hi = std::max(hi, v[i]);
        lo = std::min(lo, v[i]);
    }
    Max = Fn(hi);
    Min = Fn(lo);
}

// Every sample kind ends on the int16 scale: unsigned 8-bit is centred and multiplied by 256 (0
// gives -32768, 255 gives 32512), 32-bit integers keep their top 16 bits, and floats are scaled by
// 32767 and clamped.
void BlockPeak(TQVSampleKind Kind, const unsigned char* p, size_t Count, int& Max, int& Min)
{
    switch (Kind) {
    case TQVSampleKind::UInt8:
        MinMax<uint8_t>(p, Count, Max, Min, [](uint8_t v) { return (int(v) - 128) * 256; });
        break;
    case TQVSampleKind::Int16:
        MinMax<int16_t>(p, Count, Max, Min, [](int16_t v) { return int(v); });
        break;
    case TQVSampleKind::Int24: {
        int hi = std::numeric_limits<int>::lowest(), lo = std::numeric_limits<int>::max();
        for (size_t i = 0; i < Count; ++i, p += 3) {
            // The three little-endian bytes fill the top of a 32-bit word, and the arithmetic
            // shift by 8 spreads the sign: bytes 00 00 80 give -8388608, which the later shift by
            // 8 turns into -32768.
            const int v = int(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
        Max = hi >> 8;
        Min = lo >> 8;
        break;
    }
    case TQVSampleKind::Int32:
        MinMax<int32_t>(p, Count, Max, Min, [](int32_t v) { return int(v >> 16); });
        break;
    case TQVSampleKind::Float32:
        MinMax<float>(p, Count, Max, Min, [](float v) { return int(ClampPeak(double(v) * 32767.0)); });
        break;
    case TQVSampleKind::Float64:
        MinMax<double>(p, Count, Max, Min, [](double v) { return int(ClampPeak(v * 32767.0)); });
        break;
    case TQVSampleKind::Unsupported:
        Max = Min = 0;
        break;
    }
}
} // namespace

void TQVPeakData::ClearPeakData()
{
    FPeakDataLoaded = false;
    FPeakTab.clear();
    FPeakTab.shrink_to_fit();
    FSamplesPerPeak = 0;
    FWaveFormat = {};
}

bool TQVPeakData::CreatePeakTab(TQVWAVEFile& Reader, const TQVPeakCreationEvent& OnPeakCreation, QObject* Sender)
{
    const uint32_t channels = Reader.GetChannels();
    const int bytesPerSample = Reader.BytesPerSample();
    // At 44100 samples per second a block is 441 frames; a rate below 100 gives zero, and the
    // table is refused.
    FSamplesPerPeak = Reader.GetSamplesPerSecond() / 100;
    if (!Reader.IsOpen() || FSamplesPerPeak == 0 || channels == 0 || bytesPerSample == 0) {
        FSamplesPerPeak = 0;
        return false;
    }
    if (OnPeakCreation)
        OnPeakCreation(Sender, pcetStart, 0);

    const size_t blockValues = size_t(channels) * FSamplesPerPeak;
    const size_t blockBytes = blockValues * size_t(bytesPerSample);
    const qint64 samples = Reader.GetNbsSamples();
    const size_t tabSize = static_cast<size_t>(std::ceil(double(samples) / FSamplesPerPeak / channels));
    FPeakTab.assign(tabSize, TQVPeak{});

    // Many blocks per read keep the calls few; the buffer does not grow with the file.
    const size_t blocksPerRead = std::max<size_t>(1, (1u << 20) / blockBytes);
    std::vector<unsigned char> buffer(blocksPerRead * blockBytes);
    int overallMax = -32768, overallMin = 32767;
    QElapsedTimer clock;
    clock.start();
    int lastPercent = -1;
    qint64 lastReport = 0;

    size_t entry = 0;
    while (entry < tabSize) {
        const size_t wantBlocks = std::min(blocksPerRead, tabSize - entry);
        const qint64 got = Reader.Read(buffer.data(), qint64(wantBlocks * blockBytes));
        if (got <= 0)
            break;
        // Only whole values that were really read count: a short read adds no peak of its own.
        const size_t values = size_t(got) / size_t(bytesPerSample);
        // A read may end inside a block; that last block is reduced from the n values it has.
        // Offsets count values until they are multiplied by the sample size.
        for (size_t off = 0; off < values && entry < tabSize; off += blockValues, ++entry) {
            const size_t n = std::min(blockValues, values - off);
            int hi = 0, lo = 0;
            BlockPeak(Reader.SampleKind(), buffer.data() + off * size_t(bytesPerSample), n, hi, lo);
            FPeakTab[entry].Max = static_cast<int16_t>(hi);
            FPeakTab[entry].Min = static_cast<int16_t>(lo);
            overallMax = std::max(overallMax, hi);
            overallMin = std::min(overallMin, lo);
        }
        if (OnPeakCreation) {
            // Reported in steps: every percent or every 100 ms, whichever comes first.
            const int percent = int(uint64_t(entry) * 100 / tabSize);
            if (percent > lastPercent || clock.elapsed() - lastReport >= 100) {
                // Capped at 99, so that only the pcetStop event marks completion.
                OnPeakCreation(Sender, pcetProgress, std::min(percent, 99));
                lastPercent = percent;
                lastReport = clock.elapsed();
            }
        }
        // A read shorter than requested ends the loop, so entries not yet reached keep the zero
        // Max and Min they got from assign.
        if (size_t(got) < wantBlocks * blockBytes)
            break;
    }
    // The loudest value over the whole file sets the gain: a peak of 16384 gives 32768 / 16384 =
    // 2.0, which doubles every entry.
    const int m = std::max(std::abs(overallMax), std::abs(overallMin));
    if (entry > 0 && m > 0)
        NormalizePeakTab(32768.0 / m);
    if (OnPeakCreation)
        OnPeakCreation(Sender, pcetStop, 0);
    return true;
}

bool TQVPeakData::NormalizePeakTab(double Coef)
{
    // -1 asks for the gain to be derived from the table itself, from the loudest Max or negated
    // Min.
    if (Coef == -1) {
        int m = 0;
        for (const TQVPeak& p : FPeakTab)
            m = std::max({m, int(p.Max), -int(p.Min)});
        if (m == 0)
            return false; // silence stays silent
        Coef = 32768.0 / m;
    }
    // A gain of 1.1 or less, or NaN, changes nothing, so the table is only ever boosted. Scaled
    // values past the int16 range are clamped: 16384 times 2.0 stores 32767.
    if (!(Coef > 1.1))
        return false;
    for (TQVPeak& p : FPeakTab) {
        p.Max = ClampPeak(p.Max * Coef);
        p.Min = ClampPeak(p.Min * Coef);
    }
    return true;
}

// Swaps the last extension for qvp: "a/b.wav" gives "a/b.qvp", and a name without an extension
// gets ".qvp" appended.
QString TQVPeakData::CacheFileName(const QString& FileName)
{
    const QFileInfo fi(FileName);
    const QString suffix = fi.suffix();
    if (suffix.isEmpty())
        return FileName + QStringLiteral(".qvp");
    return FileName.left(FileName.size() - suffix.size()) + QStringLiteral("qvp");
}

bool TQVPeakData::LoadCache(const QString& CacheName, int& LengthMS)
{
    QFile f(CacheName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    if (size <= CacheHeaderSize)
        return false;
    char h[CacheHeaderSize];
    if (f.read(h, CacheHeaderSize) != CacheHeaderSize)
        return false;
    // Header layout, little-endian: magic at 0, version at 10, length in ms at 14, sample rate at
    // 18, channels at 22, bits per sample at 24, samples per peak at 26 and entry count at 30. The
    // entries follow, each Max then Min.
    const uint32_t version = qFromLittleEndian<uint32_t>(h + 10);
    const int32_t length = qFromLittleEndian<int32_t>(h + 14);
    TWAVEFormatEx wfx;
    wfx.nSamplesPerSec = qFromLittleEndian<uint32_t>(h + 18);
    wfx.nChannels = qFromLittleEndian<uint16_t>(h + 22);
    wfx.wBitsPerSample = qFromLittleEndian<uint16_t>(h + 24);
    const uint32_t samplesPerPeak = qFromLittleEndian<uint32_t>(h + 26);
    const uint32_t count = qFromLittleEndian<uint32_t>(h + 30);
    // Everything is checked against the file before the table is allocated.
    if (std::memcmp(h, Magic, 10) != 0 || version != CacheVersion || length < 0 || wfx.nSamplesPerSec == 0
        || wfx.nChannels == 0 || samplesPerPeak == 0 || count == 0
        || qint64(count) * 4 != size - CacheHeaderSize)
        return false;
    // After the size check, count is exactly the number of four-byte entries, so 1000 entries mean
    // a file of 34 + 4000 bytes, and the allocation cannot outgrow the file.
    std::vector<TQVPeak> tab(count);
    std::vector<char> raw(size_t(count) * 4);
    if (f.read(raw.data(), qint64(raw.size())) != qint64(raw.size()))
        return false;
    for (size_t i = 0; i < count; ++i) {
        tab[i].Max = qFromLittleEndian<int16_t>(raw.data() + i * 4);
        tab[i].Min = qFromLittleEndian<int16_t>(raw.data() + i * 4 + 2);
    }
    // Members change only after the whole file has been read and decoded.
    FPeakTab = std::move(tab);
    FWaveFormat = wfx;
    FSamplesPerPeak = samplesPerPeak;
    LengthMS = length;
    return true;
}

bool TQVPeakData::SaveCache(const QString& CacheName, int LengthMS) const
{
    // QSaveFile writes to a temporary file and replaces CacheName only on commit, so a failed
    // write returns false and leaves any older cache in place.
    QSaveFile f(CacheName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    std::vector<char> out(CacheHeaderSize + FPeakTab.size() * 4);
    char* h = out.data();
    std::memcpy(h, Magic, 10);
    qToLittleEndian<uint32_t>(CacheVersion, h + 10);
    qToLittleEndian<int32_t>(LengthMS, h + 14);
    qToLittleEndian<uint32_t>(FWaveFormat.nSamplesPerSec, h + 18);
    qToLittleEndian<uint16_t>(FWaveFormat.nChannels, h + 22);
    qToLittleEndian<uint16_t>(FWaveFormat.wBitsPerSample, h + 24);
    qToLittleEndian<uint32_t>(FSamplesPerPeak, h + 26);
    qToLittleEndian<uint32_t>(PeakTabSize(), h + 30);
    for (size_t i = 0; i < FPeakTab.size(); ++i) {
        qToLittleEndian<int16_t>(FPeakTab[i].Max, h + CacheHeaderSize + i * 4);
        qToLittleEndian<int16_t>(FPeakTab[i].Min, h + CacheHeaderSize + i * 4 + 2);
    }
    if (f.write(out.data(), qint64(out.size())) != qint64(out.size()))
        return false;
    return f.commit();
}
