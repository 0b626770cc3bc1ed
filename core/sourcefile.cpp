#include "core/sourcefile.h"

#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "util/log.h"
#include "util/strutils.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

TSourceFile LoadedSource[2];

namespace {

size_t RecordSize(int32_t formatIndex)
{
    switch (formatIndex) {
    case 17: return sizeof(TExtraInfoKind2);
    case 27: return sizeof(TExtraInfoKind3);
    case 33: return sizeof(TExtraInfoKind5);
    default: return 0;
    }
}

// Whether the engine cue's position record says what the item's does (no record reads as zeros).
bool SamePosition(const void* engineRecord, const void* itemRecord, size_t size)
{
    if (size == 0)
        return true;
    static const unsigned char zeros[16] = {};
    return std::memcmp(engineRecord ? engineRecord : zeros, itemRecord ? itemRecord : zeros, size) == 0;
}

// The row's text as the engine takes it, given the text the engine holds for the row's cue (CR LF
// breaks). Only what the user changed is taken from the row, where a "|" is a line break: the runs
// before and after the change keep the engine's own characters, so a literal "|" of the file stays
// one. Written into `buffer`, which keeps its room from row to row.
std::u16string_view EngineText(const QString& row, std::u16string_view engine, std::u16string& buffer)
{
    const auto* r = reinterpret_cast<const char16_t*>(row.constData());
    const size_t rowSize = size_t(row.size());
    // The engine text's unit at `at` read as the document shows it: a break is one "|".
    const auto breakAt = [&](size_t at) { return engine[at] == u'\r' || engine[at] == u'\n'; };
    size_t i = 0, j = 0;
    while (i < engine.size() && j < rowSize) {
        const bool brk = breakAt(i);
        if (r[j] != (brk ? u'|' : engine[i]))
            break;
        i += brk && engine[i] == u'\r' && i + 1 < engine.size() && engine[i + 1] == u'\n' ? 2 : 1;
        ++j;
    }
    size_t ie = engine.size(), je = rowSize;
    while (ie > i && je > j) {
        const bool brk = breakAt(ie - 1);
        if (r[je - 1] != (brk ? u'|' : engine[ie - 1]))
            break;
        ie -= brk && engine[ie - 1] == u'\n' && ie - 1 > i && engine[ie - 2] == u'\r' ? 2 : 1;
        --je;
    }
    if (j == rowSize && ie == i && i == engine.size())
        return engine;
    buffer.assign(engine.substr(0, i));
    for (size_t k = j; k < je; ++k) {
        if (r[k] == u'|')
            buffer.append(u"\r\n");
        else
            buffer.push_back(r[k]);
    }
    buffer.append(engine.substr(ie));
    return buffer;
}

// A new row's text for the engine: every "|" is a line break.
QString NewText(const TSubtitleItem& item, int column)
{
    return WithCrLf(column == 1 ? item.Translation : item.Text, u'|');
}

// A cue of the engine document as the last kept save left it (row i then was cue i): what the save
// sets of it. The text is held, so its characters stay where they are: a row whose text still sits
// there is that very text, unchanged, and needs nothing from the engine.
struct TCueState {
    QString Text;
    uint32_t InitialTime = 0;
    uint32_t FinalTime = 0;
    int32_t Align = 0;
    TSubtitleRect R;
    bool Known = true; // false: the cue's state is not known, every row is compared with it
    bool Holds(const TSubtitleItem& item, int column) const
    {
        const QString& text = column == 1 ? item.Translation : item.Text;
        return Known && text.constData() == Text.constData() && text.size() == Text.size() && item.InitialTime == InitialTime &&
            item.FinalTime == FinalTime && item.Align == Align && item.R == R;
    }
};

// Brings the engine document, loaded from the source, to the list. Costs one pass plus the
// distance each row moved: a list sorted after a few edits stays linear.
// rowCues: the cues rows may come from (-1: all); the later ones stay, after the rows.
// added: the records of cues made anew, which the engine keeps pointing at.
// cues: the cues as the last save left them, when the engine document is that save's; a row that
// came from one of them and still holds it is not read back from the engine.
// The working lists of BringEngineToList, kept from save to save (and made with the load) so that a
// save writes into memory already in use.
struct TBringLists {
    std::vector<int32_t> Origin, Rank, At, Where;
    std::vector<char> Kept;
    void Size(size_t rows, size_t cues)
    {
        Origin.assign(rows, -1);
        Kept.assign(cues, 0);
        Rank.assign(cues, -1);
        At.resize(cues);
        Where.resize(cues);
    }
};

void BringEngineToList(const TQVSubtitles& list, int column, int32_t formatIndex, int32_t rowCues,
    TPositionRecords& records, TPositionRecords& added, const std::vector<TCueState>* cues, TBringLists& lists)
{
    const int32_t loaded = rowCues >= 0 ? std::min(rowCues, Engine->SubtitleCount()) : Engine->SubtitleCount();
    const int count = list.Count();
    lists.Size(size_t(count), size_t(loaded));
    // Each loaded cue belongs to at most one row; a second row with the same origin is new.
    std::vector<int32_t>& origin = lists.Origin;
    std::vector<char>& kept = lists.Kept;
    for (int i = 0; i < count; ++i) {
        const int32_t o = list.Origin(i, column);
        if (o >= 0 && o < loaded && !kept[size_t(o)]) {
            kept[size_t(o)] = 1;
            origin[size_t(i)] = o;
        }
    }
    for (int32_t o = loaded - 1; o >= 0; --o)
        if (!kept[size_t(o)])
            Engine->DeleteSubtitle(o);
    // Survivors are now in load order, ahead of the cues beyond the rows'; rank them.
    std::vector<int32_t>& rank = lists.Rank;
    int32_t survivors = 0;
    for (int32_t o = 0; o < loaded; ++o)
        if (kept[size_t(o)])
            rank[size_t(o)] = survivors++;
    // Pull each row's cue into its place among the survivors, mirroring every move.
    std::vector<int32_t>& at = lists.At;
    std::vector<int32_t>& where = lists.Where;
    for (int32_t k = 0; k < survivors; ++k)
        at[size_t(k)] = where[size_t(k)] = k;
    int32_t j = 0;
    for (int i = 0; i < count; ++i) {
        if (origin[size_t(i)] < 0)
            continue;
        const int32_t want = rank[size_t(origin[size_t(i)])];
        const int32_t p = where[size_t(want)];
        if (p != j) {
            Engine->MoveSubtitle(p, j);
            for (int32_t k = p; k > j; --k) {
                at[size_t(k)] = at[size_t(k - 1)];
                where[size_t(at[size_t(k)])] = k;
            }
            at[size_t(j)] = want;
            where[size_t(want)] = j;
        }
        ++j;
    }
    // New rows go in at their places; then every row's values, which the engine only marks as
    // changed where they differ.
    const size_t recordSize = RecordSize(formatIndex);
    std::u16string buffer;
    std::u16string_view loadedText;
    for (int i = 0; i < count; ++i) {
        const TSubtitleItem& item = list[i];
        const int32_t o = origin[size_t(i)];
        if (cues && o >= 0 && size_t(o) < cues->size() && (*cues)[size_t(o)].Holds(item, column))
            continue;
        const auto initial = static_cast<int32_t>(item.InitialTime);
        const auto final = static_cast<int32_t>(item.FinalTime);
        const void* record = recordSize ? records.Add(formatIndex, item) : nullptr;
        const bool fresh = origin[size_t(i)] < 0;
        if (!fresh) {
            const void* loaded = recordSize ? Engine->GetExtraInfo(i) : nullptr;
            const bool same = SamePosition(loaded, record, recordSize);
            // The loaded cue's record belongs to the engine document, which sees a new position
            // written into it as an edit of that cue alone.
            if (!same && loaded)
                std::memcpy(const_cast<void*>(loaded), record, recordSize);
            if (same || loaded) {
                int32_t was = 0, wasFinal = 0;
                const bool read = Engine->ReadSubtitle(i, was, wasFinal, loadedText);
                if (!read)
                    loadedText = {};
                const std::u16string_view text = EngineText(column == 1 ? item.Translation : item.Text, loadedText, buffer);
                // A row as its cue stands costs no copy of its text: after a typed edit that is all but one.
                const bool unchanged = read && same && was == initial && wasFinal == final && text.data() == loadedText.data() &&
                    text.size() == loadedText.size();
                if (!unchanged)
                    Engine->SetSubtitle(i, initial, final, QString::fromUtf16(text.data(), qsizetype(text.size())));
                continue;
            }
        }
        // A new row, or a loaded cue without a record that now has a position: made anew, in its
        // place at once unless it needs a position record.
        if (!fresh)
            Engine->DeleteSubtitle(i);
        if (SamePosition(nullptr, record, recordSize)) {
            Engine->InsertSubtitle(i, initial, final, NewText(item, column));
            continue;
        }
        const int32_t at = Engine->AddSubtitle(initial, final, NewText(item, column), added.Add(formatIndex, item));
        if (at >= 0 && at != i)
            Engine->MoveSubtitle(at, i);
    }
}

// The EBU STL header for a save into a loaded file: only the fields the user set in the output
// settings (those that differ from the start-up values); the file keeps its own for the rest.
class TChosenEbuHeader {
public:
    TChosenEbuHeader()
        : FTexts(EBUInfo)
    {
        const TEBUInfoData defaults = DefaultEBUInfo();
        const auto chosen = [](const QByteArray& text, const QByteArray& start) {
            return text.isEmpty() || text == start ? nullptr : text.constData();
        };
        FRecord.DiskFormatCode = FTexts.DiskFormatCode != defaults.DiskFormatCode ? FTexts.DiskFormatCode : 0xFF;
        FRecord.DisplayStandardCode =
            FTexts.DisplayStandardCode != defaults.DisplayStandardCode ? FTexts.DisplayStandardCode : 0;
        FRecord.CodePageNumber = chosen(FTexts.CodePageNumber, defaults.CodePageNumber);
        FRecord.CharCodeTableNumber = chosen(FTexts.CharCodeTableNumber, defaults.CharCodeTableNumber);
        FRecord.LanguageCode = chosen(FTexts.LanguageCode, defaults.LanguageCode);
        FRecord.CountryOrigin = chosen(FTexts.CountryOrigin, defaults.CountryOrigin);
        FRecord.MaxNumberDisplayableChars = chosen(FTexts.MaxNumberDisplayableChars, defaults.MaxNumberDisplayableChars);
        FRecord.MaxNumberDisplayableRows = chosen(FTexts.MaxNumberDisplayableRows, defaults.MaxNumberDisplayableRows);
    }
    const void* Data() const { return &FRecord; }

private:
    TEBUInfoData FTexts;
    TEBU_Info FRecord{};
};

// The engine document the last kept save leaves open: the file it wrote, brought to the rows (engine
// cue i is row i, as the rows' origins say once the save is recorded). The next save from that file
// starts there instead of reading and parsing it again; any other use of the engine ends it.
struct TOpenDocument {
    QString WrittenName;
    int Column = 0;
    float Fps = 0;
    int32_t Format = 0;
    int32_t CodePage = 0;
    TPositionRecords Added;
    quint64 EngineChanges = 0;
    // Empty until a save leaves the document or the load prepared it (PrepareLoadedRows).
    std::vector<TCueState> Cues;
    TBringLists Lists;
};
std::unique_ptr<TOpenDocument> OpenDocument;

// The cues of a file just read, as its rows stand (PrepareLoadedRows), until the open road keeps the
// engine document.
struct TPreparedCues {
    quint64 EngineChanges = 0;
    int Column = 0;
    int32_t Format = 0;
    std::vector<TCueState> Cues;
    TBringLists Lists;
};
std::unique_ptr<TPreparedCues> PreparedCues;

} // namespace

