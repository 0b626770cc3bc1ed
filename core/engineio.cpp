/*
 * Moves subtitles between the document's list and the engine in both directions. Reading appends
 * each engine row to a TQVSubtitles, turning its line breaks into "|" and applying the row's
 * position record. Saving opens a new engine document, adds each item with a position record that
 * TPositionRecords keeps alive, and then writes with a header record that THeaderRecord copies
 * from the XASInfo, EBUInfo and Info890 globals. The header and the records are declared before
 * the TEngineDocument guard, so the engine document closes before they are destroyed. Both paths
 * return at once when Engine is null.
 */
#include "core/engineio.h"

#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "util/log.h"
#include "util/strutils.h"

#include <cstring>

TXASInfoData XASInfo;
TEBUInfoData EBUInfo;

TEBUInfoData DefaultEBUInfo()
{
    TEBUInfoData info;
    info.DiskFormatCode = 1;
    info.CodePageNumber = "850";
    info.DisplayStandardCode = 0x30;
    info.CharCodeTableNumber = "00";
    info.LanguageCode = "0A";
    info.CountryOrigin = "URY";
    info.MaxNumberDisplayableChars = "40";
    info.MaxNumberDisplayableRows = "23";
    return info;
}
// Value-initialised, so every field starts at zero; THeaderRecord copies it for format 9.
T890_Info Info890{};

