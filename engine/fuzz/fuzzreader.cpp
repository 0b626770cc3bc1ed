// One format's reader on arbitrary bytes, then its writer on whatever loaded.
#include "encodings.h"
#include "formatapi.h"

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes to the format at CW_FUZZ_FORMAT. Text formats first decode the bytes
// through the default encoding chain. The probe and the reader then run on the result. When the
// read succeeds, its subtitles go to the writer at 29.97 fps rather than the read's 25. Tags are
// on when the input size is even.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TFormatInfo* info = FormatAt(CW_FUZZ_FORMAT);
    if (!info || !info->reader)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string text;
    int32_t used = 0;
    // Binary formats skip decoding, so their reader gets an empty text.
    if (!info->binary && !cc::DecodeBytes(bytes, -1, text, used))
        return 0;
    TReadInput in;
    in.bytes = bytes;
    in.text = text;
    in.fps = 25;
    in.tags = size % 2 == 0;
    TReadResult result;
    const TProbeInput probe{bytes, text, ""};
    if (info->probe)
        info->probe(probe);
    if (!info->reader(in, result))
        return 0;
    TWriteInput out;
    out.subtitles = result.subtitles;
    out.fps = 29.97f;
    out.tags = in.tags;
    out.formatIndex = CW_FUZZ_FORMAT;
    TWriteOutput written;
    if (info->writer)
        info->writer(out, written);
    return 0;
}