void PrepareLoadedRows(const TQVSubtitles& list, int column, int rows)
{
    PreparedCues.reset();
    if (!Engine || (column != 0 && column != 1))
        return;
    auto prepared = std::make_unique<TPreparedCues>();
    prepared->EngineChanges = Engine->DocumentChanges();
    prepared->Column = column;
    prepared->Format = Engine->CurrentFormatIndex();
    const int32_t count = Engine->SubtitleCount();
    const int n = std::min(list.Count(), rows >= 0 ? std::min(rows, count) : count);
    const size_t recordSize = RecordSize(prepared->Format);
    TPositionRecords records;
    std::u16string buffer;
    prepared->Cues.resize(size_t(list.Count()));
    // The test the save makes of a row it has no state for: a row passing it leaves its cue as it is.
    for (int i = 0; i < list.Count(); ++i) {
        const TSubtitleItem& item = list[i];
        TCueState& cue = prepared->Cues[size_t(i)];
        cue.Known = false;
        if (i >= n)
            continue;
        if (recordSize && !SamePosition(Engine->GetExtraInfo(i), records.Add(prepared->Format, item), recordSize))
            continue;
        int32_t initial = 0, final = 0;
        std::u16string_view loaded;
        if (!Engine->ReadSubtitle(i, initial, final, loaded) || initial != static_cast<int32_t>(item.InitialTime) ||
            final != static_cast<int32_t>(item.FinalTime))
            continue;
        const QString& text = column == 1 ? item.Translation : item.Text;
        const std::u16string_view taken = EngineText(text, loaded, buffer);
        if (taken.data() != loaded.data() || taken.size() != loaded.size())
            continue;
        cue = {text, item.InitialTime, item.FinalTime, item.Align, item.R};
    }
    prepared->Lists.Size(size_t(list.Count()), size_t(std::max(count, 0)));
    PreparedCues = std::move(prepared);
}

