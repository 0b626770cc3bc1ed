// Every road by which a document enters the main window: subtitle files through the engine, subtitles
// held in a text, plain-text files, texts or timings of a second file, projects, drops, the recent
// files, the command line and the new-document action.
#include "app/failurereason.h"
#include "app/loadprogress.h"
#include "app/leftoverquestion.h"
#include "app/mainform.h"
#include "app/videoplayer.h"
#include "app/mediafiles.h"
#include "app/messages.h"
#include "app/subtitlegrid.h"
#include "controls/listfill.h"
#include "controls/recentfiles.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "core/engineio.h"
#include "core/projectfile.h"
#include "core/rowloops.h"
#include "core/settings.h"
#include "core/sourcefile.h"
#include "tools/filedialogs.h"
#include "util/filestamp.h"
#include "util/log.h"
#include "util/sysutils.h"
#include "util/textfile.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {

// The list a document is read into. An empty current document lends its storage, so opening after a
// close writes into memory already in use instead of mapping a large block afresh.
TQVSubtitles NewDocumentList()
{
    // Empty unless the current document exists and is empty; FillDocument later move-assigns the
    // filled list back into *Subtitles.
    TQVSubtitles items;
    if (Subtitles && Subtitles->IsEmpty())
        items = std::move(*Subtitles);
    return items;
}

// Qt file dialogs read the patterns between parentheses separated by blanks.
QString QtFilterCaption(const TDialogFilterEntry& entry)
{
    // Rebuilds the caption in Qt's form. For example, caption "SubRip (*.srt)" with patterns
    // "*.srt;*.sub" gives "SubRip (*.srt *.sub)".
    QString caption = entry.Caption;
    // Everything from the last '(' on is dropped, so a caption that already lists patterns is not
    // listed twice.
    const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
    if (open >= 0)
        caption.truncate(open);
    return caption.trimmed() + QStringLiteral(" (") + QString(entry.Patterns).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
}

// The frame rate a file states for itself, for the formats that carry one; nothing for the rest.
std::optional<float> FileFrameRate(const QString& fileName, int32_t format)
{
    // The one format index this function reads a rate for; every other format gives nothing
    // without opening the file.
    constexpr int32_t EbuStl = 17;
    if (format != EbuStl)
        return std::nullopt;
    // The disk format code of the general subtitle information block: "STL25.01" or "STL30.01".
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Bytes 3-5 must read "STL", 6-7 the rate and 8-10 ".01". For example, "STL25.01" at offset 3
    // gives 25.
    const QByteArray head = f.read(11);
    if (head.size() < 11 || head.mid(3, 3) != "STL" || head.mid(8, 3) != ".01")
        return std::nullopt;
    bool ok = false;
    const int rate = head.mid(6, 2).toInt(&ok);
    // A rate that is not a number, or is zero, gives nothing, so the frame rate boxes stay as they
    // are.
    return ok && rate > 0 ? std::optional<float>(float(rate)) : std::nullopt;
}

}  // namespace

bool TfrmMain::LoadEngineSubtitles(const QString& fileName, int32_t formatIndex, int32_t encoding, TQVSubtitles& items,
                                   int32_t& format, int32_t& codePage)
{
    // Nothing in the outputs changes unless the load ends as Loaded.
    TLoadedSubtitles loaded;
    loaded.Items = NewDocumentList();
    const TLoadOutcome outcome = LoadSubtitlesWithProgress(this, fileName, Options.FPS, formatIndex, encoding, loaded);
    // Only a failure is reported. Any other outcome that is not Loaded (such as a cancelled load)
    // returns false silently.
    if (outcome == TLoadOutcome::Failed)
        ShowWarning(this, MessageText("UnableToLoad").arg(fileName), LoadFailureReason(fileName));
    if (outcome != TLoadOutcome::Loaded)
        return false;
    format = loaded.Format;
    codePage = loaded.CodePage;
    items = std::move(loaded.Items);
    // Left open: the first save into this file starts from it (KeepLoadedDocument).
    return true;
}

