// Reading EBU STL files: the TTI blocks' text fields decoded, cue by cue.
#include "ebustl.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ebucharset.h"
#include "ebustlcodes.h"
#include "fileio.h"
#include "formatglue.h"
#include "systemtags.h"

namespace cc {

namespace {

using namespace ebustl;

// Appends the decoded text to result, lines split by lineBreak; line is room for one line.
void EbuDecodeTextInto(const uint8_t* data, size_t size, int table, std::u16string_view lineBreak,
    std::u16string& result, std::u16string& line)
{
    const size_t start = result.size();
    line.clear();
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
        if (result.size() > start)
            result += lineBreak;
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
}

} // namespace

std::u16string EbuDecodeText(const uint8_t* data, size_t size, int table)
{
    std::u16string result, line;
    EbuDecodeTextInto(data, size, table, u"\n", result, line);
    return result;
}

bool EbuProbe(const uint8_t* data, size_t size)
{
    if (size < 11)
        return false;
    if (std::memcmp(data + 3, "STL", 3) != 0 || std::memcmp(data + 8, ".01", 3) != 0)
        return false;
    return data[6] >= '0' && data[6] <= '9' && data[7] >= '0' && data[7] <= '9';
}

namespace {

// A cue as the scan finds it: its text (lines split by the scan's line break) and its blocks
// (those skipped before it, then its own) live in the scan's room until the next cue.
struct TEbuScannedCue {
    uint32_t start = 0;
    uint32_t end = 0;
    uint8_t verticalPosition = 0;
    uint8_t justification = 0;
    std::u16string_view text;
    std::string_view raw;
};

// The programme's start (TCP) in ms when the file's time codes count from it: the header gives it
// for use and no subtitle starts before it. 0 otherwise.
uint32_t ProgrammeStart(const uint8_t* data, size_t size, int fps)
{
    if (data[255] == '0')
        return 0; // time code status: not for use
    uint8_t code[4];
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t* digits = data + 256 + 2 * i;
        if (digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9')
            return 0;
        code[i] = static_cast<uint8_t>((digits[0] - '0') * 10 + (digits[1] - '0'));
    }
    if (code[0] > 23 || code[1] > 59 || code[2] > 59 || code[3] >= fps)
        return 0;
    const uint32_t start = TimeCodeToMs(code, fps);
    bool any = false;
    for (size_t offset = kEbuGsiSize; offset + kEbuTtiSize <= size; offset += kEbuTtiSize) {
        if (IsCommentBlock(data + offset))
            continue;
        if (TimeCodeToMs(data + offset + 5, fps) < start)
            return 0;
        any = true;
    }
    return any ? start : 0;
}

// Reads the header, then hands each cue to onCue(const TEbuScannedCue&) in the file's order, its
// times from the programme's start where the time codes count from it. When given, loaded takes
// what a save into the file keeps: the blocks after the last cue (and bytes short of a block), the
// programme's start and how the blocks are numbered and grouped.
template <class TOnCue>
bool EbuScan(const uint8_t* data, size_t size, TEbuHeaderFields* header, std::u16string_view lineBreak, TOnCue&& onCue,
    TEbuLoaded* loaded = nullptr)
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
        header->frameRate = fps;
    }
    const uint32_t programmeStart = ProgrammeStart(data, size, fps);
    const auto fromStart = [programmeStart](uint32_t ms) { return ms > programmeStart ? ms - programmeStart : 0; };

