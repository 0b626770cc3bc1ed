/*
 * Tests the XML settings file through SaveSettings, LoadSettings and SettingsFileBytes, with
 * secrets sent to a keyring rather than the file. Before each test the fixture installs a
 * TFakeKeyring built from the Stored map, resets the global records and fixes the workspace mode;
 * after each test it removes the fake. Through Secrets, a test can seed or inspect keyring entries
 * and make the keyring fail. The cases cover a byte-exact golden file, per-value parsing rules,
 * workspace attributes and colours, and malformed files set aside as .bad. They also cover secrets
 * moved out of older files, a failed write, and service addresses written only when set.
 */
#include <gtest/gtest.h>

#include "app/secrets.h"
#include "app/settingsfile.h"
#include "services/opensubtitlesapi.h"
#include "services/translateapi.h"
#include "core/settings.h"
#include "common/testenv.h"
#include "fakekeyring.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <map>

namespace {

class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The raw pointer is taken before ownership moves into SetSecretStore, so tests can still
        // reach the fake's Stored map and Broken flag afterwards.
        auto fake = std::make_unique<TFakeKeyring>(Stored);
        Secrets = fake.get();
        SetSecretStore(std::move(fake));
        DefaultValues();
        // The mode is fixed to classic so that a loaded alternative mode shows up as a change.
        WorkspaceMode = TWorkspaceMode::wsmClassic;
    }
    // Passing nullptr removes this fixture's fake so no later test uses it.
    void TearDown() override { SetSecretStore(nullptr); }

    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("CUDR.xml"))
    {
        // f closes when it leaves scope, so the bytes are on disk before the path is returned.
        const QString path = Dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // A file holding only these keys under "CUDR.Settings".
    static QByteArray SettingsOnly(const QByteArray& keys)
    {
        // The bytes open with a UTF-8 byte order mark and the XML declaration, the same header a
        // saved file starts with.
        return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CUDR.Settings>\n" + keys + "</CUDR.Settings>\n";
    }

    QTemporaryDir Dir;
    std::map<QString, QString> Stored;
    TFakeKeyring* Secrets = nullptr;
};

// Every value off its default, texts with every character that needs escaping.
void SetEverythingOffDefault(TWorkspaceLayout& l)
{
    Options.CheckForUpdates = false;
    Options.ShowAtStartup = false;
    Options.Language = "es-ES";
    Options.TimeFormat = "hh:mm:ss,zzz";
    Options.DurationFormat = "ss.zzz";
    Options.FPS = 25.0f;
    Options.NewFPS = 29.997f;
    Options.FakeStart = 3600000;
    // The literal &amp; must load back as those five characters, not as a single &. This shows
    // that entities are escaped exactly once on save and decoded exactly once on load.
    Options.SearchedText = QString::fromUtf8("\"quoted\" \\back\\ 'apos' <lt> >gt< &amp; ñ");
    Options.ShiftTime = 250;
    Options.MaxLineLength = 37;
    Options.MaxCharsPerSec = 17.5;
    Options.MinDuration = 800;
    Options.MaxDuration = 7000;
    Options.SeekValue = 2000;
    Options.NewSubtitleMS = 1500;
    Options.SubtitlePause = 120;
    Options.WorkWithTags = false;
    Options.AskToExtractWav = false;
    Options.AutoBackup = 12;
    Options.ProhibitedChars = "<,>,&";
    Options.RepeatableChars = "!?'\"";
    Options.DotsOnSplit = true;
    Options.HunspellLang = "es_ES";
    Options.DblClickMode = TDoubleClickMode::dmFocusTextBox;
    Options.DblClickModeVal = 3;
    Options.ShiftDblClickMode = TDoubleClickMode::dmGoSubtitleTime;
    Options.ShiftDblClickModeVal = 4;
    Options.ShowSubtitleMode = TShowSubtitleMode::ssBoth;
    // The & characters in the URL and the Params template must also be escaped in the file and
    // come back unchanged.
    Options.UpdateURL = "http://127.0.0.1:8/update.xml?a=1&b=2";
    Options.WaveformWidth = 512.75f;
    WorkspaceMode = TWorkspaceMode::wsmAlternative;
    AudioExtract.FileName = "/usr/bin/ffmpeg";
    AudioExtract.Params = "-i \"%s\" -vn <x> & %s";
    AudioExtract.SC = "/usr/bin/ffprobe";
    Network.User = "o'neil";
    Network.Key = "k3y&secret";
    Network.Poll = 9;
    OpenSubtitles.User = "subber";
    OpenSubtitles.Pass = "p<a>ss";
    l.Colors = {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu, 0xFFDDEEFFu, 0x80000000u};
    l.MainX = 40, l.MainY = 30, l.MainW = 1000, l.MainH = 700, l.Simple = false;
    l.Editor = {0, 500, 1000, 170.5f};
    l.Translator = true;
    l.Subtitles = {0, 200, 1000, 300};
    // Seven flags, matching the std::array<bool, 7> compared in WorkspaceValuesAndColours.
    l.Columns = {false, false, true, false, true, true, true};
    l.Visual = {0, 0, 1000, 198};
    l.Video = {0, 0, 480, 198};
    l.VideoVisible = true, l.AutoScroll = true;
    l.Waveform = {482, 0, 518, 198};
    l.WaveformVisible = true;
}

