// EBU STL headers and the writing of files; reading is in ebustlread.cpp.
#include "ebustl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include <ctime>

#include "ebucharset.h"
#include "ebustlcodes.h"
#include "nearestchar.h"
#include "splice.h"
#include "formatglue.h"
#include "systemtags.h"
#include "tagwalk.h"

namespace cc {

namespace {

using namespace ebustl;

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

int FramesPerSecond(uint8_t diskFormatCode)
{
    return diskFormatCode == 0 ? 25 : 30;
}

struct TTimeCode {
    int hours, minutes, seconds, frames;
};

TTimeCode MsToTimeCode(int64_t ms, int fps)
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

int LineCount(std::u16string_view text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n'));
}

} // namespace

double EbuFrameRate(uint8_t diskFormatCode)
{
    return FramesPerSecond(diskFormatCode);
}

std::string EbuBuildGsi(const TEbuHeaderFields& header, const TEbuDate& date, int blockCount, int subtitleCount,
    int64_t firstCueMs)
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

namespace {

// EbuEncodeText into out (emptied first), text pieces walked without a piece list.
// `boxed` false: a teletext row written without the box and double-height codes, as a file had it.
void EbuEncodeTextInto(std::u16string_view text, int table, bool teletext, std::string& out, bool boxed = true)
{
    out.clear();
    int color = -1;
    bool lineHasText = false, skipSpace = false;
    // Teletext shows subtitle rows only inside a box; they are sent in double height.
    auto startLine = [&] {
        if (teletext && boxed)
            out.append({static_cast<char>(kDoubleHeight), static_cast<char>(kStartBox), static_cast<char>(kStartBox)});
        if (color >= 0)
            out.push_back(static_cast<char>(color));
    };
    auto endLine = [&] {
        if (teletext && boxed)
            out.append({static_cast<char>(kEndBox), static_cast<char>(kEndBox)});
    };
    startLine();
    std::u16string nearest;
    if (!AllAscii(text)) {
        std::string scratch;
        const auto writable = [&](char16_t ch) {
            scratch.clear();
            return EbuEncodeChar(table, ch, scratch);
        };
        nearest = WithNearestChars(text, writable);
        text = nearest;
    }
    const auto onText = [&](std::u16string_view run) {
        for (size_t i = 0; i < run.size(); ++i) {
            const char16_t ch = run[i];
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
            if (ch >= 0x20 && ch < 0x7F) {
                // A run of printable ASCII is its own bytes: copied at once.
                size_t end = i + 1;
                while (end < run.size() && run[end] >= 0x20 && run[end] < 0x7F)
                    ++end;
                const size_t at = out.size();
                out.resize(at + (end - i));
                for (size_t k = i; k < end; ++k)
                    out[at + (k - i)] = static_cast<char>(run[k]);
                i = end - 1;
                continue;
            }
            if (ch >= 0xDC00 && ch <= 0xDFFF)
                continue; // second half of a pair already written as '?'
            if (!EbuEncodeChar(table, ch, out)) {
                out.push_back('?');
                NoteUnwritable();
            }
        }
    };
    const auto onTag = [&](const TTagPiece& piece) {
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
        case tkText: break; // text comes to onText
        }
    };
    WalkSystemTags(text, onText, onTag);
    endLine();
}

} // namespace

std::string EbuEncodeText(const std::u16string& text, int table, bool teletext)
{
    std::string out;
    EbuEncodeTextInto(text, table, teletext, out);
    return out;
}

bool IsEbuCommentBlock(std::string_view raw, size_t at)
{
    return IsCommentBlock(reinterpret_cast<const uint8_t*>(raw.data() + at));
}

std::string EbuCommentBlocks(std::string_view raw)
{
    std::string comments;
    for (size_t at = 0; at + kEbuTtiSize <= raw.size(); at += kEbuTtiSize)
        if (IsEbuCommentBlock(raw, at))
            comments.append(raw.substr(at, kEbuTtiSize));
    return comments;
}