// Replaces the grid's document with `items` and shows its format and encoding.
void TfrmMain::FillDocument(TQVSubtitles&& items, int32_t format, int32_t codePage)
{
    SubtitleInfo.Original.Format = format;
    SelectFormatIndex(ui->cboFormat, format);
    // A binary format has no text encoding: the box names none rather than the last file's.
    if (codePage > 0)
        SelectCodePage(ui->cboEncoding, codePage);
    else if (codePage < 0)
        ui->cboEncoding->setCurrentIndex(-1);
    // Clears the status line left from the previous document.
    SetStatusText(QString(), 0);

    TSubtitleGrid* grid = ui->grdSubtitles;
    // BeginUpdate and EndUpdate bracket the replacement, so the grid is refreshed once.
    grid->BeginUpdate();
    *Subtitles = std::move(items);
    // The row count must follow the new list before any row is selected.
    grid->SetRowCount(Subtitles->Count());
    grid->GetSelectedRows().Clear();
    grid->SelectRow(0);
    grid->EndUpdate();
}

void TfrmMain::ShowFrameRate(float rate)
{
    // The file's own rate is what both boxes hold: nothing is converted.
    const QString text = SingleToStr(rate);
    ui->cboInputFPS->setEditText(text);
    Options.FPS = rate;
    // Only the output box's signals are blocked; Options.NewFPS is set directly instead.
    const QSignalBlocker blocker(ui->cboFPS);
    ui->cboFPS->setEditText(text);
    Options.NewFPS = rate;
}

// The engine road loads first, asks to close the open document second, and reloads if that close
// rewrote the file. Only then is the new document shown, its frame rate and video set, and the
// file added to the recent files.
bool TfrmMain::OpenSubtitleFile(const QString& fileName, int32_t formatIndex, int32_t encoding, bool focus, bool plainText)
{
    if (fileName.isEmpty())
        return false;
    // Plain text skips the leftover question and the engine.
    if (plainText) {
        Debug(QStringLiteral("Open subitle: ") + fileName);
        return ReadPlainText(fileName);
    }
    // Asked before the file is read.
    OfferLeftoverSave(this, fileName);
    // Loaded before the open document is closed, so a file that cannot be read changes nothing.
    const TFileStamp before = FileStampOf(fileName);
    TQVSubtitles items;
    int32_t format = 0, codePage = 0;
    if (!LoadEngineSubtitles(fileName, formatIndex, encoding, items, format, codePage))
        return false;
    // The engine's change count right after this load.
    quint64 loaded = Engine->DocumentChanges();
    // If the user keeps the open document, the loaded file is dropped. An unchanged count means
    // the engine still holds this load, so it is closed. A changed count means the close used the
    // engine, and it is left alone.
    if (!CloseSubtitle(true)) {
        if (Engine->DocumentChanges() == loaded)
            Engine->CloseSubtitle();
        return false;
    }
    // The close's save question may have written this very file: what opens is what it saved.
    if (!(FileStampOf(fileName) == before)) {
        // Emptied before the second load writes into it.
        items = TQVSubtitles();
        if (!LoadEngineSubtitles(fileName, formatIndex, encoding, items, format, codePage))
            return false;
        // The count for the reloaded file, which replaces the first load's.
        loaded = Engine->DocumentChanges();
    }
    Debug(QStringLiteral("Open subitle: ") + fileName);

    // Records the original column's source and the engine's change count; a later save into this
    // file starts from it.
    RecordLoadedColumn(items, 0, -1, fileName, format, codePage, Options.FPS, loaded);
    // The new document has no translation file yet.
    LoadedSource[1] = TSourceFile{};
    SubtitleInfo.Original.FileName = fileName;
    FillDocument(std::move(items), format, codePage);
    // Only EBU STL files state a rate (see FileFrameRate); other formats keep the current boxes.
    if (const std::optional<float> rate = FileFrameRate(fileName, format))
        ShowFrameRate(*rate);
    EnableWorkArea(true);
    grdSubtitlesSelChanged();
    grdSubtitlesClick();
    if (focus)
        ui->grdSubtitles->setFocus(Qt::OtherFocusReason);
    // Opens, from the start, the video that MediaExists gives for the subtitle's file name.
    OpenVideoFile(MediaExists(fileName), 0);
    MRU->Add(fileName);
    return true;
}