TEST_F(SettingsFile, GoldenFileRoundTripsByteForByte)
{
    TWorkspaceLayout l;
    SetEverythingOffDefault(l);
    const QByteArray golden = Read(TestDataPath("app/settings/full.xml"));
    ASSERT_FALSE(golden.isEmpty());
    // Comparing as std::string makes a failure print both texts in full.
    EXPECT_EQ(SettingsFileBytes(l).toStdString(), golden.toStdString());

    // Resetting to defaults before loading means every off-default value afterwards came from the
    // file or the keyring.
    DefaultValues();
    WorkspaceMode = TWorkspaceMode::wsmClassic;
    // Secrets are read from the keyring, not the file, so the keyring is seeded with the values
    // the golden file was built from.
    Secrets->Stored[SecretNetworkKey] = "k3y&secret";
    Secrets->Stored[SecretOpenSubtitlesPass] = "p<a>ss";
    TWorkspaceLayout loaded;
    const TSettingsLoadResult r = LoadSettings(TestDataPath("app/settings/full.xml"), loaded);
    ASSERT_EQ(r.Status, TSettingsLoad::Loaded);
    EXPECT_TRUE(r.Ignored.isEmpty()) << r.Ignored.join('\n').toStdString();
    EXPECT_EQ(Options.SearchedText, QString::fromUtf8("\"quoted\" \\back\\ 'apos' <lt> >gt< &amp; ñ"));
    EXPECT_EQ(Network.Key, "k3y&secret");
    EXPECT_EQ(OpenSubtitles.Pass, "p<a>ss");
    EXPECT_EQ(WorkspaceMode, TWorkspaceMode::wsmAlternative);
    EXPECT_TRUE(loaded.HasMain && loaded.HasColors && loaded.HasWaveform);

    const QString out = Dir.filePath("CUDR.xml");
    // Saving what was loaded must reproduce the golden bytes. This shows loading keeps every value
    // the writer emits.
    ASSERT_TRUE(SaveSettings(out, loaded));
    EXPECT_EQ(Read(out).toStdString(), golden.toStdString());
    // All group and other permission bits must be clear, while the owner can still write.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(out) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(out) & QFileDevice::WriteOwner);
}

