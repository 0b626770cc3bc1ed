#pragma once
#include "controls/wavefile.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QObject;

struct TQVPeak
{
    int16_t Max = 0;
    int16_t Min = 0;
};

enum TQVPeakCreationEventType { pcetStart, pcetProgress, pcetStop };
using TQVPeakCreationEvent = std::function<void(QObject* Sender, TQVPeakCreationEventType EventType, int Param)>;

// The peak table behind a waveform: one entry per hundredth of a second, built from a WAVE file or read
// from its ".qvp" cache. Kept apart from the widget so it can be built and measured without one.
class TQVPeakData
{
public:
    static constexpr int CacheHeaderSize = 34;

    std::vector<TQVPeak> FPeakTab;
    uint32_t FSamplesPerPeak = 0;
    TWAVEFormatEx FWaveFormat;
    bool FPeakDataLoaded = false;

    uint32_t PeakTabSize() const { return static_cast<uint32_t>(FPeakTab.size()); }
    void ClearPeakData();
    // Builds the table from an open reader. False when the reader's format gives no usable block.
    bool CreatePeakTab(TQVWAVEFile& Reader, const TQVPeakCreationEvent& OnPeakCreation, QObject* Sender);
    bool NormalizePeakTab(double Coef);

    static QString CacheFileName(const QString& FileName);
    // Reads a cache whose header agrees with its size; anything else leaves the table empty.
    bool LoadCache(const QString& CacheName, int& LengthMS);
    bool SaveCache(const QString& CacheName, int LengthMS) const;
};