bool TfrmMain::OpenSubtitleFromText(const QString& text, int32_t formatIndex, bool focus)
{
    if (text.isEmpty())
        return false;
    // A failed import closes the engine and leaves the open document untouched.
    if (!Engine->LoadSubtitleFromString(text, Options.FPS, formatIndex)) {
        Engine->CloseSubtitle();
        ShowWarning(this, MessageText("UnableToImport"), MessageText("TextNotSubtitle"));
        return false;
    }
    // Read while the engine still holds the imported text.
    const int32_t format = Engine->CurrentFormatIndex();
    TQVSubtitles items = NewDocumentList();
    ReadEngineSubtitles(items);
    // The engine is closed before the close question, so it holds nothing from the text. If the
    // user keeps the open document, the imported rows are dropped.
    Engine->CloseSubtitle();
    if (!CloseSubtitle())
        return false;
    // With no file name and marked as changed, a later save asks for a name.
    SubtitleInfo.Original.FileName.clear();
    SubtitleInfo.Original.Changed = true;  // an imported document counts as modified
    LoadedSource[0] = LoadedSource[1] = TSourceFile{};
    // Code page 0 keeps the encoding box.
    FillDocument(std::move(items), format, 0);
    EnableWorkArea(true);
    grdSubtitlesSelChanged();
    if (focus)
        ui->grdSubtitles->setFocus(Qt::OtherFocusReason);
    UpdateSubtitlesValue();
    return true;
}

// Fills one column, or only the times, of the existing rows from a second file, matching cue k to
// row k. The row count never changes.
bool TfrmMain::ReadSubtitleFile(const QString& fileName, int column, int32_t formatIndex, bool timingsOnly)
{
    if (fileName.isEmpty())
        return false;
    OfferLeftoverSave(this, fileName);
    // Encoding -1 is passed to the engine's load. A failure leaves every row as it was.
    if (!Engine->LoadSubtitle(fileName, Options.FPS, formatIndex, -1)) {
        Engine->CloseSubtitle();
        ShowWarning(this, MessageText("UnableToRead").arg(fileName), LoadFailureReason(fileName));
        return false;
    }
    TSubtitleGrid* grid = ui->grdSubtitles;
    grid->BeginUpdate();
    // Reads only as far as the shortest of grid, list and file. For example, with 100 rows and 80
    // cues, rows 80-99 keep their values.
    const int n = std::min({grid->RowCount(), Subtitles->Count(), Engine->SubtitleCount()});
    int read = 0; // rows given their cue's values
    for (; read < n; ++read) {
        int32_t initial = 0, final = 0;
        QString text;
        // Stops at the first cue the engine cannot give, so `read` counts only the rows filled.
        if (!Engine->GetSubtitle(read, initial, final, text))
            break;
        TSubtitleItem& item = (*Subtitles)[read];
        if (timingsOnly) {
            // The engine's signed times are stored unsigned.
            item.InitialTime = static_cast<uint32_t>(initial);
            item.FinalTime = static_cast<uint32_t>(final);
        } else if (column == 1) {
            item.Translation = FromEngineText(std::move(text));
        } else {
            item.Text = FromEngineText(std::move(text));
        }
    }
    // A translation read is the translation's file: its save keeps what the user leaves alone.
    if (column == 1 && !timingsOnly)
    {
        RecordLoadedColumn(*Subtitles, 1, read, fileName, Engine->CurrentFormatIndex(), Engine->CodePage(), Options.FPS,
                           Engine->DocumentChanges());
        UpdateWindowTitle();
    } else
        Engine->CloseSubtitle();
    grid->EndUpdate();
    // A timings read moves every time, so the ranges are updated from all of them.
    if (timingsOnly)
        RangesFollowAllTimes();
    UpdateSubtitlesValue();
    SubtitlesChanged();
    // Returns true even when no row was filled.
    return true;
}

