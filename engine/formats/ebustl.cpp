#include "ebustl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include <ctime>

#include "ebucharset.h"
#include "nearestchar.h"
#include "formatglue.h"
#include "systemtags.h"

namespace cc {

namespace {

// Teletext alpha colours 0x00..0x07.
const uint32_t kTeletextColors[8] = {
    0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr uint8_t kItalicOn = 0x80;
constexpr uint8_t kItalicOff = 0x81;
constexpr uint8_t kUnderlineOn = 0x82;
constexpr uint8_t kUnderlineOff = 0x83;
constexpr uint8_t kNewLine = 0x8A;
constexpr uint8_t kUnused = 0x8F;
constexpr uint8_t kDoubleHeight = 0x0D;
constexpr uint8_t kStartBox = 0x0B;
constexpr uint8_t kEndBox = 0x0A;
constexpr uint8_t kWhite = 0x07;

// Writes text into a fixed field: cut to its width, padded with spaces.
void PutField(std::string& block, size_t offset, size_t width, const std::string& text)
{
    for (size_t i = 0; i < width; ++i)
        block[offset + i] = i < text.size() ? text[i] : ' ';
}

// A two-digit number field: "7" becomes "07", anything not numeric is kept as given.
std::string TwoDigits(const std::string& text)
{
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9')
        return "0" + text;
    return text;
}

std::string Digits(long value, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*ld", width, value);
    return std::string(buf).substr(0, static_cast<size_t>(width));
}

int ParseDigits(const uint8_t* data, size_t width, int fallback)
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

int FramesPerSecond(uint8_t diskFormatCode)
{
    return diskFormatCode == 0 ? 25 : 30;
}

struct TTimeCode {
    int hours, minutes, seconds, frames;
};

TTimeCode MsToTimeCode(uint32_t ms, int fps)
{
    int64_t total = std::llrint(static_cast<double>(ms) * fps / 1000.0);
    TTimeCode tc;
    tc.frames = static_cast<int>(total % fps);
    total /= fps;
    tc.seconds = static_cast<int>(total % 60);
    total /= 60;
    tc.minutes = static_cast<int>(total % 60);
    tc.hours = static_cast<int>(std::min<int64_t>(total / 60, 255));
    return tc;
}

uint32_t TimeCodeToMs(const uint8_t* p, int fps)
{
    const int64_t frames = ((static_cast<int64_t>(p[0]) * 60 + p[1]) * 60 + p[2]) * fps + p[3];
    return static_cast<uint32_t>(std::llrint(static_cast<double>(frames) * 1000.0 / fps));
}

int NearestTeletextColor(uint32_t rgb)
{
    int best = 7;
    long bestDistance = -1;
    for (int i = 0; i < 8; ++i) {
        long distance = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const long d = static_cast<long>((rgb >> shift) & 0xFF) - static_cast<long>((kTeletextColors[i] >> shift) & 0xFF);
            distance += d * d;
        }
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int LineCount(const std::u16string& text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n'));
}

} // namespace

double EbuFrameRate(uint8_t diskFormatCode)
{
    return FramesPerSecond(diskFormatCode);
}

std::string EbuBuildGsi(const TEbuHeaderFields& header, const TEbuDate& date, int blockCount, int subtitleCount,
    uint32_t firstCueMs)
{
    std::string gsi(kEbuGsiSize, ' ');
    PutField(gsi, 0, 3, header.codePage.empty() ? std::string("850") : header.codePage);
    PutField(gsi, 3, 8, header.diskFormatCode == 0 ? "STL25.01" : "STL30.01");
    const char dsc = header.displayStandard;
    gsi[11] = (dsc == '0' || dsc == '1' || dsc == '2') ? dsc : ' ';
    PutField(gsi, 12, 2, TwoDigits(header.charTable));
    PutField(gsi, 14, 2, header.language);
    const std::string stamp = Digits(date.year % 100, 2) + Digits(date.month, 2) + Digits(date.day, 2);
    PutField(gsi, 224, 6, stamp);
    PutField(gsi, 230, 6, stamp);
    PutField(gsi, 236, 2, "01");
    PutField(gsi, 238, 5, Digits(std::min(blockCount, 99999), 5));
    PutField(gsi, 243, 5, Digits(std::min(subtitleCount, 99999), 5));
    PutField(gsi, 248, 3, "001");
    PutField(gsi, 251, 2, TwoDigits(header.maxChars));
    PutField(gsi, 253, 2, TwoDigits(header.maxRows));
    gsi[255] = '1';
    PutField(gsi, 256, 8, "00000000");
    const TTimeCode tc = MsToTimeCode(firstCueMs, FramesPerSecond(header.diskFormatCode));
    PutField(gsi, 264, 8, Digits(std::min(tc.hours, 99), 2) + Digits(tc.minutes, 2) + Digits(tc.seconds, 2)
            + Digits(tc.frames, 2));
    gsi[272] = '1';
    gsi[273] = '1';
    PutField(gsi, 274, 3, header.country);
    return gsi;
}

std::string EbuEncodeText(const std::u16string& text, int table, bool teletext)
{
    std::string out;
    int color = -1;
    bool lineHasText = false, skipSpace = false;
    // Teletext shows subtitle rows only inside a box; they are sent in double height.
    auto startLine = [&] {
        if (teletext)
            out.append({static_cast<char>(kDoubleHeight), static_cast<char>(kStartBox), static_cast<char>(kStartBox)});
        if (color >= 0)
            out.push_back(static_cast<char>(color));
    };
    auto endLine = [&] {
        if (teletext)
            out.append({static_cast<char>(kEndBox), static_cast<char>(kEndBox)});
    };
    startLine();
    std::string scratch;
    const auto writable = [&](char16_t ch) {
        scratch.clear();
        return EbuEncodeChar(table, ch, scratch);
    };
    for (const TTagPiece& piece : SplitSystemTags(WithNearestChars(text, writable))) {
        switch (piece.kind) {
        case tkItalic: out.push_back(static_cast<char>(piece.close ? kItalicOff : kItalicOn)); break;
        case tkUnderline: out.push_back(static_cast<char>(piece.close ? kUnderlineOff : kUnderlineOn)); break;
        case tkColor: {
            color = piece.close ? -1 : NearestTeletextColor(piece.color);
            // The code shows as a space: inside a line it takes the place of one beside it.
            const bool spaceBefore = lineHasText && !out.empty() && out.back() == ' ';
            if (spaceBefore)
                out.pop_back();
            out.push_back(static_cast<char>(piece.close ? kWhite : color));
            skipSpace = lineHasText && !spaceBefore;
            break;
        }
        case tkBold:
        case tkStrike: break; // no such attribute in the format
        case tkText:
            for (size_t i = 0; i < piece.text.size(); ++i) {
                const char16_t ch = piece.text[i];
                if (ch == u'\r')
                    continue;
                if (ch == u'\n') {
                    endLine();
                    out.push_back(static_cast<char>(kNewLine));
                    if (teletext)
                        out.push_back(static_cast<char>(kNewLine));
                    lineHasText = skipSpace = false;
                    startLine();
                    continue;
                }
                if (std::exchange(skipSpace, false) && ch == u' ')
                    continue;
                lineHasText = true;
                if (ch >= 0xDC00 && ch <= 0xDFFF)
                    continue; // second half of a pair already written as '?'
                if (!EbuEncodeChar(table, ch, out)) {
                    out.push_back('?');
                    NoteUnwritable();
                }
            }
            break;
        }
    }
    endLine();
    return out;
}

std::u16string EbuDecodeText(const uint8_t* data, size_t size, int table)
{
    std::u16string result;
    std::u16string line;
    bool lineHasText = false;
    size_t pendingSpaces = 0;
    TTagState wanted, shown;

    auto put = [&](char16_t ch) {
        if (ch == u' ') {
            // Leading blanks and spacing codes only place the text; trailing ones are dropped.
            pendingSpaces += lineHasText ? 1 : 0;
            return;
        }
        if (pendingSpaces) {
            CloseUnwanted(line, shown, wanted);
            line.append(pendingSpaces, u' ');
            pendingSpaces = 0;
        }
        SyncTags(line, shown, wanted);
        line += ch;
        lineHasText = true;
    };
    auto endLine = [&] {
        pendingSpaces = 0;
        wanted.color = -1; // teletext rows start white
        if (!lineHasText)
            return;
        CloseUnwanted(line, shown, wanted);
        if (!result.empty())
            result += u'\n';
        result += line;
        line.clear();
        lineHasText = false;
    };

    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (b == kNewLine) {
            endLine();
        } else if (b == kItalicOn || b == kItalicOff) {
            wanted.italic = b == kItalicOn;
        } else if (b == kUnderlineOn || b == kUnderlineOff) {
            wanted.underline = b == kUnderlineOn;
        } else if (b < 0x20) {
            if (b <= kWhite)
                wanted.color = b == kWhite ? -1 : static_cast<int64_t>(kTeletextColors[b]);
            put(u' '); // teletext codes take a cell of their own
        } else if (b >= 0x80 && b < 0xA0) {
            // boxing, reserved and unused space codes carry no text
        } else if (EbuIsDiacritic(table, b)) {
            bool keepBase = false;
            if (i + 1 < size && data[i + 1] >= 0x20 && data[i + 1] < 0x7F) {
                const char16_t base = data[i + 1];
                const char16_t ch = EbuCombine(b, base, &keepBase);
                ++i;
                if (ch)
                    put(ch);
                if (keepBase)
                    put(base);
            } else {
                const char16_t ch = EbuCombine(b, u' ', &keepBase);
                if (ch)
                    put(ch);
            }
        } else if (const char16_t ch = EbuDecodeChar(table, b)) {
            put(ch);
        }
    }
    endLine();
    SyncTags(result, shown, TTagState{});
    return result;
}

bool IsEbuCommentBlock(std::string_view raw, size_t at)
{
    return raw[at + 15] != 0 || (uint8_t(raw[at + 3]) >= 0xF0 && uint8_t(raw[at + 3]) != 0xFF);
}

std::string EbuCommentBlocks(std::string_view raw)
{
    std::string comments;
    for (size_t at = 0; at + kEbuTtiSize <= raw.size(); at += kEbuTtiSize)
        if (IsEbuCommentBlock(raw, at))
            comments.append(raw.substr(at, kEbuTtiSize));
    return comments;
}

std::string EbuWriteFile(const TEbuHeaderFields& header, const TEbuDate& date, const std::vector<TEbuCue>& cues,
    const std::string* keptGsi)
{
    const int fps = FramesPerSecond(header.diskFormatCode);
    const int table = std::clamp(ParseDigits(reinterpret_cast<const uint8_t*>(header.charTable.data()),
                                     std::min<size_t>(header.charTable.size(), 2), 0),
        0, 4);
    const bool teletext = header.displayStandard == '1' || header.displayStandard == '2';
    const int maxRows = ParseDigits(reinterpret_cast<const uint8_t*>(header.maxRows.data()),
        std::min<size_t>(header.maxRows.size(), 2), 23);

    // The header goes in front once the blocks are counted; its place is kept so the file is made
    // in one block of memory.
    std::string blocks(kEbuGsiSize, '\0');
    blocks.reserve(kEbuGsiSize + (cues.size() + 1) * kEbuTtiSize);
    int blockCount = 0;
    for (size_t n = 0; n < cues.size(); ++n) {
        const TEbuCue& cue = cues[n];
        if (!cue.raw.empty() && cue.raw.size() % kEbuTtiSize == 0) {
            // Kept blocks: only the cue's own get its new number; comment blocks stay as they were.
            std::string raw = cue.raw;
            for (size_t at = 0; at < raw.size(); at += kEbuTtiSize) {
                if (raw[at + 15] != 0)
                    continue;
                raw[at + 1] = static_cast<char>(n & 0xFF);
                raw[at + 2] = static_cast<char>((n >> 8) & 0xFF);
            }
            blocks += raw;
            blockCount += static_cast<int>(raw.size() / kEbuTtiSize);
            continue;
        }
        blocks += cue.comments;
        blockCount += static_cast<int>(cue.comments.size() / kEbuTtiSize);
        const std::string textBytes = EbuEncodeText(cue.text, table, teletext);
        uint8_t vp = cue.verticalPosition;
        if (vp == 0) {
            const int lines = LineCount(cue.text);
            vp = static_cast<uint8_t>(std::max(1, teletext ? maxRows - 1 - 2 * (lines - 1) : maxRows - lines));
        }
        size_t pos = 0;
        int extension = 0;
        do {
            // A diacritic is never cut from its letter, so each block reads on its own.
            size_t take = std::min(kEbuTextFieldSize, textBytes.size() - pos);
            if (pos + take < textBytes.size() && take > 1
                && EbuIsDiacritic(table, static_cast<uint8_t>(textBytes[pos + take - 1])))
                --take;
            const bool last = pos + take >= textBytes.size() || extension == 0xEF;
            std::string tti(kEbuTtiSize, static_cast<char>(kUnused));
            tti[0] = static_cast<char>(cue.group);
            tti[1] = static_cast<char>(n & 0xFF);
            tti[2] = static_cast<char>((n >> 8) & 0xFF);
            tti[3] = static_cast<char>(last ? 0xFF : extension);
            tti[4] = static_cast<char>(cue.cumulative);
            const TTimeCode in = MsToTimeCode(cue.start, fps);
            const TTimeCode out = MsToTimeCode(cue.end, fps);
            const int codes[8] = {in.hours, in.minutes, in.seconds, in.frames, out.hours, out.minutes, out.seconds,
                out.frames};
            for (int i = 0; i < 8; ++i)
                tti[5 + i] = static_cast<char>(codes[i]);
            tti[13] = static_cast<char>(vp);
            tti[14] = static_cast<char>(cue.justification);
            tti[15] = 0;
            std::memcpy(&tti[16], textBytes.data() + pos, take);
            blocks += tti;
            ++blockCount;
            pos += take;
            ++extension;
            if (last)
                break;
        } while (true);
    }
    const uint32_t first = cues.empty() ? 0 : cues.front().start;
    std::string gsi = EbuBuildGsi(header, date, blockCount, static_cast<int>(cues.size()), first);
    if (keptGsi && keptGsi->size() == kEbuGsiSize) {
        // The loaded file's header, with only the counts and the first cue's time code brought up to date.
        std::string kept = *keptGsi;
        for (const auto& [offset, width] : {std::pair<size_t, size_t>{238, 5}, {243, 5}, {264, 8}})
            kept.replace(offset, width, gsi, offset, width);
        gsi = std::move(kept);
    }
    blocks.replace(0, kEbuGsiSize, gsi);
    return blocks;
}

bool EbuProbe(const uint8_t* data, size_t size)
{
    if (size < 11)
        return false;
    if (std::memcmp(data + 3, "STL", 3) != 0 || std::memcmp(data + 8, ".01", 3) != 0)
        return false;
    return data[6] >= '0' && data[6] <= '9' && data[7] >= '0' && data[7] <= '9';
}

bool EbuReadFile(const uint8_t* data, size_t size, std::vector<TEbuCue>& cues, TEbuHeaderFields* header)
{
    if (size < kEbuGsiSize || !EbuProbe(data, size))
        return false;
    int fps = (data[6] - '0') * 10 + (data[7] - '0');
    if (fps <= 0)
        fps = 25;
    int table = ParseDigits(data + 12, 2, 0);
    if (table < 0 || table > 4)
        table = 0;
    if (header) {
        header->codePage.assign(reinterpret_cast<const char*>(data), 3);
        header->diskFormatCode = fps == 25 ? 0 : 1;
        header->displayStandard = static_cast<char>(data[11]);
        header->charTable.assign(reinterpret_cast<const char*>(data + 12), 2);
        header->language.assign(reinterpret_cast<const char*>(data + 14), 2);
        header->maxChars.assign(reinterpret_cast<const char*>(data + 251), 2);
        header->maxRows.assign(reinterpret_cast<const char*>(data + 253), 2);
        header->country.assign(reinterpret_cast<const char*>(data + 274), 3);
    }

    // At most one cue a block.
    cues.reserve(cues.size() + (size - kEbuGsiSize) / kEbuTtiSize);
    std::vector<uint8_t> pending;
    int pendingNumber = -1;
    TEbuCue pendingCue;
    std::string skipped; // blocks without a cue, kept with the next cue
    auto flush = [&] {
        if (pendingNumber < 0)
            return;
        pendingCue.text = EbuDecodeText(pending.data(), pending.size(), table);
        if (!pendingCue.text.empty()) {
            pendingCue.raw.insert(0, skipped);
            skipped.clear();
            cues.push_back(std::move(pendingCue)); // the next cue starts from TEbuCue{}
        } else {
            skipped += pendingCue.raw;
        }
        pending.clear();
        pendingNumber = -1;
    };
    for (size_t offset = kEbuGsiSize; offset + kEbuTtiSize <= size; offset += kEbuTtiSize) {
        const uint8_t* tti = data + offset;
        const int number = tti[1] | (tti[2] << 8);
        const uint8_t extension = tti[3];
        if (tti[15] != 0 || (extension >= 0xF0 && extension != 0xFF)) {
            skipped.append(reinterpret_cast<const char*>(tti), kEbuTtiSize);
            continue; // comments, user data and reserved blocks hold no subtitle text
        }
        if (pendingNumber >= 0 && number != pendingNumber)
            flush();
        if (pendingNumber < 0) {
            pendingNumber = number;
            pendingCue = TEbuCue{};
            pendingCue.start = TimeCodeToMs(tti + 5, fps);
            pendingCue.end = TimeCodeToMs(tti + 9, fps);
            pendingCue.verticalPosition = tti[13];
            pendingCue.justification = tti[14];
        }
        pending.insert(pending.end(), tti + 16, tti + kEbuTtiSize);
        pendingCue.raw.append(reinterpret_cast<const char*>(tti), kEbuTtiSize);
        if (extension == 0xFF)
            flush();
    }
    flush();
    return true;
}

bool ReadEbuStl(const TReadInput& in, TReadResult& out)
{
    std::vector<TEbuCue> cues;
    if (!EbuReadFile(reinterpret_cast<const uint8_t*>(in.bytes.data()), in.bytes.size(), cues))
        return false;
    out.extraInfoType = CC_EXTRAINFO_EBU;
    out.subtitles.reserve(cues.size());
    // The header and each cue's blocks, one byte per unit, for a save in this format.
    const auto units = [](std::string_view bytes) {
        std::u16string u(bytes.size(), u'\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            u[i] = static_cast<uint8_t>(bytes[i]);
        return u;
    };
    out.formatHeader = units(in.bytes.substr(0, kEbuGsiSize));
    for (const TEbuCue& cue : cues) {
        TEngineSubtitle sub;
        sub.formatData = out.texts.Keep(units(cue.raw));
        sub.initialTime = ClampTime(cue.start);
        sub.finalTime = ClampTime(cue.end);
        sub.text = ToEngineText(cue.text, in.tags);
        TExtraInfoKind2 record{};
        record.VerticalPosition = cue.verticalPosition;
        record.Alignment = cue.justification;
        sub.extra = out.KeepExtra(&record, sizeof record);
        out.subtitles.push_back(std::move(sub));
    }
    return !out.subtitles.empty();
}

bool WriteEbuStl(const TWriteInput& in, TWriteOutput& out)
{
    TEbuHeaderFields header;
    // A file of this format keeps its own header; its cues left alone keep their blocks.
    std::string keptGsi;
    if (in.headerFromSameFormat && in.formatHeader.size() == kEbuGsiSize) {
        for (const char16_t c : in.formatHeader)
            keptGsi.push_back(static_cast<char>(c & 0xFF));
        std::vector<TEbuCue> none;
        if (!EbuReadFile(reinterpret_cast<const uint8_t*>(keptGsi.data()), keptGsi.size(), none, &header))
            keptGsi.clear();
    }
    if (const auto* info = static_cast<const TEBU_Info*>(in.header); info && keptGsi.empty()) {
        header.diskFormatCode = info->DiskFormatCode == 0 ? 0 : 1;
        header.codePage = HeaderText(info->CodePageNumber);
        header.displayStandard = static_cast<char>(info->DisplayStandardCode);
        header.charTable = HeaderText(info->CharCodeTableNumber);
        header.language = HeaderText(info->LanguageCode);
        header.country = HeaderText(info->CountryOrigin);
        header.maxChars = HeaderText(info->MaxNumberDisplayableChars);
        header.maxRows = HeaderText(info->MaxNumberDisplayableRows);
    }
    // A loaded file's header takes the fields the caller gives (a null text, a display standard of
    // 0 or a disk format code above 1 keep the file's). Another frame rate, character table or
    // display standard has every cue written anew: its time codes and text in the new ones.
    std::vector<std::pair<size_t, size_t>> chosen; // GSI ranges taken from the given fields
    bool rewriteAll = false;
    if (const auto* info = static_cast<const TEBU_Info*>(in.header); info && !keptGsi.empty()) {
        const TEbuHeaderFields loaded = header;
        const auto take = [&](const char* text, std::string& field, size_t offset, size_t width) {
            if (text) {
                field = HeaderText(text);
                chosen.emplace_back(offset, width);
            }
        };
        if (info->DiskFormatCode <= 1) {
            header.diskFormatCode = info->DiskFormatCode;
            chosen.emplace_back(3, 8);
        }
        if (info->DisplayStandardCode) {
            header.displayStandard = static_cast<char>(info->DisplayStandardCode);
            chosen.emplace_back(11, 1);
        }
        take(info->CodePageNumber, header.codePage, 0, 3);
        take(info->CharCodeTableNumber, header.charTable, 12, 2);
        take(info->LanguageCode, header.language, 14, 2);
        take(info->MaxNumberDisplayableChars, header.maxChars, 251, 2);
        take(info->MaxNumberDisplayableRows, header.maxRows, 253, 2);
        take(info->CountryOrigin, header.country, 274, 3);
        rewriteAll = header.diskFormatCode != loaded.diskFormatCode || header.displayStandard != loaded.displayStandard ||
            ParseDigits(reinterpret_cast<const uint8_t*>(header.charTable.data()), std::min<size_t>(header.charTable.size(), 2), 0) !=
                ParseDigits(reinterpret_cast<const uint8_t*>(loaded.charTable.data()), std::min<size_t>(loaded.charTable.size(), 2), 0);
    }
    std::vector<TEbuCue> cues;
    cues.reserve(in.subtitles.size());
    for (const TEngineSubtitle& sub : in.subtitles) {
        TEbuCue cue;
        cue.start = TimeOf(sub.initialTime);
        cue.end = TimeOf(sub.finalTime);
        cue.text = FromEngineText(sub.text, in.tags);
        if (const auto* record = static_cast<const TExtraInfoKind2*>(sub.extra)) {
            cue.verticalPosition = record->VerticalPosition;
            cue.justification = record->Alignment;
        }
        if (!keptGsi.empty() && in.SameFormat(sub)) {
            std::string raw;
            for (const char16_t c : sub.formatData.View())
                raw.push_back(static_cast<char>(c & 0xFF));
            // Only a new vertical position or justification: the blocks kept with those two set.
            const auto* record = static_cast<const TExtraInfoKind2*>(sub.extra);
            const bool moved = sub.repositioned && record;
            if (!sub.edited && !rewriteAll && (!moved || record->VerticalPosition != 0)) {
                for (size_t at = 0; moved && at + kEbuTtiSize <= raw.size(); at += kEbuTtiSize)
                    if (!IsEbuCommentBlock(raw, at)) {
                        raw[at + 13] = static_cast<char>(record->VerticalPosition);
                        raw[at + 14] = static_cast<char>(record->Alignment);
                    }
                cue.raw = std::move(raw);
            } else {
                // Written anew: its comment blocks, subtitle group and cumulative status stay.
                cue.comments = EbuCommentBlocks(raw);
                for (size_t at = 0; at + kEbuTtiSize <= raw.size(); at += kEbuTtiSize)
                    if (!IsEbuCommentBlock(raw, at)) {
                        cue.group = static_cast<uint8_t>(raw[at]);
                        cue.cumulative = static_cast<uint8_t>(raw[at + 4]);
                        break;
                    }
            }
        }
        cues.push_back(std::move(cue));
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const TEbuDate date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    out.bytes = EbuWriteFile(header, date, cues, keptGsi.empty() ? nullptr : &keptGsi);
    if (!chosen.empty()) {
        const std::string given = EbuBuildGsi(header, date, 0, 0, 0);
        for (const auto& [offset, width] : chosen)
            out.bytes.replace(offset, width, given, offset, width);
    }
    out.binary = true;
    return true;
}

int ProbeEbuStl(const TProbeInput& in)
{
    return EbuProbe(reinterpret_cast<const uint8_t*>(in.bytes.data()), in.bytes.size()) ? 95 : 0;
}

} // namespace cc
