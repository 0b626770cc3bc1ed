#pragma once
// EBU subtitling data exchange format (EBU Tech 3264): a 1024-byte general subtitle
// information (GSI) block followed by 128-byte text and timing information (TTI) blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formatapi.h"

namespace cc {

constexpr size_t kEbuGsiSize = 1024;
constexpr size_t kEbuTtiSize = 128;
constexpr size_t kEbuTextFieldSize = 112;

// The header values the user chooses; the engine fills dates, counts and time codes.
struct TEbuHeaderFields {
    uint8_t diskFormatCode = 1;   // 0 STL25.01, 1 STL30.01
    std::string codePage = "850";
    char displayStandard = '0';   // ' ' undefined, '0' open, '1'/'2' teletext level 1/2
    std::string charTable = "00";
    std::string language = "0A";
    std::string country = "URY";
    std::string maxChars = "40";
    std::string maxRows = "23";
    int frameRate = 0; // read from the file's disk format code ("STL24.01": 24); 0: by diskFormatCode
};

struct TEbuCue {
    uint32_t start = 0;
    uint32_t end = 0;
    std::u16string text;          // lines split by '\n', styling as system tags
    uint8_t verticalPosition = 0; // 0: none given, the writer puts the text at the bottom
    uint8_t justification = 0;    // 0 unchanged, 1 left, 2 centred, 3 right
    // Read: the cue's TTI blocks as they stood, after the comment and user-data blocks before it.
    // Written back as they are when set; of an edited cue only the fields the edit changes.
    std::string raw;
    bool timesEdited = false; // its time codes are written from start and end
    bool textEdited = false;  // its text field is written from text
    bool moved = false;       // its vertical position and justification are written from the cue's
    bool textsFromOtherTable = false; // the blocks' text is in another character table than the one written
    uint32_t loadIndex = 0;   // a kept cue's place among the loaded file's cues
    uint8_t cumulative = 0;   // a new cue's cumulative status
};

// What a reader keeps after a file's header for a save in the same format: the counts and first
// time the file had, the time its cues were read from, how it numbered its subtitles, and the
// blocks after its last cue.
struct TEbuLoaded {
    uint32_t blocks = 0;
    uint32_t subtitles = 0;
    uint32_t firstStart = 0;
    // The programme's start (TCP) in ms when the cues were read from it: time codes are written
    // from it again. 0: the time codes are the cues' times.
    uint32_t programmeStart = 0;
    // The subtitle number of the first block; whether the blocks were numbered on from it, one
    // number a subtitle (a comment or user-data block sharing its subtitle's or having its own).
    uint32_t firstNumber = 0;
    bool numbersInSequence = false;
    uint32_t groups = 0; // how many subtitle group numbers the blocks use
    std::string trailing;
};
// Units after the header in a reader's formatHeader: made by EbuLoadedUnits, read by EbuLoadedFrom.
std::u16string EbuLoadedUnits(const TEbuLoaded& loaded);
void EbuLoadedFrom(std::u16string_view units, TEbuLoaded& loaded);

// A deleted last cue's comment and user-data blocks kept after the cues, in a reader's formatHeader.
void EbuKeepCommentsOfLast(std::u16string& formatHeader, std::u16string_view deletedRaw);

// Cumulative status of a cue's kept blocks (the byte at kEbuCumulativeStatus of its own blocks): 0 no
// member of a cumulative set, 1 the set's first, 2 between, 3 its last.
constexpr size_t kEbuCumulativeStatus = 4;
uint8_t EbuCumulativeStatus(std::string_view raw);
// A cue of a cumulative set deleted: its neighbour's kept blocks (the cue after it, or before it when
// not `after`) become the set's first or last, or no member of a set when left alone. False when
// they stay as they were.
bool EbuLeaveCumulativeSet(std::u16string_view deletedRaw, std::u16string& neighbourRaw, bool after);

// The comment and user-data blocks among a cue's kept blocks; whether the block at `at` is one.
std::string EbuCommentBlocks(std::string_view raw);
bool IsEbuCommentBlock(std::string_view raw, size_t at);

struct TEbuDate {
    int year = 2000;
    int month = 1;
    int day = 1;
};

// firstCueMs: the first cue's time code, in ms from 00:00:00:00.
std::string EbuBuildGsi(const TEbuHeaderFields& header, const TEbuDate& date, int blockCount, int subtitleCount,
    int64_t firstCueMs);
// Text field bytes with line breaks and italics/underline/colour control codes.
std::string EbuEncodeText(const std::u16string& text, int table, bool teletext);
std::u16string EbuDecodeText(const uint8_t* data, size_t size, int table);
double EbuFrameRate(uint8_t diskFormatCode);

// Where cues came, went or moved (a kept cue no longer beside the one it followed in the file of
// `loadedCount` cues), cumulative sets stay whole: two cues meeting there stay in one set when the
// one before is a set's first or between and the one after between or last; new cues there join
// such a set, and are no member of any elsewhere. Each kept cue is then its set's first, between or
// last by the links it has, or no member; cues beside their own neighbours keep their marks.
void EbuMendCumulativeSets(std::vector<TEbuCue>& cues, uint32_t loadedCount);

// keptGsi: a loaded file's header, written back with its counts and first time code updated where
// they changed from those `loaded` gives. Cue times count from loaded->programmeStart; a file
// numbered in sequence is numbered on in sequence where subtitles came, went or moved.
std::string EbuWriteFile(const TEbuHeaderFields& header, const TEbuDate& date, const std::vector<TEbuCue>& cues,
    const std::string* keptGsi = nullptr, const TEbuLoaded* loaded = nullptr);
// False when the data is no EBU subtitle file; a bad TTI block is skipped. Cue times count from the
// programme's start where the file's time codes do (see TEbuLoaded::programmeStart).
bool EbuReadFile(const uint8_t* data, size_t size, std::vector<TEbuCue>& cues, TEbuHeaderFields* header = nullptr);
bool EbuProbe(const uint8_t* data, size_t size);

bool ReadEbuStl(const TReadInput& in, TReadResult& out);
bool WriteEbuStl(const TWriteInput& in, TWriteOutput& out);
int ProbeEbuStl(const TProbeInput& in);

} // namespace cc