bool TfrmMain::ReadPlainText(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    // An empty list means the file could not be read or holds no lines.
    const QStringList lines = ReadTextFileLines(fileName);
    if (lines.isEmpty()) {
        // A regular, readable file that gave no lines holds no text; anything else gets the reason
        // LoadFailureReason finds.
        ShowWarning(this, MessageText("UnableToReadText").arg(fileName),
                    QFileInfo(fileName).isFile() && QFileInfo(fileName).isReadable() ? MessageText("FileHoldsNoText")
                                                                                     : LoadFailureReason(fileName));
        return false;
    }
    // The open document is closed only after the lines are read, so a failed read changes nothing.
    if (!CloseSubtitle())
        return false;
    TQVSubtitles items = NewDocumentList();
    items.Reserve(static_cast<int>(lines.size()));
    // Each line gets NewSubtitleMS of time and a 1 ms gap. For example, with 2000: 0-2000,
    // 2001-4001, 4002-6002.
    const uint64_t step = uint64_t(Options.NewSubtitleMS) + 1;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const uint32_t initial = static_cast<uint32_t>(k * step);
        TSubtitleItem item;
        item.InitialTime = initial;
        item.FinalTime = initial + Options.NewSubtitleMS;
        item.Text = lines[k];
        items.Add(item);
    }
    // Format 0 and code page 0: the encoding box stays as it is.
    FillDocument(std::move(items), 0, 0);
    // Moves the selection from FillDocument's first row to the last line.
    ui->grdSubtitles->SelectRow(Subtitles->Count() - 1);
    SubtitlesChanged();
    EnableWorkArea(true);
    grdSubtitlesSelChanged();
    UpdateSubtitlesValue();
    return true;
}

bool TfrmMain::OpenProjectFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    TQVProjectFile project(fileName);
    QString error;
    // The read's own error is preferred; without one, LoadFailureReason explains.
    if (!QFileInfo(fileName).isFile() || !project.ReadProject(&error)) {
        ShowWarning(this, MessageText("UnableToLoad").arg(fileName),
                    error.isEmpty() ? LoadFailureReason(fileName) : error);
        return false;
    }
    // Any text file reads as an INI file: one that names no text file is not a project.
    if (project.Original().isEmpty()) {
        ShowWarning(this, MessageText("UnableToLoad").arg(fileName),
                    MessageText("NotAProject"));
        return false;
    }
    // Opens the original through the engine road with format 0 and encoding -1. If it fails, the
    // project stops here.
    if (!OpenSubtitleFile(project.Original(), 0, -1, true, false))
        return false;
    // The translation's result is not checked; an empty name returns without reading.
    ReadSubtitleFile(project.Translation(), 1, 0, false);
    // The stored position is scaled by 10000 into the position OpenVideoFile takes. For example,
    // 1500 becomes 15000000.
    OpenVideoFile(project.Movie(), int64_t(project.MoviePos()) * 10000);
    return true;
}

