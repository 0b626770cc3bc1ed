#include "app/saveroads.h"

#include "app/failurereason.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "controls/listfill.h"
#include "controls/recentfiles.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "core/enginebusy.h"
#include "core/engineio.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "core/sourcefile.h"
#include "core/documentui.h"
#include "util/codepage.h"
#include "util/filestamp.h"
#include "util/log.h"
#include "tools/filedialogs.h"

#include <algorithm>

#include <QComboBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

TSaveDialogHook& DialogHook()
{
    static TSaveDialogHook hook;
    return hook;
}

std::optional<TSaveDialogChoice> RunSaveDialog(QWidget* parent, const TSaveDialogRequest& request)
{
    if (DialogHook())
        return DialogHook()(request);
    QFileDialog dialog(parent, request.Title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The name gets its format's extension after the dialog: the overwrite question comes then.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(request.Filters);
    SpeakInterfaceLanguage(dialog);
    if (request.FilterIndex >= 0 && request.FilterIndex < request.Filters.size())
        dialog.selectNameFilter(request.Filters[request.FilterIndex]);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return TSaveDialogChoice{dialog.selectedFiles().first(), static_cast<int>(request.Filters.indexOf(dialog.selectedNameFilter()))};
}

TSubtitleFileInfo& FileInfo(int column)
{
    return column == 1 ? SubtitleInfo.Translation : SubtitleInfo.Original;
}

// Which of the two files a status text speaks of.
QString ColumnFileWord(int column)
{
    return MessageText(column == 1 ? "TranslationFileWord" : "OriginalFileWord");
}

}  // namespace

void SetSaveDialogHook(TSaveDialogHook hook)
{
    DialogHook() = std::move(hook);
}

QString QtSaveFilter(const QString& caption, const QString& patterns)
{
    QString description = caption;
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    if (open > 0)
        description.truncate(open);
    return description.trimmed() + QStringLiteral(" (") + QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' ')) +
           QLatin1Char(')');
}

TSaveRoads::TSaveRoads(QWidget* window, QComboBox* cboFormat, QComboBox* cboEncoding, TSaveWindowParts parts)
    : FWindow(window), FFormat(cboFormat), FEncoding(cboEncoding), FParts(std::move(parts))
{
}

bool TSaveRoads::DocumentFitsCodePage(int column, int32_t codePage) const
{
    // Most saves are in UTF-8: no row needs reading then.
    if (CodePageHoldsAnyText(codePage))
        return true;
    const auto textOf = [column](const TSubtitleItem& item) -> const QString& { return column == 1 ? item.Translation : item.Text; };
    // UTF-16 and UTF-32 fail on a broken sequence's byte alone: each row is looked at as it is.
    if (IsUtf16Or32CodePage(codePage))
        return std::all_of(Subtitles->begin(), Subtitles->end(),
                           [&](const TSubtitleItem& item) { return CodePageCanHold(codePage, textOf(item)); });
    QString all;
    for (const TSubtitleItem& item : *Subtitles) {
        all += textOf(item);
        all += u'\n';
    }
    return CodePageCanHold(codePage, all);
}

bool TSaveRoads::HasRows() const
{
    return Subtitles && !Subtitles->IsEmpty();
}

namespace {

// Whether the file (through symbolic links) has other names that a save by rename leaves behind.
bool HasOtherHardLinks(const QString& fileName)
{
    const QString target = QFileInfo(fileName).canonicalFilePath();
    struct stat st {};
    return !target.isEmpty() && ::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_nlink > 1;
}

// Whether the file a save is about to replace is the column's own and another program changed it
// since it was opened or saved (a file that is gone loses nothing).
bool ChangedBehindTheProgram(const TSourceFile& source, const QString& fileName)
{
    if (source.IsEmpty() || !FileStampOf(fileName).Exists)
        return false;
    const QString named = QFileInfo(fileName).canonicalFilePath();
    return named == QFileInfo(source.FileName).canonicalFilePath() && !SourceFileUnchanged(source);
}

}  // namespace