    // Room reused from cue to cue.
    std::vector<uint8_t> pending;
    std::u16string text, line;
    std::string raw;
    int pendingNumber = -1;
    TEbuScannedCue pendingCue;
    std::string skipped; // blocks without a cue, kept with the next cue
    // The numbering: each block's number the one before it or the next, each cue's its own.
    int previousNumber = -1, previousCueNumber = -1;
    bool inSequence = true;
    bool groups[256] = {};
    auto flush = [&] {
        if (pendingNumber < 0)
            return;
        text.clear();
        EbuDecodeTextInto(pending.data(), pending.size(), table, lineBreak, text, line);
        if (!text.empty()) {
            if (!skipped.empty()) {
                raw.insert(0, skipped);
                skipped.clear();
            }
            inSequence = inSequence && pendingNumber != previousCueNumber;
            previousCueNumber = pendingNumber;
            pendingCue.text = text;
            pendingCue.raw = raw;
            onCue(static_cast<const TEbuScannedCue&>(pendingCue));
        } else {
            skipped += raw;
        }
        pending.clear();
        raw.clear();
        pendingNumber = -1;
    };
    for (size_t offset = kEbuGsiSize; offset + kEbuTtiSize <= size; offset += kEbuTtiSize) {
        const uint8_t* tti = data + offset;
        const int number = tti[1] | (tti[2] << 8);
        const uint8_t extension = tti[3];
        inSequence = inSequence &&
            (previousNumber < 0 || number == previousNumber || number == ((previousNumber + 1) & 0xFFFF));
        previousNumber = number;
        groups[tti[0]] = true;
        if (IsCommentBlock(tti)) {
            skipped.append(reinterpret_cast<const char*>(tti), kEbuTtiSize);
            continue; // comments, user data and reserved blocks hold no subtitle text
        }
        if (pendingNumber >= 0 && number != pendingNumber)
            flush();
        if (pendingNumber < 0) {
            pendingNumber = number;
            pendingCue = TEbuScannedCue{};
            pendingCue.start = fromStart(TimeCodeToMs(tti + 5, fps));
            pendingCue.end = fromStart(TimeCodeToMs(tti + 9, fps));
            pendingCue.verticalPosition = tti[13];
            pendingCue.justification = tti[14];
        }
        pending.insert(pending.end(), tti + 16, tti + kEbuTtiSize);
        raw.append(reinterpret_cast<const char*>(tti), kEbuTtiSize);
        if (extension == 0xFF)
            flush();
    }
    flush();
    if (loaded) {
        const size_t whole = kEbuGsiSize + (size - kEbuGsiSize) / kEbuTtiSize * kEbuTtiSize;
        loaded->trailing = std::move(skipped);
        loaded->trailing.append(reinterpret_cast<const char*>(data + whole), size - whole);
        loaded->programmeStart = programmeStart;
        if (size >= kEbuGsiSize + kEbuTtiSize)
            loaded->firstNumber = data[kEbuGsiSize + 1] | (data[kEbuGsiSize + 2] << 8);
        loaded->numbersInSequence = inSequence;
        loaded->groups = static_cast<uint32_t>(std::count(std::begin(groups), std::end(groups), true));
    }
    return true;
}

void PutUnits(std::u16string& units, uint32_t value)
{
    units += static_cast<char16_t>(value & 0xFFFF);
    units += static_cast<char16_t>(value >> 16);
}

uint32_t TakeUnits(std::u16string_view& units)
{
    if (units.size() < 2)
        return 0;
    const uint32_t value = units[0] | (uint32_t(units[1]) << 16);
    units.remove_prefix(2);
    return value;
}

} // namespace

std::u16string EbuLoadedUnits(const TEbuLoaded& loaded)
{
    std::u16string units;
    for (const uint32_t value : {loaded.blocks, loaded.subtitles, loaded.firstStart, loaded.programmeStart,
             loaded.firstNumber, uint32_t(loaded.numbersInSequence), loaded.groups})
        PutUnits(units, value);
    for (const char c : loaded.trailing)
        units += static_cast<char16_t>(static_cast<uint8_t>(c));
    return units;
}

void EbuLoadedFrom(std::u16string_view units, TEbuLoaded& loaded)
{
    loaded = TEbuLoaded{};
    if (units.size() < 14) {
        // unknown: brought up to date
        loaded.blocks = loaded.subtitles = loaded.firstStart = loaded.groups = UINT32_MAX;
        return;
    }
    loaded.blocks = TakeUnits(units);
    loaded.subtitles = TakeUnits(units);
    loaded.firstStart = TakeUnits(units);
    loaded.programmeStart = TakeUnits(units);
    loaded.firstNumber = TakeUnits(units);
    loaded.numbersInSequence = TakeUnits(units) != 0;
    loaded.groups = TakeUnits(units);
    for (const char16_t c : units)
        loaded.trailing.push_back(static_cast<char>(c & 0xFF));
}

void EbuKeepCommentsOfLast(std::u16string& formatHeader, std::u16string_view deletedRaw)
{
    std::string raw;
    for (const char16_t c : deletedRaw)
        raw.push_back(static_cast<char>(c & 0xFF));
    const std::string comments = EbuCommentBlocks(raw);
    if (comments.empty() || formatHeader.size() < kEbuGsiSize)
        return;
    TEbuLoaded loaded;
    EbuLoadedFrom(std::u16string_view(formatHeader).substr(kEbuGsiSize), loaded);
    loaded.trailing.insert(0, comments);
    formatHeader.resize(kEbuGsiSize);
    formatHeader += EbuLoadedUnits(loaded);
}