namespace {

// What the header fixes for every cue's blocks.
struct TEbuLayout {
    int fps;
    int table;
    bool teletext;
    int maxRows;
    int64_t programmeStart = 0; // ms: the cues' times count from it, the time codes from 00:00:00:00
};

TEbuLayout LayoutOf(const TEbuHeaderFields& header)
{
    TEbuLayout layout;
    layout.fps = header.frameRate > 0 ? header.frameRate : FramesPerSecond(header.diskFormatCode);
    layout.table = std::clamp(ParseDigits(reinterpret_cast<const uint8_t*>(header.charTable.data()),
                                  std::min<size_t>(header.charTable.size(), 2), 0),
        0, 4);
    layout.teletext = header.displayStandard == '1' || header.displayStandard == '2';
    layout.maxRows = ParseDigits(reinterpret_cast<const uint8_t*>(header.maxRows.data()),
        std::min<size_t>(header.maxRows.size(), 2), 23);
    return layout;
}

// A cue's time codes into a block.
void PutTimeCodes(char* tti, uint32_t start, uint32_t end, const TEbuLayout& layout)
{
    const TTimeCode in = MsToTimeCode(layout.programmeStart + start, layout.fps);
    const TTimeCode out = MsToTimeCode(layout.programmeStart + end, layout.fps);
    const int codes[8] = {in.hours, in.minutes, in.seconds, in.frames, out.hours, out.minutes, out.seconds, out.frames};
    for (int i = 0; i < 8; ++i)
        tti[5 + i] = static_cast<char>(codes[i]);
}

// The row of a cue without one given: its lines end at the bottom.
uint8_t BottomRow(const TEbuLayout& layout, int lines)
{
    return static_cast<uint8_t>(
        std::max(1, layout.teletext ? layout.maxRows - 1 - 2 * (lines - 1) : layout.maxRows - lines));
}

// The text field's bytes cut into blocks: how much the block from pos takes, and whether it is the
// cue's last.
size_t BlockTake(const std::string_view textBytes, size_t pos, int extension, int table, bool& last)
{
    // A diacritic is never cut from its letter, so each block reads on its own.
    size_t take = std::min(kEbuTextFieldSize, textBytes.size() - pos);
    if (pos + take < textBytes.size() && take > 1
        && EbuIsDiacritic(table, static_cast<uint8_t>(textBytes[pos + take - 1])))
        --take;
    last = pos + take >= textBytes.size() || extension == 0xEF;
    return take;
}

int BlockCount(std::string_view textBytes, int table)
{
    size_t pos = 0;
    for (int extension = 0;; ++extension) {
        bool last = false;
        pos += BlockTake(textBytes, pos, extension, table, last);
        if (last)
            return extension + 1;
    }
}

// What each of a cue's blocks says besides its number and its piece of the text field.
struct TBlockFields {
    uint32_t start = 0;
    uint32_t end = 0;
    uint8_t verticalPosition = 0;
    uint8_t justification = 0;
    uint8_t group = 0;
    uint8_t cumulative = 0;
};

// Appends cue n's blocks; returns how many.
int AppendTextBlocks(std::string& blocks, size_t n, std::string_view textBytes, const TBlockFields& cue,
    const TEbuLayout& layout)
{
    size_t pos = 0;
    int extension = 0;
    do {
        bool last = false;
        const size_t take = BlockTake(textBytes, pos, extension, layout.table, last);
        // The block is made where it goes in the file.
        blocks.append(kEbuTtiSize, static_cast<char>(kUnused));
        char* const tti = blocks.data() + blocks.size() - kEbuTtiSize;
        tti[0] = static_cast<char>(cue.group);
        tti[1] = static_cast<char>(n & 0xFF);
        tti[2] = static_cast<char>((n >> 8) & 0xFF);
        tti[3] = static_cast<char>(last ? 0xFF : extension);
        tti[4] = static_cast<char>(cue.cumulative);
        PutTimeCodes(tti, cue.start, cue.end, layout);
        tti[13] = static_cast<char>(cue.verticalPosition);
        tti[14] = static_cast<char>(cue.justification);
        tti[15] = 0;
        std::memcpy(&tti[16], textBytes.data() + pos, take);
        pos += take;
        ++extension;
        if (last)
            break;
    } while (true);
    return extension;
}

// A control code of the text field (colours, boxes, styles, new lines).
bool IsFieldCode(char c)
{
    const uint8_t b = static_cast<uint8_t>(c);
    return b < 0x20 || (b >= 0x80 && b < 0xA0);
}

// The text field's bytes after an edit: the writer's form of the edited text (`now`) put into the
// file's field where `was` (the writer's form of the text read) differs from it.
std::string SpliceEdited(std::string field, std::string_view was, std::string_view now, int table)
{
    // A style the file left to run to the end of the cue is closed there, as the writer closes it:
    // text added after it must not take that style on.
    if (was.size() > field.size() && was.starts_with(field) &&
        std::all_of(was.begin() + std::ptrdiff_t(field.size()), was.end(), [](char c) {
            return uint8_t(c) == 0x81 || uint8_t(c) == 0x83 || uint8_t(c) == 0x85;
        }))
        field = was;
    const auto decoded = [table](std::string_view bytes) {
        return EbuDecodeText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), table);
    };
    // Text added after the end of the text: it goes right after the file's last character shown,
    // before the blanks, new lines and codes that end its field, where it reads so.
    {
        const size_t head = CommonEnds<char>(was, now).head;
        size_t wasText = was.size(), fieldText = field.size();
        while (wasText > 0 && (IsFieldCode(was[wasText - 1]) || was[wasText - 1] == ' '))
            --wasText;
        while (fieldText > 0 && (IsFieldCode(field[fieldText - 1]) || field[fieldText - 1] == ' '))
            --fieldText;
        if (now.size() > was.size() && head >= wasText && wasText > 0 && fieldText > 0 &&
            now.substr(head + now.size() - was.size()) == was.substr(head) && field[fieldText - 1] == was[wasText - 1]) {
            const std::string_view added = now.substr(head, now.size() - was.size());
            if (std::none_of(added.begin(), added.end(), IsFieldCode)) {
                std::string placed = field.substr(0, fieldText) + std::string(added) + field.substr(fieldText);
                if (decoded(placed) == decoded(now))
                    return placed;
            }
        }
    }
    std::string spliced = SpliceEdit<char>(field, was, now);
    if (spliced != now || field == was)
        return spliced;
    // Text added after the end of the text, among the codes the writer ends a cue with (which the
    // file may lack or give otherwise): it goes after the file's text, before the blanks and codes
    // that end its field.
    const auto [head, tail] = CommonEnds<char>(was, now);
    size_t wasText = was.size(), fieldText = field.size();
    while (wasText > 0 && IsFieldCode(was[wasText - 1]))
        --wasText;
    while (fieldText > 0 && (IsFieldCode(field[fieldText - 1]) || field[fieldText - 1] == ' '))
        --fieldText;
    const std::string_view added = now.substr(head, now.size() - tail - head);
    if (head + tail != was.size() || head < wasText || wasText == 0 || fieldText == 0 ||
        field[fieldText - 1] != was[wasText - 1] || std::any_of(added.begin(), added.end(), IsFieldCode))
        return spliced;
    return field.substr(0, fieldText) + std::string(added) + field.substr(fieldText);
}

