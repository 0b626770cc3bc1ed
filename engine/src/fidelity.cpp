#include "fidelity.h"

#include "cueedits.h"
#include "splice.h"
#include "formats/ass.h"
#include "formats/ebustl.h"
#include "formats/microdvd.h"
#include "formats/mpl2.h"
#include "formats/sami.h"
#include "formats/ssa.h"
#include "formats/subrip.h"
#include "formats/ttml.h"
#include "formats/webvtt.h"
#include "formats/youtubesbv.h"
#include "textutil.h"
#include "timetext.h"

#include <algorithm>

namespace cc {

namespace {

size_t LineBreaks(u16v s)
{
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == u'\n' || (s[i] == u'\r' && (i + 1 >= s.size() || s[i + 1] != u'\n')))
            ++n;
    return n;
}

// The counter line of a numbered cue: digits, maybe surrounded by blanks.
bool IsCounterLine(u16v line)
{
    line = Trim(line);
    return !line.empty() && std::all_of(line.begin(), line.end(), [](char16_t c) { return IsDigit(c); });
}

// Appends a cue's body, its counter line (when it has one) set to `number`; an equal counter stays
// as it was written.
void AppendNumbered(u16& out, u16v body, size_t number)
{
    const size_t lineEnd = body.find_first_of(u"\r\n");
    const u16v first = body.substr(0, lineEnd == u16v::npos ? body.size() : lineEnd);
    int64_t old = 0;
    if (!IsCounterLine(first) || (ParseInt(Trim(first), old) && old == int64_t(number))) {
        out.append(body);
        return;
    }
    AppendInt(out, int64_t(number));
    out.append(body.substr(first.size()));
}

// A writer's text for one cue as the file would hold it: one line end after its last line (the
// blank lines between cues belong to the leads), in the file's line ends.
u16 Piece(u16v written, const TSourceLayout& layout)
{
    while (written.size() >= 4 && written.substr(written.size() - 4) == u"\r\n\r\n")
        written.remove_suffix(2);
    while (written.substr(0, 2) == kCrLf)
        written.remove_prefix(2);
    if (layout.newline == kCrLf)
        return u16(written);
    u16 out;
    out.reserve(written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        if (written[i] == u'\r' && i + 1 < written.size() && written[i + 1] == u'\n') {
            out.append(layout.newline);
            ++i;
        } else {
            out.push_back(written[i]);
        }
    }
    return out;
}

bool EndsWithLineEnd(u16v s) { return !s.empty() && (s.back() == u'\n' || s.back() == u'\r'); }

// A piece the writer made of a SAMI cue holds a SYNC a line, the one that clears it included:
// parted as the file parts its blocks.
u16 PartedSyncs(u16v piece, const TSourceLayout& layout)
{
    const u16 next = layout.newline + u"<SYNC";
    u16 out;
    size_t from = 0;
    for (size_t at = piece.find(next); at != u16v::npos; at = piece.find(next, at + next.size())) {
        out.append(piece.substr(from, at + layout.newline.size() - from));
        out.append(layout.parting);
        from = at + layout.newline.size();
    }
    out.append(piece.substr(from));
    return out;
}

// The blank lines after a text's last line.
u16v BlankLinesAfter(u16v text)
{
    size_t at = text.size();
    while (at > 0 && IsBlank(text.substr(at - 1, 1)))
        --at;
    return at == 0 ? u16v() : text.substr(PastLineEnd(text, at));
}

} // namespace

