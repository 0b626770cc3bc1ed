/*
 * Reads, writes and probes Cheetah CAP binary caption files. Reading checks the two-byte magic,
 * skips the 128-byte header and walks the length-prefixed records that follow, turning each
 * record's in and out time codes and its Latin-1 text (with italic switch bytes) into engine
 * subtitles. Writing fills the header with the cue count, then for each cue appends a 16-byte
 * record head, encodes the text after it and fills in the head afterwards, handing the bytes on
 * after every record. Probing looks only at the magic bytes.
 */
#include "cheetahcap.h"

#include "nearestchar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "formatglue.h"
#include "systemtags.h"
#include "tagwalk.h"

namespace cc {

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kRecordHead = 16;
// The record's first byte holds its whole length, so a record is never longer than 255 bytes.
constexpr size_t kMaxRecord = 255;
constexpr uint8_t kLineEnd = 0x00;
constexpr uint8_t kItalicOn = 0x01;
constexpr uint8_t kItalicOff = 0x02;
constexpr uint8_t kCueKind = 0x62;

// Wall-clock time code with frames at the rate, so fractional rates do not drift.
void PutTime(std::string& record, size_t offset, int32_t ms, float fps)
{
    // The nominal rate is at least 1, so a frame count that rounds up to it rolls into the next
    // second. For example, 1990 ms at 25 fps gives llround(24.75) = 25 frames, which becomes 2
    // seconds and 0 frames.
    const int nominal = std::max(1, static_cast<int>(std::lround(fps)));
    // Negative times are written as zero.
    int64_t seconds = std::max(0, ms) / 1000;
    int64_t frames = std::llround((std::max(0, ms) % 1000) * double(fps) / 1000.0);
    if (frames >= nominal) {
        frames = 0;
        ++seconds;
    }
    // The hours are capped at 255 to fit their byte, while minutes and seconds wrap at 60.
    record[offset] = static_cast<char>(std::min<int64_t>(seconds / 3600, 255));
    record[offset + 1] = static_cast<char>(seconds / 60 % 60);
    record[offset + 2] = static_cast<char>(seconds % 60);
    record[offset + 3] = static_cast<char>(frames);
}

int64_t GetTime(const uint8_t* p, float fps)
{
    // This is the inverse of PutTime, with the frames turned back into milliseconds at the rate.
    // For example, 00:00:01:12 at 25 fps is 1000 + 480 = 1480 ms.
    return (int64_t(p[0]) * 3600 + int64_t(p[1]) * 60 + p[2]) * 1000 + std::llround(p[3] * 1000.0 / fps);
}

// This covers printable ASCII and the upper half of Latin-1. It excludes DEL and the C1 control
// range.
bool IsLatin1Printable(char16_t ch) { return (ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch <= 0xFF); }

// Latin-1 text appended to out, at most `room` bytes with its closing line end; characters outside
// it become their nearest Latin-1 form, or '?'.
void EncodeTextInto(std::u16string_view text, size_t room, std::string& out, std::u16string& nearest)
{
    // The length check measures only the bytes appended by this call.
    const size_t start = out.size();
    // Only non-ASCII text goes through the nearest-character pass. The text then views the
    // caller's `nearest` buffer, which must stay untouched until the walk ends.
    if (!AllAscii(text)) {
        nearest = WithNearestChars(text, IsLatin1Printable);
        text = nearest;
    }
    const auto onText = [&](std::u16string_view run) {
        for (const char16_t ch : run) {
            // CR is dropped so that CR LF gives a single line end. A low surrogate is skipped
            // because its high half already wrote one '?' for the pair.
            if (ch == u'\r' || (ch >= 0xDC00 && ch <= 0xDFFF))
                continue;
            if (ch == u'\n')
                out.push_back(static_cast<char>(kLineEnd));
            else if (IsLatin1Printable(ch))
                out.push_back(static_cast<char>(ch));
            else {
                out.push_back('?');
                NoteUnwritable();
            }
        }
    };
    // Italic is the only tag that produces bytes; every other tag kind is dropped.
    const auto onTag = [&](const TTagPiece& piece) {
        if (piece.kind == tkItalic)
            out.push_back(static_cast<char>(piece.close ? kItalicOff : kItalicOn));
    };
    WalkSystemTags(text, onText, onTag);
    out.push_back(static_cast<char>(kLineEnd));
    // The budget includes the closing line end. Text over it is cut to exactly `room` bytes (239
    // for a record), and its last byte is forced back to a line end.
    if (out.size() - start > room) {
        out.resize(start + room); // a record holds 255 bytes at most
        NoteCut();
        out.back() = static_cast<char>(kLineEnd);
    }
}

std::u16string DecodeText(const uint8_t* p, size_t size)
{
    std::u16string text;
    // `wanted` follows the italic bytes and `shown` is what has been written. Tags are brought in
    // line only before a printed character, so switches around spaces or empty lines write
    // nothing.
    TTagState wanted, shown;
    bool lineHasText = false;
    size_t pendingSpaces = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = p[i];
        if (b == kItalicOn || b == kItalicOff) {
            wanted.italic = b == kItalicOn;
        } else if (b == kLineEnd) {
            // Empty lines, such as two line ends in a row, add no newline.
            if (lineHasText) {
                CloseUnwanted(text, shown, wanted);
                text += u'\n';
            }
            lineHasText = false;
            pendingSpaces = 0;
        } else if (b == ' ') {
            // Spaces at the start of a line are dropped. Other spaces wait until a printable byte
            // follows, so spaces at the end of a line vanish.
            pendingSpaces += lineHasText ? 1 : 0;
        } else if ((b > 0x20 && b < 0x7F) || b >= 0xA0) {
            if (pendingSpaces)
                CloseUnwanted(text, shown, wanted);
            text.append(pendingSpaces, u' ');
            pendingSpaces = 0;
            SyncTags(text, shown, wanted);
            text += char16_t(b);
            lineHasText = true;
        }
    }
    // Trailing newlines are removed, then any style still open is closed.
    while (!text.empty() && text.back() == u'\n')
        text.pop_back();
    SyncTags(text, shown, TTagState{});
    return text;
}

} // namespace

