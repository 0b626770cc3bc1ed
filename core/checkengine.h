#pragma once
// The check engine: runs the chosen checks over the document and collects one proposed fix per
// problem. It never changes the document; the info and errors dialog applies what the user ticks.
#include "core/subtitles.h"

#include <QList>
#include <QString>
#include <cstdint>

struct TOptions;

struct TSubtitleInfoItem {
    bool Apply = true;
    int32_t Index = 0;
    uint32_t InitialTime = 0;
    uint32_t FinalTime = 0;
    QString Text;
    QString Translation; // never filled
    TSubtitleErrorTypeSet ErrorsFixed; // exactly one kind per finding
    bool operator==(const TSubtitleInfoItem&) const = default;
};

class TQVSubtitleInfo {
public:
    explicit TQVSubtitleInfo(const TQVSubtitles* subtitles);

    TSubtitleErrorTypeSet Errors() const { return FErrors; }
    void SetErrors(TSubtitleErrorTypeSet errors) { FErrors = errors; }

    // Replaces the findings by those of one run over the whole document, with the limits of
    // Options. ocrFile names the OCR correction script of the OCR check.
    void FixErrors(const QString& ocrFile);
    // The same with the limits of the given settings.
    void FixErrors(const QString& ocrFile, const TOptions& options);

    int Count() const { return int(FItems.size()); }
    TSubtitleInfoItem& operator[](int index) { return FItems[index]; }
    const TSubtitleInfoItem& operator[](int index) const { return FItems[index]; }
    const QList<TSubtitleInfoItem>& Items() const { return FItems; }
    void Clear() { FItems.clear(); }

private:
    TSubtitleErrorTypeSet FErrors;
    const TQVSubtitles* FSubtitles = nullptr;
    QList<TSubtitleInfoItem> FItems;
};

// Words for a set of fix kinds, in a fixed order, as the dialog's "Function" column shows them.
QString GetErrorDesc(TSubtitleErrorTypeSet errors);
