/*
 * Maps the keys of a language file onto the controls of the program's dialogs and onto the main
 * window's menus and column headers. A fixed table gives, per row, the window loader it belongs
 * to, where its key sits in the file, its English default and one or more targets written in a
 * small syntax. ReadLanguageFor walks the rows of one loader, reads each key through TLanguage and
 * hands the text to SetTarget, which chooses how to show it from the target's form and from the
 * type of object found under that name. Buttons, tab pages and labels with a buddy go through
 * KeepMnemonic, so their keyboard letter can survive the new text. Targets that name nothing in
 * the window are collected, logged and returned to the caller.
 */
#include "app/languagetable.h"

#include "app/languages.h"
#include "core/settings.h"
#include "util/folders.h"
#include "util/log.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QMetaProperty>
#include <QTableWidget>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

namespace {

using enum TLanguageLoader;

// Each row gives its loader, the outer element and section its key is read under, the key, the
// English text used when the file lacks the key, and its targets. Target forms: "(caption)" is the
// window title, "view@c" a header, "view@r,c" a cell, "combo#i" a combo box item, and "a|b"
// several targets at once. Any other name is a child object, or else a property of the window
// itself, which is where the "s…" texts go. Placeholders such as %1 and %s are passed through
// unchanged. Rows of one loader need not be adjacent, since the whole table is scanned on every
// load.
const TLanguageEntry Table[] = {
    // ---- main window: menu titles and grid column headers (action texts: actions.cpp)
    {Main, "Menus", "File", "Title", "File", "mnuMainFile"},
    {Main, "Menus", "Edit", "Title", "Edit", "mnuMainEdit"},
    {Main, "Menus", "Find", "Title", "Find", "mnuFind"},
    {Main, "Menus", "Tools", "Title", "Tools", "mnuMainTools"},
    {Main, "Menus", "View", "Title", "View", "mnuView"},
    {Main, "Menus", "Video", "Title", "Video", "mnuVideo"},
    {Main, "Menus", "Network", "Title", "Network", "mnuNetwork"},
    {Main, "Menus", "Popup", "Dictionary", "Dictionary", "mnuPopupMemoDictionary"},
    {Main, "Menus", "Help", "Title", "Help", "mnuHelp"},
    {Main, "Main", "Columns", "Number", "#", "scNo"},
    {Main, "Main", "Columns", "Show", "Show", "scShow"},
    {Main, "Main", "Columns", "Hide", "Hide", "scHide"},
    {Main, "Main", "Columns", "Duration", "Duration", "scDuration"},
    {Main, "Main", "Columns", "Text", "Text", "scText"},
    {Main, "Main", "Columns", "Translation", "Translation", "scTranslation"},
    {Main, "Main", "Columns", "Actor", "Actor", "scActor"},
    {Main, "Main", "Columns", "Style", "Style", "scStyle"},
    {Main, "Main", "Columns", "Pause", "Pause", "scPause"},
    {Main, "Main", "Columns", "User", "User", "scUser"},

    // ---- about
    {About, "Language", "About", "Title", "About", "(caption)|tabAbout"},
    {About, "Language", "About", "Donate", "Donate", "btnDonate"},
    {About, "Language", "General", "Close", "Close", "btnClose"},

    // ---- settings
    {Settings, "Language", "Settings", "Title", "Settings", "(caption)"},
    {Settings, "Language", "Settings", "General", "General", "tabGeneral"},
    {Settings, "Language", "Settings", "NewSubtitleMS", "New subtitle (ms)", "lblNewSubtitleMS"},
    {Settings, "Language", "Settings", "MinLenMS", "Min. duration (ms)", "lblMinLenMS"},
    {Settings, "Language", "Settings", "MaxLenMS", "Max. duration (ms)", "lblMaxLenMS"},
    {Settings, "Language", "Settings", "MaxLineLen", "Max. line length (chars)", "lblMaxLineLen"},
    {Settings, "Language", "Settings", "ShiftTime", "Shift time (ms)", "lblShiftTimeMS"},
    {Settings, "Language", "Settings", "SubtitlePause", "Subtitle pause (ms)", "lblSubtitlePauseMS"},
    {Settings, "Language", "Settings", "AutoBackup", "Autobackup every (min)", "lblAutoBackup"},
    {Settings, "Language", "Settings", "DotsOnSplit", "Add '...' on split subtitle", "chkDotsOnSplit"},
    {Settings, "Language", "Settings", "ProhibitedChars", "Prohibited chars", "lblProhibitedChars"},
    {Settings, "Language", "Settings", "RepeatableChars", "Repeatable chars", "lblRepeatableChars"},
    {Settings, "Language", "Settings", "CheckForUpdates", "Check for updates at start", "chkCheckForUpdates"},
    {Settings, "Language", "Settings", "ShowRecentsAtStart", "Show recent projects at start", "chkShowRecents"},
    {Settings, "Language", "Settings", "WorkWithTags", "Draw tags in list", "chkWorkWithTags"},
    {Settings, "Language", "Settings", "Language", "Language", "lblLanguage"},
    {Settings, "Language", "Settings", "Video", "Video", "tabVideo"},
    {Settings, "Language", "Settings", "VideoDblClick", "Double click in a subtitle:", "lblVideoDblClick"},
    {Settings, "Language", "Settings", "VideoShiftDblClick", "Shift-double click in a subtitle:", "lblVideoShiftDblClick"},
    {Settings, "Language", "Settings", "FocusTextBox", "Focus text box", "cboVideoDblClick#0|cboVideoShiftDblClick#0"},
    {Settings, "Language", "Settings", "GoSubtitleTimeInVideo", "Go subtitle's time in video", "cboVideoDblClick#1|cboVideoShiftDblClick#1"},
    {Settings, "Language", "Settings", "GoNsecondBeforeInVideo", "Go N second(s) before subtitle in video", "cboVideoDblClick#2|cboVideoShiftDblClick#2"},
    {Settings, "Language", "Settings", "Audio", "Audio", "tabAudio"},
    {Settings, "Language", "Settings", "AskToExtract", "Ask to extract audio", "chkExtractAsk"},
    {Settings, "Language", "Settings", "ExtractApp", "Extract audio with app:", "lblExtractApp"},
    {Settings, "Language", "Settings", "ExtractParams", "Params:", "lblExtractParams"},
    {Settings, "Language", "Settings", "ExtractNote", "Note: first \"%s\" is input file and second \"%s\" is output wav file.", "lblExtractParamsInfo"},
    {Settings, "Language", "Settings", "ffprobe", "ffprobe app:", "lblSCapp"},
    {Settings, "Language", "Settings", "Network", "Network", "tabNetwork"},
    {Settings, "Language", "Settings", "User", "User", "lblNetUser|lblOSUser"},
    {Settings, "Language", "Settings", "Key", "Key", "lblNetKey"},
    {Settings, "Language", "Settings", "Poll", "Poll interval (secs)", "lblNetPollSecs"},
    {Settings, "Language", "Settings", "ImportExport", "Import/Export", "tabOS"},
    {Settings, "Language", "Settings", "Pass", "Pass", "lblOSPass"},
    {Settings, "Language", "Settings", "ClickToRegister", "Click to register...", "lblOSRegister"},
    // the service and update fields of this program
    {Settings, "Language", "Settings", "ServiceAddress", "Service address", "lblNetAddress"},
    {Settings, "Language", "Settings", "ServiceNamespace", "Service namespace", "lblNetNamespace"},
    {Settings, "Language", "Settings", "UpdateAddress", "Update address", "lblUpdateURL"},
    {Settings, "Language", "Settings", "ServerAddress", "Server address", "lblOSAddress|lblTranslatorAddress"},
    {Settings, "Language", "Settings", "Translator", "Translator", "grpTranslator"},
    {Settings, "Language", "Settings", "ApplicationKey", "Application key", "lblTranslatorKey"},
    {Settings, "Language", "Settings", "ServiceAddressHint", "http://host/knservice.php (not configured when empty)", "edtNetAddress"},
    {Settings, "Language", "Settings", "UpdateAddressHint", "https://host/knupdate.xml (not configured when empty)", "edtUpdateURL"},
    {Settings, "Language", "Settings", "ServerAddressHint", "http://host (not configured when empty)", "edtOSAddress|edtTranslatorAddress"},
    {Settings, "Language", "General", "Apply", "Apply", "btnApply"},
    {Settings, "Language", "General", "Cancel", "Cancel", "btnCancel"},

    // ---- output settings
    {OutputSettings, "Language", "OutputSettings", "Title", "Output settings", "(caption)"},
    {OutputSettings, "Language", "OutputSettings", "DiskFormatCode", "Disk Format Code", "lblDiskFormatCode"},
    {OutputSettings, "Language", "OutputSettings", "CodePageNumber", "Code Page Number", "lblCodePageNumber"},
    {OutputSettings, "Language", "OutputSettings", "DisplayStandardCode", "Display Standard Code", "lblDisplayStandardCode"},
    {OutputSettings, "Language", "OutputSettings", "Undefined", "Undefined", "cboDisplayStandardCode#0"},
    {OutputSettings, "Language", "OutputSettings", "OpenSubtitling", "Open subtitling", "cboDisplayStandardCode#1"},
    {OutputSettings, "Language", "OutputSettings", "Level1Teletext", "Level-1 teletext", "cboDisplayStandardCode#2"},
    {OutputSettings, "Language", "OutputSettings", "Level2Teletext", "Level-2 teletext", "cboDisplayStandardCode#3"},
    {OutputSettings, "Language", "OutputSettings", "CharCodeTable", "Character Code Table", "lblCharCodeTable"},
    {OutputSettings, "Language", "OutputSettings", "Latin", "Latin", "cboCharCodeTable#0"},
    {OutputSettings, "Language", "OutputSettings", "LatinCyrillic", "Latin/Cyrillic", "cboCharCodeTable#1"},
    {OutputSettings, "Language", "OutputSettings", "LatinArabic", "Latin/Arabic", "cboCharCodeTable#2"},
    {OutputSettings, "Language", "OutputSettings", "LatinGreek", "Latin/Greek", "cboCharCodeTable#3"},
    {OutputSettings, "Language", "OutputSettings", "LatinHebrew", "Latin/Hebrew", "cboCharCodeTable#4"},
    {OutputSettings, "Language", "OutputSettings", "LanguageCode", "Language Code", "lblLanguageCode"},
    {OutputSettings, "Language", "OutputSettings", "CountryOrigin", "Country Origin", "lblCountryOrigin"},
    {OutputSettings, "Language", "OutputSettings", "MaxChars", "Max. Number Displayable Chars", "lblMaxChars"},
    {OutputSettings, "Language", "OutputSettings", "MaxRows", "Max. Number Displayable Rows", "lblMaxRows"},
    {OutputSettings, "Language", "OutputSettings", "AdvancedSubtitles", "Advanced Subtitles", "tabAdvancedSubtitles"},
    {OutputSettings, "Language", "OutputSettings", "Font", "Font", "lblFont"},
    {OutputSettings, "Language", "OutputSettings", "Language", "Language", "lblLanguage"},
    {OutputSettings, "Language", "OutputSettings", "FontSize", "Font size (px)", "lblFontSize"},
    {OutputSettings, "Language", "OutputSettings", "FontColor", "Font color", "lblFontColor"},
    {OutputSettings, "Language", "OutputSettings", "PositionX", "Position X (%)", "lblX"},
    {OutputSettings, "Language", "OutputSettings", "PositionY", "Position Y (%)", "lblY"},
    {OutputSettings, "Language", "OutputSettings", "Width", "Width (%)", "lblW"},
    {OutputSettings, "Language", "OutputSettings", "Height", "Height (%)", "lblH"},
    {OutputSettings, "Language", "OutputSettings", "Alignment", "Alignment", "lblAlignment"},
    {OutputSettings, "Language", "OutputSettings", "Center", "Center", "cboAlignment#0"},
    {OutputSettings, "Language", "OutputSettings", "Left", "Left", "cboAlignment#1"},
    {OutputSettings, "Language", "OutputSettings", "Right", "Right", "cboAlignment#2"},
    {OutputSettings, "Language", "General", "Apply", "Apply", "btnApply"},
    {OutputSettings, "Language", "General", "Cancel", "Cancel", "btnCancel"},

    // ---- find and replace
    {FindAndReplace, "Language", "FindAndReplace", "Title", "Find & Replace", "(caption)"},
    {FindAndReplace, "Language", "FindAndReplace", "TabFind", "Find", "tabFind"},
    {FindAndReplace, "Language", "FindAndReplace", "TextToFind", "Text to find:", "lblFind"},
    {FindAndReplace, "Language", "FindAndReplace", "CaseSensitive", "Case sensitive", "chkCaseSensitive"},
    {FindAndReplace, "Language", "FindAndReplace", "PreserveCase", "Preserve case on replace", "chkPreserveCase"},
    {FindAndReplace, "Language", "FindAndReplace", "FindText", "Find text in:", "lblFindTextIn"},
    {FindAndReplace, "Language", "FindAndReplace", "All", "All the subtitles", "rdoAll"},
    {FindAndReplace, "Language", "FindAndReplace", "Selected", "From the selected subtitle", "rdoSelected"},
    {FindAndReplace, "Language", "FindAndReplace", "Find", "Find", "btnFind"},
    {FindAndReplace, "Language", "FindAndReplace", "TabReplace", "Replace", "tabReplace"},
    {FindAndReplace, "Language", "FindAndReplace", "ReplaceBy", "Replace by:", "lblReplace"},
    {FindAndReplace, "Language", "FindAndReplace", "Replace", "Replace", "btnReplace"},
    {FindAndReplace, "Language", "FindAndReplace", "ReplaceAll", "Replace All", "btnReplaceAll"},
    {FindAndReplace, "Language", "FindAndReplace", "FindNext", "Find next", "btnFindNext"},
    {FindAndReplace, "Language", "FindAndReplace", "TabGoTo", "Go to", "tabGoTo"},
    {FindAndReplace, "Language", "FindAndReplace", "LineNumber", "Line number:", "lblGoTo"},
    {FindAndReplace, "Language", "FindAndReplace", "GoTo", "Go!", "btnGoTo"},
    {FindAndReplace, "Language", "General", "Cancel", "Cancel", "btnCancel"},
    {FindAndReplace, "Language", "General", "More", "More >", "sMore"},
    {FindAndReplace, "Language", "General", "Less", "Less <", "sLess"},

    // ---- network
    {Network, "Language", "Network", "Title", "Network", "(caption)"},
    {Network, "Language", "Network", "General", "Network", "tabNetwork"},
    {Network, "Language", "Network", "Id", "id", "grdInfo@0"},
    {Network, "Language", "Network", "Project", "Project", "grdInfo@1"},
    {Network, "Language", "Network", "User", "User", "grdInfo@2"},
    {Network, "Language", "Network", "Comment", "Comment", "grdInfo@3"},
    {Network, "Language", "Network", "Date", "Date", "grdInfo@4"},
    {Network, "Language", "Network", "Refresh", "Refresh", "btnRefresh"},
    {Network, "Language", "Network", "Start", "New", "btnStart"},
    {Network, "Language", "Network", "Join", "Join", "btnJoin"},
    {Network, "Language", "Network", "NewProject", "New network project", "tabNew"},
    {Network, "Language", "Network", "ProjectName", "Project name", "lblName"},
    {Network, "Language", "Network", "Comments", "Comments", "lblComments"},
    {Network, "Language", "General", "Close", "Close", "btnCancel"},

    // ---- spell check
    {SpellCheck, "Language", "SpellCheck", "Title", "Spell Check", "(caption)|tabSpellCheck"},
    {SpellCheck, "Language", "SpellCheck", "Dictionary", "Dictionary", "lblDictionary"},
    {SpellCheck, "Language", "SpellCheck", "NotFound", "Not found", "lblNotFound"},
    {SpellCheck, "Language", "SpellCheck", "Suggestions", "Suggestions", "lblSuggestions"},
    {SpellCheck, "Language", "SpellCheck", "Skip", "Skip", "btnSkip"},
    {SpellCheck, "Language", "SpellCheck", "SkipAll", "Skip all", "btnSkipAll"},
    {SpellCheck, "Language", "SpellCheck", "Add", "Add", "btnAdd"},
    {SpellCheck, "Language", "SpellCheck", "Change", "Change", "btnChange"},
    {SpellCheck, "Language", "SpellCheck", "ChangeAll", "Change all", "btnChangeAll"},
    {SpellCheck, "Language", "SpellCheck", "Finished", "Finished!", "sFinished"},
    {SpellCheck, "Language", "General", "Close", "Close", "btnCancel"},

    // ---- texts
    {Texts, "Language", "Texts", "Title", "Texts", "(caption)"},
    {Texts, "Language", "Texts", "ConvertCase", "Convert case", "tabConvertCase"},
    {Texts, "Language", "Texts", "SentenceType", "Sentence type", "rdoSentence"},
    {Texts, "Language", "Texts", "LowercaseType", "lowercase", "rdoLowercase"},
    {Texts, "Language", "Texts", "UppercaseType", "UPPERCASE", "rdoUppercase"},
    {Texts, "Language", "Texts", "TitleType", "Title Type", "rdoTitle"},
    {Texts, "Language", "Texts", "InverseType", "iNVERSE tYPE", "rdoInverse"},
    {Texts, "Language", "Texts", "Translate", "Translate", "tabTranslate"},
    {Texts, "Language", "Texts", "Source", "Source language:", "lblSource"},
    {Texts, "Language", "Texts", "Input", "Input:", "lblInput"},
    {Texts, "Language", "Texts", "Translation", "Translation language:", "lblTranslation"},
    {Texts, "Language", "Texts", "Output", "Output:", "lblOutput"},
    {Texts, "Language", "Texts", "OriginalColumn", "Original", "cboInput#0|cboOutput#0"},
    {Texts, "Language", "Texts", "TranslationColumn", "Translation", "cboInput#1|cboOutput#1"},
    {Texts, "Language", "General", "Cancel", "Cancel", "sCancel"},
    {Texts, "Language", "General", "Close", "Close", "sClose|btnCancel"},
    {Texts, "Language", "General", "ErrNetwork", "No internet connection found!", "sNoInternet"},
    {Texts, "Language", "Texts", "NotConfigured", "The translation service is not configured: enter its address in Settings, page \"Import/Export\", field \"Server address\" under \"Translator\".", "sNotConfigured"},
    {Texts, "Language", "Texts", "NotTranslated", "%d of %d rows could not be translated.", "sNotTranslated"},
    {Texts, "Language", "Texts", "TranslateBadAddress", "The translation service's address cannot be used (%s).", "sTranslateBadAddress"},
    {Texts, "Language", "Texts", "TranslateTimedOut", "The translation service did not answer in time (%s).", "sTranslateTimedOut"},
    {Texts, "Language", "Texts", "TranslateRedirected", "The translation service answered with a redirect, which is not followed (%s).", "sTranslateRedirected"},
    {Texts, "Language", "Texts", "TranslateCertificate", "The translation service's certificate was refused (%s).", "sTranslateCertificate"},
    {Texts, "Language", "Texts", "TranslateHttpError", "The translation service answered with an error (%s).", "sTranslateHttpError"},
    {Texts, "Language", "Texts", "TranslateTooLarge", "The translation service's answer is too large (%s).", "sTranslateTooLarge"},
    {Texts, "Language", "Texts", "TranslateGarbled", "The translation service's answer is not a translation.", "sTranslateGarbled"},
    {Texts, "Language", "Texts", "TranslateEmpty", "The translation service answered with an empty text.", "sTranslateEmpty"},
    {Texts, "Language", "Texts", "TranslateGoOn", "%s\n\nGo on translating the rows that are left?", "sTranslateGoOn"},
    {Texts, "Language", "General", "ApplyIn", "Apply in:", "grpApplyIn"},
    {Texts, "Language", "General", "AllSubtitles", "All the subtitles", "rdoAllSubtitles"},
    {Texts, "Language", "General", "SelectedSubtitles", "Only selected subtitles", "rdoSelectedSubtitles"},
    {Texts, "Language", "General", "FromCurrentToLast", "From current to last", "rdoFromCurrent"},
    {Texts, "Language", "General", "Apply", "Apply", "btnApply"},

    // ---- timings
    {Timings, "Language", "Timings", "Title", "Timings", "(caption)"},
    {Timings, "Language", "Timings", "DurationLimits", "Duration limits", "tabDurationLimits"},
    {Timings, "Language", "Timings", "SetMaximumDuration", "Set maximum duration (ms)", "chkSetMax"},
    {Timings, "Language", "Timings", "SetMinimumDuration", "Set minimum duration (ms)", "chkSetMin"},
    {Timings, "Language", "Timings", "AutomaticDurations", "Automatic durations", "tabAutomaticDurations"},
    {Timings, "Language", "Timings", "ApplyIf", "Apply if (condition):", "lblApplyIf"},
    {Timings, "Language", "Timings", "AllCases", "New duration in all cases", "cboApplyIf#0"},
    {Timings, "Language", "Timings", "Greater", "New duration is greater than original", "cboApplyIf#1"},
    {Timings, "Language", "Timings", "Smaller", "New duration is smaller than original", "cboApplyIf#2"},
    {Timings, "Language", "Timings", "PerCharacter", "per character", "lblPerChar"},
    {Timings, "Language", "Timings", "PerWord", "per word", "lblPerWord"},
    {Timings, "Language", "Timings", "PerLine", "per line", "lblPerLine"},
    {Timings, "Language", "Timings", "TimeExpanderReducer", "Time expander/reducer", "tabExpandReduce"},
    {Timings, "Language", "Timings", "Expand", "Expand", "cboExpandReduce#0"},
    {Timings, "Language", "Timings", "Reduce", "Reduce", "cboExpandReduce#1"},
    {Timings, "Language", "Timings", "SubtitleLonger", "Only if subtitle is longer than", "chkSubtitleLonger"},
    {Timings, "Language", "Timings", "DurationLonger", "Only if duration is longer than", "chkDurationLonger"},
    {Timings, "Language", "Timings", "SetDelay", "Set delay", "tabSetDelay"},
    {Timings, "Language", "General", "Characters", "characters", "lblSubtitleLonger"},
    {Timings, "Language", "General", "Milliseconds", "milliseconds", "lblDurationLonger"},
    {Timings, "Language", "General", "ApplyIn", "Apply in:", "lblApplyIn"},
    {Timings, "Language", "General", "AllSubtitles", "All the subtitles", "rdoAll"},
    {Timings, "Language", "General", "SelectedSubtitles", "Only selected subtitles", "rdoSelected"},
    {Timings, "Language", "General", "FromCurrentToLast", "From current to last", "rdoFrom"},
    {Timings, "Language", "General", "Close", "Close", "btnCancel"},
    {Timings, "Language", "General", "Apply", "Apply", "btnApply"},

    // ---- custom format
    {CustomFormat, "Language", "CustomFormat", "Title", "Custom text format", "(caption)"},
    {CustomFormat, "Language", "CustomFormat", "TabGeneral", "General", "tabGeneral"},
    {CustomFormat, "Language", "CustomFormat", "Script", "Script:", "lblScript"},
    {CustomFormat, "Language", "CustomFormat", "Encoding", "Encoding:", "lblEncoding"},
    {CustomFormat, "Language", "CustomFormat", "TitleFormat", "Title:", "lblTitle"},
    {CustomFormat, "Language", "CustomFormat", "Extension", "Extension:", "lblExtension"},
    {CustomFormat, "Language", "CustomFormat", "TimeFormat", "Time format:", "lblTimeFormat"},
    {CustomFormat, "Language", "CustomFormat", "NewLineChar", "New line char:", "lblNewLineChar"},
    {CustomFormat, "Language", "CustomFormat", "DecimalSeparator", "Decimal separator:", "lblDecimalSeparator"},
    {CustomFormat, "Language", "CustomFormat", "FPS", "FPS:", "lblFPS"},
    {CustomFormat, "Language", "CustomFormat", "Time", "Time", "rdoTime"},
    {CustomFormat, "Language", "CustomFormat", "Frames", "Frames", "rdoFrames"},
    {CustomFormat, "Language", "CustomFormat", "Editor", "Editor", "tabEditor"},
    {CustomFormat, "Language", "CustomFormat", "Times", "Times:", "lblTimeMode"},
    {CustomFormat, "Language", "CustomFormat", "Header", "Header:", "lblHeader"},
    {CustomFormat, "Language", "CustomFormat", "Body", "Body:", "lblBody"},
    {CustomFormat, "Language", "CustomFormat", "Footer", "Footer:", "lblFooter"},
    {CustomFormat, "Language", "CustomFormat", "Preview", "Preview", "tabPreview"},
    {CustomFormat, "Language", "CustomFormat", "Copy", "Copy", "btnCopy"},
    {CustomFormat, "Language", "General", "SaveAs", "Save as...", "btnSave"},
    {CustomFormat, "Language", "General", "Cancel", "Cancel", "btnCancel"},
    {CustomFormat, "Language", "General", "More", "More >", "sMore"},
    {CustomFormat, "Language", "General", "Less", "Less <", "sLess"},

    // ---- info and errors
    {InfoAndErrors, "Language", "InfoAndErrors", "Title", "Information & Errors", "(caption)"},
    {InfoAndErrors, "Language", "InfoAndErrors", "Check", "Check", "grdInfo@0"},
    {InfoAndErrors, "Language", "InfoAndErrors", "Fix", "Fix", "grdInfo@1"},
    {InfoAndErrors, "Language", "InfoAndErrors", "OCRScript", "OCR Script", "lblOCR"},
    {InfoAndErrors, "Language", "InfoAndErrors", "Apply", "Apply", "grdFix@0"},
    {InfoAndErrors, "Language", "InfoAndErrors", "Function", "Function", "grdFix@2"},
    {InfoAndErrors, "Language", "InfoAndErrors", "Before", "Before", "grdFix@3"},
    {InfoAndErrors, "Language", "InfoAndErrors", "After", "After", "grdFix@4"},
    {InfoAndErrors, "Language", "InfoAndErrors", "RemoveUnnecessarySpaces", "Remove unnecessary spaces", "grdInfo@0,1"},
    {InfoAndErrors, "Language", "InfoAndErrors", "RemoveUnnecessaryDots", "Remove unnecessary dots", "grdInfo@1,1"},
    {InfoAndErrors, "Language", "InfoAndErrors", "FixInvalidTags", "Fix invalid tags", "grdInfo@2,1"},
    {InfoAndErrors, "Language", "InfoAndErrors", "FixDurationTooShort", "Fix duration too short", "grdInfo@3,1"},
    {InfoAndErrors, "Language", "InfoAndErrors", "FixDurationTooLong", "Fix duration too long", "grdInfo@4,1"},
    {InfoAndErrors, "Language", "InfoAndErrors", "FixOverlappingDisplayTime", "Fix overlapping display time", "grdInfo@5,1"},
    {InfoAndErrors, "Language", "InfoAndErrors", "FixBadTimingsValues", "Fix bad timings values", "grdInfo@6,1"},
    {InfoAndErrors, "Language", "InfoAndErrors", "BreakLongLines", "Break long lines", "grdInfo@7,1"},
    {InfoAndErrors, "Language", "InfoAndErrors", "RemoveEmptySubtitles", "Remove empty subtitles", "grdInfo@8,1"},
    {InfoAndErrors, "Language", "InfoAndErrors", "RemoveSubtitlesWith", "Remove subtitles with", "grdInfo@9,1", lsProhibitedChars},
    {InfoAndErrors, "Language", "InfoAndErrors", "RemoveHearingImpaired", "Remove hearing impaired", "grdInfo@10,1"},
    {InfoAndErrors, "Language", "InfoAndErrors", "RemoveRepeatedSubtitles", "Remove repeated subtitles", "grdInfo@11,1"},
    {InfoAndErrors, "Language", "InfoAndErrors", "RemoveRepeatedChars", "Remove repeated chars", "grdInfo@12,1", lsRepeatableChars},
    {InfoAndErrors, "Language", "InfoAndErrors", "OCRScript", "OCR Script", "grdInfo@13,1"},
    {InfoAndErrors, "Language", "General", "SelectAll", "Select all", "btnSelectAll"},
    {InfoAndErrors, "Language", "General", "Invert", "Invert", "btnInvert"},
    {InfoAndErrors, "Language", "General", "Cancel", "Cancel", "btnCancel"},
    {InfoAndErrors, "Language", "General", "Back", "< Back", "btnBack"},
    {InfoAndErrors, "Language", "General", "Next", "Next >", "sLess"},
    {InfoAndErrors, "Language", "General", "Apply", "Apply", "sMore"},
    {InfoAndErrors, "Language", "InfoAndErrors", "BadRules", "The OCR script \"%1\" has rules that cannot work (find texts: %2): they were left out, and its other rules were used.", "sBadRules"},

    // ---- start window
    {Splash, "Language", "Splash", "NewSubtitle", "New subtitle", "lblNew"},
    {Splash, "Language", "Splash", "OpenFile", "Open file...", "lblOpen"},
    {Splash, "Language", "Splash", "BatchConvert", "Batch convert...", "lblBatchConvert"},
    {Splash, "Language", "Splash", "RecentFiles", "Recent files", "lblRecentProyects"},
    {Splash, "Language", "Splash", "ShowAtStart", "Show on startup", "chkShowAtStart"},
    {Splash, "Language", "General", "Close", "Close", "btnClose"},

    // ---- batch convert and join
    {BatchConvert, "Language", "BatchConvert", "Title", "Batch tools", "(caption)"},
    {BatchConvert, "Language", "BatchConvert", "TabConvert", "Convert", "tabBatch"},
    {BatchConvert, "Language", "BatchConvert", "TabJoin", "Join", "tabJoin"},
    {BatchConvert, "Language", "BatchConvert", "FileName", "File name", "scFileName|scJoinFileName|lblOutputFileName"},
    {BatchConvert, "Language", "BatchConvert", "Size", "Size", "scSize|scJoinSize"},
    {BatchConvert, "Language", "BatchConvert", "Format", "Format", "scFormat|scJoinFormat"},
    {BatchConvert, "Language", "BatchConvert", "FPS", "FPS", "scJoinFPS|lblFPS"},
    {BatchConvert, "Language", "BatchConvert", "ScanFolder", "Scan folder...", "btnSelectFolder"},
    {BatchConvert, "Language", "BatchConvert", "AddFile", "Add files...", "btnAddFile"},
    {BatchConvert, "Language", "BatchConvert", "Remove", "Remove", "btnRemove"},
    {BatchConvert, "Language", "BatchConvert", "Output", "Output", "grpOutput|grpJoinOutput"},
    {BatchConvert, "Language", "BatchConvert", "Folder", "Folder", "lblFolder"},
    {BatchConvert, "Language", "BatchConvert", "Format", "Format", "lblFormat"},
    {BatchConvert, "Language", "BatchConvert", "Encoding", "Encoding", "lblEncoding"},
    {BatchConvert, "Language", "BatchConvert", "FromFPS", "From FPS", "lblFromFPS"},
    {BatchConvert, "Language", "BatchConvert", "ToFPS", "to FPS", "lblToFPS"},
    {BatchConvert, "Language", "BatchConvert", "LoadAfterJoin", "Load file after joining and saving", "chkLoadAfterJoin"},
    {BatchConvert, "Language", "BatchConvert", "btnConvert", "Convert!", "sConvert"},
    {BatchConvert, "Language", "BatchConvert", "btnJoin", "Join!", "sJoin"},
    {BatchConvert, "Language", "General", "Cancel", "Cancel", "sCancel"},
    {BatchConvert, "Language", "General", "Close", "Close", "sClose|btnCancel"},
    {BatchConvert, "Language", "General", "SelectAll", "Select all", "btnSelectAll"},
    {BatchConvert, "Language", "General", "Invert", "Invert", "btnInvert"},

    // ---- scene changes
    {SceneChanges, "Language", "SceneChanges", "Title", "Scene changes", "(caption)"},
    {SceneChanges, "Language", "SceneChanges", "Import", "Import", "tabImport"},
    {SceneChanges, "Language", "SceneChanges", "Format", "Format", "grpFormat"},
    {SceneChanges, "Language", "SceneChanges", "Frames", "Frames", "rdbFrames"},
    {SceneChanges, "Language", "SceneChanges", "Seconds", "Seconds", "rdbSeconds"},
    {SceneChanges, "Language", "SceneChanges", "Milliseconds", "Milliseconds", "rdbMS"},
    {SceneChanges, "Language", "SceneChanges", "HHMMSSZZZ", "HH:MM:SS.ZZZ", "rdbHHMMSS"},
    {SceneChanges, "Language", "SceneChanges", "Extract", "Extract", "tabExtract"},
    {SceneChanges, "Language", "SceneChanges", "btnExtract", "Extract from video...", "btnExtract"},
    {SceneChanges, "Language", "SceneChanges", "btnSave", "Save to file...", "btnSave"},
    {SceneChanges, "Language", "SceneChanges", "btnLoad", "Load file...", "btnLoad"},
    {SceneChanges, "Language", "SceneChanges", "btnImport", "Import!", "btnImport"},
    {SceneChanges, "Language", "General", "Close", "Close", "btnClose"},
    // ---- the dialogs' own messages
    {BatchConvert, "Language", "BatchConvert", "FilesAdded", "%1 files added.", "sFilesAdded"},
    {BatchConvert, "Language", "BatchConvert", "FilesLeftOut", "%1 files added; %2 left out (media files, folders, missing files or not subtitles).", "sFilesLeftOut"},
    {BatchConvert, "Language", "BatchConvert", "BadFrameRate", "The frame rate \"%1\" is not a number above 0.", "sBadFrameRate"},
    {BatchConvert, "Language", "BatchConvert", "ChooseFolder", "Choose the folder the converted files go to.", "sChooseFolder"},
    {BatchConvert, "Language", "BatchConvert", "FolderNotCreated", "The folder \"%1\" cannot be created.", "sFolderNotCreated"},
    {BatchConvert, "Language", "BatchConvert", "ConvertBusy", "A save is running; convert once it has ended.", "sConvertBusy"},
    {BatchConvert, "Language", "BatchConvert", "Missing", "missing", "sMissing"},
    {BatchConvert, "Language", "BatchConvert", "NotLoaded", "not loaded", "sNotLoaded"},
    {BatchConvert, "Language", "BatchConvert", "SavedAs", "%1, saved as %2", "sSavedAs"},
    {BatchConvert, "Language", "BatchConvert", "NotSaved", "not saved", "sNotSaved"},
    {BatchConvert, "Language", "BatchConvert", "Converted", "converted %1 of %2; %3 failed (%4s)", "sConverted"},
    {BatchConvert, "Language", "BatchConvert", "Cancelled", "%1; cancelled", "sCancelled"},
    {BatchConvert, "Language", "BatchConvert", "Renamed", "%1; %2 saved under a numbered name", "sRenamed"},
    {BatchConvert, "Language", "BatchConvert", "FewFiles", "Files < 2", "sFewFiles"},
    {BatchConvert, "Language", "BatchConvert", "ChooseOutput", "Choose the file the joined subtitles go to.", "sChooseOutput"},
    {BatchConvert, "Language", "BatchConvert", "OutputIsInput", "\"%1\" is one of the files to join; choose another output file.", "sOutputIsInput"},
    {BatchConvert, "Language", "BatchConvert", "ReplaceFile", "The file \"%1\" already exists. Do you want to replace it?", "sReplaceFile"},
    {BatchConvert, "Language", "BatchConvert", "JoinBusy", "A save is running; join once it has ended.", "sJoinBusy"},
    {BatchConvert, "Language", "BatchConvert", "NoneLoaded", "None of the files could be loaded; nothing was saved.", "sNoneLoaded"},
    {BatchConvert, "Language", "BatchConvert", "UnableToSave", "Unable to save: %1", "sUnableToSave"},
    {BatchConvert, "Language", "BatchConvert", "JoinedSome", "Joined %1 of %2 files into \"%3\". These files could not be loaded and are not in it:\n%4", "sJoinedSome"},
    {BatchConvert, "Language", "BatchConvert", "Joined", "Joined %1 files into \"%2\".", "sJoined"},
    {CustomFormat, "Language", "CustomFormat", "TemplateNotLoaded", "The template \"%1\" could not be loaded; the previous one stays selected.", "sTemplateNotLoaded"},
    {CustomFormat, "Language", "CustomFormat", "BadFrameRate", "The frame rate \"%1\" is not a number above 0.", "sBadFrameRate"},
    {CustomFormat, "Language", "CustomFormat", "BadExtension", "The extension \"%1\" may hold only letters, digits, \"_\" and \"-\".", "sBadExtension"},
    {CustomFormat, "Language", "CustomFormat", "EncodingUnwritable", "The encoding %1 cannot be written on this system.", "sEncodingUnwritable"},
    {CustomFormat, "Language", "CustomFormat", "EncodingLoses", "The encoding %1 cannot hold these characters: %2\nWrite the file anyway (they are replaced)?", "sEncodingLoses"},
    {CustomFormat, "Language", "CustomFormat", "ReplaceFile", "The file \"%1\" already exists. Do you want to replace it?", "sReplaceFile"},
    {CustomFormat, "Language", "CustomFormat", "UnableToSave", "Unable to save: %1\n%2", "sUnableToSave"},
    {FindAndReplace, "Language", "FindAndReplace", "NotFound", "The text \"%1\" was not found.", "sNotFound"},
    {InfoAndErrors, "Language", "InfoAndErrors", "BadScript", "The OCR script \"%1\" cannot be read: it is missing or not a valid script.", "sBadScript"},
    {InfoAndErrors, "Language", "InfoAndErrors", "Skipped", "%1 subtitle(s) changed after the check and were left as they are.", "sSkipped"},
    {Network, "Language", "Network", "Connecting", "Connecting to Tavrin...", "sConnecting"},
    {Network, "Language", "Network", "Unable", "Unable to connect to Tavrin!", "sUnable"},
    {Network, "Language", "Network", "NotConfigured", "The collaboration service is not configured: enter its address in Settings, page \"Network\", fields \"Service address\" and \"Service namespace\".", "sNotConfigured"},
    {Network, "Language", "Network", "InClear", "The collaboration service's address is not encrypted (%1): your key would travel in clear text. Connect anyway?", "sInClear"},
    {Network, "Language", "Network", "NotConnected", "Not connected: the key would have been sent unencrypted.", "sNotConnected"},
    {Network, "Language", "Network", "InvalidLogin", "Invalid user/key detected!", "sInvalidLogin"},
    {Network, "Language", "Network", "CloseDocument", "Close the open document before joining a project.", "sCloseDocument"},
    {Network, "Language", "Network", "CannotJoin", "The project cannot be joined: its lines must run from 1 to %1 without gaps, but %2.", "sCannotJoin"},
    {Network, "Language", "Network", "UploadError", "Error uploading some subtitles!", "sUploadError"},
    {Network, "Language", "Network", "UploadAgain", "Error uploading some subtitles!\n%1\nUpload the rows again?", "sUploadAgain"},
    {Network, "Language", "Network", "RowsStored", "%1 of %2 rows were stored.", "sRowsStored"},
    {OutputSettings, "Language", "OutputSettings", "BadLanguageCode", "The language code needs two characters (for example 0A).", "sBadLanguageCode"},
    {OutputSettings, "Language", "OutputSettings", "BadCountry", "The country of origin needs three characters (for example URY).", "sBadCountry"},
    {OutputSettings, "Language", "OutputSettings", "White", "White", "cboFontColor#0"},
    {OutputSettings, "Language", "OutputSettings", "Yellow", "Yellow", "cboFontColor#1"},
    {OutputSettings, "Language", "OutputSettings", "Cyan", "Cyan", "cboFontColor#2"},
    {OutputSettings, "Language", "OutputSettings", "Green", "Green", "cboFontColor#3"},
    {OutputSettings, "Language", "OutputSettings", "Magenta", "Magenta", "cboFontColor#4"},
    {OutputSettings, "Language", "OutputSettings", "Red", "Red", "cboFontColor#5"},
    {OutputSettings, "Language", "OutputSettings", "Blue", "Blue", "cboFontColor#6"},
    {OutputSettings, "Language", "OutputSettings", "Black", "Black", "cboFontColor#7"},
    {OutputSettings, "Language", "OutputSettings", "Gray", "Gray", "cboFontColor#8"},
    {OutputSettings, "Language", "OutputSettings", "Silver", "Silver", "cboFontColor#9"},
    {SceneChanges, "Language", "SceneChanges", "ReplaceFile", "The file \"%1\" already exists. Do you want to replace it?", "sReplaceFile"},
    {SceneChanges, "Language", "SceneChanges", "UnableToLoad", "Unable to load: %1", "sUnableToLoad"},
    {SceneChanges, "Language", "SceneChanges", "Looking", "Looking for scene changes in %1...", "sLooking"},
    {SceneChanges, "Language", "SceneChanges", "NoneFound", "No scene changes were found in %1.", "sNoneFound"},
    {SceneChanges, "Language", "SceneChanges", "NoneExtracted", "No scene changes were extracted from %1.\n%2", "sNoneExtracted"},
    {SceneChanges, "Language", "SceneChanges", "UnableToSave", "Unable to save: %1", "sUnableToSave"},
    {SceneChanges, "Language", "SceneChanges", "Cancel", "Cancel", "sCancel"},
    {Timings, "Language", "Timings", "MinAboveMax", "The minimum duration (%1 ms) is above the maximum duration (%2 ms).", "sMinAboveMax"},
    {Timings, "Language", "Timings", "BadDelay", "The delay must lie between 00:00:00.000 and %1.", "sBadDelay"},
};

// The language files carry no mnemonics: a control keeps its letter when the new text has it.
QString KeepMnemonic(const QString& text, const QString& old)
{
    QString shown = text;
    // The new text's own ampersands are doubled first, so Qt shows them as characters and not as a
    // mnemonic marker: "Find & Replace" becomes "Find && Replace" before any marker is placed.
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    // Scans the old text for its first single '&'. The bound i + 1 < size means a trailing '&'
    // with no letter after it is ignored, and an empty old text leaves only the escaped new text.
    for (qsizetype i = 0; i + 1 < old.size(); ++i) {
        if (old[i] != QLatin1Char('&'))
            continue;
        // An "&&" in the old text is a shown ampersand, not a marker, so both characters are
        // skipped and the scan goes on after them.
        if (old[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // The marker's letter is searched case-insensitively anywhere in the new text. Old
        // "&Apply" with new "Aplicar" finds 'A' at 0 and gives "&Aplicar". Old "&Close" with new
        // "Fermer" finds no 'C', so the new text ends up with no mnemonic at all.
        const qsizetype at = shown.indexOf(old[i + 1], 0, Qt::CaseInsensitive);
        if (at >= 0 && shown[at] != QLatin1Char('&'))
            shown.insert(at, QLatin1Char('&'));
        // Only the first marker of the old text counts: the loop ends after it whether or not its
        // letter was found in the new text.
        break;
    }
    return shown;
}

// "view@c" is the header of column c, "view@r,c" the cell of row r and column c.
bool SetCell(QWidget* window, const QString& target, qsizetype at, const QString& text)
{
    // The part before '@' names the view, which is looked up by object name among all of the
    // window's descendants. A view without a model has nothing to write to, so the target counts
    // as unreached.
    auto* view = window->findChild<QAbstractItemView*>(target.left(at));
    if (!view || !view->model())
        return false;
    // The part after '@' holds one number for a header or "row,column" for a cell. toInt gives 0
    // for text that is not a number, so "grdInfo@x" addresses column 0.
    const QStringList numbers = target.mid(at + 1).split(QLatin1Char(','));
    if (numbers.size() == 1) {
        const int column = numbers[0].toInt();
        // A QTableWidget is handled on its own: its header item for a column is set directly, and
        // that item may not exist yet.
        if (auto* table = qobject_cast<QTableWidget*>(view)) {
            // Only the upper bound is tested. A column at or past the column count is reported as
            // unreached rather than creating a column.
            if (column >= table->columnCount())
                return false;
            // A column may have no header item yet, so one is made to carry the text; the table
            // takes ownership of it.
            if (!table->horizontalHeaderItem(column))
                table->setHorizontalHeaderItem(column, new QTableWidgetItem);
            table->horizontalHeaderItem(column)->setText(text);
            return true;
        }
        // For any other view, setHeaderData reports whether the model took the text. A model that
        // keeps no headers returns false, and the key is reported as unreached.
        return view->model()->setHeaderData(column, Qt::Horizontal, text);
    }
    // Two numbers: "grdInfo@9,1" is row 9, column 1, and any further parts are ignored. index() is
    // invalid when the row or column lies outside the model, and setData writes the edit role, its
    // default.
    const QModelIndex index = view->model()->index(numbers[0].toInt(), numbers[1].toInt());
    return index.isValid() && view->model()->setData(index, text);
}

// Sets one target; false when the window has nothing of that name to show the text.
bool SetTarget(QWidget* window, const QString& target, const QString& text)
{
    // "(caption)" is tested first, so it never reaches the name lookup. It sets the window's own
    // title and cannot fail.
    if (target == QLatin1String("(caption)")) {
        window->setWindowTitle(text);
        return true;
    }
    // at > 0 requires a name before '@', so a target that starts with '@' falls through to the
    // later checks. Cells are tested before combo items, so a target holding both '@' and '#' is
    // treated as a cell.
    if (const qsizetype at = target.indexOf(QLatin1Char('@')); at > 0)
        return SetCell(window, target, at, text);
    if (const qsizetype hash = target.indexOf(QLatin1Char('#')); hash > 0) {
        auto* combo = window->findChild<QComboBox*>(target.left(hash));
        // "cboApplyIf#1" is item 1 of the combo box named cboApplyIf. A non-numeric index reads as
        // 0.
        const int item = target.mid(hash + 1).toInt();
        // A missing combo box, or an index at or past the item count, is reported and no item is
        // added. The table's index must therefore match the position at which the dialog places
        // that choice.
        if (!combo || item >= combo->count())
            return false;
        combo->setItemText(item, text);
        return true;
    }
    // Any other target is an object name searched among all the window's descendants. When nothing
    // has that name, object is null, every cast below fails, and the property branch at the end
    // handles the target.
    QObject* object = window->findChild<QObject*>(target);
    // The branches go from specific types to general ones. QLabel, QAbstractButton, QLineEdit,
    // QGroupBox and QMenu are all widgets and must be tried before the generic widget branch,
    // which treats whatever is left as a tab page.
    if (auto* label = qobject_cast<QLabel*>(object)) {
        // Plain text format keeps a translated text that holds '<' or tag-like parts from being
        // shown as rich text.
        label->setTextFormat(Qt::PlainText);
        // Only a label with a buddy takes over the old text's mnemonic letter. Any other label
        // gets the text exactly as read.
        label->setText(label->buddy() ? KeepMnemonic(text, label->text()) : text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        // Buttons include check boxes and radio buttons, so all of them keep their mnemonic letter
        // through KeepMnemonic.
        button->setText(KeepMnemonic(text, button->text()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(object)) {
        // A line edit shows the text as its placeholder. This is how the "…Hint" rows reach their
        // address fields; the field's content is left as it was.
        edit->setPlaceholderText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
        // A group box takes the text as its title, with no mnemonic handling.
        group->setTitle(text);
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        // A menu found by name takes the text as its title, as is.
        menu->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(object)) {
        // Actions are not widgets, so they are caught here and not by the widget branch. Only the
        // text changes; the tooltip is left alone here.
        action->setText(text);
    } else if (auto* page = qobject_cast<QWidget*>(object)) {
        // A tab page: its tab widget is the grandparent (the page sits in a stacked widget).
        for (QWidget* p = page->parentWidget(); p; p = p->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
                // indexOf finds only the tab widget's own pages. A widget nested inside a page
                // stops at the nearest tab widget, gets -1 and is reported as unreached; ancestors
                // further up are not tried.
                const int index = tabs->indexOf(page);
                if (index < 0)
                    return false;
                // The tab's label keeps the old label's mnemonic letter when the new text has it,
                // the same way as for buttons.
                tabs->setTabText(index, KeepMnemonic(text, tabs->tabText(index)));
                return true;
            }
        // A widget with no tab widget above it has no text that this function knows how to set.
        return false;
    } else {
        // A text the dialog keeps for later: only a property the dialog declares, never a new one.
        const QByteArray name = target.toLatin1();
        // Reached when no child has the name. indexOfProperty sees only properties declared in the
        // window class's meta-object, so a mistyped name never creates a dynamic property and is
        // reported as unreached instead. Texts such as "sMore", "sNotFound" or "sBadRules" are
        // meant to land here.
        const int index = window->metaObject()->indexOfProperty(name.constData());
        // write converts the string to the property's type and returns false when the property
        // cannot be written or the conversion fails, which also reports the target.
        return index >= 0 && window->metaObject()->property(index).write(window, text);
    }
    // Every type branch above that did not return early counts as a success.
    return true;
}

}  // namespace

// Gives other code read access to the whole table without a copy. The span refers to the static
// array, so it stays valid for the program's run.
std::span<const TLanguageEntry> LanguageTable()
{
    return Table;
}

// Applies the rows of one loader to a window that the caller has already built. The returned list
// is empty when every target was reached or when no file could be read.
QStringList ReadLanguageFor(TLanguageLoader loader, QWidget* window, const QString& fileName)
{
    // Collects every target that could not take its text, across all the rows of this loader.
    QStringList unreached;
    // A fresh TLanguage per call parses the file again, so its cache of found sections lasts only
    // for this one window.
    TLanguage lang(fileName);
    // With no file, or one TLanguage could not make ready, nothing changes and an empty list
    // returns. The window keeps the English texts it was built with, and no missing target is
    // reported in that case.
    if (!lang.Ready())
        return unreached;
    // Rows are applied in table order, so when two rows name the same target, the later row's text
    // is the one that stays.
    for (const TLanguageEntry& e : Table) {
        if (e.Loader != loader)
            continue;
        // The row's outer element and section choose the parent that the key is read from. The
        // result is not checked, and TLanguage caches repeated section lookups across rows.
        lang.SetNodeParent(QLatin1String(e.Outer), QLatin1String(e.Section));
        // A key not found under that parent yields the row's English text, so a language file
        // lacking some keys still fills every target.
        QString text = lang.ReadChildText(QLatin1String(e.Key), QString::fromUtf8(e.Default));
        // Rows marked with a suffix get the current setting appended after a space. With
        // ProhibitedChars "*#", the text becomes "Remove subtitles with *#", so the row shows the
        // characters in force when the window loads.
        if (e.Suffix == lsProhibitedChars)
            text += QLatin1Char(' ') + Options.ProhibitedChars;
        else if (e.Suffix == lsRepeatableChars)
            text += QLatin1Char(' ') + Options.RepeatableChars;
        // Splitting on '|' lets one key set several targets: "sClose|btnCancel" sets both, and
        // each succeeds or fails alone. A failure is recorded as "Section/Key -> target", for
        // example "General/Close -> btnCancel".
        for (const QString& target : QString::fromLatin1(e.Target).split(QLatin1Char('|')))
            if (!SetTarget(window, target, text))
                unreached << QLatin1String(e.Section) + QLatin1Char('/') + QLatin1String(e.Key) + QLatin1String(" -> ") + target;
    }
    // Logged after the loop, once per unreached target, naming the window by its object name so
    // the same key in different dialogs can be told apart.
    for (const QString& u : unreached)
        Debug(QStringLiteral("Language key without a target in %1: %2").arg(window->objectName(), u));
    // A key can appear more than once in the list when several of its targets fail, or when the
    // table has more than one row for it.
    return unreached;
}

// Convenience overload for the language chosen in the settings. LanguageFileName turns
// Options.Language into the file to read.
QStringList ReadLanguageFor(TLanguageLoader loader, QWidget* window)
{
    // Takes the setting at call time, so a window loaded after the setting changes uses the new
    // language.
    return ReadLanguageFor(loader, window, LanguageFileName(Options.Language));
}