bool ApplyWriterEdit(u16v source, u16v before, u16v after, u16& out)
{
    if (before == after) {
        out.assign(source);
        return true;
    }
    size_t prefix = 0;
    const size_t least = std::min(before.size(), after.size());
    while (prefix < least && before[prefix] == after[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < least - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    for (size_t k = 0;; k = k ? k * 2 : 1) {
        const size_t left = std::min(k, prefix), right = std::min(k, suffix);
        const u16v pattern = before.substr(prefix - left, before.size() - suffix + right - (prefix - left));
        const size_t at = pattern.empty() ? u16v::npos : source.find(pattern);
        const bool whole = left == prefix && right == suffix;
        if (at != u16v::npos && source.find(pattern, at + 1) == u16v::npos) {
            out.assign(source.substr(0, at));
            out.append(before.substr(prefix - left, left));
            out.append(after.substr(prefix, after.size() - suffix - prefix));
            out.append(before.substr(before.size() - suffix, right));
            out.append(source.substr(at + pattern.size()));
            return true;
        }
        if ((at == u16v::npos && !pattern.empty()) || whole)
            return false;
    }
}

namespace {

// Whether a cue as it is to stand in the file reads back with the cue's text (formats whose reader
// takes a cue on its own).
bool ReadsAs(const TFormatInfo* info, u16v piece, const TEngineSubtitle& s, bool tags)
{
    u16 text(info->reader == &ReadWebVtt ? u"WEBVTT\n\n" : u"");
    text.append(piece);
    TReadInput in;
    in.text = text;
    in.tags = tags;
    TReadResult read;
    return info->reader(in, read) && read.subtitles.size() == 1 && read.subtitles[0].text.View() == s.text.View();
}

// A loaded cue as the file has it (`body`) with its times set anew where the file wrote them, in
// the file's own forms; false when the format has no such edit or the times cannot be found.
bool RetimeInPlace(const TFormatInfo* info, const TSourceLayout& layout, const TEventFields& eventFields, u16v body,
    const TEngineSubtitle& s, const TSourceLayout::TLoadedCue& was, const TWriteInput& input, u16& out)
{
    if (info->reader == &ReadWebVtt)
        return RetimeWebVttCue(body, s.initialTime, s.finalTime, out);
    if (info->reader == &ReadSubRip)
        return RetimeSubRipCue(body, s.initialTime, s.finalTime, out);
    if (info->reader == &ReadAdvancedSubStationAlpha || info->reader == &ReadSubStationAlpha)
        return layout.writerFits && RetimeEvent(body, eventFields, s.initialTime, s.finalTime, out);
    if (info->reader == &ReadMicroDvd)
        return RetimeMicroDvdCue(body, {was.initialTime, was.finalTime}, {s.initialTime, s.finalTime}, MicroDvdRate(input), out);
    return false;
}

// The blanks a MicroDVD line has after its text, before its line end: the reader trims them, so an
// edit is placed in the line without them and they go back after it.
u16 TakeTrailingBlanks(u16& line)
{
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == u'\r' || line[end - 1] == u'\n'))
        --end;
    size_t text = end;
    while (text > 0 && IsSpace(line[text - 1]))
        --text;
    u16 blanks = line.substr(text, end - text);
    line.erase(text, end - text);
    return blanks;
}

void PutBackTrailingBlanks(u16& line, u16v blanks)
{
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == u'\r' || line[end - 1] == u'\n'))
        --end;
    line.insert(end, blanks);
}

// The counter line of a cue's body, with its line end; empty when it has none.
u16v CounterOf(u16v body)
{
    const size_t lineEnd = body.find_first_of(u"\r\n");
    return IsCounterLine(body.substr(0, lineEnd)) ? body.substr(0, PastLineEnd(body, 0)) : u16v();
}

// A cue the writer makes in a save keeping the layout: where its piece and, for an edited loaded
// cue, the piece of it as loaded stand among the writer's pieces.
struct TMadeCue {
    size_t cue = 0;
    size_t piece = SIZE_MAX;
    size_t before = SIZE_MAX;
};

// The made cues met in document order, as the save walks every cue: a list of the cues made
// alone, so that a save of a few edits makes and pages in nothing the length of the document.
class TMadeCursor {
public:
    explicit TMadeCursor(std::vector<TMadeCue>& made) : FMade(made) {}
    // Cues asked for in rising order.
    TMadeCue* At(size_t cue)
    {
        while (FNext < FMade.size() && FMade[FNext].cue < cue)
            ++FNext;
        return FNext < FMade.size() && FMade[FNext].cue == cue ? &FMade[FNext] : nullptr;
    }

private:
    std::vector<TMadeCue>& FMade;
    size_t FNext = 0;
};

} // namespace

size_t PastLineEnd(u16v text, size_t from)
{
    const size_t at = text.find_first_of(u"\r\n", std::min(from, text.size()));
    if (at == u16v::npos)
        return text.size();
    return at + (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1);
}

