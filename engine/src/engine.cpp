// The exported entry points: one engine document at a time, guarded by one lock; no exception
// leaves an entry point.

#include "captioncore.h"
#include "cueorder.h"
#include "encodings.h"
#include "enginedocument.h"
#include "enginelog.h"
#include "fidelity.h"
#include "foreignmarkup.h"
#include "loadwatch.h"
#include "nearestchar.h"
#include "fileio.h"
#include "filerecord.h"
#include "formatapi.h"
#include "formats/webvtt.h"
#include "textutil.h"
#include "timetext.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

std::mutex gLock;
std::optional<TEngineDocument> gDocument;
bool gWorkWithTags = true;
TCC_LoadMonitor gLoadMonitor = nullptr;
void* gLoadMonitorContext = nullptr;
// Cues the last save wrote anew rather than as the loaded file had them; -1 before a save or after a failed one.
int32_t gSavedAnew = -1;
// The file the last save wrote, when it succeeded.
std::optional<TFileRecord> gSavedFile;
// Subtitles the last save wrote shortened or with characters as '?'; -1 before a save or after a failed one.
int32_t gSavedLossy = -1;

constexpr int32_t kVersion = 0x100;
constexpr char16_t kDescription[] = u"Cuewright subtitle format engine";

template <typename F, typename R>
R Guarded(R fallback, F&& body)
{
    try {
        std::lock_guard<std::mutex> lock(gLock);
        return body();
    } catch (...) {
        return fallback;
    }
}