// Where each of a cue's blocks ends in the edited field when the edit leaves the bounds between its
// loaded pieces (`pieces`, of `field`) outside what it changed and every piece still fits a block.
bool KeptBounds(const std::vector<size_t>& pieces, std::string_view field, std::string_view edited, std::vector<size_t>& bounds)
{
    const auto [head, tail] = CommonEnds(field, edited);
    bounds.clear();
    size_t end = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        end += pieces[k];
        size_t bound = 0;
        if (k + 1 == pieces.size())
            bound = edited.size();
        else if (end <= head)
            bound = end;
        else if (end >= field.size() - tail)
            bound = end - field.size() + edited.size();
        else
            return false;
        const size_t from = bounds.empty() ? 0 : bounds.back();
        if (bound <= from || bound - from > kEbuTextFieldSize)
            return false;
        bounds.push_back(bound);
    }
    return true;
}

// A loaded cue's blocks with the fields its edit changed: time codes, text field (cut into as many
// blocks as it needs, each with the fields of the cue's first), position. Comment and user-data
// blocks stay where they stood. Appends to blocks; returns how many.
int AppendEditedBlocks(std::string& blocks, const TEbuCue& cue, const TEbuLayout& layout, std::string& textBytes)
{
    const std::string_view raw = cue.raw;
    std::vector<size_t> own; // offsets of the cue's own blocks in raw
    for (size_t at = 0; at + kEbuTtiSize <= raw.size(); at += kEbuTtiSize)
        if (!IsEbuCommentBlock(raw, at))
            own.push_back(at);
    if (own.empty()) {
        blocks.append(raw);
        return static_cast<int>(raw.size() / kEbuTtiSize);
    }
    std::vector<std::string> made;
    if (cue.textEdited) {
        std::string field; // the text field as the file had it, without the padding
        std::vector<size_t> pieces; // each own block's share of it
        for (const size_t at : own) {
            std::string_view piece = raw.substr(at + 16, kEbuTextFieldSize);
            while (!piece.empty() && uint8_t(piece.back()) == kUnused)
                piece.remove_suffix(1);
            field.append(piece);
            pieces.push_back(piece.size());
        }
        // A row the file wrote without boxes keeps none.
        const char boxCodes[] = {static_cast<char>(kStartBox), static_cast<char>(kDoubleHeight)};
        const bool boxed = field.find_first_of(std::string_view(boxCodes, 2)) != std::string::npos;
        EbuEncodeTextInto(cue.text, layout.table, layout.teletext, textBytes, boxed);
        if (!cue.textsFromOtherTable) {
            std::string was;
            EbuEncodeTextInto(EbuDecodeText(reinterpret_cast<const uint8_t*>(field.data()), field.size(), layout.table),
                layout.table, layout.teletext, was, boxed);
            textBytes = SpliceEdited(field, was, textBytes, layout.table);
        }
        // Each block keeps its piece of the field where the edit leaves its bounds in place; else
        // the field is cut anew into as many blocks as it needs.
        std::vector<size_t> bounds; // where each own block's piece ends in textBytes
        if (!KeptBounds(pieces, field, textBytes, bounds))
            bounds.clear();
        size_t pos = 0;
        for (int extension = 0;; ++extension) {
            bool last = false;
            size_t take = 0;
            if (!bounds.empty()) {
                take = bounds[size_t(extension)] - pos;
                last = size_t(extension) + 1 == bounds.size();
            } else {
                take = BlockTake(textBytes, pos, extension, layout.table, last);
            }
            // A block the cue did not have takes the fields of its last.
            std::string block(raw.substr(own[std::min(size_t(extension), own.size() - 1)], kEbuTtiSize));
            if (bounds.empty())
                block[3] = static_cast<char>(last ? 0xFF : extension);
            block.replace(16, kEbuTextFieldSize, kEbuTextFieldSize, static_cast<char>(kUnused));
            block.replace(16, take, textBytes, pos, take);
            made.push_back(std::move(block));
            pos += take;
            if (last)
                break;
        }
    } else {
        for (const size_t at : own)
            made.emplace_back(raw.substr(at, kEbuTtiSize));
    }
    for (std::string& block : made) {
        if (cue.timesEdited)
            PutTimeCodes(block.data(), cue.start, cue.end, layout);
        if (cue.moved) {
            block[13] = static_cast<char>(cue.verticalPosition);
            block[14] = static_cast<char>(cue.justification);
        }
    }
    // The comment blocks before the cue's first own block, its blocks, then the comment blocks after.
    int count = 0;
    for (size_t at = 0; at + kEbuTtiSize <= raw.size(); at += kEbuTtiSize) {
        if (at == own.front()) {
            for (const std::string& block : made)
                blocks += block;
            count += static_cast<int>(made.size());
        } else if (IsEbuCommentBlock(raw, at)) {
            blocks.append(raw.substr(at, kEbuTtiSize));
            ++count;
        }
    }
    return count;
}