namespace {

TFileStamp StampOf(const TFileRecord& record)
{
    return {true, record.Device, record.Inode, record.Size,
            record.ModifiedSeconds * 1000000000 + record.ModifiedNanoseconds,
            record.ChangedSeconds * 1000000000 + record.ChangedNanoseconds};
}

TSourceFile SourceOf(const QString& fileName, int32_t format, int32_t codePage, const TFileRecord& record)
{
    TSourceFile source;
    source.FileName = fileName;
    source.Format = format;
    source.CodePage = codePage > 0 ? codePage : -1;
    source.Stamp = StampOf(record);
    source.Digest = {record.Digest[0], record.Digest[1]};
    return source;
}

} // namespace

TSourceFile RecordSourceFile(const QString& fileName, int32_t format, int32_t codePage)
{
    TFileRecord record{};
    if (!Engine || !Engine->FileRecord(fileName, record))
        return {};
    return SourceOf(fileName, format, codePage, record);
}

TSourceFile RecordSavedFile(const QString& fileName, int32_t format, int32_t codePage)
{
    TFileRecord record{};
    if (!Engine || !Engine->SavedFileRecord(record))
        return {};
    return SourceOf(fileName, format, codePage, record);
}

bool SourceFileUnchanged(const TSourceFile& source)
{
    if (source.IsEmpty())
        return false;
    const TFileStamp now = FileStampOf(source.FileName);
    if (!now.Exists || now.Size != source.Stamp.Size)
        return false;
    if (now == source.Stamp)
        return true;
    TFileRecord record{};
    return Engine && Engine->FileRecord(source.FileName, record) && record.Size == source.Stamp.Size &&
        record.Digest[0] == source.Digest[0] && record.Digest[1] == source.Digest[1];
}