TSaveResult TSaveRoads::SaveSubtitleFile(const QString& fileName, int column, int32_t formatIndex, int32_t encoding,
                                         bool autoBackup)
{
    if (fileName.isEmpty() || !HasRows() || !Engine)
        return {};
    if (Options.CCORBusy) {
        // A backup simply waits for its next turn; a save the user asked for says why it did not happen.
        if (!autoBackup)
            ShowMessage(FWindow, MessageText("SaveBusy").arg(fileName));
        return {};
    }
    const TSourceFile& source = LoadedSource[column == 1 ? 1 : 0];
    if (!autoBackup && ChangedBehindTheProgram(source, fileName) &&
        !AskYesNo(FWindow, MessageText("ChangedOnDisk").arg(fileName, QStringLiteral("\n"))))
        return {};
    const bool keepSource = !source.IsEmpty() && formatIndex == source.Format && Subtitles->HasOrigins(column);
    // Characters the code page cannot hold would be written as substitutes: ask first (a backup
    // takes UTF-8 instead).
    const int32_t target = encoding == -1 && keepSource ? source.CodePage : encoding;
    if (!DocumentFitsCodePage(column, target)) {
        if (autoBackup)
            encoding = 65001;
        else if (AskYesNoCancel(FWindow, MessageText("EncodingCannotHold").arg(target)) != TMessageAnswer::Yes)
            return {};
        else {
            encoding = 65001;
            if (column == 0 && FEncoding)
                SelectCodePage(FEncoding, 65001);
        }
    }
    Debug(QStringLiteral("Save subtitle file: ") + fileName);
    const TEngineBusy busy;
    bool engineAsked = false;
    bool splitsHardLink = false;
    // A save the user asked for writes the very file named (a plain save the one opened, whichever
    // of its format's extensions it has); a backup gets the extension of its format.
    const QString name = autoBackup ? FixFileName(fileName, formatIndex) : fileName;
    const auto beforeWrite = [&](const QString& finalName) {
        if (!autoBackup) {
            // Name and format together, so the next plain save writes the same file the same way;
            // kept even when the write fails.
            FileInfo(column).FileName = finalName;
            FileInfo(column).Format = formatIndex;
            if (column == 0 && FFormat)
                SelectFormatIndex(FFormat, formatIndex);
        }
        // The engine replaces a file by renaming over it, which a read-only file does not stop;
        // its owner's write bit counts even where access rights would let the write through.
        const QFileInfo target(finalName);
        if (target.exists() && (!target.isWritable() || !(target.permissions() & QFileDevice::WriteOwner)))
            return false;
        splitsHardLink = HasOtherHardLinks(finalName);
        engineAsked = true;
        return true;
    };
    // In the format the text was loaded from, the save starts from that file, so what the user did
    // not change comes back as it was.
    TEngineSaveResult saved;
    bool done = false;
    int32_t writtenCodePage = encoding;
    int32_t beyondRows = 0;
    QStringList notes; // what the status bar says of this save
    if (keepSource) {
        const TKeptSaveResult kept =
            SaveKeepingSource(*Subtitles, column, source, name, Options.FPS, encoding, beforeWrite);
        if (kept.Outcome == TKeptSave::NotPossible) {
            notes << MessageText("FormattingNotKept").arg(ColumnFileWord(column));
        } else {
            saved = {kept.FileName, kept.Outcome == TKeptSave::Saved};
            done = true;
            beyondRows = kept.BeyondRows;
            if (saved.Saved && kept.WrittenAnew > 0 && !autoBackup)
                notes << MessageText("WrittenAnew").arg(kept.WrittenAnew).arg(kept.Cues).arg(ColumnFileWord(column));
            if (encoding == -1)
                writtenCodePage = source.CodePage;
        }
    }
    if (!done)
        saved = SaveEngineSubtitles(*Subtitles, name, column, formatIndex, Options.FPS, encoding, beforeWrite,
                                    source.IsEmpty() ? 0 : source.Format);
    // Text the format cannot hold (its line or size limits, characters outside its table) was cut or
    // written as '?': read before anything else asks the engine.
    const int32_t lossy = saved.Saved && !autoBackup ? Engine->SavedLossCount() : 0;
    if (!autoBackup && saved.Saved) {
        // The file written is now the one the column's rows came from, row for cue.
        Subtitles->SetLoadedOrigins(column == 1 ? 1 : 0);
        LoadedSource[column == 1 ? 1 : 0] = RecordSavedFile(saved.FileName, formatIndex, writtenCodePage);
        if (beyondRows > 0)
            LoadedSource[column == 1 ? 1 : 0].RowCues = Subtitles->Count();
    }
    if (!autoBackup) {
        HostUI().DocumentStateChanged();  // the file's name may have changed with its format
        if (engineAsked && MRU)
            MRU->Add(saved.FileName);
        if (saved.Saved)
            SubtitleChanged(column, false);
        if (lossy > 0)
            ShowMessage(FWindow, MessageText("SavedShortened").arg(lossy).arg(Engine->GetFormatName(formatIndex),
                                                                              saved.FileName));
        if (!saved.Saved)
            ShowWarning(FWindow, MessageText("UnableToSave").arg(saved.FileName),
                        SaveFailureReason(saved.FileName, Engine->LastSaveError()));
        // The file is replaced whole, never rewritten in place, so its other names keep the old text.
        if (saved.Saved && splitsHardLink)
            notes << MessageText("HardLinksKept").arg(QFileInfo(saved.FileName).fileName());
        // An earlier save's notes no longer hold.
        HostUI().ShowNotice(notes.join(QStringLiteral(". ")));
    }
    Debug(QStringLiteral("END Save subtitle file: ") + fileName);
    return {saved.Saved, saved.FileName};
}

