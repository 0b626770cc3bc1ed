#include "app/actions.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

namespace {

constexpr uint16_t L = afLater, S = afSeparator, T = afToolbar, W = afWorkArea, C = afCheckable, K = afChecked,
                   M = afSubmenu, RA = afRadioAlign | afCheckable, RS = afRadioShow | afCheckable, TS = afToolbarSep;

// Order of the table is the order in each menu.
const TActionDef Table[] = {
    // File
    {"actSubtitleNew", "mnuMainFile", "New subtitle", "Ctrl+N", "NEWSUB", "Menus", "File", "New", T},
    {"actSubtitleLoad", "mnuMainFile", "Load subtitle...", "Ctrl+O", "LOAD", "Menus", "File", "Load", T},
    {"mnuMainFileLoadX", "mnuMainFile", "Load", "", "", "Menus", "File", "LoadMenu", M},
    {"actSubtitleLoadProject", "mnuMainFileLoadX", "Project...", "Alt+P", "LOADPROJ", "Menus", "File", "LoadProject", 0},
    {"actSubtitleLoadOriginal", "mnuMainFileLoadX", "Original...", "", "LOADORG", "Menus", "File", "LoadOriginal", 0},
    {"actSubtitleLoadTranslation", "mnuMainFileLoadX", "Translation...", "", "LOADTRANS", "Menus", "File", "LoadTranslation", 0},
    {"actSubtitleSave", "mnuMainFile", "Save subtitle", "Ctrl+S", "SAVE", "Menus", "File", "Save", W | T},
    {"actSubtitleSaveAs", "mnuMainFile", "Save subtitle as...", "Shift+Ctrl+S", "SAVEAS", "Menus", "File", "SaveAs", W},
    {"mnuMainFileSaveX", "mnuMainFile", "Save", "", "", "Menus", "File", "SaveMenu", M},
    {"actSubtitleSaveProject", "mnuMainFileSaveX", "Project", "Shift+Alt+P", "SAVEPROJ", "Menus", "File", "SaveProject", W},
    {"actSubtitleSaveProjectAs", "mnuMainFileSaveX", "Project as...", "", "SAVEPROJAS", "Menus", "File", "SaveProjectAs", W},
    {"actSubtitleSaveOriginal", "mnuMainFileSaveX", "Original", "", "SAVEORG", "Menus", "File", "SaveOriginal", W | S},
    {"actSubtitleSaveOriginalAs", "mnuMainFileSaveX", "Original as...", "", "SAVEORGAS", "Menus", "File", "SaveOriginalAs", W},
    {"actSubtitleSaveTranslation", "mnuMainFileSaveX", "Translation", "", "SAVETRANS", "Menus", "File", "SaveTranslation", W | S},
    {"actSubtitleSaveTranslationAs", "mnuMainFileSaveX", "Translation as...", "", "SAVETRANSAS", "Menus", "File", "SaveTranslationAs", W},
    {"mnuMainFileRecent", "mnuMainFile", "Recent", "", "", "Menus", "File", "RecentFiles", M | S},
    {"mnuMainFileImportFrom", "mnuMainFile", "Import", "", "", "Menus", "File", "ImportFrom", M | S},
    {"actSubtitleImportOS", "mnuMainFileImportFrom", "OpenSubtitles...", "", "", "", "", "", 0},
    {"mnuMainFileExportTo", "mnuMainFile", "Export", "", "", "Menus", "File", "ExportTo", M},
    {"actSubtitleExportOS", "mnuMainFileExportTo", "OpenSubtitles...", "", "", "", "", "", W},
    {"actSubtitleExportCustomText", "mnuMainFileExportTo", "Custom text format...", "", "EXPORTTEXT", "Menus", "File", "ExportToCustomText", W},
    {"actClose", "mnuMainFile", "Close subtitle", "Ctrl+W", "CLOSESUB", "Menus", "File", "Close", S | W},
    {"actExit", "mnuMainFile", "Exit", "Alt+F4", "EXIT", "Menus", "File", "Exit", S},
    // Edit
    {"actUndo", "mnuMainEdit", "Undo", "Ctrl+Z", "UNDO", "Menus", "Edit", "Undo", W | T | TS},
    {"actRedo", "mnuMainEdit", "Redo", "Ctrl+Y", "REDO", "Menus", "Edit", "Redo", W | T},
    {"actCut", "mnuMainEdit", "Cut", "Ctrl+X", "CUT", "Menus", "Edit", "Cut", W | S | T | TS},
    {"actCopy", "mnuMainEdit", "Copy", "Ctrl+C", "COPY", "Menus", "Edit", "Copy", W | T},
    {"actPaste", "mnuMainEdit", "Paste", "Ctrl+V", "PASTE", "Menus", "Edit", "Paste", W | T},
    {"actSubtitleInsert", "mnuMainEdit", "Insert subtitle", "Ins", "INSERTSUB", "Menus", "Edit", "InsertSubtitle", W | S},
    {"actSubtitleInsertBefore", "mnuMainEdit", "Insert before", "Shift+Ins", "INSERTBEFORE", "Menus", "Edit", "InsertSubtitleBefore", W},
    {"actSubtitleDelete", "mnuMainEdit", "Delete selected", "Ctrl+Del", "DELSELECTED", "Menus", "Edit", "DeleteSelectedSubtitles", W},
    {"actSubtitleSelectAll", "mnuMainEdit", "Select All", "Ctrl+A", "SELECTALL", "Menus", "Edit", "SelectAllSubtitles", W},
    {"mnuMainEditTimings", "mnuMainEdit", "Timings", "", "", "Menus", "Edit", "Timings", M | S},
    {"actDurationLimits", "mnuMainEditTimings", "Duration limits...", "", "DURATIONLIMITS", "Menus", "Edit", "DurationLimits", W},
    {"actAutomaticDurations", "mnuMainEditTimings", "Automatic durations...", "", "AUTOMATICDURATIONS", "Menus", "Edit", "AutomaticDurations", W},
    {"actTimeExpanderReducer", "mnuMainEditTimings", "Time expander/reducer...", "", "TIMEEXPANDERREDUCER", "Menus", "Edit", "TimeExpanderReducer", W},
    {"actSetDelay", "mnuMainEditTimings", "Set delay...", "", "SETDELAY", "Menus", "Edit", "SetDelay", W},
    {"actAdjustSubtitles", "mnuMainEditTimings", "Adjust subtitles...", "", "ADJUSTSUBTITLES", "Menus", "Edit", "AdjustSubtitles", W},
    {"actExtendLength", "mnuMainEditTimings", "Extend length", "", "EXTENDLENGTH", "Menus", "Edit", "ExtendLength", W | S},
    {"actTimingsFromFile", "mnuMainEditTimings", "Read timings from file...", "Shift+Ctrl+T", "READTIMINGSFROMFILE", "Menus", "Edit", "TimingsFromFile", W},
    {"actShiftMore", "mnuMainEditTimings", "Shift %dms more", "", "SHIFTMOREMS", "Menus", "Edit", "ShiftMore", W | S},
    {"actShiftLess", "mnuMainEditTimings", "Shift %dms less", "", "SHIFTLESSMS", "Menus", "Edit", "ShiftLess", W},
    {"mnuMainEditTexts", "mnuMainEdit", "Texts", "", "", "Menus", "Edit", "Texts", M},
    {"actConvertCase", "mnuMainEditTexts", "Convert case...", "", "CONVERTCASE", "Menus", "Edit", "ConvertCase", W},
    {"actTextBreak", "mnuMainEditTexts", "Autobreak subtitles", "", "AUTOBREAKSUBS", "Menus", "Edit", "AutobreakSubtitles", W},
    {"actTextUnbreak", "mnuMainEditTexts", "Unbreak subtitles", "", "UNBREAKSUBS", "Menus", "Edit", "UnbreakSubtitles", W},
    {"actSetMaxLineLength", "mnuMainEditTexts", "Set max line length", "", "SETMAXLINELENGTH", "Menus", "Edit", "SetMaxLineLength", W},
    {"mnuMainEditTextsRTL", "mnuMainEditTexts", "Right-to-left", "", "", "Menus", "Edit", "RTL", M},
    {"actReverseText", "mnuMainEditTextsRTL", "Reverse text", "", "REVERSETEXT", "Menus", "Edit", "ReverseText", W},
    {"actFixPunctuation", "mnuMainEditTextsRTL", "Fix punctuation", "", "FIXPUNCTUATION", "Menus", "Edit", "FixPunctuation", W},
    {"actTextsFromFile", "mnuMainEditTexts", "Read texts from file...", "Shift+Ctrl+X", "READTEXTSFROMFILE", "Menus", "Edit", "TextsFromFile", W | S},
    {"mnuMainEditSubtitles", "mnuMainEdit", "Subtitles", "", "", "Menus", "Edit", "Subtitles", M},
    {"actFastDivideSubtitles", "mnuMainEditSubtitles", "Fast divide subtitles", "", "FASTDIVIDELINES", "Menus", "Edit", "FastDivideSubtitles", W},
    {"actCombineSubtitles", "mnuMainEditSubtitles", "Combine subtitles", "", "COMBINESUBS", "Menus", "Edit", "CombineSubtitles", W},
    {"actSubtitleSort", "mnuMainEditSubtitles", "Sort", "", "SORT", "Menus", "Edit", "Sort", W | S},
    {"actSubtitleMark", "mnuMainEditSubtitles", "Mark", "", "MARKSELSUBS", "Menus", "Edit", "Mark", W | S},
    {"actSubtitleUnmark", "mnuMainEditSubtitles", "Unmark", "", "UNMARKSELSUBS", "Menus", "Edit", "Unmark", W},
    {"mnuMainEditFormat", "mnuMainEdit", "Format", "", "", "Menus", "Edit", "Format", M},
    {"actSetFormatClear", "mnuMainEditFormat", "Clear", "", "", "Menus", "Edit", "Clear", W},
    {"actSetFormatBold", "mnuMainEditFormat", "Bold", "Ctrl+B", "", "Menus", "Edit", "Bold", W | S},
    {"actSetFormatItalic", "mnuMainEditFormat", "Italic", "Ctrl+I", "", "Menus", "Edit", "Italic", W},
    {"actSetFormatUnderline", "mnuMainEditFormat", "Underline", "Ctrl+U", "", "Menus", "Edit", "Underline", W},
    {"actSetFormatStrikeout", "mnuMainEditFormat", "Strikeout", "", "", "Menus", "Edit", "Strikeout", W},
    {"actSetFormatColor", "mnuMainEditFormat", "Color", "", "", "Menus", "Edit", "Color", W},
    {"actTranslatorMode", "mnuMainEdit", "Translator mode", "", "TRANSLATORMODE", "Menus", "Edit", "TranslatorMode", C | K | S | T | TS},
    // Find
    {"actFind", "mnuFind", "Find...", "Ctrl+F", "FIND", "Menus", "Find", "Find", W | T | TS},
    {"actFindNext", "mnuFind", "Find next", "F3", "FINDNEXT", "Menus", "Find", "FindNext", W},
    {"actFindAndReplace", "mnuFind", "Replace...", "Ctrl+R", "FINDANDREPLACE", "Menus", "Find", "Replace", W},
    {"actGoTo", "mnuFind", "Go to line number...", "Ctrl+G", "GOTOLINENUM", "Menus", "Find", "GoTo", W | S},
    // Tools
    {"actSpellCheck", "mnuMainTools", "Spell check...", "F7", "SPELLCHECK", "Menus", "Tools", "SpellCheck", W},
    {"actInfoAndErrors", "mnuMainTools", "Info && Errors...", "", "INFOERRORS", "Menus", "Tools", "InfoAndErrors", W},
    {"actTranslate", "mnuMainTools", "Translator (powered by Bing)...", "", "TRANSLATOR", "Menus", "Tools", "Translator", W},
    {"actBatchConvert", "mnuMainTools", "Batch convert...", "", "BATCHCONVERT", "Menus", "Tools", "BatchConvert", S},
    {"actJoinSubtitles", "mnuMainTools", "Join subtitles...", "", "JOINSUBTITLES", "Menus", "Tools", "JoinSubtitles", 0},
    // View
    {"actVideoPreview", "mnuView", "Video preview", "", "SETVIDEOPREVIEWMODE", "Menus", "View", "VideoPreview", C | K | T},
    {"actWaveform", "mnuView", "Audio waveform", "", "", "Menus", "View", "AudioWaveform", C | K | T},
    {"mnuViewColumns", "mnuView", "Columns", "", "", "Menus", "View", "Columns", M | S},
    {"actViewColNum", "mnuViewColumns", "Number", "", "", "Menus", "View", "ColNumber", C | K},
    {"actViewColPause", "mnuViewColumns", "Pause", "", "", "Menus", "View", "ColPause", C},
    {"actViewColShow", "mnuViewColumns", "Show", "", "", "Menus", "View", "ColShow", C | K},
    {"actViewColHide", "mnuViewColumns", "Hide", "", "", "Menus", "View", "ColHide", C | K},
    {"actViewColDuration", "mnuViewColumns", "Duration", "", "", "Menus", "View", "ColDuration", C | K},
    {"actViewColStyle", "mnuViewColumns", "Style", "", "", "Menus", "View", "ColStyle", C},
    {"actViewColActor", "mnuViewColumns", "Actor", "", "", "Menus", "View", "ColActor", C},
    {"mnuViewWorkspace", "mnuView", "Workspace", "", "", "Menus", "View", "Workspace", M},
    {"actViewWorkspaceClassic", "mnuViewWorkspace", "Classic", "", "", "Menus", "View", "wsClassic", 0},
    {"actViewWorkspaceAlternative", "mnuViewWorkspace", "Alternative", "", "", "Menus", "View", "wsAlternative", 0},
    {"actViewSimpleMode", "mnuView", "Simple mode", "", "SIMPLEMODE", "Menus", "View", "SimpleMode", C},
    {"actSettings", "mnuView", "Settings...", "", "SETTINGS", "Menus", "View", "Settings", S},
    {"actOutputSettings", "mnuView", "Output settings...", "", "OUTPUTSETTINGS", "Menus", "View", "OutputSettings", 0},
    // Video
    {"actVideoOpen", "mnuVideo", "Open...", "Ctrl+P", "LOADMOVIE", "Menus", "Video", "Open", 0},
    {"actVideoClose", "mnuVideo", "Close", "Shift+Ctrl+P", "CLOSEMOVIE", "Menus", "Video", "Close", 0},
    {"actVideoAutoScroll", "mnuVideo", "Auto scroll list", "", "", "Menus", "Video", "AutoScroll", C | S},
    {"actVideoVolume", "mnuVideo", "Mute", "", "", "Menus", "Video", "Mute", C},
    {"mnuVideoPlayback", "mnuVideo", "Playback", "", "", "Menus", "Video", "Playback", M | S},
    {"actVideoPlay", "mnuVideoPlayback", "Play/Pause", "Ctrl+Space", "PLAYPAUSE", "Menus", "Video", "PlayPause", 0},
    {"actVideoStop", "mnuVideoPlayback", "Stop", "Ctrl+Backspace", "STOP", "Menus", "Video", "Stop", 0},
    {"actVideoRewind", "mnuVideoPlayback", "Backward", "", "REWIND", "Menus", "Video", "Backward", S},
    {"actVideoForward", "mnuVideoPlayback", "Forward", "", "FORWARD", "Menus", "Video", "Forward", 0},
    {"actVideoBackXsecs", "mnuVideoPlayback", "Backward 5 secs", "", "BACK5SEC", "Menus", "Video", "BackX", 0},
    {"actVideoFwdXsecs", "mnuVideoPlayback", "Forward 5 secs", "", "FWD5SEC", "Menus", "Video", "FwdX", 0},
    {"mnuVideoSubtitles", "mnuVideo", "Subtitles", "", "", "Menus", "Video", "Subtitles", M},
    {"mnuVideoSubtitlesShow", "mnuVideoSubtitles", "Display", "", "", "Menus", "Video", "Display", M},
    {"actSubtitleShowOriginal", "mnuVideoSubtitlesShow", "Original", "", "", "Menus", "Video", "Original", RS | K},
    {"actSubtitleShowTranslation", "mnuVideoSubtitlesShow", "Translation", "", "", "Menus", "Video", "Translation", RS},
    {"actSubtitleShowBoth", "mnuVideoSubtitlesShow", "Both", "", "", "Menus", "Video", "Both", RS},
    {"actVideoStartSubtitle", "mnuVideoSubtitles", "Start subtitle", "", "STARTSUBTITLE", "Menus", "Video", "StartSubtitle", S},
    {"actVideoEndSubtitle", "mnuVideoSubtitles", "End subtitle", "", "ENDSUBTITLE", "Menus", "Video", "EndSubtitle", 0},
    {"actSubtitleSetInitialTime", "mnuVideoSubtitles", "Set initial time", "", "SETSTARTTIME", "Menus", "Video", "SetInitialTime", S},
    {"actSubtitleSetFinalTime", "mnuVideoSubtitles", "Set final time", "", "SETFINALTIME", "Menus", "Video", "SetFinalTime", 0},
    {"actSceneChanges", "mnuVideo", "Import scene changes...", "", "", "Menus", "Video", "ImportSceneChanges", S},
    // Network
    {"actNetworkManager", "mnuNetwork", "Manager...", "", "", "Menus", "Network", "Manager", 0},
    {"actNetworkDisconnect", "mnuNetwork", "Disconnect", "", "", "Menus", "Network", "Disconnect", 0},
    // Help
    {"actAbout", "mnuHelp", "About...", "", "ABOUT", "Menus", "Help", "About", 0},
    {"actCheckForUpdates", "mnuHelp", "Check for updates...", "", "", "Menus", "Help", "CheckForUpdates", 0},
    // Buttons, popups and keys only
    {"actSubtitlePrev", "", "Previous subtitle", "Alt+Up", "JUMPTOPREVLINE", "Main", "", "PrevSubtitle", W},
    {"actSubtitleNext", "", "Next subtitle", "Alt+Down", "JUMPTONEXTLINE", "Main", "", "NextSubtitle", W},
    {"actExtendToPrevious", "", "Shift to previous", "", "", "Main", "", "ExtendToPrev", W},
    {"actExtendToNext", "", "Shift to next", "", "", "Main", "", "ExtendToNext", W},
    {"actSetAutomaticDuration", "", "Set automatic duration", "", "", "Main", "", "SetAutomaticDuration", W},
    {"actSetDefaultPause", "", "Set default pause", "", "", "Main", "", "SetDefPause", W},
    {"actTextCopyTo", "", "Copy text to translation", "", "TRANSFERTEXTS", "Main", "", "CopyTextToTranslation", W},
    {"actSetSing", "", "\u266A", "", "", "", "", "", W},
    {"actSubtitleAlignLeft", "", "Align to left", "", "", "Main", "", "AlignLeft", W | RA},
    {"actSubtitleAlignCenter", "", "Align to center", "", "", "Main", "", "AlignCenter", W | RA},
    {"actSubtitleAlignRight", "", "Align to right", "", "", "Main", "", "AlignRight", W | RA},
    {"actSubtitleAlignNone", "", "Align to none", "", "", "Main", "", "AlignNone", W | RA | K},
    {"actLockShowTime", "", "Lock show time", "", "", "Main", "", "LockShowTime", C},
    {"actLockHideTime", "", "Lock hide time", "", "", "Main", "", "LockHideTime", C},
    {"actLockDurationTime", "", "Lock duration", "", "", "Main", "", "LockDuration", C},
    {"actStyleManager", "", "Styles", "", "", "Main", "", "StyleManager", 0},
    {"actActorManager", "", "Actors", "", "", "Main", "", "ActorManager", 0},
    {"actSplash", "", "Start window", "", "", "Main", "", "StartWindow", 0},
    {"actVideoJumpToStartSubtitle", "", "Jump to initial time", "", "", "Main", "", "JumpToInitialTime", 0},
    {"actVideoJumpToEndSubtitle", "", "Jump to final time", "", "", "Main", "", "JumpToFinalTime", 0},
    {"actSyncPointFirst", "", "Set first sync point", "Ctrl+1", "FIRSTSYNCPOINT", "Main", "", "SyncPointFirst", 0},
    {"actSyncPointLast", "", "Set last sync point", "Ctrl+2", "LASTSYNCPOINT", "Main", "", "SyncPointLast", 0},
    {"actSyncPointAdd", "", "Add sync point", "", "ADDSYNCPOINT", "Main", "", "SyncPointAdd", 0},
    {"actWaveformZoomIn", "", "Zoom in", "", "WAVEZOOMIN", "Main", "", "WaveZoomIn", 0},
    {"actWaveformZoomOut", "", "Zoom out", "", "WAVEZOOMOUT", "Main", "", "WaveZoomOut", 0},
    {"actWaveformZoomSel", "", "Zoom selection", "", "WAVEZOOMSEL", "Main", "", "WaveZoomSel", 0},
    {"actWavePlaySel", "", "Play selection", "", "WAVEPLAYSEL", "Main", "", "WavePlaySel", 0},
    {"actWavePlayFromSel", "", "Play from selection to end", "", "WAVEPLAYSELTOEND", "Main", "", "WavePlaySelToEnd", 0},
    {"actWaveformAddSubtitle", "", "Add subtitle", "", "", "Main", "", "WaveAddSubtitle", 0},
    {"actWaveformSplitAtCursor", "", "Split at cursor", "", "", "Main", "", "WaveSplitAtCursor", 0},
};

}  // namespace