bool TakeLayout(u16v text, const TFormatInfo* info, TReadResult& result, TSourceLayout& layout)
{
    const std::vector<TCueSpan>& spans = result.spans;
    // A file of these formats without a cue is its header and what follows it.
    const bool lines = info->reader == &ReadSubRip || info->reader == &ReadWebVtt || info->reader == &ReadMicroDvd ||
        info->reader == &ReadAdvancedSubStationAlpha || info->reader == &ReadSubStationAlpha;
    const bool given = result.sourcesGiven;
    if ((!given && ((spans.empty() && !(lines && result.subtitles.empty())) || spans.size() != result.subtitles.size())) ||
        result.headerEnd > text.size() || text.size() >= UINT32_MAX)
        return false;
    size_t previous = result.headerEnd;
    for (const TCueSpan& s : spans) {
        if (s.begin < previous || s.end < s.begin || s.end > text.size())
            return false;
        previous = s.end;
    }
    // Sources the reader gave follow one another through the text.
    for (size_t i = 0; given && i < result.subtitles.size(); ++i) {
        const TEngineSubtitle& s = result.subtitles[i];
        if (s.source.data() != text.data() + previous || s.source.size() > text.size() - previous ||
            s.leadLength > s.source.size() || s.loadIndex != i)
            return false;
        previous += s.source.size();
    }
    layout = TSourceLayout();
    layout.present = true;
    layout.prefix = TEngineText::Borrow(text.substr(0, result.headerEnd));
    layout.tail = u16(text.substr(previous));
    layout.newline = DetectNewline(text);
    layout.numbered = info->reader == &ReadSubRip;
    layout.separatorLines = info->reader == &ReadSubRip || info->reader == &ReadWebVtt || info->reader == &ReadYouTubeSbv ? 1 : 0;
    layout.stamped = info->reader == &ReadSami;
    // The file's last block has its blank lines before the body's end, in the tail.
    if (layout.stamped && result.subtitles.size() > 1 && !given)
        layout.parting = BlankLinesAfter(text.substr(spans[0].begin, spans[0].end - spans[0].begin));
    layout.loadedCount = result.subtitles.size();
    layout.elements = info->reader == &ReadTtml;
    layout.writerFits = result.writerFitsLayout;
    layout.cueLayout = std::move(result.cueLayout);
    layout.endless = !text.empty() && !EndsWithLineEnd(text);
    previous = result.headerEnd;
    for (size_t i = 0; i < spans.size() && !given; ++i) {
        TEngineSubtitle& sub = result.subtitles[i];
        sub.source = TEngineText::Borrow(text.substr(previous, spans[i].end - previous));
        sub.leadLength = uint32_t(spans[i].begin - previous);
        sub.loadIndex = uint32_t(i);
        previous = spans[i].end;
    }
    result.spans.clear();
    result.spans.shrink_to_fit();
    // Ranges the reader rewrote are put back as the cues are written.
    layout.patches = std::move(result.rewritten);
    layout.text = text;
    return true;
}

void KeepLoaded(TSourceLayout& layout, const TEngineSubtitle& s)
{
    if (layout.present && !s.edited && !s.source.empty())
        layout.loaded.try_emplace(s.loadIndex, TSourceLayout::TLoadedCue{s.initialTime, s.finalTime, s.text});
}

namespace {

// Text that stood before a deleted cue stays where it stood: it joins the next cue's lead, or the
// tail after the last cue.
void KeepBeforeNext(u16v lead, TEngineSubtitle* next, TSourceLayout& layout)
{
    if (!next) {
        layout.tail.insert(0, lead);
        return;
    }
    if (next->source.empty()) {
        // A new cue has no lead of its own yet: the kept text becomes its lead.
        next->source = lead;
        next->leadLength = uint32_t(lead.size());
        next->edited = true;
        return;
    }
    u16v nextLead = next->source.View().substr(0, next->leadLength);
    u16 joined(lead);
    if (!IsBlank(nextLead)) {
        // The blank lines that parted the deleted cue from what follows it are already there.
        const bool parted = lead.size() >= 2 && lead.back() == u'\n' && (lead[lead.size() - 2] == u'\n' ||
            (lead.size() >= 4 && lead.substr(lead.size() - 4) == u"\r\n\r\n"));
        while (parted && (nextLead.starts_with(u"\r\n") || nextLead.starts_with(u"\n")))
            nextLead.remove_prefix(nextLead[0] == u'\r' ? 2 : 1);
        joined.append(nextLead);
    }
    const size_t leadLength = joined.size();
    joined.append(next->source.View().substr(next->leadLength));
    next->source = joined;
    next->leadLength = uint32_t(leadLength);
}

} // namespace

