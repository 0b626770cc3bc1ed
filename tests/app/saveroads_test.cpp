#include <gtest/gtest.h>

#include "app/autobackup.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/saveroads.h"
#include "common/testenv.h"
#include "controls/listfill.h"
#include "controls/recentfiles.h"
#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "core/enginebusy.h"
#include "core/engineio.h"
#include "core/settings.h"
#include "util/folders.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

namespace {

constexpr int32_t fmtITT = 4, fmt890 = 9, fmtEBU = 17, fmtSubRip = 25, fmtASS = 27, fmtTTML = 33;

QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The document, the engine, the format and encoding boxes and the recent files, with message boxes
// and save dialogs answered by the test.
class SaveRoads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeDocument(BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        ASSERT_TRUE(Engine->Initialized());
        Engine->SetWorkWithTags(true);
        DefaultValues();
        SubtitleInfo = {};
        MRU = new TQVMRU(nullptr);
        FillComboWithFormats(&format, Engine->FormatsCount(), [](int index) {
            QString description, extensions;
            return Engine->GetFormatInfo(index, description, extensions) ? description : QString();
        });
        FillComboWithEncodings(&encoding);
        SelectFormatIndex(&format, fmtSubRip);
        SelectCodePage(&encoding, 65001);
        SetMessageHook([this](TMessageKind kind, const QString& text) {
            Messages << text;
            return kind == TMessageKind::YesNoCancel ? Answer : TMessageAnswer::Ok;
        });
        SetSaveDialogHook([this](const TSaveDialogRequest& request) -> std::optional<TSaveDialogChoice> {
            Requests << request;
            if (Choices.isEmpty())
                return std::nullopt;
            const auto [name, formatIndex] = Choices.takeFirst();
            return TSaveDialogChoice{name, static_cast<int>(request.FormatIndexes.indexOf(formatIndex))};
        });
        roads = std::make_unique<TSaveRoads>(nullptr, &format, &encoding,
            TSaveWindowParts{[] { return Subtitles->Count(); }, [] { return 0; }, {}, {}});
        for (int i = 0; i < 2; ++i) {
            TSubtitleItem item;
            item.InitialTime = 1000 + 2000 * i;
            item.FinalTime = 2500 + 2000 * i;
            item.Text = QStringLiteral("Line %1|second").arg(i + 1);
            item.Translation = QStringLiteral("Linea %1").arg(i + 1);
            item.R = {10 + i, 20 + i, 300, 400};
            item.Align = 2;
            Subtitles->Add(item);
        }
        SubtitleInfo.Original.Changed = true;
    }
    void TearDown() override
    {
        SetSaveDialogHook({});
        SetMessageHook({});
        roads.reset();
        delete MRU;
        MRU = nullptr;
        FinalizeDocument();
        Options.CCORBusy = false;
    }

    // Loads a written file back through the engine, format detected.
    TQVSubtitles Reload(const QString& name, int32_t* detected = nullptr)
    {
        TQVSubtitles list;
        if (Engine->LoadSubtitle(name, 25, 0, -1)) {
            if (detected)
                *detected = Engine->CurrentFormatIndex();
            ReadEngineSubtitles(list);
        }
        Engine->CloseSubtitle();
        return list;
    }

    QTemporaryDir dir;
    QComboBox format;
    QComboBox encoding;
    std::unique_ptr<TSaveRoads> roads;
    QStringList Messages;
    TMessageAnswer Answer = TMessageAnswer::Yes;
    QList<TSaveDialogRequest> Requests;
    QList<std::pair<QString, int32_t>> Choices;
};