namespace {

std::string BytesOf(std::u16string_view units)
{
    std::string raw;
    for (const char16_t c : units)
        raw.push_back(static_cast<char>(c & 0xFF));
    return raw;
}

} // namespace

bool EbuLeaveCumulativeSet(std::u16string_view deletedRaw, std::u16string& neighbourRaw, bool after)
{
    const std::string neighbour = BytesOf(neighbourRaw);
    const uint8_t gone = EbuCumulativeStatus(BytesOf(deletedRaw)), was = EbuCumulativeStatus(neighbour);
    uint8_t now = was;
    if (after && gone == 1)
        now = was == 2 ? 1 : was == 3 ? 0 : was;
    else if (!after && gone == 3)
        now = was == 2 ? 3 : was == 1 ? 0 : was;
    if (now == was)
        return false;
    for (size_t at = 0; at + kEbuTtiSize <= neighbour.size(); at += kEbuTtiSize)
        if (!IsEbuCommentBlock(neighbour, at))
            neighbourRaw[at + kEbuCumulativeStatus] = now;
    return true;
}

bool EbuReadFile(const uint8_t* data, size_t size, std::vector<TEbuCue>& cues, TEbuHeaderFields* header)
{
    // At most one cue a block.
    if (size > kEbuGsiSize)
        cues.reserve(cues.size() + (size - kEbuGsiSize) / kEbuTtiSize);
    return EbuScan(data, size, header, u"\n", [&](const TEbuScannedCue& scanned) {
        TEbuCue cue;
        cue.start = scanned.start;
        cue.end = scanned.end;
        cue.verticalPosition = scanned.verticalPosition;
        cue.justification = scanned.justification;
        cue.text = scanned.text;
        cue.raw = scanned.raw;
        cues.push_back(std::move(cue));
    });
}

bool ReadEbuStl(const TReadInput& in, TReadResult& out)
{
    const auto* data = reinterpret_cast<const uint8_t*>(in.bytes.data());
    const size_t size = in.bytes.size();
    // At most one cue a block.
    if (size > kEbuGsiSize) {
        out.subtitles.reserve((size - kEbuGsiSize) / kEbuTtiSize);
        AdviseHugePages(out.subtitles.data(), out.subtitles.capacity() * sizeof(TEngineSubtitle));
    }
    std::u16string units; // each cue's blocks, one byte per unit, for a save in this format
    TEbuLoaded loaded;
    // Lines split by CR LF as the engine keeps them: with tags kept, the decoded text is what
    // ToEngineText makes of it.
    const bool read = EbuScan(data, size, nullptr, u"\r\n", [&](const TEbuScannedCue& cue) {
        TEngineSubtitle sub;
        loaded.blocks += static_cast<uint32_t>(cue.raw.size() / kEbuTtiSize);
        if (loaded.subtitles++ == 0)
            loaded.firstStart = cue.start;
        units.resize(cue.raw.size());
        for (size_t i = 0; i < cue.raw.size(); ++i)
            units[i] = static_cast<uint8_t>(cue.raw[i]);
        sub.formatData = out.texts.Keep(units);
        sub.loadIndex = static_cast<uint32_t>(out.subtitles.size());
        sub.initialTime = ClampTime(cue.start);
        sub.finalTime = ClampTime(cue.end);
        sub.text = in.tags ? out.texts.Keep(cue.text) : out.texts.Keep(ToEngineText(cue.text, false));
        TExtraInfoKind2 record{};
        record.VerticalPosition = cue.verticalPosition;
        record.Alignment = cue.justification;
        sub.extra = out.KeepExtra(&record, sizeof record);
        out.subtitles.push_back(std::move(sub));
    }, &loaded);
    if (!read)
        return false;
    out.extraInfoType = CC_EXTRAINFO_EBU;
    loaded.blocks += static_cast<uint32_t>(loaded.trailing.size() / kEbuTtiSize);
    out.formatHeader.assign(in.bytes.begin(), in.bytes.begin() + static_cast<long>(kEbuGsiSize));
    for (char16_t& c : out.formatHeader)
        c &= 0xFF;
    out.formatHeader += EbuLoadedUnits(loaded);
    return !out.subtitles.empty();
}

int ProbeEbuStl(const TProbeInput& in)
{
    return EbuProbe(reinterpret_cast<const uint8_t*>(in.bytes.data()), in.bytes.size()) ? 95 : 0;
}

} // namespace cc