// Whether the cue's own blocks give other time codes than start and end make.
bool TimesDiffer(std::string_view raw, uint32_t start, uint32_t end, const TEbuLayout& layout)
{
    char codes[kEbuTtiSize];
    PutTimeCodes(codes, start, end, layout);
    for (size_t at = 0; at + kEbuTtiSize <= raw.size(); at += kEbuTtiSize)
        if (!IsEbuCommentBlock(raw, at) && raw.compare(at + 5, 8, std::string_view(codes + 5, 8)) != 0)
            return true;
    return false;
}

// The cue's own first block, or null.
const char* FirstOwnBlock(std::string_view raw)
{
    for (size_t at = 0; at + kEbuTtiSize <= raw.size(); at += kEbuTtiSize)
        if (!IsEbuCommentBlock(raw, at))
            return raw.data() + at;
    return nullptr;
}

uint16_t SubtitleNumber(std::string_view raw)
{
    const char* tti = FirstOwnBlock(raw);
    return tti ? static_cast<uint16_t>(uint8_t(tti[1]) | (uint8_t(tti[2]) << 8)) : 0;
}

// The blocks after the header numbered on from first, one number a subtitle: blocks that shared
// a number share one, and each new cue (made: its blocks, first and past the last) has its own.
// Where no subtitle came, went or moved, each block keeps the number it had.
void NumberInSequence(std::string& file, const std::vector<std::pair<size_t, size_t>>& made, uint32_t first)
{
    uint32_t number = first & 0xFFFF;
    int64_t previous = -1;
    size_t m = 0;
    const size_t count = (file.size() - kEbuGsiSize) / kEbuTtiSize;
    for (size_t k = 0; k < count; ++k) {
        char* const tti = file.data() + kEbuGsiSize + k * kEbuTtiSize;
        while (m < made.size() && made[m].second <= k)
            ++m;
        const int64_t key = m < made.size() && made[m].first <= k ? 0x10000 + int64_t(m)
                                                                  : uint8_t(tti[1]) | (uint8_t(tti[2]) << 8);
        if (previous >= 0 && key != previous)
            number = (number + 1) & 0xFFFF;
        previous = key;
        tti[1] = static_cast<char>(number & 0xFF);
        tti[2] = static_cast<char>(number >> 8);
    }
}

