// A save that keeps the loaded file (CC_FUZZ_FORMAT), fed arbitrary bytes: the file is loaded, some
// cues get new times, texts or positions (written into their records), some are deleted, moved or
// inserted, chosen from the bytes themselves, and the document is saved in its own format.
#include "captioncore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// In $TMPDIR when set (a memory file system spares the saves' syncs), else /tmp.
std::u16string Path(const char* name)
{
    const char* folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder && *folder ? folder : "/tmp") + "/cw-fuzz-keep-" + std::to_string(getpid()) + name;
    return std::u16string(path.begin(), path.end());
}

// A time moved on, held within the times a cue can have (an endless cue's end is the largest).
int32_t Plus(int32_t time, int64_t by)
{
    return int32_t(std::min<int64_t>(int64_t(time) + by, INT32_MAX));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::u16string in = Path(".in"), out = Path(".out");
    const std::string file(in.begin(), in.end());
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    SetSubtitleWorkWithTags(size % 2 == 0);
    if (!LoadSubtitleFile(in.c_str(), 25, CC_FUZZ_FORMAT, -1, 0))
        return 0;
    const int32_t kind = GetSubtitleExtraInfoType() & 0xFF;
    const size_t recordSize = kind == CC_EXTRAINFO_EBU ? 4 : kind == CC_EXTRAINFO_XY ? 8 : kind == CC_EXTRAINFO_RECT ? 16 : 0;
    for (int32_t i = 0; i < GetSubtitleCount() && i < 64; ++i) {
        const uint8_t op = data[(size_t(i) * 7) % size];
        int32_t initial = 0, final = 0, length = 0;
        char16_t empty = 0;
        GetSubtitle(i, &initial, &final, &empty, &length);
        std::u16string text(size_t(length), u'\0');
        GetSubtitle(i, &initial, &final, text.data(), &length);
        switch (op % 8) {
        case 0:
            SetSubtitle(i, Plus(initial, op), Plus(final, 2 * op), text.c_str());
            break;
        case 1:
            text += u"\r\n{B}x{/B} <&>";
            SetSubtitle(i, initial, final, text.c_str());
            break;
        case 2: {
            void* record = nullptr;
            if (recordSize && GetSubtitleExtraInfo(i, &record) && record) {
                unsigned char bytes[16];
                for (size_t k = 0; k < recordSize; ++k)
                    bytes[k] = data[(size_t(i) + k) % size];
                std::memcpy(record, bytes, recordSize);
            }
            SetSubtitle(i, initial, final, text.c_str());
            break;
        }
        case 3:
            DeleteSubtitle(i);
            break;
        case 4:
            InsertSubtitle(i, initial, Plus(initial, 10), u"new");
            ++i;
            break;
        case 5:
            MoveSubtitle(i, int32_t(op) % GetSubtitleCount());
            break;
        case 6:
            text += u"y";
            SetSubtitle(i, initial > op ? initial - op : Plus(initial, op), Plus(final, int64_t(op) * 40000), text.c_str());
            break;
        default:
            break;
        }
    }
    SaveSubtitleFile(out.c_str(), CC_FUZZ_FORMAT, 25, -1, -1, -1, nullptr);
    CloseSubtitleFile();
    return 0;
}