TEST_F(SaveRoads, SaveAsInAnotherFormatIsWhatTheNextSaveWrites)
{
    Choices << std::make_pair(dir.filePath("movie.txt"), fmtSubRip);
    ASSERT_TRUE(roads->actSubtitleSaveAsExecute());
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests[0].Title, "Save subtitle");
    EXPECT_EQ(Requests[0].FormatIndexes[Requests[0].FilterIndex], fmtSubRip); // the format box's format
    const QString srt = dir.filePath("movie.srt");
    EXPECT_EQ(SubtitleInfo.Original.FileName, srt);
    EXPECT_EQ(SubtitleInfo.Original.Format, fmtSubRip);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_FALSE(QFile::exists(dir.filePath("movie.txt")));
    int32_t detected = 0;
    TQVSubtitles back = Reload(srt, &detected);
    EXPECT_EQ(detected, fmtSubRip);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back[0].Text, "Line 1|second");

    Choices << std::make_pair(srt, fmtASS);
    ASSERT_TRUE(roads->actSubtitleSaveAsExecute());
    const QString ass = dir.filePath("movie.ass");
    EXPECT_EQ(SubtitleInfo.Original.FileName, ass);
    EXPECT_EQ(SubtitleInfo.Original.Format, fmtASS);
    EXPECT_EQ(SelectedFormatIndex(&format), fmtASS);

    (*Subtitles)[1].Text = QStringLiteral("Edited");
    SubtitlesChanged();
    const QByteArray srtBefore = ReadAll(srt);
    ASSERT_TRUE(roads->actSubtitleSaveExecute());
    EXPECT_EQ(Requests.size(), 2); // no dialog for the plain save
    EXPECT_EQ(ReadAll(srt), srtBefore);
    back = Reload(ass, &detected);
    EXPECT_EQ(detected, fmtASS);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back[1].Text, "Edited");
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(MRU->Items(), (QStringList{ass, srt}));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(SaveRoads, TranslationSavesItsOwnColumnFileAndFlag)
{
    SubtitleInfo.Translation.Changed = true;
    SubtitleInfo.Translation.Format = fmtASS; // the translation's own format is the preset
    Choices << std::make_pair(dir.filePath("movie.es"), fmtSubRip);
    ASSERT_TRUE(roads->actSubtitleSaveTranslationExecute()); // no name yet: save as
    EXPECT_EQ(Requests[0].FormatIndexes[Requests[0].FilterIndex], fmtASS);
    const QString name = dir.filePath("movie.srt");
    EXPECT_EQ(SubtitleInfo.Translation.FileName, name);
    EXPECT_EQ(SubtitleInfo.Translation.Format, fmtSubRip);
    EXPECT_FALSE(SubtitleInfo.Translation.Changed);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_TRUE(SubtitleInfo.Original.FileName.isEmpty());
    EXPECT_EQ(SelectedFormatIndex(&format), fmtSubRip);
    EXPECT_EQ(Reload(name)[1].Text, "Linea 2");
}

TEST_F(SaveRoads, OverwriteQuestionNamesTheFileThatWouldBeReplaced)
{
    const QString existing = dir.filePath("clip.srt");
    WriteAll(existing, "old");
    WriteAll(dir.filePath("clip.txt"), "notes");

    // The dialog was given clip.txt; the file at stake is clip.srt.
    Answer = TMessageAnswer::No;
    Choices << std::make_pair(dir.filePath("clip.txt"), fmtSubRip);
    EXPECT_FALSE(roads->actSubtitleSaveAsExecute());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(existing + " already exists.")) << Messages[0].toStdString();
    EXPECT_EQ(ReadAll(existing), "old");
    EXPECT_TRUE(SubtitleInfo.Original.FileName.isEmpty());

    Answer = TMessageAnswer::Yes;
    Choices << std::make_pair(dir.filePath("clip.txt"), fmtSubRip);
    EXPECT_TRUE(roads->actSubtitleSaveAsExecute());
    EXPECT_EQ(Reload(existing).Count(), 2);
    EXPECT_EQ(ReadAll(dir.filePath("clip.txt")), "notes");

    // A name whose final file does not exist asks nothing.
    Messages.clear();
    Choices << std::make_pair(dir.filePath("clip.txt"), fmtASS);
    EXPECT_TRUE(roads->actSubtitleSaveAsExecute());
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("clip.ass")));
}

