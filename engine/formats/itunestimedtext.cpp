/*
 * Reads and writes iTunes Timed Text, a TTML document whose times are SMPTE frame time codes.
 * IttWriteDocument builds the whole file: a head with one style and one region taken from a
 * TIttHeader, then one <p> per cue. After each cue it calls a callback that may flush output or
 * stop. IttWrite runs it over an in-memory list and returns one string, while WriteItunesTimedText
 * fills the header from the caller's TXAS_Info and flushes after each cue. Reading goes through
 * the shared TTML cue parser, which feeds a TIttResult sink that appends subtitles and can drop
 * them again on Restart.
 */
#include "itunestimedtext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formatglue.h"
#include "ttml.h"
#include "xmlin.h"
#include "xmlout.h"

namespace cc {

namespace {

// TCues only needs size() and operator[], so a plain vector and a TTtmlCuesOf both fit; when
// betweenCues returns false the function stops at once and returns false, leaving the document
// unclosed.
template <typename TCues, typename TBetween>
bool IttWriteDocument(TCues& cues, const TIttHeader& header, double fps, TXmlWriter& xml, TBetween betweenCues)
{
    // A zero, negative or NaN rate (the comparison is false for NaN) falls back to 25.
    if (!(fps > 0))
        fps = 25;
    // At least 1, so the divisions by nominal in timeCode never divide by zero.
    const int nominal = std::max(1, static_cast<int>(std::lround(fps)));
    // Example: 29.97 gives nominal 30 and a difference of 0.03, so it is fractional; the effective
    // rate is then 30000/1001 ≈ 29.97 and the frameRateMultiplier attribute is written.
    const bool fractional = std::fabs(fps - nominal) > 0.005; // 23.976, 29.97 ...
    const double effective = fractional ? nominal * 1000.0 / 1001.0 : nominal;
    // "%02lld:%02lld:%02lld:%02lld" by hand: printf cost more than the rest of a cue's markup.
    auto timeCode = [&](uint32_t ms) {
        // Frames are counted at the effective rate but split by the nominal one, as non-drop time
        // code does. Example at 25 fps: 3723500 ms is 93087.5 frames, rounded to 93088, which
        // splits into 1 h, 2 min, 3 s and 13 frames, giving "01:02:03:13".
        const long long frames = std::llround(ms * effective / 1000.0);
        const long long parts[4] = {frames / nominal / 3600, frames / nominal / 60 % 60, frames / nominal % 60,
            frames % nominal};
        std::string code;
        for (int i = 0; i < 4; ++i) {
            if (i)
                code += ':';
            // A field of 100 or more gets its leading digits from to_string, then its last two
            // digits; 123 prints as "123".
            if (parts[i] >= 100)
                code += std::to_string(parts[i] / 100);
            code += char('0' + parts[i] / 10 % 10);
            code += char('0' + parts[i] % 10);
        }
        return code;
    };
    static const char* const kAlign[] = {"center", "left", "right"};
    // An alignment outside 0..2 falls back to "center".
    const char* align = header.alignment >= 0 && header.alignment <= 2 ? kAlign[header.alignment] : "center";
    char buf[64];

    xml.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n");
    xml.Start("tt");
    xml.Attr("xmlns", "http://www.w3.org/ns/ttml");
    xml.Attr("xmlns:ttp", "http://www.w3.org/ns/ttml#parameter");
    xml.Attr("xmlns:tts", "http://www.w3.org/ns/ttml#styling");
    xml.Attr("xmlns:ttm", "http://www.w3.org/ns/ttml#metadata");
    xml.Attr("ttp:timeBase", "smpte");
    xml.Attr("ttp:frameRate", std::to_string(nominal));
    if (fractional)
        xml.Attr("ttp:frameRateMultiplier", "1000 1001");
    xml.Attr("ttp:dropMode", "nonDrop");
    xml.Attr("xml:lang", header.language);
    xml.EndStart();
    xml.Raw("\r\n  <head>\r\n    <styling>\r\n      ");
    xml.Start("style");
    xml.Attr("xml:id", "normal");
    xml.Attr("tts:fontFamily", header.fontName);
    xml.Attr("tts:fontSize", std::to_string(header.fontSize) + "px");
    // AARRGGBB becomes "#RRGGBBAA"; 0xFF00FF00 gives "#00FF00FF".
    std::snprintf(buf, sizeof buf, "#%06X%02X", header.fontColor & 0xFFFFFF, header.fontColor >> 24);
    xml.Attr("tts:color", buf);
    xml.Attr("tts:fontWeight", "normal");
    xml.Attr("tts:fontStyle", "normal");
    xml.EndStart(true);
    xml.Raw("\r\n    </styling>\r\n    <layout>\r\n      ");
    xml.Start("region");
    xml.Attr("xml:id", "bottom");
    // Origin and extent are written as percentages; x 10 and y 90 give "10% 90%".
    std::snprintf(buf, sizeof buf, "%d%% %d%%", header.x, header.y);
    xml.Attr("tts:origin", buf);
    std::snprintf(buf, sizeof buf, "%d%% %d%%", header.w, header.h);
    xml.Attr("tts:extent", buf);
    xml.Attr("tts:textAlign", align);
    xml.Attr("tts:displayAlign", "after");
    xml.EndStart(true);
    xml.Raw("\r\n    </layout>\r\n  </head>\r\n  <body style=\"normal\" region=\"bottom\">\r\n    <div>\r\n");
    for (size_t i = 0; i < cues.size(); ++i) {
        const TTtmlCue& cue = cues[i];
        xml.Indent(3);
        xml.Start("p");
        xml.Attr("begin", timeCode(cue.start));
        xml.Attr("end", timeCode(cue.end));
        xml.EndStart();
        TtmlWriteStyledText(xml, cue.text);
        xml.End("p");
        xml.NewLine();
        if (!betweenCues())
            return false;
    }
    xml.Raw("    </div>\r\n  </body>\r\n</tt>\r\n");
    return true;
}

} // namespace

std::string IttWrite(const std::vector<TTtmlCue>& cues, const TIttHeader& header, double fps)
{
    TXmlWriter xml;
    const std::vector<TTtmlCue>& list = cues;
    // This callback never returns false, so the whole document stays in xml and the ignored result
    // is always true.
    IttWriteDocument(list, header, fps, xml, [] { return true; });
    return xml.Result();
}

namespace {

class TIttResult : public TTtmlSink {
public:
    // m_first keeps the count held before this read, so Restart drops only the cues this read
    // added.
    TIttResult(const TReadInput& in, TReadResult& out) : m_in(in), m_out(out), m_first(out.subtitles.size())
    {
        ReserveCues(in, out);
    }
    void Cue(const TTtmlCue& cue) override
    {
        TEngineSubtitle& sub = m_out.subtitles.emplace_back();
        sub.initialTime = ClampTime(cue.start);
        sub.finalTime = ClampTime(cue.end);
        // With tags on, the cue text goes unchanged into the result's text pool; otherwise it
        // passes through KeepCueText, which reuses m_scratch from cue to cue.
        sub.text = m_in.tags ? m_out.texts.Keep(cue.text) : KeepCueText(cue.text, false, m_out, m_scratch);
    }
    bool WideLines() const override { return m_in.tags; }
    void Restart() override
    {
        m_out.subtitles.erase(m_out.subtitles.begin() + std::ptrdiff_t(m_first), m_out.subtitles.end());
    }

private:
    const TReadInput& m_in;
    TReadResult& m_out;
    size_t m_first; // subtitles the result held before this read
    std::u16string m_scratch;
};

} // namespace

bool ReadItunesTimedText(const TReadInput& in, TReadResult& out)
{
    TIttResult result(in, out);
    // The emptiness test covers the whole result, so subtitles held before this read also count as
    // success.
    return TtmlReadCues(in, result) && !out.subtitles.empty();
}

bool WriteItunesTimedText(const TWriteInput& in, TWriteOutput& out)
{
    TIttHeader header;
    // With no header, the TIttHeader defaults are written.
    if (const auto* info = static_cast<const TXAS_Info*>(in.header)) {
        header.language = HeaderText(info->Language);
        header.fontName = HeaderText(info->FontName);
        header.fontSize = info->FontSize;
        header.fontColor = info->FontColor;
        header.x = info->X;
        header.y = info->Y;
        header.w = info->W;
        header.h = info->H;
        header.alignment = info->Alignment;
    }
    TXmlWriter xml;
    TTtmlCuesOf cues(in, false);
    // Each cue is spilled to out as soon as it is written, and the final Spill writes the rest; a
    // failure from either one returns false.
    return IttWriteDocument(cues, header, in.fps, xml, [&] { return xml.Spill(out); }) &&
        xml.Spill(out, true);
}

// Both XML rows claim a TTML document alike; the .itt extension decides for this one.
int ProbeItunesTimedText(const TProbeInput& in)
{
    const int score = TtmlProbeInput(in);
    // A positive TTML score gains 5 with the exact extension ".itt" and loses 1 with any other; a
    // score of 0 or less gives 0. For example, 80 becomes 85 or 79.
    return score > 0 && in.extension == ".itt" ? score + 5 : score > 0 ? score - 1 : 0;
}

} // namespace cc