bool TSaveRoads::SaveProjectFile(const QString& fileName)
{
    if (fileName.isEmpty() || !FParts.RowCount || FParts.RowCount() == 0)
        return false;
    TQVProjectFile project(fileName);
    project.SetOriginal(SubtitleInfo.Original.FileName);
    project.SetTranslation(SubtitleInfo.Translation.FileName);
    const QString movie = FParts.MovieFile ? FParts.MovieFile() : QString();
    if (!movie.isEmpty()) {
        project.SetMovie(movie);
        project.SetMoviePos(FParts.MoviePosition ? FParts.MoviePosition() : 0);
    }
    project.SetFocusedNode(FParts.CurrentRow ? FParts.CurrentRow() : -1);
    if (!project.SaveProject()) {
        ShowWarning(FWindow, MessageText("UnableToSave").arg(fileName), SaveFailureReason(fileName));
        return false;
    }
    SubtitleInfo.Project = fileName;
    return true;
}

std::optional<std::pair<QString, int32_t>> TSaveRoads::AskSubtitleFileName(int column)
{
    if (!HasRows() || !Engine)
        return std::nullopt;
    TSaveDialogRequest request;
    request.Title = MessageText("SaveSubtitleTitle");
    // A translation never saved starts at the file it was read from, or on the text's format; else on
    // SubRip.
    const TSourceFile& loaded = LoadedSource[column == 1 ? 1 : 0];
    int32_t preset = column == 1 ? SubtitleInfo.Translation.Format : 0;
    if (preset <= 0 && column == 1)
        preset = loaded.Format;
    if (preset <= 0)
        preset = SelectedFormatIndex(FFormat);
    int subRipFilter = -1;
    request.FilterIndex = -1;
    for (const TDialogFilterEntry& entry : Engine->DialogFilterEntries(QString())) {
        if (entry.FormatIndex == preset)
            request.FilterIndex = static_cast<int>(request.Filters.size());
        if (entry.Caption.startsWith(QLatin1String("SubRip")))
            subRipFilter = static_cast<int>(request.Filters.size());
        request.Filters << QtSaveFilter(entry.Caption, entry.Patterns);
        request.FormatIndexes << entry.FormatIndex;
    }
    if (request.FilterIndex < 0)
        request.FilterIndex = std::max(subRipFilter, 0);
    request.FileName = FileInfo(column).FileName;
    if (request.FileName.isEmpty())
        request.FileName = loaded.FileName;
    const std::optional<TSaveDialogChoice> choice = RunSaveDialog(FWindow, request);
    if (!choice || choice->FileName.isEmpty() || choice->FilterIndex < 0 ||
        choice->FilterIndex >= request.FormatIndexes.size())
        return std::nullopt;
    const int32_t format = request.FormatIndexes[choice->FilterIndex];
    const QString finalName = FixFileName(choice->FileName, format);
    if (QFileInfo::exists(finalName) &&
        AskYesNoCancel(FWindow, MessageText("ReplaceFile").arg(finalName)) !=
            TMessageAnswer::Yes)
        return std::nullopt;
    return std::make_pair(finalName, format);
}