TEST_F(SaveRoads, ReadOnlyFileIsNeitherReplacedNorMadeWritable)
{
    const QString name = dir.filePath("locked.srt");
    WriteAll(name, "old");
    ASSERT_TRUE(QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    SubtitleInfo.Original.FileName = name;
    SubtitleInfo.Original.Format = fmtSubRip;

    EXPECT_FALSE(roads->actSubtitleSaveExecute());
    EXPECT_EQ(Messages, QStringList{"Unable to save: " + name});
    EXPECT_EQ(ReadAll(name), "old");
    EXPECT_FALSE(QFile::permissions(name) & QFile::WriteOwner);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_FALSE(Options.CCORBusy);
}

TEST_F(SaveRoads, SaveIntoReadOnlyFolderFailsAndKeepsTheOldFile)
{
    const QString folder = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString name = folder + "/old.srt";
    WriteAll(name, "old contents");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    bool immutable = false;
    if (QFileInfo(folder).isWritable() || QFile(folder + "/probe").open(QIODevice::WriteOnly)) {
        // Permission bits do not bind the superuser: make the folder immutable instead.
        QFile::remove(folder + "/probe");
        immutable = QProcess::execute("chattr", {"+i", folder}) == 0;
        QFile probe(folder + "/probe");
        if (!immutable || probe.open(QIODevice::WriteOnly)) {
            QFile::remove(folder + "/probe");
            GTEST_SKIP() << "no way to make a folder read-only here";
        }
    }
    SubtitleInfo.Original.FileName = name;
    SubtitleInfo.Original.Format = fmtSubRip;
    const bool saved = roads->actSubtitleSaveExecute();
    if (immutable)
        QProcess::execute("chattr", {"-i", folder});
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(saved);
    EXPECT_EQ(Messages, QStringList{"Unable to save: " + name});
    EXPECT_EQ(ReadAll(name), "old contents");
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(MRU->Items(), QStringList{name}); // the engine was asked
    EXPECT_FALSE(Options.CCORBusy);
}

TEST_F(SaveRoads, NothingIsWrittenOrShownWithoutNameRowsOrAFreeEngine)
{
    const QString name = dir.filePath("x.srt");
    {
        // A save the user asked for while the engine is taken says why it was not made; a backup waits.
        const TEngineBusy save;
        EXPECT_FALSE(roads->SaveSubtitleFile(name, 0, fmtSubRip, -1, true).Written);
        EXPECT_TRUE(Messages.isEmpty());
        EXPECT_FALSE(roads->SaveSubtitleFile(name, 0, fmtSubRip, -1, false).Written);
        EXPECT_TRUE(Options.CCORBusy); // still the other holder's
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains("not saved") && Messages[0].contains("x.srt")) << Messages[0].toStdString();
        Messages.clear();
    }
    EXPECT_FALSE(Options.CCORBusy);
    EXPECT_FALSE(roads->SaveSubtitleFile(QString(), 0, fmtSubRip, -1, false).Written);
    Subtitles->Clear();
    EXPECT_FALSE(roads->SaveSubtitleFile(name, 0, fmtSubRip, -1, false).Written);
    EXPECT_FALSE(roads->actSubtitleSaveAsExecute());
    EXPECT_TRUE(Requests.isEmpty());
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_TRUE(MRU->Items().isEmpty());
}

TEST_F(SaveRoads, FormatsWithRecordsCarryPositionsAndHeaders)
{
    XASInfo.Language = "xq";
    EBUInfo.CountryOrigin = "ZZQ";
    std::memset(Info890.TapeNumber, 0, sizeof Info890.TapeNumber);
    std::memcpy(Info890.TapeNumber, "TAPE-4242", 9);
    struct TCase {
        int32_t Format;
        const char* Extension;
        QByteArray InFile; // the header's trace in the written bytes
        TSubtitleRect Position; // of row 1 read back
    } const cases[] = {
        {fmtITT, ".itt", "xq", {}},
        {fmt890, ".890", "TAPE-4242", {}},
        {fmtEBU, ".stl", "ZZQ", {0, 21, 0, 0}},
        {fmtASS, ".ass", "\\pos(11,21)", {11, 21, 0, 0}},
        {fmtTTML, ".ttml", "", {11, 21, 300, 400}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Format);
        const TSaveResult result = roads->SaveSubtitleFile(dir.filePath(QStringLiteral("out") + c.Extension), 0, c.Format, -1, false);
        EXPECT_TRUE(result.Written);
        EXPECT_EQ(result.FileName, dir.filePath(QStringLiteral("out") + c.Extension));
        const QByteArray bytes = ReadAll(result.FileName);
        if (!c.InFile.isEmpty()) {
            EXPECT_TRUE(bytes.contains(c.InFile));
        }
        if (c.Position == TSubtitleRect{})
            continue;
        const TQVSubtitles back = Reload(result.FileName);
        ASSERT_EQ(back.Count(), 2);
        EXPECT_EQ(back[1].R, c.Position);
        if (c.Format == fmtEBU) {
            EXPECT_EQ(back[1].Align, 2);
        }
    }
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(SaveRoads, ProjectSaveAsSavesTheUntitledTextFirstAndStopsWhenThatIsCancelled)
{
    SubtitleInfo.Translation.FileName = dir.filePath("movie.es.srt");
    EXPECT_FALSE(roads->actSubtitleSaveProjectExecute()); // cancelled text save: no project dialog
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests[0].Title, "Save subtitle");
    EXPECT_TRUE(Messages.isEmpty());

    Requests.clear();
    Choices << std::make_pair(dir.filePath("movie.en.srt"), fmtSubRip) << std::make_pair(dir.filePath("movie.stp"), 0);
    EXPECT_TRUE(roads->actSubtitleSaveProjectAsExecute());
    ASSERT_EQ(Requests.size(), 2);
    EXPECT_EQ(Requests[1].Title, "Save project");
    EXPECT_EQ(SubtitleInfo.Project, dir.filePath("movie.stp"));
    const QByteArray project = ReadAll(dir.filePath("movie.stp"));
    EXPECT_TRUE(project.contains("movie.en.srt"));
    EXPECT_TRUE(project.contains("movie.es.srt"));
}