bool ReadCheetahCap(const TReadInput& in, TReadResult& out)
{
    const auto* data = reinterpret_cast<const uint8_t*>(in.bytes.data());
    const size_t size = in.bytes.size();
    if (size < kHeaderSize || data[0] != 0xEA || data[1] != 0x22)
        return false;
    size_t offset = kHeaderSize;
    while (offset < size) {
        const size_t length = data[offset];
        // The length counts the 16-byte head. A smaller or overrunning length stops the walk while
        // keeping the cues read so far.
        if (length < kRecordHead || offset + length > size)
            break; // a cut or damaged record ends the list
        const uint8_t* record = data + offset;
        const std::u16string text = DecodeText(record + kRecordHead, length - kRecordHead);
        if (!text.empty()) {
            TEngineSubtitle sub;
            // The in time code sits at bytes 2..5 of the record and the out time code at bytes
            // 6..9.
            sub.initialTime = ClampTime(GetTime(record + 2, in.fps));
            sub.finalTime = ClampTime(GetTime(record + 6, in.fps));
            sub.text = ToEngineText(text, in.tags);
            out.subtitles.push_back(std::move(sub));
        }
        offset += length;
    }
    return !out.subtitles.empty();
}

bool WriteCheetahCap(const TWriteInput& in, TWriteOutput& out)
{
    std::string& bytes = out.bytes;
    out.binary = true;
    // A record is its head and about a byte a unit of its text: the file is made in one block, or
    // a piece at a time when the save takes pieces.
    size_t room = kHeaderSize;
    for (const TEngineSubtitle& sub : in.subtitles)
        room += kRecordHead + std::min(sub.text.size() + 1, kMaxRecord - kRecordHead);
    // When spilling, at most 512 KiB is reserved up front.
    bytes.reserve(out.spillBytes ? std::min<size_t>(room, size_t(1) << 19) : room);
    bytes.assign(kHeaderSize, '\0');
    bytes[0] = static_cast<char>(0xEA);
    bytes[1] = 0x22;
    bytes[2] = 0x01;
    // The count is stored little-endian in bytes 4..5 and capped at 65535, but a record is still
    // written for every cue.
    const size_t count = std::min<size_t>(in.subtitles.size(), 0xFFFF);
    bytes[4] = static_cast<char>(count & 0xFF);
    bytes[5] = static_cast<char>(count >> 8);
    std::u16string converted, nearest; // room reused from cue to cue
    for (const TEngineSubtitle& sub : in.subtitles) {
        // The encoder skips CR: a text with CR LF breaks only needs no conversion.
        std::u16string_view text = sub.text.View();
        if (!in.tags || !CrLfOnly(text)) {
            converted = FromEngineText(text, in.tags);
            text = converted;
        }
        const size_t at = bytes.size();
        bytes.append(kRecordHead, '\0');
        EncodeTextInto(text, kMaxRecord - kRecordHead, bytes, nearest);
        // The length is known only after encoding, and it is at most 16 + 239 = 255.
        bytes[at] = static_cast<char>(bytes.size() - at);
        bytes[at + 1] = static_cast<char>(kCueKind);
        PutTime(bytes, at + 2, sub.initialTime, in.fps);
        PutTime(bytes, at + 6, sub.finalTime, in.fps);
        bytes[at + 10] = 0x12; // bottom, centred
        bytes[at + 11] = 0x01;
        // A failed spill ends the write with false.
        if (!out.SpillBytes())
            return false;
    }
    return true;
}

int ProbeCheetahCap(const TProbeInput& in)
{
    return in.bytes.size() >= 4 && static_cast<uint8_t>(in.bytes[0]) == 0xEA && static_cast<uint8_t>(in.bytes[1]) == 0x22
        ? 80
        : 0;
}

} // namespace cc