void TfrmMain::NewSubtitle()
{
    // A kept document cancels the new one.
    if (!CloseSubtitle())
        return;
    Engine->CreateNewSubtitle();
    EnableWorkArea(true);
    // Starts the document with one empty row from 0 to NewSubtitleMS.
    InsertSubtitle(-1, 0, Options.NewSubtitleMS, QString(), QString(), true);
    ui->grdSubtitles->SelectRow(0);
    RefreshSubtitleGrid(false);
    grdSubtitlesSelChanged();
    // The text editor gets the focus, so typing fills the new row.
    ui->memSubtitle->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::CommandLineProcess(const QString& argument)
{
    // Stored absolute, so the recent files and the next save still name it from another folder. A pipe
    // or a device goes the open road too, whose message says it is no regular file.
    const QFileInfo info(argument);
    // A name that does not exist, or is a folder, is ignored without a message.
    if (info.exists() && !info.isDir())
        OpenSubtitleFile(info.absoluteFilePath(), 0, -1, true, false);
}

void TfrmMain::DropFiles(const QStringList& files)
{
    // Only the first dropped file is used.
    if (files.isEmpty() || files.first().isEmpty())
        return;
    const QString file = files.first();
    // Lower-cased with its dot; for example, "Movie.MKV" gives ".mkv".
    const QString extension = QLatin1Char('.') + QFileInfo(file).suffix().toLower();
    // Checked in order: project, video, then a translation into column 1 when the translator mode
    // has rows, else a new original.
    if (extension == QLatin1String(".stp"))
        OpenProjectFile(file);
    else if (isVideoFile(extension))
        OpenVideoFile(file, 0);
    else if (TranslatorMode() && ui->grdSubtitles->RowCount() > 0)
        ReadSubtitleFile(file, 1, 0, false);
    else
        OpenSubtitleFile(file, 0, -1, true, false);
}

void TfrmMain::OpenVideoFile(const QString& fileName, int64_t position)
{
    // Without a player, the video is not opened.
    if (FVideo)
        FVideo->OpenVideoFile(fileName, position);
}

QString TfrmMain::VideoFileName() const
{
    return FVideo ? FVideo->FileName() : QString();
}

// ---- open actions

void TfrmMain::actSubtitleLoadExecute()
{
    // Each engine entry becomes one filter in the same order, so a filter's index is its entry's
    // index.
    const QList<TDialogFilterEntry> entries = Engine->DialogFilterEntries(MessageText("AllSupportedFiles"));
    QStringList filters;
    for (const TDialogFilterEntry& e : entries)
        filters << QtFilterCaption(e);
    // Plain text is always the last filter.
    filters << LanguageFilter("PlainTextFiles", QStringLiteral("*.txt"));
    QFileDialog dialog(this, MessageText("OpenSubtitleTitle"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    SpeakInterfaceLanguage(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // -1 when the chosen filter is not in the list; that gives format 0 and an engine load.
    const int chosen = filters.indexOf(dialog.selectedNameFilter());
    // For example, with 3 entries there are 4 filters, and chosen 3 means plain text.
    const bool plain = chosen == filters.size() - 1;
    const int32_t format = chosen >= 0 && chosen < entries.size() ? entries[chosen].FormatIndex : 0;
    OpenSubtitleFile(dialog.selectedFiles().first(), format, -1, true, plain);
}

void TfrmMain::actSubtitleLoadColumnExecute(int column)
{
    // With no rows there is no column to fill, so it opens a whole document instead.
    if (ui->grdSubtitles->RowCount() == 0) {
        actSubtitleLoadExecute();
        return;
    }
    const QList<TDialogFilterEntry> entries = Engine->DialogFilterEntries(MessageText("AllSupportedFiles"));
    QStringList filters;
    for (const TDialogFilterEntry& e : entries)
        filters << QtFilterCaption(e);
    filters << LanguageFilter("PlainTextFiles", QStringLiteral("*.txt"));
    // A cancelled dialog gives an empty name, which ReadSubtitleFile rejects. A file chosen under
    // the plain-text filter still goes to the engine with format 0.
    const QString name = AskOpenFileName(this, "OpenSubtitleTitle", filters);
    ReadSubtitleFile(name, column, 0, false);
}

void TfrmMain::actReadFromFileExecute(bool timingsOnly)
{
    // No plain-text filter here: reads always go through the engine.
    const QList<TDialogFilterEntry> entries = Engine->DialogFilterEntries(MessageText("AllSupportedFiles"));
    QStringList filters;
    for (const TDialogFilterEntry& e : entries)
        filters << QtFilterCaption(e);
    QFileDialog dialog(this, MessageText("ReadSubtitleTitle"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    SpeakInterfaceLanguage(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const int chosen = filters.indexOf(dialog.selectedNameFilter());
    const int32_t format = chosen >= 0 && chosen < entries.size() ? entries[chosen].FormatIndex : 0;
    // Timings always go to the times alone. Text goes to the translation column in translator
    // mode, else to the text.
    const int column = !timingsOnly && TranslatorMode() ? 1 : 0;
    ReadSubtitleFile(dialog.selectedFiles().first(), column, format, timingsOnly);
}

void TfrmMain::actSubtitleLoadProjectExecute()
{
    // A cancelled dialog gives an empty name, which OpenProjectFile rejects.
    const QString name = AskOpenFileName(this, "OpenProjectTitle", {QStringLiteral("CUDR Translation Project (*.stp)")});
    OpenProjectFile(name);
}

void TfrmMain::actCloseExecute()
{
    (void)CloseSubtitle();
}
