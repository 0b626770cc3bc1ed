/*
 * Holds the global settings records and fills them with built-in defaults. DefaultValues resets
 * the document's file info, the options, the logins and the connection ids, and picks an
 * audio-extraction program. It then calls OSDefaultValues for the output formats' header records.
 * DefaultOptions gives the option values alone, and AudioExtractParamsFor maps a chosen program to
 * one of the three argument templates defined here.
 */
#include "core/settings.h"

#include "core/document.h"
#include "core/engineio.h"
#include "util/log.h"
#include "util/strutils.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <cstring>

const QString AudioExtractParamsVLC = QStringLiteral(
    "%s -I dummy --no-sout-video --sout-audio --audio-track=0 --no-sout-rtp-sap --no-sout-standard-sap "
    "--ttl=1 --sout-keep --sout \"#transcode{acodec=s16l,channels=1}:std{access=file,mux=wav,dst=%s}\" vlc://quit");
const QString AudioExtractParamsFFmpeg = QStringLiteral("-i %s -vn -ac 1 -ar 44100 -acodec pcm_s16le %s");
const QString AudioExtractParamsMPlayer = QStringLiteral("%s -ao pcm:fast:file=%s -vo null -vc null");

TOptions Options;
TNetwork Network;
TOpenSubtitles OpenSubtitles;
TAudioExtract AudioExtract;
TWorkspaceMode WorkspaceMode = TWorkspaceMode::wsmClassic;

TOptions DefaultOptions()
{
    TOptions o;
    o.CheckForUpdates = true;
    o.ShowAtStartup = true;
    o.Language = QStringLiteral("en-US");
    o.TimeFormat = QStringLiteral("hh:mm:ss.zzz");
    o.DurationFormat = QStringLiteral("mm:ss.zzz");
    o.FPS = 23.976f;
    o.NewFPS = 23.976f;
    o.FPSMode = false;
    o.FakeStart = 0;
    o.SearchedText.clear();
    o.ShiftTime = 500;
    o.MaxLineLength = 43;
    o.MaxCharsPerSec = 25.0;
    o.MinDuration = 1000;
    o.MaxDuration = 8000;
    o.SeekValue = 5000;
    o.NewSubtitleMS = 1000;
    o.SubtitlePause = 200;
    o.WorkWithTags = true;
    o.AskToExtractWav = true;
    o.AutoBackup = 5;
    o.ProhibitedChars = QStringLiteral("@,http,www");
    o.RepeatableChars = QStringLiteral("-\u00A1!\u00BF?\";\\/_[]=");
    o.DotsOnSplit = false;
    o.TextColor = 0;
    o.CCORBusy = false;
    o.MaxUndoHistory = 50;
    o.HunspellLang = QStringLiteral("en_US");
    o.WaveformWidth = 393.0f;
    o.DblClickMode = TDoubleClickMode::dmGoSubtitleTime;
    o.DblClickModeVal = 1;
    o.ShiftDblClickMode = TDoubleClickMode::dmGoNBeforeSubtitleTime;
    o.ShiftDblClickModeVal = 1;
    o.ShowSubtitleMode = TShowSubtitleMode::ssOriginal;
    return o;
}

QString VLClocation()
{
#if defined(Q_OS_MACOS)
    const QString path = QStringLiteral("/Applications/VLC.app/Contents/MacOS/VLC");
#else
    const QString path = QStringLiteral("/usr/bin/vlc");
#endif
    // Only an existing regular file counts; a missing path or a folder gives an empty string,
    // which DefaultValues reads as no VLC.
    return QFileInfo(path).isFile() ? path : QString();
}

QString AudioExtractParamsFor(const QString& programFileName)
{
    // fileName() drops the folder and toLower() the case, so "/opt/bin/FFmpeg" matches "ffmpeg". A
    // name with an extension, such as "vlc.exe", matches none and gives an empty template.
    QString name = QFileInfo(programFileName).fileName().toLower();
    if (name == QLatin1String("vlc"))
        return AudioExtractParamsVLC;
    if (name == QLatin1String("ffmpeg"))
        return AudioExtractParamsFFmpeg;
    if (name == QLatin1String("mplayer"))
        return AudioExtractParamsMPlayer;
    return QString();
}

void OSDefaultValues()
{
    Debug(QStringLiteral("Setting OS default values"));
    T890_Info& h = Info890;
    // The whole record, including fields not set below, is zeroed in place through the reference
    // to Info890 before the default texts go in.
    std::memset(&h, 0, sizeof h);
    AnsiStringToAnsiChar(h.TapeNumber, "Tape Number");
    AnsiStringToAnsiChar(h.TranslatedTitle, "Translated title");
    AnsiStringToAnsiChar(h.Translator, "Translator");
    AnsiStringToAnsiChar(h.TranslatedEpisode, "Translated Episode");
    AnsiStringToAnsiChar(h.Comments, "Comments");
    AnsiStringToAnsiChar(h.PrimaryFont, "HLV23N1");
    AnsiStringToAnsiChar(h.OriginalTitle, "Original Title");
    AnsiStringToAnsiChar(h.SecondaryFont, "HLV23N1");
    AnsiStringToAnsiChar(h.StartTimecode, "00:00:00:00");
    AnsiStringToAnsiChar(h.Producer, "Producer");
    AnsiStringToAnsiChar(h.EpisodeTitle, "Episode Title");

    EBUInfo = DefaultEBUInfo();

    XASInfo.Language = "en";
    XASInfo.FontName = "arialbd.ttf";
    XASInfo.FontSize = 60;
    XASInfo.FontColor = 0xFFFFFFFFu;
    XASInfo.X = 10;
    XASInfo.Y = 90;
    XASInfo.W = 80;
    XASInfo.H = 10;
    XASInfo.Alignment = 0;
}

void DefaultValues()
{
    Debug(QStringLiteral("Setting default values"));
    SubtitleInfo.Original = TSubtitleFileInfo{};
    SubtitleInfo.Translation = TSubtitleFileInfo{};
    // FPSMode is carried over because the assignment below replaces every option. Fields that
    // DefaultOptions never sets, such as UpdateURL, NetworkAddress and SecretsInFile, come back
    // empty or false.
    const bool fpsMode = Options.FPSMode;
    Options = DefaultOptions();
    Options.FPSMode = fpsMode;
    Network.User.clear();
    Network.Key.clear();
    Network.Poll = 5;
    // Both ids go back to -1, the same value the record's own initialisers use.
    Network.UserID = -1;
    Network.ProjectID = -1;
    Network.Online = false;
    OpenSubtitles = TOpenSubtitles{};
    // VLC where it has its standard place, else ffmpeg found on the search path, with its template.
    AudioExtract.FileName = VLClocation();
    // Params follows FileName. With no VLC it is empty, and it stays empty if no ffmpeg is found
    // either, leaving audio extraction with neither a program nor a template.
    AudioExtract.Params = AudioExtract.FileName.isEmpty() ? QString() : AudioExtractParamsVLC;
    if (AudioExtract.FileName.isEmpty()) {
        AudioExtract.FileName = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        AudioExtract.Params = AudioExtract.FileName.isEmpty() ? QString() : AudioExtractParamsFFmpeg;
    }
    LastSubtitleIndex = -1;
    VideoStartSubtitleTime = 0;
    OSDefaultValues();
}