void KeepLoadedDocument(const TSourceFile& source, int column, float fps, quint64 engineChanges)
{
    OpenDocument.reset();
    const std::unique_ptr<TPreparedCues> prepared = std::move(PreparedCues);
    if (!Engine)
        return;
    if (source.IsEmpty() || Engine->DocumentChanges() != engineChanges) {
        if (Engine->DocumentChanges() == engineChanges)
            Engine->CloseSubtitle();
        return;
    }
    auto open = std::make_unique<TOpenDocument>();
    open->WrittenName = source.FileName;
    open->Column = column;
    open->Fps = fps;
    open->Format = source.Format;
    open->CodePage = source.CodePage;
    open->EngineChanges = engineChanges;
    if (prepared && prepared->EngineChanges == engineChanges && prepared->Column == column &&
        prepared->Format == source.Format) {
        open->Cues = std::move(prepared->Cues);
        open->Lists = std::move(prepared->Lists);
    }
    OpenDocument = std::move(open);
}

void RecordLoadedColumn(TQVSubtitles& list, int column, int rows, const QString& fileName, int32_t format,
    int32_t codePage, float fps, quint64 engineChanges)
{
    if (column != 0 && column != 1)
        return;
    list.SetLoadedOrigins(column, rows);
    LoadedSource[column] = RecordSourceFile(fileName, format, codePage);
    if (Engine && rows >= 0 && rows < Engine->SubtitleCount())
        LoadedSource[column].RowCues = rows;
    KeepLoadedDocument(LoadedSource[column], column, fps, engineChanges);
}