// How many subtitle group numbers the blocks after the header use.
uint32_t GroupCount(std::string_view file)
{
    bool used[256] = {};
    for (size_t at = kEbuGsiSize; at + kEbuTtiSize <= file.size(); at += kEbuTtiSize)
        used[uint8_t(file[at])] = true;
    return static_cast<uint32_t>(std::count(std::begin(used), std::end(used), true));
}

} // namespace

uint8_t EbuCumulativeStatus(std::string_view raw)
{
    const char* tti = FirstOwnBlock(raw);
    return tti ? uint8_t(tti[kEbuCumulativeStatus]) : 0;
}

void EbuMendCumulativeSets(std::vector<TEbuCue>& cues, uint32_t loadedCount)
{
    const auto kept = [](const TEbuCue& cue) { return cue.raw.size() % kEbuTtiSize == 0 && FirstOwnBlock(cue.raw); };
    const auto offers = [](uint8_t status) { return status == 1 || status == 2; };
    const auto accepts = [](uint8_t status) { return status == 2 || status == 3; };
    // What stands before each kept cue (and, last, at the end): the cue it followed in the file (or
    // the file's start or end, as there), or else whether a set goes on across.
    struct TJoint {
        bool asLoaded;
        bool link;
    };
    std::vector<size_t> keptAt;
    std::vector<uint8_t> status;
    std::vector<TJoint> joints;
    size_t newSince = 0; // the first of the new cues after the last kept one
    for (size_t k = 0; k <= cues.size(); ++k) {
        const bool end = k == cues.size();
        if (!end && !kept(cues[k]))
            continue;
        const uint8_t here = end ? 0 : EbuCumulativeStatus(cues[k].raw);
        const uint32_t place = end ? loadedCount : cues[k].loadIndex;
        TJoint joint{};
        joint.asLoaded = newSince == k &&
            ((end && loadedCount == UINT32_MAX) || (keptAt.empty() ? place == 0 : cues[keptAt.back()].loadIndex + 1 == place));
        joint.link = !keptAt.empty() && !end && offers(status.back()) && accepts(here);
        for (size_t n = newSince; n < k; ++n)
            cues[n].cumulative = joint.link ? 2 : 0;
        joints.push_back(joint);
        if (!end) {
            keptAt.push_back(k);
            status.push_back(here);
        }
        newSince = k + 1;
    }
    for (size_t j = 0; j < keptAt.size(); ++j) {
        const TJoint before = joints[j], after = joints[j + 1];
        if (before.asLoaded && after.asLoaded)
            continue;
        const bool linkBefore = before.asLoaded ? accepts(status[j]) : before.link;
        const bool linkAfter = after.asLoaded ? offers(status[j]) : after.link;
        const uint8_t now = linkBefore ? (linkAfter ? 2 : 3) : (linkAfter ? 1 : 0);
        std::string& raw = cues[keptAt[j]].raw;
        for (size_t at = 0; now != status[j] && at + kEbuTtiSize <= raw.size(); at += kEbuTtiSize)
            if (!IsEbuCommentBlock(raw, at))
                raw[at + kEbuCumulativeStatus] = static_cast<char>(now);
    }
}