std::u16string_view View(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

// Equal texts, compared a block at a time (the string's own compare goes unit by unit).
bool SameText(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

std::string PathOf(const char16_t* fileName) { return cc::Utf16ToUtf8(View(fileName)); }

// Whether every line break of the text is CR LF already.
bool IsNormalized(std::u16string_view s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if ((s[i] == u'\r' && (i + 1 >= s.size() || s[i + 1] != u'\n')) || (s[i] == u'\n' && (i == 0 || s[i - 1] != u'\r')))
            return false;
    return true;
}

// Incoming texts get CR LF between lines, whatever they used.
std::u16string NormalizeText(std::u16string_view s)
{
    if (IsNormalized(s))
        return std::u16string(s);
    return cc::JoinLines(s, cc::kCrLf);
}

int32_t PutText(std::u16string_view s, char16_t* buffer, int32_t* length)
{
    if (!length)
        return 0;
    const int32_t capacity = *length;
    if (buffer && capacity > 0)
        std::copy_n(s.data(), std::min<size_t>(size_t(capacity), s.size()), buffer);
    *length = int32_t(s.size());
    return 1;
}

bool ReadWith(int32_t formatIndex, std::string_view bytes, std::u16string_view text, char16_t* editableText, float fps,
    TReadResult& out)
{
    const TFormatInfo* info = FormatAt(formatIndex);
    if (!info || !info->reader)
        return false;
    TReadInput input;
    input.bytes = bytes;
    input.text = info->binary ? std::u16string_view() : text;
    input.editableText = info->binary ? nullptr : editableText;
    input.fps = EffectiveFps(fps);
    input.tags = gWorkWithTags;
    if (!info->reader(input, out))
        return false;
    // Stores only where a time changes: a large list is not written over once more.
    for (TEngineSubtitle& s : out.subtitles) {
        if (s.initialTime < 0)
            s.initialTime = 0;
        if (s.finalTime < 0)
            s.finalTime = 0;
        if (!s.formatData.empty())
            s.formatDataOwner = formatIndex;
    }
    return true;
}

// The sink with the first `mark` bytes written to it left out (an encoder's byte-order mark).
cc::TByteSink WithoutMark(size_t mark, const cc::TByteSink& sink)
{
    return [mark, &sink](std::string_view piece) mutable {
        const size_t drop = std::min(mark, piece.size());
        mark -= drop;
        piece.remove_prefix(drop);
        return piece.empty() || sink(piece);
    };
}

void Install(TReadResult&& result, int32_t formatIndex, int32_t codePage, bool append, TSourceLayout&& layout = {})
{
    if (!append || !gDocument)
        gDocument.emplace();
    gDocument->Take(std::move(result), formatIndex, codePage, append, std::move(layout));
}

// A UTF-8 file ReadUtf8File decoded as it read it.
struct TDecodedFile {
    size_t units = 0;
    bool bom = false;
    std::string head; // its first kHeadBytes bytes
};
constexpr size_t kHeadBytes = 65536;

// Loads a file read by ReadFileForDecoding: `size` bytes in the upper half of `block`, or, with
// `predecoded`, a UTF-8 file ReadUtf8File decoded into it. UTF-8 text is decoded in place and the
// document keeps the block, which the cues' texts borrow from.
bool LoadFileBlock(std::unique_ptr<cc::TBigBuffer> block, size_t size, const std::string& path, float fps,
    int32_t formatIndex, int32_t encoding, bool append, cc::TLoadWatch& watch, TDecodedFile* predecoded = nullptr)
{
    const std::string extension = cc::LowerExtension(path);
    if (formatIndex < 0 || formatIndex > FormatsCount())
        return false;
    const TFormatInfo* info = FormatAt(formatIndex);
    std::string_view bytes = predecoded ? std::string_view(predecoded->head) : std::string_view(block->Data() + size, size);
    TTextPool pool;
    std::u16string_view text;
    char16_t* editable = nullptr;
    // Once the block holds the text, probes see the file's head (all any of them looks at) and a
    // binary reader picked by detection gets the bytes back from the text: strict UTF-8 gives them
    // exactly.
    std::string head, rebuilt;
    bool inPlace = false, bom = false;
    const bool markedFile = bytes.substr(0, 3) == "\xEF\xBB\xBF" || bytes.substr(0, 2) == "\xFF\xFE" ||
        bytes.substr(0, 2) == "\xFE\xFF";
    size_t units = 0;
    int32_t used = 0;
    const bool needText = !info || !info->binary;
    if (predecoded) {
        head = std::move(predecoded->head);
        units = predecoded->units;
        bom = predecoded->bom;
        inPlace = true;
    } else if (needText) {
        head.assign(bytes.substr(0, kHeadBytes));
        inPlace = cc::DecodeUtf8InPlace(*block, size, encoding, units, bom);
    }
    if (inPlace) {
        // Text with wide characters leaves the end of the block unused: the document keeps the rest.
        block->Shrink(units * sizeof(char16_t));
        editable = reinterpret_cast<char16_t*>(block->Data());
        text = std::u16string_view(editable, units);
        bytes = head;
        used = 65001;
    } else if (needText) {
        std::u16string decoded;
        if (!cc::DecodeBytes(bytes, encoding, decoded, used)) {
            cc::EngineLog("refused " + path + ": its bytes do not decode in code page " + std::to_string(encoding));
            return false;
        }
        std::u16string& kept = pool.Adopt(std::move(decoded));
        editable = kept.data();
        text = kept;
    }
    if (formatIndex == 0) {
        formatIndex = DetectFormat(bytes, text, extension);
        if (formatIndex == 0) {
            cc::EngineLog("refused " + path + ": no subtitle format recognised in its content");
            return false;
        }
        info = FormatAt(formatIndex);
    }
    if (inPlace && info->binary) {
        rebuilt = bom ? "\xEF\xBB\xBF" : "";
        cc::AppendUtf8(rebuilt, text);
        bytes = rebuilt;
    }
    const std::u16string_view original = text;
    // A reader the watcher stops ends early: what it read is dropped with the rest of this load.
    watch.Phase(200, 1000, text);
    TReadResult result;
    if (watch.Stopped() || !ReadWith(formatIndex, bytes, text, editable, fps, result) || watch.Stopped()) {
        if (!watch.Stopped())
            cc::EngineLog("refused " + path + ": the " + cc::Utf16ToUtf8(info->name) + " reader found no subtitle in it");
        return false;
    }
    TSourceLayout layout;
    const bool keepsLayout = !info->binary && !append && cc::TakeLayout(original, info, result, layout);
    if (!keepsLayout && result.sourcesGiven)
        for (TEngineSubtitle& s : result.subtitles) {
            s.source = TEngineText();
            s.leadLength = s.loadIndex = 0;
        }
    layout.unmarked = !markedFile && !info->binary;
    if (!result.borrowsInput && !keepsLayout)
        pool = TTextPool(); // no text points into the decoded file: it goes now
    else if (inPlace)
        pool.Adopt(std::move(block));
    result.texts.Append(std::move(pool));
    Install(std::move(result), formatIndex, info->binary ? encoding : used, append, std::move(layout));
    return true;
}

} // namespace

CC_API int32_t GetModuleVersion(void) { return kVersion; }

CC_API int32_t GetModuleDescription(char16_t* buffer, int32_t* length)
{
    return Guarded(0, [&] { return PutText(kDescription, buffer, length); });
}

CC_API int32_t GetSupportedFormatsCount(void) { return FormatsCount(); }

CC_API int32_t LoadSubtitleFromText(const char16_t* text, float fps, int32_t formatIndex)
{
    return Guarded(0, [&]() -> int32_t {
        const std::u16string_view view = View(text);
        const std::string bytes = cc::Utf16ToUtf8(view);
        if (formatIndex < 0 || formatIndex > FormatsCount())
            return 0;
        if (formatIndex == 0)
            formatIndex = DetectFormat(bytes, view, {});
        cc::TLoadWatch watch(gLoadMonitor, gLoadMonitorContext);
        watch.Phase(0, 1000, view);
        TReadResult result;
        if (formatIndex == 0 || !ReadWith(formatIndex, bytes, view, nullptr, fps, result) || watch.Stopped())
            return 0;
        Install(std::move(result), formatIndex, 1200, false);
        return 1;
    });
}

CC_API int32_t LoadSubtitleFile(const char16_t* fileName, float fps, int32_t formatIndex, int32_t encoding,
    int32_t append)
{
    return Guarded(0, [&]() -> int32_t {
        const std::string path = PathOf(fileName);
        cc::TLoadWatch watch(gLoadMonitor, gLoadMonitorContext);
        watch.Phase(0, 150);
        auto block = std::make_unique<cc::TBigBuffer>();
        size_t size = 0;
        // UTF-8 text, as most files are, is decoded as it is read; other files are read whole first.
        TDecodedFile decoded;
        const TFormatInfo* asked = FormatAt(formatIndex);
        cc::TUtf8Read utf8 = cc::TUtf8Read::NotUtf8;
        if (!path.empty() && !(asked && asked->binary))
            utf8 = cc::ReadUtf8File(path, encoding, *block, size, decoded.units, decoded.bom, decoded.head, kHeadBytes);
        const bool read = utf8 == cc::TUtf8Read::Decoded ||
            (utf8 == cc::TUtf8Read::NotUtf8 && !path.empty() && cc::ReadFileForDecoding(path, *block, size));
        if (!read && !watch.Stopped())
            cc::EngineLog("refused " + path + ": the file cannot be read");
        if (!read)
            return 0;
        watch.Phase(150, 200);
        const bool loaded = LoadFileBlock(std::move(block), size, path, fps, formatIndex, encoding, append != 0, watch,
            utf8 == cc::TUtf8Read::Decoded ? &decoded : nullptr);
        if (watch.Stopped())
            cc::EngineLog("stopped loading " + path + " as asked");
        else if (loaded)
            watch.Phase(1000, 1000);
        return loaded ? 1 : 0;
    });
}

CC_API void CreateNewSubtitle(void)
{
    Guarded(0, [&] {
        gDocument.emplace();
        return 0;
    });
}

namespace {

// Detection decides from a file's head: every probe looks at its first lines (200 at most) or bytes
// (64 KiB of text at most), so a large file is never read whole for it.
constexpr size_t kDetectionHead = size_t(1) << 20;

// A head cut inside a file, without the UTF-8 sequence its cut may have left short (which would make
// the whole head fail as UTF-8).
std::string_view WithoutCutSequence(std::string_view head)
{
    for (size_t back = 1; back <= std::min<size_t>(3, head.size()); ++back) {
        const unsigned char c = static_cast<unsigned char>(head[head.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        if (c >= 0xC0 && size_t(c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2) > back)
            head.remove_suffix(back);
        break;
    }
    return head;
}

} // namespace

CC_API int32_t GetFileFormat(const char16_t* fileName)
{
    return Guarded(0, [&]() -> int32_t {
        const std::string path = PathOf(fileName);
        // A watcher can stop the detection, and nothing is detected then.
        cc::TLoadWatch watch(gLoadMonitor, gLoadMonitorContext);
        watch.Phase(0, 1000);
        std::string bytes;
        bool whole = false;
        if (path.empty() || !cc::ReadFileHead(path, bytes, kDetectionHead, whole) || watch.Stopped())
            return 0;
        std::u16string text;
        int32_t used = 0;
        if (!cc::DecodeBytes(whole ? std::string_view(bytes) : WithoutCutSequence(bytes), -1, text, used))
            text.clear();
        // The head's last line, cut short, is left out.
        if (const size_t end = text.find_last_of(u"\r\n"); !whole && end != std::u16string::npos)
            text.resize(end + 1);
        watch.Phase(0, 1000, text);
        const int32_t format = DetectFormat(bytes, text, cc::LowerExtension(path));
        return watch.Stopped() ? 0 : format;
    });
}

namespace {

// Which subtitles a save that lost text lost it in: each written alone by the format's writer, its
// bytes dropped. Runs only after a save noted a loss.
int32_t LossySubtitles(const TFormatInfo* info, const TWriteInput& whole)
{
    const cc::TEngineLogQuiet quiet; // the save itself said what it lost
    int32_t lossy = 0;
    TWriteInput one = whole;
    for (size_t i = 0; i < whole.subtitles.size(); ++i) {
        one.subtitles = whole.subtitles.subspan(i, 1);
        TWriteOutput scratch;
        cc::ResetUnwritable();
        if (info->writer(one, scratch) && (cc::UnwritableCount() > 0 || cc::CutCount() > 0))
            ++lossy;
    }
    cc::ResetUnwritable();
    return lossy;
}

bool SaveLostText() { return cc::UnwritableCount() > 0 || cc::CutCount() > 0; }

} // namespace

CC_API int32_t SaveSubtitleFile(const char16_t* fileName, int32_t formatIndex, float fps, int32_t encoding,
    int32_t fromIndex, int32_t toIndex, const void* header)
{
    // A write that fails leaves the file system's reason in errno for the caller (0 for any other failure).
    int writeError = 0;
    const int32_t saved = Guarded(0, [&]() -> int32_t {
        gSavedFile.reset();
        gSavedLossy = -1;
        cc::ResetUnwritable();
        // A watcher can stop a long save: the text is then never named, and the file stays as it was.
        cc::TLoadWatch watch(gLoadMonitor, gLoadMonitorContext);
        watch.Phase(0, 1000);
        TFileRecord savedFile{};
        const TFormatInfo* info = FormatAt(formatIndex);
        const std::string path = PathOf(fileName);
        if (!gDocument || !info || !info->writer || path.empty())
            return 0;
        TEngineDocument& doc = *gDocument;
        doc.Compact();
        if (doc.extraInfoType)
            MarkRepositioned(doc);
        const int32_t count = int32_t(doc.subtitles.size());
        const int32_t from = fromIndex < 0 ? 0 : fromIndex;
        const int32_t to = toIndex < 0 || toIndex >= count ? count - 1 : toIndex;
        std::span<const TEngineSubtitle> range;
        if (from <= to && from < count)
            range = std::span<const TEngineSubtitle>(doc.subtitles).subspan(size_t(from), size_t(to - from + 1));
        // Records of another kind than the target's are hidden from its writer.
        const uint8_t kind = ExtraKindOf(formatIndex);
        doc.extraKinds.resize(doc.subtitles.size(), 0);
        std::vector<TEngineSubtitle> filtered;
        bool mismatch = false;
        // In the same look at each cue: the loaded ones among them, which a plain write writes anew.
        size_t loadedInRange = 0;
        for (int32_t i = from; i <= to && i < count; ++i) {
            const TEngineSubtitle& s = doc.subtitles[size_t(i)];
            mismatch = mismatch || (s.extra && (kind == 0 || (doc.extraKinds[size_t(i)] && doc.extraKinds[size_t(i)] != kind)));
            loadedInRange += s.source.empty() ? 0 : 1;
        }
        if (mismatch) {
            filtered.assign(range.begin(), range.end());
            for (size_t i = 0; i < filtered.size(); ++i) {
                const uint8_t k = doc.extraKinds[size_t(from) + i];
                if (kind == 0 || (k && k != kind))
                    filtered[i].extra = nullptr;
            }
            range = filtered;
        }
        // In the loaded file's own format the file keeps its layout, and by default its encoding and
        // byte-order mark.
        const bool keepLayout = doc.layout.present && formatIndex == doc.formatIndex && !info->binary &&
            from == 0 && to == count - 1;
        // Markup only another format reads is written as its plain meaning; a WebVTT voice becomes
        // the speaker of an ASS or SSA event, an ASS \an alignment a WebVTT cue setting or SubRip's
        // own {\anN}. Texts saved into the format they were read from are that format's own and are
        // written as they stand. A save keeping the layout leaves the texts it does not write alone,
        // unless it falls back to writing every cue.
        constexpr int32_t kFormatSubRip = 25, kFormatSsa = 26, kFormatWebVtt = 32;
        const bool toSsa = formatIndex == CC_FORMAT_ASS || formatIndex == kFormatSsa;
        const cc::TForeignMarkup keep{toSsa, formatIndex == kFormatWebVtt, false, toSsa};
        const bool ownMarkup = formatIndex == doc.formatIndex || formatIndex == doc.textsFormat;
        std::u16string plain, voice, fields;
        int numpad = 0;
        const auto stripMarkup = [&](bool keptCues) {
            for (size_t i = 0; i < range.size() && !ownMarkup; ++i) {
                if (keepLayout && cc::WrittenFromSource(doc.layout, range, i) != keptCues)
                    continue;
                if (!cc::StripForeignMarkup(range[i].text, keep, plain, voice, &numpad))
                    continue;
                if (filtered.empty())
                    filtered.assign(range.begin(), range.end());
                range = filtered;
                TEngineSubtitle& sub = filtered[i];
                if (numpad && formatIndex == kFormatSubRip)
                    plain.insert(0, u"{\\an" + std::u16string(1, char16_t(u'0' + numpad)) + u"}");
                if (numpad && formatIndex == kFormatWebVtt && sub.formatDataOwner != formatIndex) {
                    fields = u"\n" + cc::WebVttSettingsOfNumpad(numpad); // no identifier, then the settings
                    sub.formatData = std::u16string_view(fields);
                    sub.formatDataOwner = formatIndex;
                }
                sub.text = std::u16string_view(plain);
                if (toSsa && !voice.empty() && sub.formatDataOwner != formatIndex) {
                    std::replace(voice.begin(), voice.end(), u',', u' ');
                    fields = formatIndex == CC_FORMAT_ASS ? u"0,Default," : u"Marked=0,Default,";
                    fields.append(voice);
                    fields.append(u",0,0,0,");
                    sub.formatData = std::u16string_view(fields);
                    sub.formatDataOwner = formatIndex;
                }
            }
        };
        stripMarkup(false);
        TWriteInput input;
        input.subtitles = range;
        input.fps = EffectiveFps(fps);
        input.tags = gWorkWithTags;
        input.header = header;
        input.formatIndex = formatIndex;
        input.headerFromSameFormat = doc.formatHeaderOwner == formatIndex;
        if (input.headerFromSameFormat)
            input.formatHeader = doc.formatHeader;
        if (keepLayout && encoding == -1 && doc.codePage > 0)
            encoding = doc.codePage;
        // A code page nothing converts fails before any file is made.
        std::string probe;
        if (!info->binary && !cc::EncodeText(u"", encoding, probe))
            return 0;
        // Encoders mark Unicode text; a file read without a mark, saved in its format and code page,
        // gets none.
        const size_t mark = formatIndex == doc.formatIndex && doc.layout.unmarked && encoding == doc.codePage
            ? (encoding == 65001 ? 3 : (encoding == 1200 || encoding == 1201) ? 2 : 0)
            : 0;
        if (keepLayout) {
            cc::TLayoutWrite how = cc::TLayoutWrite::NotPossible;
            TWriteOutput keptOutput;
            const bool keptWritten = cc::WriteFileAtomic(path, [&](const cc::TByteSink& sink) {
                const cc::TByteSink unmarked = WithoutMark(mark, sink);
                // Unicode text goes to the file piece by piece as it is written.
                TWriteOutput& kept = keptOutput;
                bool first = true;
                if (cc::CanEncodeInPieces(encoding))
                    kept.spill = [&](std::u16string_view piece) {
                        const bool encoded = cc::EncodePiece(piece, encoding, first, unmarked);
                        first = false;
                        return encoded;
                    };
                how = cc::WriteKeepingLayout(info, input, doc.layout, kept);
                if (how != cc::TLayoutWrite::Written)
                    return false;
                if (kept.spill)
                    return kept.Spill(true) && (!first || cc::EncodePiece(u"", encoding, true, unmarked));
                return cc::EncodeTextTo(kept.text, encoding, unmarked);
            }, &savedFile);
            if (!keptWritten)
                writeError = errno;
            if (how == cc::TLayoutWrite::Written) {
                gSavedAnew = keptWritten ? int32_t(keptOutput.rewrittenCues) : -1;
                if (keptWritten) {
                    gSavedFile = savedFile;
                    gSavedLossy = SaveLostText() ? LossySubtitles(info, input) : 0;
                }
                return keptWritten ? 1 : 0;
            }
            if (how == cc::TLayoutWrite::Failed)
                return 0;
            // Written the plain way: every cue's text is.
            stripMarkup(true);
            input.subtitles = range;
        }
        TWriteOutput output;
        cc::ResetUnwritable();  // what a layout-keeping attempt counted is not this write's
        bool ok = cc::WriteFileAtomic(path, [&](const cc::TByteSink& fileSink) {
            const cc::TByteSink sink = WithoutMark(mark, fileSink);
            bool first = true;
            if (!info->binary && cc::CanEncodeInPieces(encoding))
                output.spill = [&](std::u16string_view piece) {
                    const bool written = cc::EncodePiece(piece, encoding, first, sink);
                    first = false;
                    return written;
                };
            output.spillBytes = sink;
            if (!info->writer(input, output))
                return false;
            if (output.binary)
                return sink(output.bytes);
            if (output.spill)
                return output.Spill(true) && (!first || cc::EncodePiece(u"", encoding, true, sink));
            return cc::EncodeTextTo(output.text, encoding, sink);
        }, &savedFile);
        if (!ok)
            writeError = errno;
        else
            gSavedFile = savedFile;
        // Loaded cues a plain writer wrote: those it knows of (a binary file's own writer), and every one
        // the engine kept the text of.
        gSavedAnew = ok ? int32_t(output.rewrittenCues + loadedInRange) : -1;
        if (ok && cc::UnwritableCount())
            cc::EngineLog("saved " + path + ": " + std::to_string(cc::UnwritableCount()) + " character(s) the " +
                cc::Utf16ToUtf8(info->name) + " character table cannot hold were written as '?'");
        if (ok)
            gSavedLossy = SaveLostText() ? LossySubtitles(info, input) : 0;
        return ok ? 1 : 0;
    });
    if (!saved)
        errno = writeError;
    return saved;
}

CC_API int32_t CloseSubtitleFile(void)
{
    return Guarded(0, [&] {
        gDocument.reset();
        return 1;
    });
}

CC_API int32_t AddSubtitle(int32_t initialTime, int32_t finalTime, const char16_t* text, const void* extraInfo)
{
    return Guarded(-1, [&]() -> int32_t {
        if (!gDocument)
            return -1;
        TEngineSubtitle s;
        s.initialTime = initialTime;
        s.finalTime = finalTime;
        s.text = NormalizeText(View(text));
        s.extra = extraInfo;
        TEngineDocument& doc = *gDocument;
        if (!doc.ordered) {
            doc.extraKinds.resize(doc.subtitles.size(), 0);
            doc.subtitles.push_back(std::move(s));
            doc.extraKinds.push_back(0);
        } else {
            doc.order.push_back(doc.Store(std::move(s)));
        }
        return int32_t(doc.Count() - 1);
    });
}

CC_API int32_t InsertSubtitle(int32_t index, int32_t initialTime, int32_t finalTime, const char16_t* text)
{
    return Guarded(0, [&]() -> int32_t {
        if (!gDocument || index < 0 || size_t(index) > gDocument->Count())
            return 0;
        TEngineSubtitle s;
        s.initialTime = initialTime;
        s.finalTime = finalTime;
        s.text = NormalizeText(View(text));
        TEngineDocument& doc = *gDocument;
        if (doc.Count() > 0)
            cc::InheritLook(doc.At(index > 0 ? size_t(index) - 1 : 0), s);
        const uint32_t stored = doc.Store(std::move(s));
        doc.order.insert(size_t(index), stored);
        return 1;
    });
}

CC_API int32_t MoveSubtitle(int32_t oldIndex, int32_t newIndex)
{
    return Guarded(0, [&]() -> int32_t {
        if (!gDocument)
            return 0;
        TEngineDocument& doc = *gDocument;
        const int32_t n = int32_t(doc.Count());
        if (oldIndex < 0 || oldIndex >= n || newIndex < 0 || newIndex >= n)
            return 0;
        doc.Ordered();
        if (oldIndex != newIndex)
            doc.order.move(size_t(oldIndex), size_t(newIndex));
        // A cue made by the caller and put in its place takes its neighbour's look, as an inserted one does.
        TEngineSubtitle& moved = doc.At(size_t(newIndex));
        if (moved.source.empty() && moved.formatDataOwner == 0 && n > 1)
            cc::InheritLook(doc.At(newIndex > 0 ? size_t(newIndex) - 1 : 1), moved);
        return 1;
    });
}

CC_API int32_t DeleteSubtitle(int32_t index)
{
    return Guarded(0, [&]() -> int32_t {
        if (!gDocument || index < 0 || size_t(index) >= gDocument->Count())
            return 0;
        TEngineDocument& doc = *gDocument;
        const size_t i = size_t(index);
        cc::KeepSetOfDeleted(doc.At(i), i > 0 ? &doc.At(i - 1) : nullptr, i + 1 < doc.Count() ? &doc.At(i + 1) : nullptr);
        TEngineSubtitle* const next = i + 1 < doc.Count() ? &doc.At(i + 1) : nullptr;
        if (!cc::ClearDeletedInPlace(doc.At(i), i > 0 ? &doc.At(i - 1) : nullptr, next, doc.layout, doc.formatHeader))
            cc::KeepLeadOfDeleted(doc.At(i), next, doc.layout);
        if (i + 1 == doc.Count())
            cc::KeepLeadOfDeletedLast(doc.At(i), doc.formatHeader, doc.formatHeaderOwner);
        // The cue stays stored, out of the order, until the document is compacted or closed.
        doc.Ordered();
        doc.order.erase(size_t(index));
        return 1;
    });
}

CC_API int32_t ClearSubtitles(void)
{
    return Guarded(0, [&]() -> int32_t {
        if (!gDocument)
            return 0;
        gDocument->subtitles.clear();
        gDocument->order.clear();
        gDocument->ordered = false;
        gDocument->extraKinds.clear();
        gDocument->texts = TTextPool();
        return 1;
    });
}

CC_API int32_t GetSubtitleText(int32_t time, char16_t* buffer, int32_t* length)
{
    return Guarded(0, [&]() -> int32_t {
        if (!gDocument)
            return 0;
        for (size_t i = 0; i < gDocument->Count(); ++i) {
            const TEngineSubtitle& s = gDocument->At(i);
            if (time >= s.initialTime && time < s.finalTime)
                return PutText(s.text, buffer, length);
        }
        PutText({}, buffer, length);
        return 0;
    });
}

CC_API int32_t GetSubtitle(int32_t index, int32_t* initialTime, int32_t* finalTime, char16_t* buffer, int32_t* length)
{
    return Guarded(0, [&]() -> int32_t {
        if (!gDocument || index < 0 || size_t(index) >= gDocument->Count() || !length)
            return 0;
        const TEngineSubtitle& s = gDocument->At(size_t(index));
        if (initialTime)
            *initialTime = s.initialTime;
        if (finalTime)
            *finalTime = s.finalTime;
        return PutText(s.text, buffer, length);
    });
}

CC_API int32_t GetSubtitleExtraInfoType(void)
{
    return Guarded(0, [&]() -> int32_t { return gDocument ? gDocument->extraInfoType : 0; });
}

CC_API int32_t GetSubtitleExtraInfo(int32_t index, void** extraInfo)
{
    return Guarded(0, [&]() -> int32_t {
        if (!extraInfo)
            return 0;
        *extraInfo = nullptr;
        if (!gDocument || index < 0 || size_t(index) >= gDocument->Count())
            return 0;
        // After joining files of different kinds only records of the reported kind are handed out,
        // so a caller never reads a short record as a longer one.
        const uint8_t kind = gDocument->KindAt(size_t(index));
        if (kind && kind != gDocument->extraInfoType)
            return 0;
        *extraInfo = const_cast<void*>(gDocument->At(size_t(index)).extra);
        return *extraInfo ? 1 : 0;
    });
}

CC_API int32_t SetSubtitle(int32_t index, int32_t initialTime, int32_t finalTime, const char16_t* text)
{
    return Guarded(0, [&]() -> int32_t {
        if (!gDocument || index < 0 || size_t(index) >= gDocument->Count())
            return 0;
        TEngineSubtitle& s = gDocument->At(size_t(index));
        // A text with CR LF breaks is compared as given: an unchanged cue costs no copy, nor a scan
        // for other breaks (what equals the kept text has none).
        const std::u16string_view given = View(text);
        if (s.initialTime == initialTime && s.finalTime == finalTime && SameText(s.text, given))
            return 1;
        const bool clean = IsNormalized(given);
        const std::u16string joined = clean ? std::u16string() : cc::JoinLines(given, cc::kCrLf);
        const std::u16string_view normalized = clean ? given : std::u16string_view(joined);
        if (s.initialTime == initialTime && s.finalTime == finalTime && SameText(s.text, normalized))
            return 1;
        cc::KeepLoaded(gDocument->layout, s);
        s.textEdited = s.textEdited || !SameText(s.text, normalized);
        s.initialTime = initialTime;
        s.finalTime = finalTime;
        s.text = normalized;
        s.edited = true;
        return 1;
    });
}

CC_API int32_t GetSubtitleCount(void)
{
    return Guarded(0, [&]() -> int32_t { return gDocument ? int32_t(gDocument->Count()) : 0; });
}

CC_API int32_t GetCurrentFormat(char16_t* buffer, int32_t* formatIndex, int32_t* length)
{
    return Guarded(0, [&]() -> int32_t {
        if (!gDocument)
            return 0;
        if (formatIndex)
            *formatIndex = gDocument->formatIndex;
        const TFormatInfo* info = FormatAt(gDocument->formatIndex);
        return PutText(info ? info->name : u"", buffer, length);
    });
}

CC_API int32_t GetCurrentCodePage(void)
{
    return Guarded(0, [&]() -> int32_t { return gDocument ? gDocument->codePage : 0; });
}

CC_API void SetAbsoluteDelay(int32_t time, int32_t fromIndex, int32_t toIndex)
{
    Guarded(0, [&] {
        if (!gDocument)
            return 0;
        gDocument->Compact();
        auto& subs = gDocument->subtitles;
        const int64_t count = int64_t(subs.size());
        const int64_t from = fromIndex < 0 ? 0 : fromIndex;
        const int64_t to = toIndex < 0 || toIndex >= count ? count - 1 : toIndex;
        for (int64_t i = from; i <= to; ++i) {
            subs[size_t(i)].initialTime = cc::ClampTime(int64_t(subs[size_t(i)].initialTime) + time);
            subs[size_t(i)].finalTime = cc::ClampTime(int64_t(subs[size_t(i)].finalTime) + time);
        }
        return 0;
    });
}

CC_API int32_t GetSubtitleWorkWithTags(void)
{
    return Guarded(0, [&]() -> int32_t { return gWorkWithTags ? 1 : 0; });
}

CC_API void SetSubtitleWorkWithTags(int32_t value)
{
    Guarded(0, [&] {
        gWorkWithTags = (value & 0xFF) != 0;
        return 0;
    });
}

CC_API int32_t GetFormatInformation(int32_t formatIndex, char16_t* description, char16_t* extensions,
    int32_t* descriptionLength, int32_t* extensionsLength)
{
    return Guarded(0, [&]() -> int32_t {
        const TFormatInfo* info = FormatAt(formatIndex);
        if (!info || !descriptionLength || !extensionsLength)
            return 0;
        PutText(info->description, description, descriptionLength);
        PutText(info->extensions, extensions, extensionsLength);
        return 1;
    });
}

CC_API int32_t IsFrameBased(int32_t formatIndex)
{
    const TFormatInfo* info = FormatAt(formatIndex);
    return info && info->frameBased ? 1 : 0;
}

CC_API int32_t GetFormatName(int32_t formatIndex, char16_t* buffer, int32_t* length)
{
    return Guarded(0, [&]() -> int32_t {
        const TFormatInfo* info = FormatAt(formatIndex);
        if (!info)
            return 0;
        return PutText(info->name, buffer, length);
    });
}

CC_API void SetLoadMonitor(TCC_LoadMonitor monitor, void* context)
{
    Guarded(0, [&] {
        gLoadMonitor = monitor;
        gLoadMonitorContext = context;
        return 0;
    });
}

CC_API void SetSubtitleTextsFormat(int32_t formatIndex)
{
    Guarded(0, [&] {
        if (gDocument)
            gDocument->textsFormat = formatIndex;
        return 0;
    });
}

CC_API int32_t GetSavedAnewCount(void)
{
    return gSavedAnew;
}

CC_API int32_t GetSavedLossCount(void)
{
    return gSavedLossy;
}

CC_API int32_t GetSavedFileRecord(TFileRecord* record)
{
    return Guarded(0, [&]() -> int32_t {
        if (!record || !gSavedFile)
            return 0;
        *record = *gSavedFile;
        return 1;
    });
}

CC_API int32_t GetFileRecord(const char16_t* fileName, TFileRecord* record)
{
    return Guarded(0, [&]() -> int32_t {
        const std::string path = PathOf(fileName);
        return record && !path.empty() && cc::ReadFileRecord(path, *record) ? 1 : 0;
    });
}

CC_API int32_t GetFormatIndex(const char16_t* name)
{
    return Guarded(-1, [&]() -> int32_t { return FindFormat(View(name)); });
}
