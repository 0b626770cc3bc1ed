#pragma once
// The engine's one document: its cues in storage and in order, their position records, and what the
// loaded file keeps around them.
#include "cueorder.h"
#include "enginetext.h"
#include "fidelity.h"
#include "formatapi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TEngineDocument {
    // The cues' storage; their order is `order` (storage indexes) once cues were inserted, deleted
    // or moved (`ordered`), so each such call moves 4-byte indexes rather than cues, and only those
    // between it and the previous change. Compact() puts the storage in order again.
    std::vector<TEngineSubtitle> subtitles;
    TCueOrder order;
    bool ordered = false;
    int32_t formatIndex = 0;
    int32_t textsFormat = 0; // the format the texts were read from, for a document made anew
    int32_t codePage = 0;
    int32_t extraInfoType = 0;
    std::u16string formatHeader;
    int32_t formatHeaderOwner = 0;
    // Position records of loaded files; pointers handed out stay valid until the document closes.
    std::vector<std::unique_ptr<unsigned char[]>> extraPool;
    // Kind of each stored subtitle's record: the loaded file's kind, or 0 for a caller's record.
    std::vector<uint8_t> extraKinds;
    // What the texts of loaded files borrow from.
    TTextPool texts;
    // The loaded file around its cues, for a save in its format that keeps it.
    TSourceLayout layout;

    size_t Count() const { return ordered ? order.size() : subtitles.size(); }
    size_t Stored(size_t i) const { return ordered ? order[i] : i; }
    TEngineSubtitle& At(size_t i) { return subtitles[Stored(i)]; }
    uint8_t& KindAt(size_t i)
    {
        extraKinds.resize(subtitles.size(), 0);
        return extraKinds[Stored(i)];
    }
    // Stores a cue and returns its storage index.
    uint32_t Store(TEngineSubtitle&& s)
    {
        Ordered();
        extraKinds.resize(subtitles.size(), 0);
        subtitles.push_back(std::move(s));
        extraKinds.push_back(0);
        return uint32_t(subtitles.size() - 1);
    }
    void Ordered()
    {
        if (!ordered) {
            order.Identity(subtitles.size());
            ordered = true;
        }
    }
    // In place, each cue moved at most once: after a few edits most cues stay where they are, and
    // no second list of them is made.
    void Compact();
    // Takes a file's cues: in place of these, or after them (append).
    void Take(TReadResult&& result, int32_t fileFormat, int32_t fileCodePage, bool append, TSourceLayout&& fileLayout);
};

// The kind of position record a format's cues carry, and the size of one.
uint8_t ExtraKindOf(int32_t formatIndex);
size_t RecordSizeOf(uint8_t kind);
// Marks the loaded cues whose position record a caller rewrote in place (KeepExtra keeps the record
// as loaded right after it).
void MarkRepositioned(TEngineDocument& doc);