std::string EbuWriteFile(const TEbuHeaderFields& header, const TEbuDate& date, const std::vector<TEbuCue>& cues,
    const std::string* keptGsi, const TEbuLoaded* loaded)
{
    TEbuLayout layout = LayoutOf(header);
    layout.programmeStart = loaded ? loaded->programmeStart : 0;
    // The header goes in front once the blocks are counted; its place is kept so the file is made
    // in one block of memory.
    std::string blocks(kEbuGsiSize, '\0');
    blocks.reserve(kEbuGsiSize + (cues.size() + 1) * kEbuTtiSize + (loaded ? loaded->trailing.size() : 0));
    int blockCount = 0;
    std::string textBytes; // room reused from cue to cue
    // Kept cues keep their numbers; a new cue takes the one after the cue before it, and its
    // subtitle group (the first kept cue's when it comes first). A file numbered in sequence is
    // numbered on in sequence once the blocks are made.
    size_t number = 0;
    bool numbered = false;
    uint8_t group = 0;
    for (const TEbuCue& cue : cues)
        if (const char* tti = cue.raw.size() % kEbuTtiSize == 0 ? FirstOwnBlock(cue.raw) : nullptr) {
            group = uint8_t(tti[0]);
            break;
        }
    std::vector<std::pair<size_t, size_t>> made; // the new cues' blocks, first and past the last
    for (const TEbuCue& cue : cues) {
        if (!cue.raw.empty() && cue.raw.size() % kEbuTtiSize == 0) {
            number = SubtitleNumber(cue.raw);
            numbered = true;
            if (const char* tti = FirstOwnBlock(cue.raw))
                group = uint8_t(tti[0]);
            if (!cue.timesEdited && !cue.textEdited && !cue.moved) {
                blocks += cue.raw;
                blockCount += static_cast<int>(cue.raw.size() / kEbuTtiSize);
            } else {
                blockCount += AppendEditedBlocks(blocks, cue, layout, textBytes);
            }
            continue;
        }
        number = numbered ? (number + 1) & 0xFFFF : number;
        numbered = true;
        EbuEncodeTextInto(cue.text, layout.table, layout.teletext, textBytes);
        const uint8_t vp = cue.verticalPosition != 0 ? cue.verticalPosition : BottomRow(layout, LineCount(cue.text));
        const size_t first = size_t(blockCount);
        blockCount += AppendTextBlocks(blocks, number, textBytes,
            TBlockFields{cue.start, cue.end, vp, cue.justification, group, cue.cumulative}, layout);
        made.emplace_back(first, size_t(blockCount));
    }
    if (loaded) {
        blocks += loaded->trailing;
        blockCount += static_cast<int>(loaded->trailing.size() / kEbuTtiSize);
        if (loaded->numbersInSequence)
            NumberInSequence(blocks, made, loaded->firstNumber);
    }
    const int64_t first = cues.empty() ? 0 : layout.programmeStart + cues.front().start;
    std::string gsi = EbuBuildGsi(header, date, blockCount, static_cast<int>(cues.size()), first);
    if (keptGsi && keptGsi->size() == kEbuGsiSize) {
        // The loaded file's header, with only the counts and the first cue's time code that changed
        // brought up to date.
        std::string kept = *keptGsi;
        const bool blocksChanged = !loaded || uint32_t(blockCount) != loaded->blocks;
        const bool cuesChanged = !loaded || cues.size() != loaded->subtitles;
        const uint32_t groups = GroupCount(blocks);
        const bool groupsChanged = !loaded || groups != loaded->groups;
        // The first in-cue follows the first cue where the file gave it as that cue's.
        const bool firstChanged = !loaded ||
            (loaded->firstStart != UINT32_MAX && first != layout.programmeStart + loaded->firstStart &&
                kept.compare(264, 8,
                    EbuBuildGsi(header, date, 0, 0, layout.programmeStart + loaded->firstStart), 264, 8) == 0);
        if (blocksChanged)
            kept.replace(238, 5, gsi, 238, 5);
        if (cuesChanged) {
            // The file's own count moved by the cues that came or went: a file that counts its
            // comments as subtitles goes on counting them.
            const int given = loaded && loaded->subtitles != UINT32_MAX
                ? ParseDigits(reinterpret_cast<const uint8_t*>(kept.data() + 243), 5, -1)
                : -1;
            if (given >= 0)
                kept.replace(243, 5,
                    Digits(std::clamp<long>(given + long(cues.size()) - long(loaded->subtitles), 0, 99999), 5));
            else
                kept.replace(243, 5, gsi, 243, 5);
        }
        if (groupsChanged && groups > 0)
            kept.replace(248, 3, Digits(std::min<uint32_t>(groups, 999), 3));
        if (firstChanged)
            kept.replace(264, 8, gsi, 264, 8);
        gsi = std::move(kept);
    }
    blocks.replace(0, kEbuGsiSize, gsi);
    return blocks;
}

