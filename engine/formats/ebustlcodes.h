#pragma once
// The control codes and number fields of EBU STL files, shared by the reader (ebustlread.cpp) and
// the writer (ebustl.cpp).
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace cc::ebustl {

// Teletext alpha colours 0x00..0x07.
inline constexpr uint32_t kTeletextColors[8] = {
    0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

inline constexpr uint8_t kItalicOn = 0x80;
inline constexpr uint8_t kItalicOff = 0x81;
inline constexpr uint8_t kUnderlineOn = 0x82;
inline constexpr uint8_t kUnderlineOff = 0x83;
inline constexpr uint8_t kNewLine = 0x8A;
inline constexpr uint8_t kUnused = 0x8F;
inline constexpr uint8_t kDoubleHeight = 0x0D;
inline constexpr uint8_t kStartBox = 0x0B;
inline constexpr uint8_t kEndBox = 0x0A;
inline constexpr uint8_t kWhite = 0x07;

// A number field of `width` digits, blanks ignored; fallback when it holds anything else or nothing.
inline int ParseDigits(const uint8_t* data, size_t width, int fallback)
{
    int value = 0;
    bool any = false;
    for (size_t i = 0; i < width; ++i) {
        if (data[i] == ' ')
            continue;
        if (data[i] < '0' || data[i] > '9')
            return fallback;
        value = value * 10 + (data[i] - '0');
        any = true;
    }
    return any ? value : fallback;
}

// Whether a TTI block holds comments, user data or a reserved extension instead of subtitle text.
inline bool IsCommentBlock(const uint8_t* tti)
{
    return tti[15] != 0 || (tti[3] >= 0xF0 && tti[3] != 0xFF);
}

// A TTI block's time code (hours, minutes, seconds, frames) in ms.
inline uint32_t TimeCodeToMs(const uint8_t* p, int fps)
{
    const int64_t frames = ((static_cast<int64_t>(p[0]) * 60 + p[1]) * 60 + p[2]) * fps + p[3];
    return static_cast<uint32_t>(std::llrint(static_cast<double>(frames) * 1000.0 / fps));
}

} // namespace cc::ebustl
