// A Scenarist SCC save into the loaded file: the captions the user left alone keep their code words
// and time codes; an edited caption's words change where they stand, and only what must move does.
#include "scc.h"
#include "scckeeper.h"
#include "sccwords.h"

#include <algorithm>
#include <span>

#include "formatglue.h"
#include "nearestchar.h"
#include "splice.h"
#include "tagwalk.h"

namespace cc {

namespace {

using namespace sccwords;
using namespace scckeep;

// Characters typed after the styling that closes a caption go inside it: after it they would take a
// mid-row code, which a decoder shows as a space.
std::u16string TypedInsideClosingTags(std::u16string_view was, std::u16string now)
{
    if (now.size() <= was.size() || now.compare(0, was.size(), was) != 0)
        return now;
    const std::u16string_view typed = std::u16string_view(now).substr(was.size());
    if (typed.find_first_of(u"{}\r\n") != std::u16string_view::npos)
        return now;
    size_t tags = was.size();
    while (tags > 0 && was[tags - 1] == u'}') {
        const size_t open = was.rfind(u'{', tags - 1);
        if (open == std::u16string_view::npos || was.substr(open, 2) != u"{/")
            break;
        tags = open;
    }
    if (tags == was.size() || tags == 0 || was[tags - 1] == u'}' || was[tags - 1] == u'\n')
        return now;
    std::u16string moved(was.substr(0, tags));
    moved += typed;
    moved += was.substr(tags);
    return moved;
}

} // namespace

bool SccWriteKeeping(std::string_view bytes, const TWriteInput& in, TWriteOutput& out)
{
    TSccFile file;
    if (!Parse(bytes, file))
        return false;
    TDecoded timed, placed;
    if (!DecodeTimes(bytes, timed))
        return false;
    DecodePlaces(file, placed);
    if (timed.cues.size() != placed.cues.size() || placed.sources.size() != placed.texts.size())
        return false;
    // The captions by word place, then by time as the reader has them: the two must agree.
    std::vector<TCaption> captions(placed.cues.size());
    const uint32_t words = uint32_t(file.words.size());
    for (size_t i = 0; i < captions.size(); ++i) {
        const TCaptionRef& ref = placed.cues[i];
        TCaption& c = captions[i];
        c.start = ref.start;
        c.end = ref.end;
        c.endless = ref.end >= words;
        if (c.start >= words)
            return false;
        c.startMs = SccFrameToMs(file.words[c.start].frame);
        c.popOn = file.words[c.start].value == kEndOfCaption;
        c.text = placed.Text(i);
        c.sources = placed.sources.data() + ref.offset;
        for (size_t u = 0, row = 0; u < c.text.size(); ++u) {
            if (c.text[u] == u'\n')
                ++row;
            else if (row < 32 && std::binary_search(placed.pastEdge.begin(), placed.pastEdge.end(), c.sources[u]))
                c.wideRows |= uint32_t(1) << row;
        }
    }
    std::stable_sort(captions.begin(), captions.end(), [](const TCaption& a, const TCaption& b) { return a.startMs < b.startMs; });
    for (size_t i = 0; i < captions.size(); ++i) {
        TCaption& c = captions[i];
        c.endMs = timed.cues[i].end;
        if (timed.cues[i].start != c.startMs || timed.Text(i) != c.text)
            return false;
    }
    // What the user made of each.
    std::vector<const TEngineSubtitle*> subOf(captions.size(), nullptr);
    std::vector<const TEngineSubtitle*> added;
    for (const TEngineSubtitle& sub : in.subtitles) {
        const std::u16string_view place = sub.formatData.View();
        if (!in.SameFormat(sub) || place.size() != 2) {
            added.push_back(&sub); // a caption the file never had
            continue;
        }
        const size_t k = place[0] | (size_t(place[1]) << 16);
        if (k >= captions.size() || subOf[k])
            return false;
        subOf[k] = &sub;
    }
    const auto setText = [&](TCaption& c, const TEngineSubtitle& sub) {
        std::u16string text =
            in.tags && CrLfOnly(sub.text.View()) ? std::u16string(sub.text.View()) : FromEngineText(sub.text.View(), in.tags);
        if (in.tags && !c.added)
            text = TypedInsideClosingTags(c.text, std::move(text));
        std::vector<uint16_t> load;
        SccLoadWords(text, load);
        c.shown = ShownText(load);
        // With tags off the text has none: the caption's own styling is no part of the edit.
        if (in.tags || c.shown != c.text)
            c.newText = in.tags ? text : c.shown;
    };
    std::vector<size_t> edited;
    for (size_t k = 0; k < captions.size(); ++k) {
        TCaption& c = captions[k];
        const TEngineSubtitle* sub = subOf[k];
        c.kept = sub != nullptr;
        c.newStart = c.newEnd = -1;
        if (!sub || !sub->edited) {
            if (!sub)
                edited.push_back(k);
            continue;
        }
        if (uint32_t(TimeOf(sub->initialTime)) != c.startMs)
            c.newStart = SccMsToFrame(TimeOf(sub->initialTime));
        if (uint32_t(TimeOf(sub->finalTime)) != c.endMs)
            c.newEnd = SccMsToFrame(TimeOf(sub->finalTime));
        // A pop-on caption shown at or after its end, which it cannot be: it keeps its length.
        if (c.popOn && !c.endless && c.newStart >= 0 && c.newEnd < 0 && c.newStart >= SccMsToFrame(c.endMs))
            c.newEnd = c.newStart + std::max<int64_t>(1, SccMsToFrame(c.endMs) - file.words[c.start].frame);
        if (sub->textEdited)
            setText(c, *sub);
        if (c.newText == c.text)
            c.newText.clear();
        if (c.newStart >= 0 || c.newEnd >= 0 || !c.newText.empty())
            edited.push_back(k);
    }
    for (const TEngineSubtitle* sub : added) {
        TCaption c;
        c.added = c.kept = c.endless = true;
        c.newStart = c.askedStart = SccMsToFrame(TimeOf(sub->initialTime));
        c.newEnd = c.askedEnd = SccMsToFrame(TimeOf(sub->finalTime));
        setText(c, *sub);
        if (c.newText.empty() || c.shown.empty() || c.newEnd <= c.newStart)
            return false;
        edited.push_back(captions.size());
        captions.push_back(std::move(c));
    }
    if (edited.empty())
        return false;
    // What the file is to read back as once the marked captions are done.
    std::vector<char> done(captions.size(), 0);
    const auto expectation = [&] {
        std::vector<TExpected> expected;
        std::vector<size_t> slot(captions.size(), SIZE_MAX);
        for (size_t k = 0; k < captions.size(); ++k) {
            const TCaption& c = captions[k];
            slot[k] = expected.size();
            if (!done[k]) {
                if (!c.added)
                    expected.push_back({c.startMs, c.endMs, std::u16string(c.text), c.endless});
                continue;
            }
            if (!c.kept)
                continue;
            expected.push_back({c.newStart >= 0 ? SccFrameToMs(c.newStart) : c.startMs,
                c.newEnd >= 0 ? SccFrameToMs(c.newEnd) : c.endMs, c.newText.empty() ? std::u16string(c.text) : c.asTyped ? c.newText : c.shown,
                (c.endless && c.newEnd < 0) || c.clipped});
        }
        // A caption carried later by another's words, and the one it ended with it.
        for (size_t k = 0; k < captions.size(); ++k) {
            if (captions[k].pushedBy >= captions.size() || !done[captions[k].pushedBy] || slot[k] >= expected.size() || (done[k] && !captions[k].kept))
                continue;
            const uint32_t at = SccFrameToMs(captions[k].pushedTo);
            expected[slot[k]].start = at;
            for (size_t j = 0; j < captions.size(); ++j)
                if (j != k && !captions[j].added && captions[j].end == captions[k].start && slot[j] < expected.size() &&
                    (!done[j] || captions[j].kept) && captions[j].newEnd < 0)
                    expected[slot[j]].end = at;
        }
        // A caption moved later over the rows of the one before: that one shows until it comes.
        for (size_t k = 0; k < captions.size(); ++k) {
            if (!done[k] || !captions[k].carried)
                continue;
            for (size_t j = 0; j < captions.size(); ++j)
                if (j != k && !captions[j].added && captions[j].end == captions[k].start && slot[j] < expected.size() &&
                    (!done[j] || captions[j].kept))
                    expected[slot[j]].end = SccFrameToMs(captions[k].newStart);
        }
        // An added caption ends the one it comes on, and the next one ends it.
        for (size_t k = 0; k < captions.size(); ++k) {
            if (!done[k] || !captions[k].added)
                continue;
            const uint32_t at = SccFrameToMs(captions[k].newStart);
            for (TExpected& e : expected)
                if (e.start < at && (e.endless || e.end > at)) {
                    e.end = at;
                    e.endless = false;
                }
        }
        std::stable_sort(expected.begin(), expected.end(), [](const TExpected& a, const TExpected& b) { return a.start < b.start; });
        return expected;
    };
    TKeeper keeper(file, captions);
    // One caption's change, the least first: text in place keeping the frames after it, or those
    // before it, or taken back before the captions painted on after it, or loaded anew; times with
    // the flip's whole line, or the flip alone, or with the caption before showing on until it comes;
    // a deletion alone, or with the next caption loaded from its painting words; an addition after a
    // roll-up line, or as a load and flip, or loaded before the painting of the caption it comes on.
    const auto ways = [&](size_t k) {
        return captions[k].added ? 4 : captions[k].kept && !captions[k].newText.empty() ? 8 : 4;
    };
    const auto apply = [&](size_t k, int way) {
        const TCaption& c = captions[k];
        for (TCaption& other : captions)
            if (other.pushedBy == k)
                other.pushedBy = SIZE_MAX;
        if (c.added)
            return way == 3 ? keeper.AddBeforePainted(k) : keeper.Add(k, way == 0, way == 2);
        if (!c.kept)
            return keeper.Delete(k, way == 1);
        captions[k].carried = false;
        captions[k].asTyped = false;
        if (c.newText.empty())
            return (c.newStart < 0 && c.newEnd < 0) || keeper.Times(k, way % 2 == 0, way / 2 == 1);
        if (!(way / 2 == 3 ? keeper.TextAnew(k) : keeper.TextInPlace(k, way / 2 != 1, way / 2 == 2)))
            return false;
        return (c.newStart < 0 && c.newEnd < 0) || keeper.Times(k, way % 2 == 0);
    };
    std::string rendered;
    size_t anew = 0;
    // First each change the least way it takes, checked once.
    for (const size_t k : edited) {
        const std::vector<TWord> before = keeper.Seq();
        int way = 0;
        while (way < ways(k) && !apply(k, way)) {
            keeper.Seq() = before;
            ++way;
        }
        if (way == ways(k))
            return false;
        anew += way / 2 == 3 ? 1 : 0;
        done[k] = 1;
    }
    if (!keeper.Render(rendered) || !keeper.Verify(rendered, expectation())) {
        // Then, for a few changes, each checked in turn.
        if (edited.size() > 64)
            return false;
        keeper.Seq() = file.words;
        std::fill(done.begin(), done.end(), 0);
        anew = 0;
        for (const size_t k : edited) {
            done[k] = 1;
            const std::vector<TWord> before = keeper.Seq();
            int way = 0;
            while (way < ways(k) && !(apply(k, way) && keeper.Render(rendered) && keeper.Verify(rendered, expectation()))) {
                keeper.Seq() = before;
                ++way;
            }
            if (way == ways(k))
                return false;
            anew += way / 2 == 3 ? 1 : 0;
        }
    }
    out.binary = true;
    out.bytes = std::move(rendered);
    out.rewrittenCues = anew;
    return true;
}

} // namespace cc