namespace {

TEbuDate Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return TEbuDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// A file whose every cue is written anew: the cues' text fields are encoded first, so the header
// knows the number of blocks; the blocks then go to the file a piece at a time.
bool WriteNewFile(const TWriteInput& in, const TEbuHeaderFields& header, TWriteOutput& out)
{
    const TEbuLayout layout = LayoutOf(header);
    struct TEncodedCue {
        TBlockFields fields;
        size_t offset;
        size_t size;
    };
    std::vector<TEncodedCue> cues;
    cues.reserve(in.subtitles.size());
    std::string encoded; // every cue's text field bytes, one after another
    size_t units = 0;
    for (const TEngineSubtitle& sub : in.subtitles)
        units += sub.text.size();
    encoded.reserve(units + 8 * in.subtitles.size());
    std::string textBytes;
    std::u16string converted;
    int blockCount = 0;
    for (const TEngineSubtitle& sub : in.subtitles) {
        // The encoder skips CR: a text with CR LF breaks only needs no conversion.
        std::u16string_view text = sub.text.View();
        if (!in.tags || !CrLfOnly(text)) {
            converted = FromEngineText(text, in.tags);
            text = converted;
        }
        EbuEncodeTextInto(text, layout.table, layout.teletext, textBytes);
        TEncodedCue cue{TBlockFields{TimeOf(sub.initialTime), TimeOf(sub.finalTime)}, encoded.size(), textBytes.size()};
        if (const auto* record = static_cast<const TExtraInfoKind2*>(sub.extra)) {
            cue.fields.verticalPosition = record->VerticalPosition;
            cue.fields.justification = record->Alignment;
        }
        if (cue.fields.verticalPosition == 0)
            cue.fields.verticalPosition = BottomRow(layout, LineCount(text));
        encoded += textBytes;
        blockCount += BlockCount(textBytes, layout.table);
        cues.push_back(cue);
    }
    out.binary = true;
    out.bytes = EbuBuildGsi(header, Today(), blockCount, static_cast<int>(cues.size()),
        cues.empty() ? 0 : cues.front().fields.start);
    for (size_t n = 0; n < cues.size(); ++n) {
        const TEncodedCue& cue = cues[n];
        AppendTextBlocks(out.bytes, n, std::string_view(encoded).substr(cue.offset, cue.size), cue.fields, layout);
        if (!out.SpillBytes())
            return false;
    }
    return true;
}

} // namespace