void KeepLeadOfDeleted(const TEngineSubtitle& deleted, TEngineSubtitle* next, TSourceLayout& layout)
{
    // EBU STL cues carry the comment blocks before them in their kept blocks.
    if (deleted.formatDataOwner == CC_FORMAT_EBUSTL && next && next->formatDataOwner == CC_FORMAT_EBUSTL) {
        std::string raw;
        for (const char16_t c : deleted.formatData.View())
            raw.push_back(char(c & 0xFF));
        const std::string comments = EbuCommentBlocks(raw);
        if (!comments.empty()) {
            u16 joined;
            for (const char c : comments)
                joined.push_back(char16_t(uint8_t(c)));
            joined.append(next->formatData.View());
            next->formatData = joined;
        }
    }
    if (!layout.present || deleted.source.empty())
        return;
    const u16v lead = deleted.source.View().substr(0, deleted.leadLength);
    if (!IsBlank(lead))
        KeepBeforeNext(lead, next, layout);
}

void KeepSetOfDeleted(const TEngineSubtitle& deleted, TEngineSubtitle* previous, TEngineSubtitle* next)
{
    const auto ebu = [](const TEngineSubtitle* s) { return s && s->formatDataOwner == CC_FORMAT_EBUSTL; };
    if (!ebu(&deleted))
        return;
    for (TEngineSubtitle* neighbour : {previous, next}) {
        if (!ebu(neighbour))
            continue;
        u16 raw(neighbour->formatData.View());
        if (EbuLeaveCumulativeSet(deleted.formatData.View(), raw, neighbour == next))
            neighbour->formatData = raw;
    }
}

bool ClearDeletedInPlace(const TEngineSubtitle& deleted, TEngineSubtitle* previous, TEngineSubtitle* next,
                         TSourceLayout& layout, u16v cls)
{
    if (!layout.present || !layout.stamped || deleted.source.empty())
        return false;
    const u16v body = deleted.source.View().substr(deleted.leadLength);
    if (!previous || previous->source.empty()) {
        // No cue of the file before it to join: another language's text in it stays, with the lines
        // before it, ahead of the cue that follows.
        u16 kept;
        if (!SamiKeptOfDeleted(body, cls, false, kept))
            return false;
        u16 joined(deleted.source.View().substr(0, deleted.leadLength));
        joined.append(kept);
        KeepBeforeNext(joined, next, layout);
        return true;
    }
    // The deleted cue's SYNC ends the cue before it.
    const bool ends = previous->loadIndex + 1 == deleted.loadIndex &&
        SyncTags(previous->source.View().substr(previous->leadLength)).size() == 1;
    const std::vector<size_t> syncs = SyncTags(body);
    if (syncs.empty() || syncs.front() != 0)
        return false;
    const size_t blockEnd = syncs.size() > 1 ? syncs[1] : body.size();
    // Where the SYNC then shows nothing (no other language's text stays in it), the SYNCs that
    // cleared the deleted cue go with it; else another language's text stays as it was.
    u16 cleared;
    const bool alone = ends && SamiClearedBlock(body.substr(0, blockEnd), cls, cleared) &&
        SamiBlockText(cleared, u"", true).empty() && SamiBlockText(body.substr(blockEnd), u"", true).empty();
    if (!alone && !SamiKeptOfDeleted(body, cls, ends, cleared))
        return false;
    u16 joined(previous->source.View());
    joined.append(deleted.source.View().substr(0, deleted.leadLength));
    joined.append(cleared);
    previous->source = joined;
    return true;
}

void KeepLeadOfDeletedLast(const TEngineSubtitle& deleted, std::u16string& formatHeader, int32_t formatHeaderOwner)
{
    if (deleted.formatDataOwner == CC_FORMAT_EBUSTL && formatHeaderOwner == CC_FORMAT_EBUSTL)
        EbuKeepCommentsOfLast(formatHeader, deleted.formatData.View());
}

void InheritLook(const TEngineSubtitle& neighbour, TEngineSubtitle& inserted)
{
    if (neighbour.formatDataOwner != 26 && neighbour.formatDataOwner != CC_FORMAT_ASS)
        return;
    // layer/marked, style, name, marginl, marginr, marginv, effect
    std::vector<u16v> fields;
    const u16v data = neighbour.formatData;
    size_t pos = 0;
    while (fields.size() < 6) {
        const size_t comma = data.find(u',', pos);
        if (comma == u16v::npos)
            return;
        fields.push_back(data.substr(pos, comma - pos));
        pos = comma + 1;
    }
    if (data.find(u',', pos) != u16v::npos)
        return; // the effect holds no comma: not the kept layout
    u16 look;
    for (size_t k = 0; k < 6; ++k) {
        if (k != 2)
            look.append(fields[k]);
        look.push_back(u',');
    }
    inserted.formatData = look;
    inserted.formatDataOwner = neighbour.formatDataOwner;
}

