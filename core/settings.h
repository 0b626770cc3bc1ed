#pragma once
// The user settings: plain records that live for the whole run, their built-in defaults and the
// frame-rate list. The settings file and the settings dialog read and write these same records.
#include <QString>
#include <array>
#include <cstdint>

enum class TDoubleClickMode : uint8_t { dmFocusTextBox = 0, dmGoSubtitleTime = 1, dmGoNBeforeSubtitleTime = 2 };
enum class TShowSubtitleMode : uint8_t { ssOriginal = 0, ssTranslation = 1, ssBoth = 2 };
enum class TWorkspaceMode : uint8_t { wsmClassic = 0, wsmAlternative = 1 };

struct TOptions
{
    bool CheckForUpdates = false;
    bool ShowAtStartup = false;
    QString UpdateURL;               // the update document's address; empty: no update check
    QString Language;
    QString TimeFormat;
    QString DurationFormat;
    float FPS = 0.0f;
    float NewFPS = 0.0f;
    bool FPSMode = false;            // not stored; nothing sets it
    uint32_t FakeStart = 0;
    QString SearchedText;
    uint32_t ShiftTime = 0;
    uint32_t MaxLineLength = 0;
    double MaxCharsPerSec = 0.0;
    uint32_t MinDuration = 0;
    uint32_t MaxDuration = 0;
    uint32_t SeekValue = 0;
    uint32_t NewSubtitleMS = 0;
    uint32_t SubtitlePause = 0;
    bool WorkWithTags = false;
    bool AskToExtractWav = false;
    uint8_t AutoBackup = 0;          // minutes; 0 switches backups off
    QString ProhibitedChars;
    QString RepeatableChars;
    bool DotsOnSplit = false;
    uint32_t TextColor = 0;          // not stored: last colour picked for the colour tag
    bool CCORBusy = false;           // not stored: a save through the engine is running
    uint8_t MaxUndoHistory = 0;      // not stored
    QString HunspellLang;            // stored under the key "Hunspell"
    float WaveformWidth = 0.0f;      // stored as attribute "r" of the workspace element
    TDoubleClickMode DblClickMode = TDoubleClickMode::dmFocusTextBox;
    uint8_t DblClickModeVal = 0;
    TDoubleClickMode ShiftDblClickMode = TDoubleClickMode::dmFocusTextBox;
    uint8_t ShiftDblClickModeVal = 0;
    TShowSubtitleMode ShowSubtitleMode = TShowSubtitleMode::ssOriginal;
    QString NetworkAddress;          // the collaboration service's endpoint; empty: not configured
    QString NetworkNamespace;        // its namespace, e.g. "urn:example.org"; empty: not configured
    // The user agreed to keep the logins' secrets in the settings file (Base64, a file only the user can
    // read) where no keyring keeps them.
    bool SecretsInFile = false;
};

// The stored part of the collaboration login plus the connection ids and flag that the defaults reset.
// The client's live objects (its copy of the list, the rows in flight, the service) belong to the
// collaboration client itself.
struct TNetwork
{
    QString User;
    QString Key;                     // a secret: never written anywhere in clear
    uint8_t Poll = 0;                // seconds between polls
    int32_t UserID = -1;
    int32_t ProjectID = -1;
    bool Online = false;
};

struct TOpenSubtitles
{
    QString User;
    QString Pass;                    // a secret: never written anywhere in clear
};

// External programs: audio extraction (program and its argument template with two "%s": the video,
// then the WAVE file) and the frame-analysis program used for scene changes.
struct TAudioExtract
{
    QString FileName;
    QString Params;
    QString SC;
};

inline constexpr std::array<float, 8> FPSList{15.0f, 20.0f, 23.976f, 23.978f, 24.0f, 25.0f, 29.997f, 30.0f};

// Argument templates offered for the three known extraction programs.
extern const QString AudioExtractParamsVLC;
extern const QString AudioExtractParamsFFmpeg;
extern const QString AudioExtractParamsMPlayer;

extern TOptions Options;
extern TNetwork Network;
extern TOpenSubtitles OpenSubtitles;
extern TAudioExtract AudioExtract;
extern TWorkspaceMode WorkspaceMode;

// The options alone at their built-in values (no logging, no other record touched).
TOptions DefaultOptions();

// The standard location of the VLC program when it exists there, else empty.
QString VLClocation();

// The argument template for a program chosen by its file name (vlc, ffmpeg, mplayer; any folder,
// case ignored), or empty for an unknown program.
QString AudioExtractParamsFor(const QString& programFileName);

// Sets every settings record and the document state to their built-in defaults; run once while the
// main window is created, before the settings file is read.
void DefaultValues();
// The three file-level header records of the engine's output formats (engineio.h) at their defaults.
void OSDefaultValues();