bool WriteEbuStl(const TWriteInput& in, TWriteOutput& out)
{
    TEbuHeaderFields header;
    // A file of this format keeps its own header; its cues left alone keep their blocks.
    std::string keptGsi;
    if (in.headerFromSameFormat && in.formatHeader.size() >= kEbuGsiSize) {
        for (const char16_t c : in.formatHeader.substr(0, kEbuGsiSize))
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
            if (info->DiskFormatCode != header.diskFormatCode)
                header.frameRate = 0; // the rate the code names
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
    if (keptGsi.empty())
        return WriteNewFile(in, header, out);
    TEbuLoaded loaded;
    EbuLoadedFrom(in.formatHeader.substr(kEbuGsiSize), loaded);
    TEbuLayout layout = LayoutOf(header);
    layout.programmeStart = loaded.programmeStart;
    std::vector<TEbuCue> cues;
    cues.reserve(in.subtitles.size());
    for (const TEngineSubtitle& sub : in.subtitles) {
        TEbuCue cue;
        cue.start = TimeOf(sub.initialTime);
        cue.end = TimeOf(sub.finalTime);
        cue.text = EngineTextToLf(sub.text, in.tags);
        const auto* record = static_cast<const TExtraInfoKind2*>(sub.extra);
        if (record) {
            cue.verticalPosition = record->VerticalPosition;
            cue.justification = record->Alignment;
        }
        if (in.SameFormat(sub)) {
            for (const char16_t c : sub.formatData.View())
                cue.raw.push_back(static_cast<char>(c & 0xFF));
            cue.loadIndex = sub.loadIndex;
            // Another frame rate or character table: every cue's time codes and text in the new ones.
            cue.timesEdited = rewriteAll || (sub.edited && TimesDiffer(cue.raw, cue.start, cue.end, layout));
            cue.textEdited = rewriteAll || sub.textEdited;
            cue.textsFromOtherTable = rewriteAll || !in.tags;
            // Position 0 gives none: the cue keeps the one it had.
            cue.moved = sub.repositioned && record && record->VerticalPosition != 0;
        }
        cues.push_back(std::move(cue));
    }
    EbuMendCumulativeSets(cues, loaded.subtitles);
    const TEbuDate date = Today();
    out.bytes = EbuWriteFile(header, date, cues, &keptGsi, &loaded);
    if (!chosen.empty()) {
        const std::string given = EbuBuildGsi(header, date, 0, 0, 0);
        for (const auto& [offset, width] : chosen)
            out.bytes.replace(offset, width, given, offset, width);
    }
    out.binary = true;
    return true;
}

} // namespace cc