namespace {

// The pointer is into the array's own buffer, so it is good only while that QByteArray lives
// unchanged; THeaderRecord keeps its own copies for this reason.
const char* TextOrNull(const QByteArray& text) { return text.isEmpty() ? nullptr : text.constData(); }

// The engine's text as the document keeps it, line breaks as "|", made in one pass. Returns whether
// the text equals its upper-case form, without building that form for plain ASCII.
bool TakeEngineText(std::u16string_view source, QString& text)
{
    // An empty text counts as all capitals, because it holds no lower-case letter.
    if (source.empty()) {
        text.clear();
        return true;
    }
    // Sized to the source, which is an upper bound: each break pair only shrinks the output, and
    // truncate trims the rest.
    text = QString(static_cast<qsizetype>(source.size()), Qt::Uninitialized);
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    qsizetype out = 0;
    bool lower = false, wide = false;
    for (size_t i = 0; i < source.size(); ++i) {
        const char16_t c = source[i];
        if (c == u'\r' || c == u'\n') {
            data[out++] = u'|';
            // CR LF collapses into one "|", so "A\r\nB" (4 units) becomes "A|B" (3 units), while
            // "\n\r" gives "||".
            if (c == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n')
                ++i;
            continue;
        }
        // Any ASCII lower-case letter settles the answer as false. A unit at or above 0x80 leaves
        // the case check to IsUpperCase, which then runs on the built text.
        lower = lower || (c >= u'a' && c <= u'z');
        wide = wide || c >= 0x80;
        data[out++] = c;
    }
    text.truncate(out);
    if (lower)
        return false;
    // For example, "HELLO" has no lower-case letter and nothing wide, so it returns true without
    // calling IsUpperCase.
    return wide ? IsUpperCase(text) : true;
}

bool HasPositionRecords(int32_t kind)
{
    // Only the low byte names the kind, so higher bits set by the engine never stop a match.
    kind &= 0xFF;
    return kind == CC_EXTRAINFO_EBU || kind == CC_EXTRAINFO_XY || kind == CC_EXTRAINFO_RECT;
}

} // namespace

// The first loop only scans. A text with no break is returned as it came, and data() is never
// called on it.
QString FromEngineText(QString text)
{
    const qsizetype size = text.size();
    const QChar* source = text.constData();
    qsizetype i = 0;
    while (i < size && source[i] != u'\r' && source[i] != u'\n')
        ++i;
    if (i == size)
        return text;
    // One pass in place: each break becomes "|", only ever shortening the text.
    QChar* data = text.data();
    // Every unit before the first break is already in place, so writing starts there.
    qsizetype out = i;
    for (; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'\r') {
            data[out++] = u'|';
            if (i + 1 < size && data[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            data[out++] = u'|';
        } else {
            data[out++] = data[i];
        }
    }
    text.truncate(out);
    return text;
}

// Each case first copies the global texts into members and only then takes pointers into those
// copies. The copy constructor is deleted because those pointers refer to this object's own
// fields. Formats other than 4, 9 and 17 leave FData null, so the save gets no header.
THeaderRecord::THeaderRecord(int32_t formatIndex)
{
    switch (formatIndex) {
    case 4:
        FXASTexts = XASInfo;
        FXAS.Language = TextOrNull(FXASTexts.Language);
        FXAS.FontName = TextOrNull(FXASTexts.FontName);
        FXAS.FontSize = FXASTexts.FontSize;
        FXAS.FontColor = FXASTexts.FontColor;
        FXAS.X = FXASTexts.X;
        FXAS.Y = FXASTexts.Y;
        FXAS.W = FXASTexts.W;
        FXAS.H = FXASTexts.H;
        FXAS.Alignment = FXASTexts.Alignment;
        FData = &FXAS;
        break;
    case 9:
        F890 = Info890;
        FData = &F890;
        break;
    case 17:
        FEBUTexts = EBUInfo;
        FEBU.DiskFormatCode = FEBUTexts.DiskFormatCode;
        FEBU.CodePageNumber = TextOrNull(FEBUTexts.CodePageNumber);
        FEBU.DisplayStandardCode = FEBUTexts.DisplayStandardCode;
        FEBU.CharCodeTableNumber = TextOrNull(FEBUTexts.CharCodeTableNumber);
        FEBU.LanguageCode = TextOrNull(FEBUTexts.LanguageCode);
        FEBU.CountryOrigin = TextOrNull(FEBUTexts.CountryOrigin);
        FEBU.MaxNumberDisplayableChars = TextOrNull(FEBUTexts.MaxNumberDisplayableChars);
        FEBU.MaxNumberDisplayableRows = TextOrNull(FEBUTexts.MaxNumberDisplayableRows);
        FData = &FEBU;
        break;
    default:
        break;
    }
}

// push_back on a std::deque keeps the addresses of earlier elements, so pointers already handed to
// the engine stay valid while later items are added. Format 17 narrows Top and Align to uint8_t,
// so a Top of 300 is stored as 44.
const void* TPositionRecords::Add(int32_t formatIndex, const TSubtitleItem& item)
{
    switch (formatIndex) {
    case 17:
        FKind2.push_back({0, static_cast<uint8_t>(item.R.Top), static_cast<uint8_t>(item.Align), 0});
        return &FKind2.back();
    case 27:
        FKind3.push_back({item.R.Left, item.R.Top});
        return &FKind3.back();
    case 33:
        FKind5.push_back({item.R.Left, item.R.Right, item.R.Top, item.R.Bottom});
        return &FKind5.back();
    default:
        return nullptr;
    }
}

// Each record is copied into a local with memcpy, so the engine's pointer needs no particular
// alignment.
void ReadExtraInfo(int32_t kind, const void* record, TSubtitleItem& item)
{
    if (!record)
        return;
    switch (kind & 0xFF) {
    case CC_EXTRAINFO_EBU: {
        TExtraInfoKind2 r;
        std::memcpy(&r, record, sizeof r);
        // The EBU record carries only a vertical position and an alignment, so left, right and
        // bottom become 0.
        item.R = TSubtitleRect{0, r.VerticalPosition, 0, 0};
        item.Align = r.Alignment;
        break;
    }
    case CC_EXTRAINFO_XY: {
        TExtraInfoKind3 r;
        std::memcpy(&r, record, sizeof r);
        item.R = TSubtitleRect{r.X, r.Y, 0, 0};
        break;
    }
    case CC_EXTRAINFO_RECT: {
        TExtraInfoKind5 r;
        std::memcpy(&r, record, sizeof r);
        item.R = TSubtitleRect{r.Left, r.Top, r.Right, r.Bottom};
        break;
    }
    default:
        break;
    }
}

// goOn is asked before rows 0, 65536, 131072 and so on. A false answer before row 0 therefore
// returns -1 with nothing appended, and a later false keeps the rows already added.
int ReadEngineSubtitles(TQVSubtitles& list, const std::function<bool(int done, int count)>& goOn)
{
    constexpr int RowsPerReport = 65536;
    if (!Engine)
        return 0;
    const int32_t count = Engine->SubtitleCount();
    if (count <= 0)
        return 0;
    // The kind is read once, and every row is taken to carry a record of that same kind.
    const int32_t kind = Engine->ExtraInfoType();
    const bool hasRecords = HasPositionRecords(kind);
    list.Reserve(list.Count() + count);
    for (int32_t i = 0; i < count; ++i) {
        if (goOn && i % RowsPerReport == 0 && !goOn(i, count))
            return -1;
        int32_t initial = 0, final = 0;
        // Built in its place in the list: a large document is written once, with no moves.
        TSubtitleItem& item = list[list.Add(TSubtitleItem{})];
        std::u16string_view text;
        Engine->ReadSubtitle(i, initial, final, text);
        item.InitialTime = static_cast<uint32_t>(initial);
        item.FinalTime = static_cast<uint32_t>(final);
        // Marked comes from TakeEngineText's all-capitals result.
        item.Marked = TakeEngineText(text, item.Text);
        if (hasRecords)
            ReadExtraInfo(kind, Engine->GetExtraInfo(i), item);
    }
    return count;
}

namespace {

// Closes the engine document however the save ends, before the records it read are freed.
class TEngineDocument {
public:
    TEngineDocument()
    {
        Debug(QStringLiteral("CaptionCore.CreateNewSubtitle"));
        Engine->CreateNewSubtitle();
    }
    ~TEngineDocument()
    {
        Debug(QStringLiteral("CaptionCore.CloseSubtitle"));
        Engine->CloseSubtitle();
    }
    TEngineDocument(const TEngineDocument&) = delete;
    TEngineDocument& operator=(const TEngineDocument&) = delete;
};

} // namespace

// result.FileName is what beforeWrite receives and what SaveSubtitle writes. Saved stays false on
// every early exit.
TEngineSaveResult SaveEngineSubtitles(const TQVSubtitles& list, const QString& fileName, int column,
    int32_t formatIndex, float fps, int32_t encoding, const std::function<bool(const QString& finalName)>& beforeWrite,
    int32_t textsFormat)
{
    TEngineSaveResult result;
    result.FileName = fileName;
    if (!Engine)
        return result;
    TPositionRecords records;
    const THeaderRecord header(formatIndex);
    {
        TEngineDocument document;
        // Zero or a negative number leaves the engine's texts format as it is.
        if (textsFormat > 0)
            Engine->SetTextsFormat(textsFormat);
        for (const TSubtitleItem& item : list) {
            QString text = column == 1 ? item.Translation : item.Text;
            text = WithCrLf(text, u'|');
            Engine->AddSubtitle(static_cast<int32_t>(item.InitialTime), static_cast<int32_t>(item.FinalTime), text,
                records.Add(formatIndex, item));
        }
        Debug(QStringLiteral("CaptionCore.@Info"));
        // A refusal skips only the write: the guard still closes the engine document when the
        // block ends.
        if (!beforeWrite || beforeWrite(result.FileName)) {
            Debug(QStringLiteral("CaptionCore.SaveSubtitle"));
            result.Saved = Engine->SaveSubtitle(result.FileName, formatIndex, fps, encoding, -1, -1, header.Data());
        }
    }
    return result;
}
