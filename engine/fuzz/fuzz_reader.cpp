// One reader (CC_FUZZ_FORMAT, 0 = detection and the whole load path) fed arbitrary bytes: the bytes
// go through the default encoding chain, the probe, the reader and, when it reads something, the
// format's writer.
#include "encodings.h"
#include "formatapi.h"
#include "textutil.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string text;
    int32_t used = 0;
    if (!cc::DecodeBytes(bytes, -1, text, used))
        return 0;
    int32_t index = CC_FUZZ_FORMAT;
    if (index == 0) {
        index = DetectFormat(bytes, text, ".txt");
        if (index == 0)
            return 0;
    }
    const TFormatInfo* info = FormatAt(index);
    if (!info || !info->reader)
        return 0;
    if (info->probe)
        info->probe(TProbeInput{bytes, text, ".sub"});
    TReadInput input;
    input.bytes = bytes;
    input.text = text;
    // Mostly the way a file load reads: cues may borrow from the text and rewrite it in place.
    input.editableText = size % 5 != 0 ? text.data() : nullptr;
    input.fps = size % 3 == 0 ? 23.976f : 25.0f;
    input.tags = size % 2 == 0;
    TReadResult result;
    if (!info->reader(input, result) || !info->writer)
        return 0;
    for (TEngineSubtitle& s : result.subtitles)
        if (!s.formatData.empty())
            s.formatDataOwner = index;
    TWriteInput write;
    write.subtitles = result.subtitles;
    write.fps = input.fps;
    write.tags = input.tags;
    write.formatIndex = index;
    write.formatHeader = result.formatHeader;
    write.headerFromSameFormat = true;
    TWriteOutput output;
    info->writer(write, output);
    return 0;
}
