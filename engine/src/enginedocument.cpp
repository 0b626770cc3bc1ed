/*
 * Keeps cue storage, the `order` index list and the per-cue record kinds in step. Compact rewrites
 * storage into the sequence `order` gives and drops cues it doesn't list. Take calls Compact
 * first, then appends a read file's cues, kinds, record blocks and texts. ExtraKindOf and
 * RecordSizeOf give a format's record kind and size, which MarkRepositioned uses to compare each
 * record with the bytes right after it.
 */
#include "enginedocument.h"

#include "captioncore.h"

#include <cstring>

void TEngineDocument::Compact()
{
    // Store and KindAt grow extraKinds lazily, so it can be shorter than subtitles; padding with
    // kind 0 keeps the indexes below in range.
    extraKinds.resize(subtitles.size(), 0);
    if (!ordered)
        return;
    // from[p]: the storage index whose cue goes to place p; the cues out of the order (deleted)
    // take the places after it, to be dropped.
    std::vector<uint32_t> from(order.size());
    from.reserve(subtitles.size());
    {
        std::vector<char> listed(subtitles.size(), 0);
        for (size_t p = 0; p < order.size(); ++p) {
            from[p] = order[p];
            listed[from[p]] = 1;
        }
        for (size_t i = 0; i < subtitles.size(); ++i)
            if (!listed[i])
                from.push_back(uint32_t(i));
    }
    // Each cycle of the permutation is walked once; a place done points at itself.
    for (size_t start = 0; start < from.size(); ++start) {
        // Example: from = {2,0,1}. Cue 0 is held, place 0 takes cue 2 and place 2 takes cue 1.
        // from[1] is 0, so the held cue goes to place 1.
        if (from[start] == start)
            continue;
        // The start place is overwritten first, so its cue is held until the cycle closes.
        TEngineSubtitle held = std::move(subtitles[start]);
        const uint8_t heldKind = extraKinds[start];
        size_t p = start;
        while (from[p] != start) {
            const size_t next = from[p];
            subtitles[p] = std::move(subtitles[next]);
            extraKinds[p] = extraKinds[next];
            from[p] = uint32_t(p);
            p = next;
        }
        subtitles[p] = std::move(held);
        extraKinds[p] = heldKind;
        from[p] = uint32_t(p);
    }
    // Places below order.size() now hold the listed cues in order; the rest are the deleted ones.
    subtitles.erase(subtitles.begin() + std::ptrdiff_t(order.size()), subtitles.end());
    extraKinds.resize(order.size());
    // With no order, Count and Stored index storage directly.
    order.clear();
    ordered = false;
}

void TEngineDocument::Take(TReadResult&& result, int32_t fileFormat, int32_t fileCodePage, bool append, TSourceLayout&& fileLayout)
{
    // Compacting first puts the appended cues at the end of both storage and order.
    Compact();
    // Joined files have no one layout to keep.
    layout = append ? TSourceLayout() : std::move(fileLayout);
    const bool keepHeader = !append || subtitles.empty();
    formatIndex = fileFormat;
    codePage = fileCodePage;
    // A file with no position records keeps the earlier kind.
    if (result.extraInfoType)
        extraInfoType = result.extraInfoType;
    if (keepHeader || formatHeader.empty()) {
        formatHeader = std::move(result.formatHeader);
        formatHeaderOwner = fileFormat;
    }
    extraKinds.resize(subtitles.size(), 0);
    extraKinds.reserve(subtitles.size() + result.subtitles.size());
    // A file of no position records gives every cue kind 0, without a look at each.
    if (result.extraInfoType == 0)
        extraKinds.resize(extraKinds.size() + result.subtitles.size(), 0);
    else
        for (const TEngineSubtitle& s : result.subtitles)
            extraKinds.push_back(s.extra ? uint8_t(result.extraInfoType) : 0);
    if (subtitles.empty()) {
        subtitles = std::move(result.subtitles);
    } else {
        subtitles.reserve(subtitles.size() + result.subtitles.size());
        for (TEngineSubtitle& s : result.subtitles)
            subtitles.push_back(std::move(s));
    }
    // Blocks are moved, so the record pointers the cues hold stay valid.
    for (auto& block : result.extraPool)
        extraPool.push_back(std::move(block));
    texts.Append(std::move(result.texts));
}

uint8_t ExtraKindOf(int32_t formatIndex)
{
    // Formats not listed give kind 0, for which RecordSizeOf gives 0.
    switch (formatIndex) {
    case CC_FORMAT_EBUSTL: return CC_EXTRAINFO_EBU;
    case 26:
    case CC_FORMAT_ASS: return CC_EXTRAINFO_XY;
    case CC_FORMAT_TTML: return CC_EXTRAINFO_RECT;
    default: return 0;
    }
}

size_t RecordSizeOf(uint8_t kind)
{
    switch (kind) {
    case CC_EXTRAINFO_EBU: return sizeof(TExtraInfoKind2);
    case CC_EXTRAINFO_XY: return sizeof(TExtraInfoKind3);
    case CC_EXTRAINFO_RECT: return sizeof(TExtraInfoKind5);
    default: return 0;
    }
}

void MarkRepositioned(TEngineDocument& doc)
{
    doc.extraKinds.resize(doc.subtitles.size(), 0);
    for (size_t i = 0; i < doc.subtitles.size(); ++i) {
        TEngineSubtitle& s = doc.subtitles[i];
        const size_t size = RecordSizeOf(doc.extraKinds[i]);
        // Cues with no record, or kind 0, are skipped and keep their flag as it was.
        if (s.extra && size) {
            const auto* record = static_cast<const unsigned char*>(s.extra);
            // The flag is set when the first `size` bytes differ from the `size` bytes that follow
            // them.
            s.repositioned = std::memcmp(record, record + size, size) != 0;
        }
    }
}
