/*
 * Holds the program's table of subtitle formats with the lookups on it, and the shared buffers
 * that readers and writers use. Each kFormats row pairs names, extension patterns and two flags
 * with a reader, writer and probe. FormatAt, FindFormat and DetectFormat address rows from 1.
 * TReadResult::KeepExtra packs per-cue records into large blocks, TRewrites notes tags and texts
 * to put back into written text, and TWriteOutput passes large output on in pieces while checking
 * whether the save was stopped.
 */
#include "formatapi.h"
#include "loadwatch.h"

#include "formats/adobeencore.h"
#include "formats/ass.h"
#include "formats/avidds.h"
#include "formats/cavena890.h"
#include "formats/cheetahcap.h"
#include "formats/dks.h"
#include "formats/dvdstudiopro.h"
#include "formats/dvdsubtitle.h"
#include "formats/ebustl.h"
#include "formats/gpacttxt.h"
#include "formats/itunestimedtext.h"
#include "formats/jacosub.h"
#include "formats/karaokelrc.h"
#include "formats/microdvd.h"
#include "formats/mpl2.h"
#include "formats/mpsub.h"
#include "formats/phoenix.h"
#include "formats/powerdivx.h"
#include "formats/quicktimetext.h"
#include "formats/realtext.h"
#include "formats/sami.h"
#include "formats/sasamiscript.h"
#include "formats/scc.h"
#include "formats/sonydvdarchitect.h"
#include "formats/sprucestl.h"
#include "formats/ssa.h"
#include "formats/subrip.h"
#include "formats/subviewer1.h"
#include "formats/subviewer2.h"
#include "formats/tmplayer.h"
#include "formats/ttml.h"
#include "formats/ulead.h"
#include "formats/webvtt.h"
#include "formats/youtubesbv.h"
#include "formats/zerog.h"
#include "textutil.h"

#include <algorithm>
#include <cstring>