std::span<const TActionDef> MainActionTable()
{
    return Table;
}

const TActionDef* FindActionDef(const QString& name)
{
    for (const TActionDef& d : Table)
        if (name == QLatin1String(d.Name))
            return &d;
    return nullptr;
}

QHash<QString, QAction*> CreateMainActions(QMainWindow* window, QToolBar* toolbar)
{
    QHash<QString, QAction*> actions;
    auto* alignGroup = new QActionGroup(window);
    auto* showGroup = new QActionGroup(window);
    for (const TActionDef& d : Table) {
        const QString name = QLatin1String(d.Name);
        QMenu* menu = *d.Menu ? window->findChild<QMenu*>(QLatin1String(d.Menu)) : nullptr;
        Q_ASSERT(!*d.Menu || menu);
        if (menu && (d.Flags & afSeparator))
            menu->addSeparator();
        if (d.Flags & afSubmenu) {
            QMenu* sub = window->findChild<QMenu*>(name);
            Q_ASSERT(sub);
            sub->setTitle(QString::fromUtf8(d.Caption));
            if (menu)
                menu->addMenu(sub);
            continue;
        }
        auto* a = new QAction(QString::fromUtf8(d.Caption), window);
        a->setObjectName(name);
        if (*d.Shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(d.Shortcut)));
        a->setCheckable(d.Flags & (afCheckable | afRadioAlign | afRadioShow));
        a->setChecked(d.Flags & afChecked);
        if (d.Flags & afRadioAlign)
            alignGroup->addAction(a);
        if (d.Flags & afRadioShow)
            showGroup->addAction(a);
        a->setEnabled(!(d.Flags & (afLater | afWorkArea)));
        window->addAction(a);
        if (menu)
            menu->addAction(a);
        if (toolbar && (d.Flags & afToolbar)) {
            if ((d.Flags & afToolbarSep) && !toolbar->actions().isEmpty())
                toolbar->addSeparator();
            toolbar->addAction(a);
        }
        actions.insert(name, a);
    }
    return actions;
}