TEST_F(SaveRoads, AutomaticBackupNameContentAndReport)
{
    SubtitleInfo.Original.FileName = dir.filePath("Movie.srt");
    SubtitleInfo.Original.Format = fmtSubRip;
    SelectFormatIndex(&format, fmtASS);
    QStringList status;
    TAutoBackup backup({[] { return Subtitles->Count(); }, [this] { return SelectedFormatIndex(&format); },
                        [this](const QString& name, int32_t formatIndex, int column) {
                            return roads->SaveSubtitleFile(name, column, formatIndex, -1, true);
                        },
                        [&status](const QString& text) { status << text; }, {}});
    const QDateTime clock(QDate(2026, 3, 4), QTime(5, 6, 7));
    ASSERT_TRUE(backup.tmrAutoBackupTimer(clock));
    const QString expected = UserDataFolder() + "AutoBackup/04032026_050607_Movie.ass";
    int32_t detected = 0;
    const TQVSubtitles back = Reload(expected, &detected);
    EXPECT_EQ(detected, fmtASS);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back[0].Text, "Line 1|second");
    EXPECT_EQ(status, QStringList{"Autobackup: 05:06:07"});
    // The document's own file records, flags and recent files stay as they were.
    EXPECT_EQ(SubtitleInfo.Original.FileName, dir.filePath("Movie.srt"));
    EXPECT_EQ(SubtitleInfo.Original.Format, fmtSubRip);
    EXPECT_TRUE(SubtitleInfo.Original.Changed);
    EXPECT_TRUE(MRU->Items().isEmpty());

    SubtitleInfo.Original.FileName.clear();
    SelectFormatIndex(&format, 1);
    (*Subtitles)[0].Text += "!";
    QString extensions, description;
    Engine->GetFormatInfo(1, description, extensions);
    ASSERT_TRUE(backup.tmrAutoBackupTimer(clock.addSecs(1)));
    EXPECT_TRUE(QFile::exists(UserDataFolder() + "AutoBackup/04032026_050608_untitled" + extensions.section(';', 0, 0).mid(1)));

    // Busy engine, failed save, empty document: no backup reported.
    status.clear();
    {
        const TEngineBusy join;
        EXPECT_FALSE(backup.tmrAutoBackupTimer(clock));
    }
    TAutoBackup failing({[] { return 1; }, [] { return fmtSubRip; },
                         [](const QString&, int32_t, int) { return TSaveResult{false, "x"}; },
                         [&status](const QString& text) { status << text; }, {}});
    EXPECT_FALSE(failing.tmrAutoBackupTimer(clock));
    Subtitles->Clear();
    EXPECT_FALSE(backup.tmrAutoBackupTimer(clock));
    EXPECT_TRUE(status.isEmpty());
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(SaveRoads, AutomaticBackupTakesTheTranslationAndSkipsAnUnchangedDocument)
{
    SubtitleInfo.Original.FileName = dir.filePath("Movie.srt");
    SubtitleInfo.Translation.FileName = dir.filePath("Movie.es.srt");
    int saves = 0;
    TAutoBackup backup({[] { return Subtitles->Count(); }, [] { return fmtSubRip; },
                        [this, &saves](const QString& name, int32_t formatIndex, int column) {
                            ++saves;
                            return roads->SaveSubtitleFile(name, column, formatIndex, -1, true);
                        },
                        {}, [] { return true; }});
    const QDateTime clock(QDate(2026, 3, 4), QTime(5, 6, 7));
    ASSERT_TRUE(backup.tmrAutoBackupTimer(clock));
    EXPECT_EQ(saves, 2);
    const TQVSubtitles text = Reload(UserDataFolder() + "AutoBackup/04032026_050607_Movie.srt");
    const TQVSubtitles translation = Reload(UserDataFolder() + "AutoBackup/04032026_050607_Movie.es.srt");
    ASSERT_EQ(translation.Count(), 2);
    EXPECT_EQ(text[0].Text, "Line 1|second");
    EXPECT_EQ(translation[0].Text, "Linea 1");

    // Nothing changed since: no new files.
    EXPECT_FALSE(backup.tmrAutoBackupTimer(clock.addSecs(60)));
    EXPECT_EQ(saves, 2);
    (*Subtitles)[1].FinalTime += 10;
    EXPECT_TRUE(backup.tmrAutoBackupTimer(clock.addSecs(120)));
    EXPECT_EQ(saves, 4);
}