namespace {

// Token pasting names the three functions: CC_FORMAT(Dks) gives cc::ReadDks, cc::WriteDks,
// cc::ProbeDks.
#define CC_FORMAT(prefix) cc::Read##prefix, cc::Write##prefix, cc::Probe##prefix
#define CC_PENDING nullptr, nullptr, nullptr

// Indexes are stored by the program and in its settings: rows never move. Rows 4, 9, 17, 27 and 33
// are fixed; the rest are ordered by name.
const TFormatInfo kFormats[] = {
    /* 1 */ {u"Adobe Encore", u"*.txt", u"Adobe Encore", true, false, CC_FORMAT(AdobeEncore)},
    /* 2 */ {u"Avid DS", u"*.txt", u"Avid DS", true, false, CC_FORMAT(AvidDs)},
    /* 3 */ {u"Cheetah CAP", u"*.cap", u"Cheetah CAP", true, true, CC_FORMAT(CheetahCap)},
    /* 4 */ {u"iTunes Timed Text", u"*.itt", u"iTunes Timed Text", true, false, CC_FORMAT(ItunesTimedText)},
    /* 5 */ {u"DKS", u"*.dks", u"DKS", false, false, CC_FORMAT(Dks)},
    /* 6 */ {u"DVD Studio Pro", u"*.txt", u"DVD Studio Pro", true, false, CC_FORMAT(DvdStudioPro)},
    /* 7 */ {u"DVDSubtitle", u"*.sub", u"DVDSubtitle", false, false, CC_FORMAT(DvdSubtitle)},
    /* 8 */ {u"GPAC TTXT", u"*.ttxt", u"GPAC TTXT", false, false, CC_FORMAT(GpacTtxt)},
    /* 9 */ {u"Cavena 890", u"*.890", u"Cavena 890", true, true, CC_FORMAT(Cavena890)},
    /* 10 */ {u"JACOSub", u"*.jss;*.js", u"JACOSub", false, false, CC_FORMAT(JacoSub)},
    /* 11 */ {u"Karaoke LRC", u"*.lrc", u"Karaoke LRC", false, false, CC_FORMAT(KaraokeLrc)},
    /* 12 */ {u"MicroDVD", u"*.sub;*.txt", u"MicroDVD", true, false, CC_FORMAT(MicroDvd)},
    /* 13 */ {u"MPL2", u"*.txt;*.mpl", u"MPL2", false, false, CC_FORMAT(Mpl2)},
    /* 14 */ {u"MPSub", u"*.sub", u"MPSub", false, false, CC_FORMAT(MpSub)},
    /* 15 */ {u"Phoenix Japanimation Society", u"*.pjs", u"Phoenix Japanimation Society", true, false, CC_FORMAT(Phoenix)},
    /* 16 */ {u"PowerDivX", u"*.psb;*.txt", u"PowerDivX", false, false, CC_FORMAT(PowerDivX)},
    /* 17 */ {u"EBU STL", u"*.stl", u"EBU STL", true, true, CC_FORMAT(EbuStl)},
    /* 18 */ {u"QuickTime Text", u"*.txt", u"QuickTime Text", false, false, CC_FORMAT(QuickTimeText)},
    /* 19 */ {u"RealText", u"*.rt", u"RealText", false, false, CC_FORMAT(RealText)},
    /* 20 */ {u"SAMI", u"*.smi;*.sami", u"SAMI", false, false, CC_FORMAT(Sami)},
    /* 21 */ {u"Sasami Script", u"*.s2k", u"Sasami Script", false, false, CC_FORMAT(SasamiScript)},
    /* 22 */ {u"Scenarist SCC", u"*.scc", u"Scenarist SCC", true, true, CC_FORMAT(Scc)},
    /* 23 */ {u"Sony DVD Architect", u"*.sub;*.txt", u"Sony DVD Architect", true, false, CC_FORMAT(SonyDvdArchitect)},
    /* 24 */ {u"Spruce STL", u"*.stl", u"Spruce STL", true, false, CC_FORMAT(SpruceStl)},
    /* 25 */ {u"SubRip", u"*.srt", u"SubRip", false, false, CC_FORMAT(SubRip)},
    /* 26 */ {u"SubStation Alpha", u"*.ssa", u"SubStation Alpha", false, false, CC_FORMAT(SubStationAlpha)},
    /* 27 */ {u"Advanced SubStation Alpha", u"*.ass", u"Advanced SubStation Alpha", false, false, CC_FORMAT(AdvancedSubStationAlpha)},
    /* 28 */ {u"SubViewer 1.0", u"*.sub", u"SubViewer 1.0", false, false, CC_FORMAT(SubViewer1)},
    /* 29 */ {u"SubViewer 2.0", u"*.sub", u"SubViewer 2.0", false, false, CC_FORMAT(SubViewer2)},
    /* 30 */ {u"TMPlayer", u"*.txt;*.sub", u"TMPlayer", false, false, CC_FORMAT(TmPlayer)},
    /* 31 */ {u"Ulead DVD Workshop 2.0", u"*.txt", u"Ulead DVD Workshop 2.0", true, false, CC_FORMAT(Ulead)},
    /* 32 */ {u"WebVTT", u"*.vtt", u"WebVTT", false, false, CC_FORMAT(WebVtt)},
    /* 33 */ {u"TTML/DFXP", u"*.ttml;*.dfxp;*.xml", u"TTML/DFXP", false, false, CC_FORMAT(Ttml)},
    /* 34 */ {u"YouTube SBV", u"*.sbv", u"YouTube SBV", false, false, CC_FORMAT(YouTubeSbv)},
    /* 35 */ {u"ZeroG", u"*.zeg", u"ZeroG", false, false, CC_FORMAT(ZeroG)},
};

// Patterns are split at ';' and lose a leading '*', so the extension must include its dot: ".js"
// matches the second pattern of "*.jss;*.js". Case is ignored, and an empty extension never
// matches.
bool ExtensionListed(const char16_t* list, std::string_view extension)
{
    if (extension.empty())
        return false;
    const cc::u16v patterns(list);
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(u';', start);
        if (end == cc::u16v::npos)
            end = patterns.size();
        cc::u16v p = patterns.substr(start, end - start);
        if (cc::StartsWith(p, u"*"))
            p.remove_prefix(1);
        if (cc::EqualsNoCase(p, extension))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

const void* TReadResult::KeepExtra(const void* record, size_t size)
{
    // Records and their copies go into blocks of many, 8-byte aligned: a reader that gives every
    // cue a record makes no allocation per cue.
    const size_t slot = (2 * size + 7) & ~size_t(7);
    // A block without room is left in the pool, not freed, so pointers returned earlier stay
    // valid. A slot larger than 16384 bytes gets a block of its own size.
    if (extraPool.empty() || extraRoom - extraUsed < slot) {
        extraRoom = std::max<size_t>(slot, 16384);
        extraPool.push_back(std::make_unique<unsigned char[]>(extraRoom));
        extraUsed = 0;
    }
    unsigned char* kept = extraPool.back().get() + extraUsed;
    extraUsed += slot;
    std::memcpy(kept, record, size);
    std::memcpy(kept + size, record, size);
    return kept;
}

void TRewrites::reserve(size_t tags)
{
    FTags.reserve(tags);
    cc::AdviseHugePages(FTags.data(), FTags.capacity() * sizeof(uint32_t));
}

void TRewrites::Tag(size_t offset, std::u16string_view original, TTextPool& texts)
{
    // "<x>" or "</x>", x one of i b u s in either case.
    if (offset < (uint32_t(1) << 31) && original.size() >= 3)
        FTags.push_back(uint32_t(offset) << 1 | (original[original.size() - 2] < u'a' ? 1u : 0u));
    else
        Text(offset, texts.Keep(original));
}

void TRewrites::Restore(size_t offset, std::u16string& text) const
{
    // Offsets are positions in the whole output, and text starts at offset; the binary search
    // finds the first record at or after it.
    const auto first = [offset](const auto& list, auto offsetOf) {
        return std::partition_point(list.begin(), list.end(), [&](const auto& r) { return offsetOf(r) < offset; });
    };
    const auto tagOffset = [](uint32_t t) { return size_t(t >> 1); };
    for (auto t = first(FTags, tagOffset); t != FTags.end(); ++t) {
        // Each tag in text gets back its '<', its recorded letter case and its '>'. The first tag
        // whose '>' would fall past the text's end stops the loop, as every later tag lies further
        // on.
        const size_t at = tagOffset(*t) - offset;
        const size_t letter = at + 1 < text.size() && text[at + 1] == u'/' ? at + 2 : at + 1;
        if (letter + 1 >= text.size())
            break;
        text[at] = u'<';
        text[letter] = (*t & 1) ? text[letter] : char16_t(text[letter] | 0x20);
        text[letter + 1] = u'>';
    }
    // Kept originals overwrite the same number of units at their place, as long as they end within
    // the text.
    for (auto r = first(FTexts, [](const TText& x) { return x.offset; });
         r != FTexts.end() && r->offset - offset + r->original.size() <= text.size(); ++r)
        text.replace(r->offset - offset, r->original.size(), r->original.View());
}

bool TRewrites::Touches(size_t offset, size_t size) const
{
    // offset<<1 is the smallest packing of that offset, so lower_bound finds the first tag at or
    // after it whatever its case bit. The min keeps the shift within 32 bits. True when a tag or
    // kept text starts in [offset, offset+size).
    const auto tag = std::lower_bound(FTags.begin(), FTags.end(), uint32_t(std::min<size_t>(offset, UINT32_MAX >> 1) << 1));
    const auto text = std::partition_point(FTexts.begin(), FTexts.end(), [&](const TText& x) { return x.offset < offset; });
    return (tag != FTags.end() && (*tag >> 1) < offset + size) || (text != FTexts.end() && text->offset < offset + size);
}

bool TWriteOutput::Spill(bool force)
{
    constexpr size_t kPiece = size_t(1) << 17;
    // Called once per cue with force false; the buffer's length at that moment is noted in cueEnds
    // when cueEnds is set.
    if (cueEnds && !force)
        cueEnds->push_back(text.size());
    // A save its watcher stops ends here, the writer passing the failure on.
    if (!force && text.size() >= kPiece && !cc::LoadGoesOnAt(nullptr))
        return false;
    // Without a spill callback the text just grows. With one, the text is passed on only once it
    // reaches 131072 units, or on force when anything is left.
    if (!spill || (!force && text.size() < kPiece) || text.empty())
        return true;
    // A trailing high surrogate waits for its partner.
    size_t n = text.size();
    // Example: a 131073-unit buffer ending in a high surrogate passes 131072 units and keeps the
    // surrogate. A forced spill passes everything.
    if (!force && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
        --n;
    if (!spill(std::u16string_view(text).substr(0, n)))
        return false;
    // Text is erased only after the callback has accepted it; on failure the text stays.
    text.erase(0, n);
    return true;
}

bool TWriteOutput::SpillBytes()
{
    constexpr size_t kPiece = size_t(1) << 18;
    // Bytes go on in pieces of at least 262144; smaller amounts wait in bytes.
    if (!spillBytes || bytes.size() < kPiece)
        return true;
    if (!spillBytes(bytes))
        return false;
    bytes.clear();
    return true;
}

int32_t FormatsCount() { return int32_t(std::size(kFormats)); }

const TFormatInfo* FormatAt(int32_t index)
{
    // Indexes are 1-based; 0, negatives and values past the last row give nullptr.
    if (index < 1 || index > FormatsCount())
        return nullptr;
    return &kFormats[index - 1];
}

int32_t FindFormat(std::u16string_view name)
{
    // The trimmed name is matched against each row's name or description, ignoring case. The first
    // matching row wins; the result is -1 when none matches or the name is blank.
    const cc::u16v wanted = cc::Trim(name);
    if (wanted.empty())
        return -1;
    for (int32_t i = 1; i <= FormatsCount(); ++i)
        if (cc::EqualsNoCase(wanted, kFormats[i - 1].name) || cc::EqualsNoCase(wanted, kFormats[i - 1].description))
            return i;
    return -1;
}

int32_t DetectFormat(std::string_view bytes, std::u16string_view text, std::string_view extension)
{
    const TProbeInput input{bytes, text, extension};
    int32_t best = 0;
    int bestScore = 0;
    bool bestByExtension = false;
    for (int32_t i = 1; i <= FormatsCount(); ++i) {
        const TFormatInfo& f = kFormats[i - 1];
        // Rows without a probe or reader take no part. A score of 0 or less never wins, so 0 means
        // nothing was recognised.
        if (!f.probe || !f.reader)
            continue;
        const int score = f.probe(input);
        if (score <= 0)
            continue;
        const bool byExtension = ExtensionListed(f.extensions, extension);
        // A tie goes to a row listing the extension over an earlier row that does not; otherwise
        // the earlier row stays. Example: row 5 at 40 without the extension loses to row 20 at 40
        // with it, and a later row at 40 with it does not displace row 20.
        if (score > bestScore || (score == bestScore && byExtension && !bestByExtension)) {
            best = i;
            bestScore = score;
            bestByExtension = byExtension;
        }
    }
    return best;
}