TEST_F(SettingsFile, DefaultsSaveAndLoadBack)
{
    const QString path = Dir.filePath("CUDR.xml");
    // Even an empty layout produces a CUDR.Workspace element, as the section-order check below
    // needs.
    ASSERT_TRUE(SaveSettings(path, {}));
    const QByteArray bytes = Read(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CUDR.Settings>\n  <CheckForUpdates>1</CheckForUpdates>\n"));
    // Lines end in \n alone, with no carriage returns.
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_TRUE(bytes.contains("<MaxDuration>8000</MaxDuration>"));
    EXPECT_TRUE(bytes.contains("<FPS>23.976</FPS>"));
    const qsizetype s = bytes.indexOf("<CUDR.Settings>"), a = bytes.indexOf("<CUDR.Audio>"), n = bytes.indexOf("<CUDR.Network>"),
                    o = bytes.indexOf("<CUDR.OpenSubtitles>"), w = bytes.indexOf("<CUDR.Workspace");
    // Sections come in a fixed order: settings, audio, network, OpenSubtitles, workspace.
    EXPECT_TRUE(s < a && a < n && n < o && o < w);
    // Two values are spoiled before loading, so the checks show the file restored them rather than
    // leftover state.
    Options.MaxDuration = 1;
    Options.RepeatableChars.clear();
    TWorkspaceLayout l;
    EXPECT_EQ(LoadSettings(path, l).Status, TSettingsLoad::Loaded);
    EXPECT_EQ(Options.MaxDuration, 8000u);
    EXPECT_EQ(Options.RepeatableChars, DefaultOptions().RepeatableChars);
}

struct TValueCase
{
    const char* Xml;
    // Runs after the load and checks the global records.
    std::function<bool()> Holds;
    bool Ignored; // the value could not be read and is named in the result
};

TEST_F(SettingsFile, ValueTable)
{
    const TValueCase cases[] = {
        // Booleans: 0/1, any other number, true/false in any case; anything else keeps the default.
        {"<CheckForUpdates>0</CheckForUpdates>", [] { return !Options.CheckForUpdates; }, false},
        {"<DotsOnSplit>7</DotsOnSplit>", [] { return Options.DotsOnSplit; }, false},
        {"<DotsOnSplit>TRUE</DotsOnSplit>", [] { return Options.DotsOnSplit; }, false},
        {"<WorkWithTags>False</WorkWithTags>", [] { return !Options.WorkWithTags; }, false},
        {"<WorkWithTags>yes</WorkWithTags>", [] { return Options.WorkWithTags; }, true},
        {"<DotsOnSplit>maybe</DotsOnSplit>", [] { return !Options.DotsOnSplit; }, true},
        // 8-bit fields keep the low 8 bits; integers are strict decimals.
        {"<AutoBackup>300</AutoBackup>", [] { return Options.AutoBackup == 44; }, false},
        {"<DblClickModeVal>257</DblClickModeVal>", [] { return Options.DblClickModeVal == 1; }, false},
        {"<MaxLineLength>0x20</MaxLineLength>", [] { return Options.MaxLineLength == 43; }, true},
        {"<ShiftTime></ShiftTime>", [] { return Options.ShiftTime == 500; }, true},
        {"<ShowSubtitleMode>2</ShowSubtitleMode>", [] { return Options.ShowSubtitleMode == TShowSubtitleMode::ssBoth; }, false},
        // Floats: "." or ","; unreadable or not positive keeps the default, never 0.
        {"<FPS>25</FPS>", [] { return Options.FPS == 25.0f; }, false},
        {"<FPS>29,997</FPS>", [] { return Options.FPS == 29.997f; }, false},
        {"<FPS>abc</FPS>", [] { return Options.FPS == 23.976f; }, true},
        {"<FPS>0</FPS>", [] { return Options.FPS == 23.976f; }, true},
        {"<NewFPS>-25</NewFPS>", [] { return Options.NewFPS == 23.976f; }, true},
        {"<MaxCharsPerSec>12.5</MaxCharsPerSec>", [] { return Options.MaxCharsPerSec == 12.5; }, false},
        // Texts and their entities; the last of a repeated key wins; unknown keys are skipped.
        {"<SearchedText>a &amp; &lt;b&gt; &quot;c&quot; &apos;d&apos;</SearchedText>",
         [] { return Options.SearchedText == "a & <b> \"c\" 'd'"; }, false},
        {"<Language>fr-FR</Language><Language>de-DE</Language>", [] { return Options.Language == "de-DE"; }, false},
        {"<Colour>1</Colour>", [] { return Options.Language == "en-US"; }, true},
    };
    // Each case starts from defaults, so Holds can compare against default values such as 500 for
    // ShiftTime, 43 for MaxLineLength and 23.976 for FPS.
    for (const TValueCase& c : cases) {
        DefaultValues();
        TWorkspaceLayout l;
        const TSettingsLoadResult r = LoadSettings(Write(SettingsOnly(c.Xml)), l);
        EXPECT_EQ(r.Status, TSettingsLoad::Loaded) << c.Xml;
        EXPECT_TRUE(c.Holds()) << c.Xml;
        // Ignored is non-empty exactly when a value was rejected. For example, 300 for AutoBackup
        // is accepted as 300 - 256 = 44, while 0x20 is rejected and MaxLineLength keeps 43.
        EXPECT_EQ(!r.Ignored.isEmpty(), c.Ignored) << c.Xml;
        // A file with only settings keys leaves HasWorkspace false.
        EXPECT_FALSE(l.HasWorkspace) << c.Xml;
    }
}

TEST_F(SettingsFile, FloatsAreWrittenWithAPoint)
{
    Options.FPS = 29.997f;
    Options.MaxCharsPerSec = 12.5;
    // SettingsFileBytes builds the text in memory. Floats are written with a point even though
    // loading also accepts a comma, as with 29,997 above.
    const QByteArray bytes = SettingsFileBytes({});
    EXPECT_TRUE(bytes.contains("<FPS>29.997</FPS>"));
    EXPECT_TRUE(bytes.contains("<MaxCharsPerSec>12.5</MaxCharsPerSec>"));
}

TEST_F(SettingsFile, WorkspaceValuesAndColours)
{
    const QByteArray file = "<CUDR.Workspace style=\"x\" r=\"\">\n"
                            "  <Colors id1=\"4294901760\" id2=\"16711680\" id3=\"oops\"/>\n"
                            "  <Main x=\"-50\" y=\"10\" w=\"800\" h=\"600\" simple=\"0\"/>\n"
                            "  <Subtitles x=\"0\" y=\"0\" w=\"9\" h=\"8\" style=\"1\"/>\n"
                            "  <Extra/>\n"
                            "</CUDR.Workspace>\n";
    TWorkspaceLayout l;
    // A colour that cannot be parsed keeps the value already in the layout, so 7 is seeded to show
    // it survives the bad id3.
    l.Colors[2] = 7;
    // 4294901760 and 16711680 are the decimal forms of 0xFFFF0000 and 0x00FF0000, the colours
    // expected below.
    const TSettingsLoadResult r = LoadSettings(Write(file), l);
    ASSERT_EQ(r.Status, TSettingsLoad::Loaded);
    // Neither Workspace attribute gives a usable value: WaveformWidth stays 100 and the mode stays
    // classic. Neither attribute is counted in Ignored either.
    EXPECT_EQ(Options.WaveformWidth, 100.0f);
    EXPECT_EQ(WorkspaceMode, TWorkspaceMode::wsmClassic);
    EXPECT_EQ(l.Colors[0], 0xFFFF0000u);
    EXPECT_EQ(l.Colors[1], 0x00FF0000u);
    EXPECT_EQ(l.Colors[2], 7u);
    EXPECT_EQ(l.MainX, -50);
    EXPECT_FALSE(l.Simple);
    EXPECT_EQ(l.Subtitles.W, 9.0f);
    // number ... duration default on, style and actor off unless given.
    EXPECT_EQ(l.Columns, (std::array<bool, 7>{true, true, true, true, true, true, false}));
    // Elements missing from the file leave their Has flag false.
    EXPECT_FALSE(l.HasEditor);
    EXPECT_EQ(r.Ignored.size(), 2); // id3 and <Extra>
}

TEST_F(SettingsFile, BadFilesAreSetAsideAndChangeNothing)
{
    QByteArray big(5 * 1024 * 1024, 'x');
    const std::pair<const char*, QByteArray> files[] = {
        {"empty", QByteArray()},
        {"truncated", SettingsOnly("<FPS>25</FPS>").left(60)},
        {"binary", QByteArray("\x00\x01\x02\xFF\xFE garbage", 13)},
        {"huge", big},
        {"not xml", "FPS=25\n"},
    };
    for (const auto& [what, bytes] : files) {
        DefaultValues();
        const QString path = Write(bytes);
        // Any earlier .bad copy is removed, so each case shows LoadSettings wrote its own.
        QFile::remove(path + ".bad");
        TWorkspaceLayout l;
        const TSettingsLoadResult r = LoadSettings(path, l);
        EXPECT_EQ(r.Status, TSettingsLoad::Malformed) << what;
        EXPECT_FALSE(r.Ignored.isEmpty()) << what;
        // A failed load changes no record: FPS keeps its default, and Ignored still gives a
        // reason.
        EXPECT_EQ(Options.FPS, 23.976f) << what;
        // The .bad file holds the exact original bytes, so the user's file can be recovered by
        // hand.
        EXPECT_EQ(Read(path + ".bad"), bytes) << what;
    }
    TWorkspaceLayout l;
    // A missing file is reported as NoFile, a status separate from Malformed.
    EXPECT_EQ(LoadSettings(Dir.filePath("missing.xml"), l).Status, TSettingsLoad::NoFile);
}

TEST_F(SettingsFile, SecretsLiveInTheKeyring)
{
    // An older file holds the secrets Base64-encoded: they move into the keyring, the next save blanks them.
    const QByteArray older = "<CUDR.Network>\n  <Login User=\"u\" Key=\"czNjcjN0\" Poll=\"7\"/>\n</CUDR.Network>\n"
                             "<CUDR.OpenSubtitles>\n  <Login User=\"o\" Pass=\"cGFzcw==\"/>\n</CUDR.OpenSubtitles>\n";
    TWorkspaceLayout l;
    // Loading decodes the Base64 fields into the records and copies them into the keyring in the
    // same step.
    ASSERT_EQ(LoadSettings(Write(older), l).Status, TSettingsLoad::Loaded);
    EXPECT_EQ(Network.Key, "s3cr3t");
    EXPECT_EQ(Network.Poll, 7);
    EXPECT_EQ(OpenSubtitles.Pass, "pass");
    EXPECT_EQ(Secrets->Stored[SecretNetworkKey], "s3cr3t");
    EXPECT_EQ(Secrets->Stored[SecretOpenSubtitlesPass], "pass");

    const QString path = Dir.filePath("saved.xml");
    ASSERT_TRUE(SaveSettings(path, l));
    const QByteArray saved = Read(path);
    // The saved Login elements keep the user and the poll interval, but their secret attributes
    // are empty.
    EXPECT_TRUE(saved.contains("<Login User=\"u\" Key=\"\" Poll=\"7\"/>"));
    EXPECT_TRUE(saved.contains("<Login User=\"o\" Pass=\"\"/>"));
    EXPECT_FALSE(saved.contains("czNjcjN0"));

    DefaultValues();
    ASSERT_EQ(LoadSettings(path, l).Status, TSettingsLoad::Loaded);
    // The file's fields are now blank, so these values come from the keyring alone.
    EXPECT_EQ(Network.Key, "s3cr3t");
    EXPECT_EQ(OpenSubtitles.Pass, "pass");

    // No keyring: what the older file held lasts for the session, is named as not kept, and leaves
    // the file at the next save; a secret changed meanwhile never reaches the file either.
    Secrets->Stored.clear();
    Secrets->Broken = true;
    DefaultValues();
    const TSettingsLoadResult older2 = LoadSettings(Write(older), l);
    ASSERT_EQ(older2.Status, TSettingsLoad::Loaded);
    EXPECT_EQ(Network.Key, "s3cr3t");
    EXPECT_EQ(OpenSubtitles.Pass, "pass");
    // SecretsNotKept names each secret the keyring could not store, network key first, then the
    // OpenSubtitles password.
    EXPECT_EQ(older2.SecretsNotKept, QStringList({SecretNetworkKey, SecretOpenSubtitlesPass}));
    // A value changed after loading, with the keyring still failing, must also stay out of the
    // file.
    OpenSubtitles.Pass = "new one";
    ASSERT_TRUE(SaveSettings(path, l));
    EXPECT_TRUE(Read(path).contains("<Login User=\"u\" Key=\"\" Poll=\"7\"/>"));
    EXPECT_TRUE(Read(path).contains("<Login User=\"o\" Pass=\"\"/>"));
    EXPECT_FALSE(Read(path).contains("czNjcjN0"));
    DefaultValues();
    const TSettingsLoadResult next = LoadSettings(path, l);
    // The next load finds blank fields and an empty keyring, so both secrets come back empty and
    // nothing is reported as not kept.
    EXPECT_TRUE(next.SecretsNotKept.isEmpty());
    EXPECT_EQ(Network.Key, "");
    EXPECT_EQ(OpenSubtitles.Pass, "");
}

TEST_F(SettingsFile, FailedWriteIsReported)
{
    // A folder that cannot exist (its parent is a file) fails even for a privileged user.
    const QString blocker = Write("not a folder", "blocker");
    QString error;
    EXPECT_FALSE(SaveSettings(blocker + "/CUDR.xml", {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed save leaves the existing file's bytes untouched.
    EXPECT_EQ(Read(blocker), "not a folder");
}

}  // namespace

TEST_F(SettingsFile, ServiceAddressesAreKeptOnlyWhenSet)
{
    const QString path = Dir.filePath("CUDR.xml");
    // With no addresses set, neither a Server nor a Translator element is written.
    ASSERT_TRUE(SaveSettings(path, {}));
    EXPECT_FALSE(Read(path).contains("Server"));
    EXPECT_FALSE(Read(path).contains("Translator"));

    // DatabaseSettings and TranslatorSettings give access to shared records that are assigned in
    // place, so they are reset at the end for later tests.
    DatabaseSettings().Address = "http://127.0.0.1:8080";
    TranslatorSettings().Address = "http://127.0.0.1:9090";
    TranslatorSettings().AppId = "MY&KEY";
    ASSERT_TRUE(SaveSettings(path, {}));
    // The Translator element keeps its address, but AppId is written empty even though its value
    // holds an & that would need escaping.
    EXPECT_TRUE(Read(path).contains("<Server Address=\"http://127.0.0.1:8080\"/>"));
    // The application key is a secret: in the keyring, not in the file.
    EXPECT_TRUE(Read(path).contains("<Translator Address=\"http://127.0.0.1:9090\" AppId=\"\"/>"));
    EXPECT_EQ(Secrets->Stored[SecretTranslatorAppId], "MY&KEY");

    // The records are cleared before loading, so the values below come from the file and the
    // keyring.
    DatabaseSettings() = TDatabaseSettings();
    TranslatorSettings() = TTranslatorSettings();
    TWorkspaceLayout l;
    const TSettingsLoadResult r = LoadSettings(path, l);
    EXPECT_TRUE(r.Ignored.isEmpty()) << r.Ignored.join('\n').toStdString();
    EXPECT_EQ(DatabaseSettings().Address, "http://127.0.0.1:8080");
    EXPECT_EQ(TranslatorSettings().Address, "http://127.0.0.1:9090");
    EXPECT_EQ(TranslatorSettings().AppId, "MY&KEY");

    // An older file held it in clear: it moves into the keyring, and the next save leaves it out.
    Secrets->Stored.clear();
    TranslatorSettings() = TTranslatorSettings();
    // The older file holds the AppId escaped as &amp;, which loads as a plain &.
    const QString older = Write(SettingsOnly("<Translator Address=\"http://127.0.0.1:9090\" AppId=\"OLD&amp;KEY\"/>\n"));
    EXPECT_TRUE(LoadSettings(older, l).SecretsNotKept.isEmpty());
    EXPECT_EQ(TranslatorSettings().AppId, "OLD&KEY");
    EXPECT_EQ(Secrets->Stored[SecretTranslatorAppId], "OLD&KEY");
    ASSERT_TRUE(SaveSettings(older, {}));
    // After the save, neither the old value nor any part of it remains in the file.
    EXPECT_FALSE(Read(older).contains("OLD"));
    // The shared records are reset so later tests start from their defaults.
    DatabaseSettings() = TDatabaseSettings();
    TranslatorSettings() = TTranslatorSettings();
}