TEST_F(SaveRoads, TranslationSaveAsStartsOnTheTextsFormat)
{
    SelectFormatIndex(&format, fmtASS);
    ASSERT_FALSE(roads->actSubtitleSaveTranslationAsExecute()); // dialog cancelled
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests[0].FormatIndexes[Requests[0].FilterIndex], fmtASS);
    format.setCurrentIndex(-1);
    ASSERT_FALSE(roads->actSubtitleSaveTranslationAsExecute());
    EXPECT_EQ(Requests[1].FormatIndexes[Requests[1].FilterIndex], fmtSubRip);
}

// A plain save writes the very file the document has, whatever its extension; Save As gives a name
// the format's first extension unless it has one of the format's own.
TEST_F(SaveRoads, PlainSaveWritesItsOwnFileWhateverItsExtension)
{
    const QString txt = dir.filePath("a.txt");
    const QString srt = dir.filePath("a.srt");
    WriteAll(txt, "opened");
    WriteAll(srt, "someone else's");
    SubtitleInfo.Original.FileName = txt;
    SubtitleInfo.Original.Format = fmtSubRip;
    EXPECT_TRUE(roads->actSubtitleSaveExecute());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    EXPECT_EQ(Reload(txt).Count(), 2);
    EXPECT_EQ(ReadAll(srt), "someone else's");
    EXPECT_EQ(SubtitleInfo.Original.FileName, txt);
    EXPECT_FALSE(SubtitleInfo.Original.Changed);
    EXPECT_EQ(MRU->Items(), QStringList{txt});

    // Save As into a name with another of TTML's extensions keeps it; one of no extension of the
    // format's gets its first.
    const struct {
        const char* chosen;
        const char* written;
    } names[] = {{"b.dfxp", "b.dfxp"}, {"c.XML", "c.XML"}, {"d.txt", "d.ttml"}, {"e", "e.ttml"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.chosen);
        Choices << std::make_pair(dir.filePath(QLatin1String(n.chosen)), fmtTTML);
        ASSERT_TRUE(roads->actSubtitleSaveAsExecute());
        EXPECT_EQ(SubtitleInfo.Original.FileName, dir.filePath(QLatin1String(n.written)));
        EXPECT_TRUE(ReadAll(dir.filePath(QLatin1String(n.written))).contains("<tt"));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("b.ttml")) || QFile::exists(dir.filePath("c.ttml")));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

TEST_F(SaveRoads, BackupTimerFollowsTheSetting)
{
    TAutoBackup backup({});
    Options.AutoBackup = 0;
    backup.EnableDisableAutoBackup();
    EXPECT_FALSE(backup.tmrAutoBackup()->isActive());
    Options.AutoBackup = 3;
    backup.EnableDisableAutoBackup();
    EXPECT_TRUE(backup.tmrAutoBackup()->isActive());
    EXPECT_EQ(backup.tmrAutoBackup()->interval(), 180000);
    Options.AutoBackup = 0;
    backup.EnableDisableAutoBackup();
    EXPECT_FALSE(backup.tmrAutoBackup()->isActive());
}

}  // namespace
