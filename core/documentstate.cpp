/*
 * Keeps the document's changed flags, asks whether to save modified columns before a close, and
 * supplies file-name and time-display helpers. Edits reach SubtitlesChanged, which refreshes
 * timing and marks the original column as changed (and the translation too in translator mode).
 * CloseSubtitle confirms each modified column, then clears the engine document, the undo and redo
 * lists, and the work area.
 */
#include "core/documentstate.h"

#include "core/document.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "core/sourcefile.h"
#include "core/subtitleattime.h"
#include "core/undo.h"
#include "util/log.h"
#include "util/timeutils.h"

void SubtitleChanged(int column, bool value)
{
    TSubtitleFileInfo* info = column == 0 ? &SubtitleInfo.Original : column == 1 ? &SubtitleInfo.Translation : nullptr;
    // Column 0 is the original and 1 the translation; other columns are ignored. The host is
    // notified only when the flag actually flips.
    if (!info || info->Changed == value)
        return;
    info->Changed = value;
    HostUI().DocumentStateChanged();
}

void SubtitlesChanged()
{
    SubtitleTimesChanged(); // an edit may have moved rows' times
    SubtitleChanged(0, true);
    if (HostUI().TranslatorMode())
        SubtitleChanged(1, true);
}

QString SaveQuestionText(const QString& fileName)
{
    return QStringLiteral("File \"%1\" has changed.%2Do you want to save the changes?.").arg(fileName, QStringLiteral("\r\n"));
}

TSaveAnswer MsgSaveSubtitle(const QString& fileName)
{
    return HostUI().MsgSaveSubtitle(fileName);
}

QString ColumnFileName(int column)
{
    const TSubtitleFileInfo& info = column == 1 ? SubtitleInfo.Translation : SubtitleInfo.Original;
    // Falls back to the loaded source's name when the column has no file name of its own.
    return info.FileName.isEmpty() ? LoadedSource[column == 1 ? 1 : 0].FileName : info.FileName;
}

namespace {

// Asks for one modified column; false when the close must stop.
bool ConfirmColumn(int column, const TSubtitleFileInfo& info)
{
    if (!info.Changed)
        return true;
    const QString fileName = ColumnFileName(column);
    switch (column == 1 ? HostUI().MsgSaveTranslation(fileName) : MsgSaveSubtitle(fileName)) {
    case TSaveAnswer::No:
        return true;
    case TSaveAnswer::Yes:
        // A cancelled save dialog or a failed save keeps the document: the changes are never lost.
        return HostUI().SaveSubtitleAs(column) && !info.Changed;
    case TSaveAnswer::Cancel:
        break;
    }
    return false;
}

} // namespace

bool CloseSubtitle(bool keepEngineDocument)
{
    Debug(QStringLiteral("Close subtitle"));
    // No questions are asked while the grid is disabled.
    if (GridUI().Enabled()) {
        if (!ConfirmColumn(0, SubtitleInfo.Original))
            return false;
        // Asked whenever the translation holds changes, so leaving translator mode never drops them.
        if (!ConfirmColumn(1, SubtitleInfo.Translation))
            return false;
    }
    if (Engine && !keepEngineDocument)
        Engine->CloseSubtitle();
    // A step kept from this document would restore into the same row of the next one.
    ClearUndoList(ulUndo);
    ClearUndoList(ulRedo);
    HostUI().RestoreWorkArea();
    HostUI().EnableWorkArea(false);
    for (int panel = 0; panel <= 2; ++panel)
        HostUI().SetStatusText(QString(), panel);
    return true;
}

void ResetDocument()
{
    if (Subtitles)
        Subtitles->Clear();
    SubtitleInfo.Original = TSubtitleFileInfo{};
    SubtitleInfo.Translation = TSubtitleFileInfo{};
    LoadedSource[0] = LoadedSource[1] = TSourceFile{};
}

QString FixFileName(const QString& fileName, int32_t formatIndex)
{
    QString description, extensions;
    if (!Engine || !Engine->GetFormatInfo(formatIndex, description, extensions))
        return fileName;
    const qsizetype semicolon = extensions.indexOf(u';');
    // Takes the first pattern without its '*': "*.srt;*.sub" gives ".srt".
    const QString extension = extensions.mid(1, semicolon < 0 ? -1 : semicolon - 1);
    if (extension.isEmpty())
        return fileName;
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Keeps the name when its own extension matches any pattern, ignoring case. Otherwise the
    // extension is replaced or appended: "movie.txt" and "movie" both become "movie.srt".
    if (dot > slash && dot + 1 < fileName.size()) {
        const QString own = QStringLiteral("*") + fileName.mid(dot);
        for (const QString& pattern : extensions.split(u';'))
            if (pattern.compare(own, Qt::CaseInsensitive) == 0)
                return fileName;
    }
    return (dot > slash ? fileName.left(dot) : fileName) + extension;
}

int64_t CalcTimeValue(uint32_t time)
{
    return Options.FPSMode ? TimeToFrames(time, Options.FPS) : static_cast<int64_t>(time);
}

QString CalcTimeString(uint32_t time, const QString& format)
{
    return Options.FPSMode ? QString::number(CalcTimeValue(time)) : TimeToString(time, format, 25);
}

int32_t CalcDuration(uint32_t initialTime, uint32_t finalTime)
{
    // Unsigned subtraction then a signed cast: (1500, 1000) gives -500, not a huge value.
    return static_cast<int32_t>(finalTime - initialTime);
}