bool TSaveRoads::actSubtitleSaveExecute()
{
    if (SubtitleInfo.Original.FileName.isEmpty())
        return actSubtitleSaveAsExecute();
    // In the encoding the window shows: the file's own, as read.
    return SaveSubtitleFile(SubtitleInfo.Original.FileName, 0, SubtitleInfo.Original.Format, SelectedCodePage(FEncoding),
                            false).Written;
}

bool TSaveRoads::actSubtitleSaveAsExecute()
{
    const auto chosen = AskSubtitleFileName(0);
    return chosen && SaveSubtitleFile(chosen->first, 0, chosen->second, SelectedCodePage(FEncoding), false).Written;
}

bool TSaveRoads::actSubtitleSaveTranslationExecute()
{
    if (SubtitleInfo.Translation.FileName.isEmpty())
        return actSubtitleSaveTranslationAsExecute();
    return SaveSubtitleFile(SubtitleInfo.Translation.FileName, 1, SubtitleInfo.Translation.Format, -1, false).Written;
}

bool TSaveRoads::actSubtitleSaveTranslationAsExecute()
{
    const auto chosen = AskSubtitleFileName(1);
    return chosen && SaveSubtitleFile(chosen->first, 1, chosen->second, -1, false).Written;
}

bool TSaveRoads::actSubtitleSaveProjectExecute()
{
    if (SubtitleInfo.Project.isEmpty())
        return actSubtitleSaveProjectAsExecute();
    return SaveProjectFile(SubtitleInfo.Project);
}

bool TSaveRoads::actSubtitleSaveProjectAsExecute()
{
    if (SubtitleInfo.Original.Changed && SubtitleInfo.Original.FileName.isEmpty())
        actSubtitleSaveAsExecute();
    if (SubtitleInfo.Translation.Changed && SubtitleInfo.Translation.FileName.isEmpty())
        actSubtitleSaveTranslationAsExecute();
    if (SubtitleInfo.Original.FileName.isEmpty() || SubtitleInfo.Translation.FileName.isEmpty())
        return false;
    TSaveDialogRequest request;
    request.Title = MessageText("SaveProjectTitle");
    request.Filters << QStringLiteral("CUDR Translation Project (*.stp)");
    request.FormatIndexes << 0;
    request.FileName = SubtitleInfo.Project;
    if (request.FileName.isEmpty()) {
        // A first project is named as its subtitle, beside it.
        const QFileInfo original(SubtitleInfo.Original.FileName);
        request.FileName = original.dir().filePath(original.completeBaseName() + QStringLiteral(".stp"));
    }
    const std::optional<TSaveDialogChoice> choice = RunSaveDialog(FWindow, request);
    if (!choice || choice->FileName.isEmpty())
        return false;
    // A name typed without the project's extension gets it ("ep1.final" too), so the open dialog lists it.
    QString name = choice->FileName;
    if (QFileInfo(name).suffix() != QLatin1String("stp"))
        name += QStringLiteral(".stp");
    if (QFileInfo::exists(name) && AskYesNoCancel(FWindow, MessageText("ReplaceFile").arg(name)) !=
            TMessageAnswer::Yes)
        return false;
    return SaveProjectFile(name);
}
