#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// Small WAVE files made by the tests: a header of chosen chunks around the sample bytes.
struct TWaveLayout
{
    uint16_t Tag = 1;
    uint16_t Channels = 1;
    uint32_t Rate = 44100;
    uint16_t Bits = 16;
    uint32_t FmtSize = 16;
    uint16_t SubFormat = 0; // for the extensible tag
    QByteArray BeforeData;  // extra chunks between "fmt " and "data"
    bool WithData = true;
    int64_t DeclaredDataSize = -1; // -1: the real size
    QByteArray AfterData;          // bytes that follow the data chunk
};

inline void PutU16(QByteArray& b, uint16_t v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

inline void PutU32(QByteArray& b, uint32_t v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

inline QByteArray Chunk(const char* Id, const QByteArray& Body, bool Pad = true)
{
    QByteArray b(Id, 4);
    PutU32(b, static_cast<uint32_t>(Body.size()));
    b += Body;
    if (Pad && (Body.size() & 1))
        b.append('\0');
    return b;
}

inline QByteArray MakeWave(const TWaveLayout& S, const QByteArray& Samples)
{
    QByteArray fmt;
    const uint16_t block = uint16_t(S.Channels * (S.Bits / 8));
    PutU16(fmt, S.Tag);
    PutU16(fmt, S.Channels);
    PutU32(fmt, S.Rate);
    PutU32(fmt, S.Rate * block);
    PutU16(fmt, block);
    PutU16(fmt, S.Bits);
    if (S.FmtSize >= 18)
        PutU16(fmt, uint16_t(S.FmtSize - 18));
    if (S.FmtSize >= 20)
        PutU16(fmt, S.Bits);
    if (S.FmtSize >= 24)
        PutU32(fmt, 0);
    if (S.FmtSize >= 26)
        PutU16(fmt, S.SubFormat);
    fmt.resize(S.FmtSize, '\0');
    QByteArray body("WAVE");
    body += Chunk("fmt ", fmt);
    body += S.BeforeData;
    if (S.WithData) {
        body += "data";
        PutU32(body, static_cast<uint32_t>(S.DeclaredDataSize < 0 ? Samples.size() : S.DeclaredDataSize));
        body += Samples;
    }
    body += S.AfterData;
    QByteArray file("RIFF");
    PutU32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

template <typename T>
QByteArray SampleBytes(const std::vector<T>& Values)
{
    QByteArray b;
    for (T v : Values) {
        char c[sizeof(T)];
        qToLittleEndian(v, c);
        b.append(c, sizeof(T));
    }
    return b;
}

inline QByteArray Int24Bytes(const std::vector<int32_t>& Values)
{
    QByteArray b;
    for (int32_t v : Values) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
        b.append(char((v >> 16) & 0xFF));
    }
    return b;
}

inline QByteArray FloatBytes(const std::vector<float>& Values)
{
    QByteArray b;
    for (float v : Values) {
        uint32_t u;
        static_assert(sizeof u == sizeof v);
        std::memcpy(&u, &v, 4);
        char c[4];
        qToLittleEndian(u, c);
        b.append(c, 4);
    }
    return b;
}

inline bool WriteFile(const QString& Name, const QByteArray& Bytes)
{
    QFile f(Name);
    return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
}

// A mono 16-bit WAVE at 8 kHz of the given length with a tone, so its peaks are not flat.
inline QByteArray ToneWave(int ms)
{
    std::vector<int16_t> samples(size_t(8000) * ms / 1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * std::sin(double(i) * 0.3));
    TWaveLayout layout;
    layout.Rate = 8000;
    return MakeWave(layout, SampleBytes(samples));
}

// A mono 16-bit WAVE at 8 kHz of the given length, silent but for a tone in each [from, to) span (ms),
// so the spans stand out on a waveform.
inline QByteArray BurstWave(int ms, const std::vector<std::pair<int, int>>& bursts)
{
    std::vector<int16_t> samples(size_t(8000) * ms / 1000);
    for (const auto& [from, to] : bursts)
        for (size_t i = size_t(8 * from); i < size_t(8 * to) && i < samples.size(); ++i)
            samples[i] = int16_t(8000 * std::sin(double(i) * 0.3));
    TWaveLayout layout;
    layout.Rate = 8000;
    return MakeWave(layout, SampleBytes(samples));
}