TKeptSaveResult SaveKeepingSource(const TQVSubtitles& list, int column, const TSourceFile& source, const QString& fileName,
    float fps, int32_t encoding, const std::function<bool(const QString& finalName)>& beforeWrite)
{
    TKeptSaveResult result;
    result.FileName = fileName;
    if (!Engine || source.IsEmpty() || !SourceFileUnchanged(source))
        return result;
    std::unique_ptr<TOpenDocument> open = std::move(OpenDocument);
    const bool reuse = open && open->WrittenName == source.FileName && open->EngineChanges == Engine->DocumentChanges() &&
        open->Column == column && open->Fps == fps && open->Format == source.Format && open->CodePage == source.CodePage;
    if (!reuse) {
        Debug(QStringLiteral("CaptionCore.LoadSubtitle ") + source.FileName);
        const bool loaded = Engine->LoadSubtitle(source.FileName, fps, source.Format, source.CodePage) &&
            Engine->CurrentFormatIndex() == source.Format;
        open = std::make_unique<TOpenDocument>();
        if (!loaded) {
            Engine->CloseSubtitle();
            return result;
        }
    }
    result.Cues = Engine->SubtitleCount();
    if (source.RowCues >= 0)
        result.BeyondRows = std::max(result.Cues - source.RowCues, 0);
    TPositionRecords records;
    const THeaderRecord header(source.Format);
    const TChosenEbuHeader ebuHeader;
    if (!reuse)
        open->Cues.clear();
    BringEngineToList(list, column, source.Format, source.RowCues, records, open->Added,
        open->Cues.empty() ? nullptr : &open->Cues, open->Lists);
    Debug(QStringLiteral("CaptionCore.@Info"));
    result.Outcome = TKeptSave::Failed;
    if (!beforeWrite || beforeWrite(result.FileName)) {
        Debug(QStringLiteral("CaptionCore.SaveSubtitle"));
        const void* headerRecord = source.Format == 17 ? ebuHeader.Data() : header.Data();
        if (Engine->SaveSubtitle(result.FileName, source.Format, fps, encoding, -1, -1, headerRecord)) {
            result.Outcome = TKeptSave::Saved;
            result.WrittenAnew = std::max(Engine->SavedAnewCount(), 0);
        }
    }
    if (result.Outcome != TKeptSave::Saved) {
        Debug(QStringLiteral("CaptionCore.CloseSubtitle"));
        Engine->CloseSubtitle();
        return result;
    }
    // Left open for the next save into the file written, with its cues as the rows now are.
    // Rows that kept their place and their cue's state cost a comparison alone.
    open->Cues.resize(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        const TSubtitleItem& item = list[i];
        TCueState& cue = open->Cues[size_t(i)];
        if (!cue.Holds(item, column))
            cue = {column == 1 ? item.Translation : item.Text, item.InitialTime, item.FinalTime, item.Align, item.R};
    }
    open->WrittenName = result.FileName;
    open->Column = column;
    open->Fps = fps;
    open->Format = source.Format;
    open->CodePage = source.CodePage;
    open->EngineChanges = Engine->DocumentChanges();
    OpenDocument = std::move(open);
    return result;
}