bool WrittenFromSource(const TSourceLayout& layout, std::span<const TEngineSubtitle> subs, size_t i)
{
    // In formats where a cue ends at the next one (SAMI) any cue may be rewritten for its neighbour.
    const auto made = [](const TEngineSubtitle& s) { return s.source.empty() || s.edited || s.repositioned; };
    return layout.present && !layout.stamped && !made(subs[i]) && (i == 0 || !made(subs[i - 1]));
}

TLayoutWrite WriteKeepingLayout(const TFormatInfo* info, const TWriteInput& input, const TSourceLayout& layout,
    TWriteOutput& out)
{
    const std::span<const TEngineSubtitle> subs = input.subtitles;
    // A cue's own text as the file had it: the reader's rewrites of it undone.
    u16 restored;
    const auto asLoaded = [&](u16v source) -> u16v {
        const TRewrites& patches = layout.patches;
        if (patches.empty() || source.data() < layout.text.data() ||
            source.data() + source.size() > layout.text.data() + layout.text.size())
            return source;
        const size_t at = size_t(source.data() - layout.text.data());
        if (!patches.Touches(at, source.size()))
            return source;
        restored.assign(source);
        patches.Restore(at, restored);
        return restored;
    };
    // Cues changed in place: an ASS/SSA event whose position alone changed keeps its line with only
    // its \pos set anew; an edited SAMI cue keeps its markup with only what was edited changed.
    const bool events = info->reader == &ReadAdvancedSubStationAlpha || info->reader == &ReadSubStationAlpha;
    const TEventFields eventFields = events ? EventFields(layout.cueLayout) : TEventFields();
    const u16v samiClass = input.headerFromSameFormat ? input.formatHeader : u16v();
    std::vector<std::pair<size_t, u16>> inPlace;
    const auto keptInPlace = [&](size_t i) {
        const TEngineSubtitle& s = subs[i];
        const bool moved = events && !s.edited && s.extra;
        if (!moved && !layout.stamped)
            return false;
        const u16v body = asLoaded(s.source).substr(s.leadLength);
        // The file's last cue may have no end of its own, only one the reader made up: one to
        // write only where the user set it.
        const auto loaded = layout.loaded.find(s.loadIndex);
        TSamiEnd end;
        end.followed = i + 1 < subs.size();
        end.atNext = end.followed && subs[i + 1].initialTime == s.finalTime;
        end.kept = loaded == layout.loaded.end() || loaded->second.finalTime == s.finalTime;
        end.lastOfFile = s.loadIndex + 1 == layout.loadedCount;
        u16 own;
        if (moved ? !RepositionEvent(body, *static_cast<const TExtraInfoKind3*>(s.extra), eventFields.count, own)
                  : !SamiInPlace(body, s, samiClass, end, input.tags, own))
            return false;
        inPlace.emplace_back(i, std::move(own));
        return true;
    };
    // Cues the writer makes: edited and new ones, and in formats where a cue's end is the next
    // cue's start, those whose next cue is no longer the one the file had.
    const auto rewritten = [&](size_t i) {
        const TEngineSubtitle& s = subs[i];
        if (s.source.empty())
            return true;
        if (s.edited || s.repositioned)
            return !keptInPlace(i);
        if (!layout.stamped)
            return false;
        const bool nextChanged = i + 1 >= subs.size()
            ? s.loadIndex + 1 != layout.loadedCount
            : subs[i + 1].source.empty() || subs[i + 1].edited || subs[i + 1].loadIndex != s.loadIndex + 1;
        // A SAMI cue with a SYNC of its own that clears it ends right whatever follows it; one the
        // next cue's SYNC ended gets one.
        if (!nextChanged || SyncTags(s.source.View().substr(s.leadLength)).size() > 1)
            return false;
        return !keptInPlace(i);
    };
    // After the stand-in cue that takes the writer's header, each wanted cue goes with the cue that
    // follows it (or one starting after it ends), so the writer sees its neighbour; the followers'
    // texts are dropped.
    // An edited loaded cue is written twice more, as it was read, so that the writer's change
    // between the two can be made to the cue as the file has it. Where its times can be set anew
    // in the cue as the file has it, they are, and the cue as read is written with them: the
    // writer's change is then the rest alone.
    const bool patching = !layout.stamped && !layout.elements;
    const bool spliced = info->reader == &ReadWebVtt || info->reader == &ReadMicroDvd || info->reader == &ReadMpl2;
    const auto loadedOf = [&](size_t i) -> const TSourceLayout::TLoadedCue* {
        if (!patching || subs[i].source.empty())
            return nullptr;
        const auto it = layout.loaded.find(subs[i].loadIndex);
        return it == layout.loaded.end() ? nullptr : &it->second;
    };
    const auto endMadeUp = [&](const TEngineSubtitle& s) {
        const auto loaded = layout.loaded.find(s.loadIndex);
        return !s.source.empty() && s.loadIndex + 1 == layout.loadedCount &&
            (loaded == layout.loaded.end() || loaded->second.finalTime == s.finalTime) &&
            !SamiEndsItself(asLoaded(s.source).substr(s.leadLength), samiClass);
    };
    std::vector<TEngineSubtitle> batch;
    std::vector<TMadeCue> made;
    std::vector<std::pair<size_t, u16>> retimed;
    for (size_t i = 0; i < subs.size(); ++i)
        if (rewritten(i)) {
            if (batch.empty())
                batch.push_back(subs[i]);
            TMadeCue madeCue;
            madeCue.cue = i;
            TEngineSubtitle follower = i + 1 < subs.size() ? subs[i + 1] : subs[i];
            if (i + 1 >= subs.size())
                follower.initialTime = follower.finalTime = subs[i].finalTime + 1;
            // The file's last SAMI cue whose end the reader made up, left as it was: no SYNC clears it.
            if (layout.stamped && endMadeUp(subs[i])) {
                follower.initialTime = subs[i].finalTime;
                follower.finalTime = std::max(follower.finalTime, follower.initialTime);
            }
            if (const TSourceLayout::TLoadedCue* was = loadedOf(i)) {
                TEngineSubtitle before = subs[i];
                before.initialTime = was->initialTime;
                before.finalTime = was->finalTime;
                before.text = was->text;
                u16 own;
                if ((was->initialTime != subs[i].initialTime || was->finalTime != subs[i].finalTime) &&
                    RetimeInPlace(info, layout, eventFields, asLoaded(subs[i].source).substr(subs[i].leadLength), subs[i],
                        *was, input, own)) {
                    before.initialTime = subs[i].initialTime;
                    before.finalTime = subs[i].finalTime;
                    retimed.emplace_back(i, std::move(own));
                }
                madeCue.before = batch.size();
                batch.push_back(std::move(before));
                batch.push_back(follower);
            }
            madeCue.piece = batch.size();
            made.push_back(madeCue);
            batch.push_back(subs[i]);
            batch.push_back(std::move(follower));
        }
    std::vector<u16> pieces;
    size_t elementsAnew = 0; // edited elements whose content the writer made whole
    u16 head; // the prefix, when a TTML region had to be added to it
    if (layout.elements) {
        // Elements are brought to their cues where they stand; new ones are made whole. A moved
        // cue's element names a region of the new rectangle, one added to the layout if none has it.
        pieces.resize(subs.size());
        TMadeCursor elementAt(made);
        for (size_t i = 0; i < subs.size(); ++i)
            if (TMadeCue* m = elementAt.At(i)) {
                const TEngineSubtitle& s = subs[i];
                u16 element;
                if (s.source.empty()) {
                    // A new element holds absolute times: only beside cues whose times count from zero.
                    const TEngineSubtitle* neighbour = i > 0 ? &subs[i - 1] : i + 1 < subs.size() ? &subs[i + 1] : nullptr;
                    if (neighbour && !neighbour->source.empty() && input.SameFormat(*neighbour) &&
                        !TtmlAbsoluteTimes(neighbour->formatData))
                        return TLayoutWrite::NotPossible;
                    element = TtmlCueElement({}, {}, s, input.tags);
                } else if (s.edited) {
                    bool anew = false;
                    element = TtmlCueElement(asLoaded(s.source).substr(s.leadLength),
                        input.SameFormat(s) ? s.formatData.View() : u16v(), s, input.tags, &anew, layout.prefix.View());
                    elementsAnew += anew ? 1 : 0;
                } else {
                    element = asLoaded(s.source).substr(s.leadLength);
                }
                if (s.extra && (s.repositioned || s.source.empty())) {
                    const auto& r = *static_cast<const TExtraInfoKind5*>(s.extra);
                    u16 id;
                    if (head.empty())
                        head = layout.prefix.View();
                    if (r.Right > r.Left && r.Bottom > r.Top && !RegionFor(head, r, id))
                        return TLayoutWrite::NotPossible;
                    SetAttribute(element, u"region", id);
                }
                if (element.empty())
                    return TLayoutWrite::NotPossible;
                pieces[i] = Piece(element, layout);
                m->piece = i;
            }
    } else if (!batch.empty()) {
        TWriteInput w = input;
        w.subtitles = batch;
        w.cueLayout = layout.cueLayout;
        TWriteOutput written;
        std::vector<size_t> ends;
        written.cueEnds = &ends;
        if (!info->writer(w, written))
            return TLayoutWrite::Failed;
        if (ends.size() != batch.size())
            return TLayoutWrite::NotPossible;
        pieces.resize(batch.size());
        for (size_t k = 1; k < ends.size(); k += 2)
            pieces[k] = Piece(u16v(written.text).substr(ends[k - 1], ends[k] - ends[k - 1]), layout);
    }
    // Edited loaded cues: the writer's change made to each where it stood; the others it writes anew,
    // which a writer that lays cues out otherwise than the file cannot do.
    std::vector<std::pair<size_t, u16>> patched;
    auto nextRetimed = retimed.begin();
    out.rewrittenCues = elementsAnew;
    for (const TMadeCue& m : made) {
        const size_t i = m.cue;
        const TEngineSubtitle& s = subs[i];
        if (layout.elements)
            continue;
        if (s.source.empty()) {
            if (!layout.writerFits)
                return TLayoutWrite::NotPossible;
            continue;
        }
        // The writer numbers the two by their places in its batch: the counters are no part of the edit.
        const auto uncounted = [&](const u16& piece) {
            return layout.numbered ? u16v(piece).substr(CounterOf(piece).size()) : u16v(piece);
        };
        // A last line without its line end is matched as the writer writes it, with one.
        u16 body(asLoaded(s.source).substr(s.leadLength));
        while (nextRetimed != retimed.end() && nextRetimed->first < i)
            ++nextRetimed;
        if (nextRetimed != retimed.end() && nextRetimed->first == i)
            body.swap(nextRetimed->second);
        const bool endless = !EndsWithLineEnd(body);
        if (endless)
            body.append(layout.newline);
        const u16 blanks = info->reader == &ReadMicroDvd || info->reader == &ReadMpl2 ? TakeTrailingBlanks(body) : u16();
        u16 own;
        bool placed = m.before != SIZE_MAX &&
            ApplyWriterEdit(body, uncounted(pieces[m.before]), uncounted(pieces[m.piece]), own);
        if (!placed && m.before != SIZE_MAX && spliced) {
            // Markup the reader turned into other text (ruby, character references) or blanks it
            // trimmed stand beside the edit: it goes between them, where it reads back as typed.
            const u16v after = pieces[m.piece];
            own = SpliceEdit<char16_t>(body, pieces[m.before], after);
            placed = own != after && ReadsAs(info, own, s, input.tags);
        }
        if (placed) {
            PutBackTrailingBlanks(own, blanks);
            if (endless && EndsWithLineEnd(own))
                own.resize(own.size() - layout.newline.size());
            u16 moved;
            if (events && s.repositioned && s.extra &&
                RepositionEvent(own, *static_cast<const TExtraInfoKind3*>(s.extra), eventFields.count, moved))
                own.swap(moved);
            patched.emplace_back(i, std::move(own));
            continue;
        }
        if (!layout.writerFits)
            return TLayoutWrite::NotPossible;
        ++out.rewrittenCues;
    }
    // SubRip counters stay as the file had them up to the first cue that no longer stands where it
    // was read; from there on each counts on from the one before.
    size_t firstMoved = subs.size();
    for (size_t i = 0; i < subs.size() && firstMoved == subs.size(); ++i)
        if (subs[i].source.empty() || subs[i].loadIndex != i)
            firstMoved = i;
    const bool keepNumbers = layout.numbered && firstMoved == subs.size() && subs.size() == layout.loadedCount;
    int64_t lastNumber = 0;
    u16& t = out.text;
    if (out.spill) {
        t.reserve(size_t(1) << 18); // handed on in pieces as it fills
    } else {
        size_t size = layout.prefix.size() + layout.tail.size();
        for (size_t i = 0; i < subs.size(); ++i)
            size += subs[i].source.size() + 8;
        for (const TMadeCue& m : made)
            size += pieces[m.piece].size();
        t.reserve(size + head.size());
    }
    t.append(head.empty() ? layout.prefix.View() : u16v(head));
    u16 separator;
    for (size_t n = 0; n < layout.separatorLines; ++n)
        separator.append(layout.newline);
    // A new element goes on a line of its own, indented as the file's cues are.
    u16v elementLead;
    if (layout.elements)
        for (size_t i = 0; i < subs.size() && elementLead.empty(); ++i)
            if (!subs[i].source.empty() && subs[i].leadLength && IsBlank(subs[i].source.View().substr(0, subs[i].leadLength)))
                elementLead = subs[i].source.View().substr(0, subs[i].leadLength);
    auto nextInPlace = inPlace.begin();
    auto nextPatched = patched.begin();
    TMadeCursor madeAt(made);
    for (size_t i = 0; i < subs.size(); ++i) {
        const TEngineSubtitle& s = subs[i];
        const TMadeCue* m = madeAt.At(i);
        const u16v source = !m ? asLoaded(s.source) : u16v(s.source);
        u16v lead = source.substr(0, std::min<size_t>(s.leadLength, source.size()));
        // Between two cues there is at least the format's separator; before the first cue of a file
        // without a header, nothing but what the file had there.
        const bool between = i > 0 || !layout.prefix.empty();
        // A loaded cue that still follows what it followed in the file keeps what stood between them.
        const bool asBefore = !s.source.empty() &&
            (i == 0 ? s.loadIndex == 0 : !subs[i - 1].source.empty() && subs[i - 1].loadIndex + 1 == s.loadIndex);
        if (IsBlank(lead) && !asBefore) {
            if (layout.elements && s.source.empty())
                lead = elementLead;
            else if (!between)
                lead = {};
            else if (LineBreaks(lead) < layout.separatorLines)
                lead = separator;
        }
        t.append(lead);
        u16v body =
            m ? u16v(pieces[m->piece]) : source.substr(std::min<size_t>(s.leadLength, source.size()));
        if (nextInPlace != inPlace.end() && nextInPlace->first == i)
            body = (nextInPlace++)->second;
        // A SAMI cue's blank lines part it from the next; the last one of the document, once the
        // file's last is gone, has those the file had before its body's end (in the tail) alone.
        if (layout.stamped && i + 1 == subs.size() && !s.source.empty() && s.loadIndex + 1 != layout.loadedCount) {
            size_t last = body.size();
            while (last > 0 && IsBlank(body.substr(last - 1, 1)))
                --last;
            if (last > 0)
                body = body.substr(0, PastLineEnd(body, last));
        }
        bool madeAnew = m != nullptr;
        if (nextPatched != patched.end() && nextPatched->first == i) {
            body = (nextPatched++)->second;
            madeAnew = false;
        }
        u16 parted;
        if (madeAnew && !layout.parting.empty()) {
            parted = PartedSyncs(body, layout);
            body = parted;
        }
        const size_t cueAt = t.size();
        if (layout.numbered && !keepNumbers && i >= firstMoved) {
            AppendNumbered(t, body, size_t(++lastNumber));
        } else if (layout.numbered && madeAnew) {
            // The file's own counter line, or none where it had none.
            t.append(CounterOf(asLoaded(s.source).substr(s.leadLength)));
            t.append(body.substr(CounterOf(body).size()));
        } else {
            t.append(body);
        }
        if (layout.numbered && i < firstMoved) {
            u16v counter = CounterOf(u16v(t).substr(cueAt));
            counter = counter.substr(0, counter.find_first_of(u"\r\n"));
            if (int64_t number = 0; counter.empty() || !ParseInt(Trim(counter), number))
                lastNumber = int64_t(i) + 1;
            else
                lastNumber = number;
        }
        // Blocks of a file that parts them with blank lines are parted so whatever made them.
        if (!layout.parting.empty() && i + 1 < subs.size() && EndsWithLineEnd(body) && BlankLinesAfter(body).empty())
            t.append(layout.parting);
        // The last line of the file may have had no line end; a cue that had it goes on before the next.
        const bool lines = !layout.elements && !layout.stamped && layout.endless;
        if (lines && i + 1 < subs.size() && !EndsWithLineEnd(body))
            t.append(layout.newline);
        else if (lines && i + 1 == subs.size() && layout.tail.empty() && EndsWithLineEnd(t))
            t.resize(t.size() - (t.size() >= 2 && t[t.size() - 2] == u'\r' && t.back() == u'\n' ? 2 : 1));
        if (!out.Spill())
            return TLayoutWrite::Failed;
    }
    t.append(layout.tail);
    return TLayoutWrite::Written;
}

} // namespace cc
