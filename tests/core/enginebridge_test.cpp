#include <gtest/gtest.h>

#include "core/document.h"
#include "core/documentstate.h"
#include "core/enginebridge.h"
#include "fakeengine.h"

#include <functional>

namespace {

// Every operation of a bridge without a library (or without the entry point) answers its default.
void ExpectDefaults(TCaptionCore& engine, bool versionMissing)
{
    if (versionMissing) {
        EXPECT_EQ(engine.ModuleVersion(), 0);
    }
    EXPECT_EQ(engine.Description(), "");
    EXPECT_EQ(engine.FormatsCount(), 0);
    EXPECT_FALSE(engine.LoadSubtitleFromString("1\r\n00:00:01,000 --> 00:00:02,000\r\nx\r\n", 25, 0));
    EXPECT_EQ(engine.GetFileFormat("/tmp/x.srt"), 0);
    EXPECT_FALSE(engine.SaveSubtitle("/tmp/x.srt", 1, 25, -1, -1, -1, nullptr));
    EXPECT_FALSE(engine.CloseSubtitle());
    EXPECT_EQ(engine.AddSubtitle(0, 1, "x", nullptr), -1);
    EXPECT_FALSE(engine.InsertSubtitle(0, 0, 1, "x"));
    EXPECT_FALSE(engine.MoveSubtitle(0, 1));
    EXPECT_FALSE(engine.DeleteSubtitle(0));
    EXPECT_FALSE(engine.ClearSubtitles());
    EXPECT_EQ(engine.GetSubtitleText(0), "");
    int32_t initial = 5, final = 6;
    QString text = "old";
    EXPECT_FALSE(engine.GetSubtitle(0, initial, final, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(engine.GetInitialTime(0), 0);
    EXPECT_EQ(engine.GetFinalTime(0), 0);
    EXPECT_EQ(engine.GetText(0), "");
    EXPECT_EQ(engine.ExtraInfoType(), 0);
    EXPECT_EQ(engine.GetExtraInfo(0), nullptr);
    EXPECT_FALSE(engine.SetSubtitle(0, 0, 1, "x"));
    EXPECT_EQ(engine.SubtitleCount(), 0);
    EXPECT_EQ(engine.CurrentFormatName(), "");
    EXPECT_EQ(engine.CurrentFormatIndex(), -1);
    EXPECT_EQ(engine.CodePage(), 0);
    engine.SetAbsoluteDelay(100, -1, -1);
    engine.CreateNewSubtitle();
    engine.SetWorkWithTags(true);
    EXPECT_FALSE(engine.WorkWithTags());
    QString description = "d", extensions = "e";
    EXPECT_FALSE(engine.GetFormatInfo(1, description, extensions));
    EXPECT_EQ(description + extensions, "");
    EXPECT_FALSE(engine.IsFrameBased(1));
    EXPECT_EQ(engine.GetFormatName(1), "");
    EXPECT_EQ(engine.GetFormatIndex("SubRip"), -1);
    EXPECT_EQ(engine.FillDialogFilter("All supported files"), "");
    EXPECT_TRUE(engine.DialogFilterEntries("All supported files").isEmpty());
}

TEST(TCaptionCore, WithoutLibraryEveryOperationAnswersItsDefault)
{
    for (const QString& path : {QString(), QString("/no/such/libCaptionCore.so"), QString("/tmp")}) {
        SCOPED_TRACE(path.toStdString());
        TCaptionCore engine(path);
        EXPECT_FALSE(engine.Initialized());
        ExpectDefaults(engine, true);
        EXPECT_FALSE(engine.UnInitialize());
    }
}

TEST(TCaptionCore, MissingEntryPointsAnswerTheirDefaults)
{
    TCaptionCore engine(CW_FAKE_ENGINE_PARTIAL);
    ASSERT_TRUE(engine.Initialized());
    EXPECT_EQ(engine.ModuleVersion(), 0x123);
    ExpectDefaults(engine, false);
    EXPECT_TRUE(engine.UnInitialize());
    EXPECT_FALSE(engine.Initialized());
    EXPECT_EQ(engine.ModuleVersion(), 0);
}

class EngineBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.Reset();
        engine = std::make_unique<TCaptionCore>(CW_FAKE_ENGINE);
        ASSERT_TRUE(engine->Initialized());
    }
    TFakeEngine& fake = TFakeEngine::Get();
    std::unique_ptr<TCaptionCore> engine;
};

TEST_F(EngineBridge, TwoCallProtocolAsksForTheLengthFirst)
{
    fake.Format(u"SubRip", u"*.srt");
    fake.AddLoaded(1000, 2000, u"Hello\r\nworld", nullptr, 0);
    fake.AddLoaded(3000, 4000, u"", nullptr, 0);
    EXPECT_EQ(engine->Description(), "Fake engine");
    EXPECT_EQ(engine->GetFormatName(1), "NameSubRip");
    EXPECT_EQ(engine->GetFormatName(9), "");
    EXPECT_EQ(fake.LogOf("calls"),
        "GetModuleDescription(0,empty);GetModuleDescription(11);GetFormatName(1,0);GetFormatName(1,10);GetFormatName(9,0);");

    int32_t initial = 0, final = 0;
    QString text;
    ASSERT_TRUE(engine->GetSubtitle(0, initial, final, text));
    EXPECT_EQ(initial, 1000);
    EXPECT_EQ(final, 2000);
    EXPECT_EQ(text, "Hello\r\nworld");
    ASSERT_TRUE(engine->GetSubtitle(1, initial, final, text)); // stored length 0
    EXPECT_EQ(text, "");
    EXPECT_EQ(engine->GetText(1), "");
    EXPECT_EQ(engine->GetFinalTime(1), 4000);

    initial = 7;
    final = 8;
    text = "kept?";
    EXPECT_FALSE(engine->GetSubtitle(5, initial, final, text));
    EXPECT_EQ(initial, 7);
    EXPECT_EQ(final, 8);
    EXPECT_EQ(text, "");
    EXPECT_EQ(engine->GetSubtitleText(1500), "Hello\r\nworld");
    EXPECT_EQ(engine->GetSubtitleText(2500), "");
}

TEST_F(EngineBridge, ReadSubtitleAsksOnceWhenTheTextFitsAndAgainWhenLonger)
{
    const std::u16string longText(3000, u'x');
    struct TCase {
        int32_t Index;
        bool Ok;
        int32_t Initial, Final;
        QString Text;
        int Calls;
    };
    const TCase cases[] = {
        {0, true, 1000, 2000, "Hello\r\nworld", 1},
        {1, true, 3000, 4000, QString(3000, u'x'), 2},
        {2, true, 5000, 6000, "", 1},
        {3, true, 7000, 8000, "short again", 1}, // the grown buffer keeps serving
        {9, false, 7, 8, "", 1},                 // failure keeps the caller's times
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Index);
        fake.Reset();
        fake.AddLoaded(1000, 2000, u"Hello\r\nworld", nullptr, 0);
        fake.AddLoaded(3000, 4000, longText.c_str(), nullptr, 0);
        fake.AddLoaded(5000, 6000, u"", nullptr, 0);
        fake.AddLoaded(7000, 8000, u"short again", nullptr, 0);
        int32_t initial = 7, final = 8;
        std::u16string_view text = u"stale";
        EXPECT_EQ(engine->ReadSubtitle(c.Index, initial, final, text), c.Ok);
        EXPECT_EQ(initial, c.Initial);
        EXPECT_EQ(final, c.Final);
        EXPECT_EQ(QString::fromUtf16(text.data(), qsizetype(text.size())), c.Text);
        const std::string calls = fake.LogOf("calls");
        int n = 0;
        for (size_t at = calls.find("GetSubtitle("); at != std::string::npos; at = calls.find("GetSubtitle(", at + 1))
            ++n;
        EXPECT_EQ(n, c.Calls) << calls;
    }
}

TEST_F(EngineBridge, FormatInformationAndCurrentFormat)
{
    fake.Format(u"SubRip", u"*.srt");
    fake.Format(u"Broken", u"*.bad", false);
    fake.Format(u"MicroDVD", u"*.sub;*.txt");
    QString description, extensions;
    EXPECT_TRUE(engine->GetFormatInfo(3, description, extensions));
    EXPECT_EQ(description, "MicroDVD");
    EXPECT_EQ(extensions, "*.sub;*.txt");
    for (int index : {0, 2, 4, -1}) {
        EXPECT_FALSE(engine->GetFormatInfo(index, description, extensions)) << index;
        EXPECT_EQ(description + extensions, "");
    }
    EXPECT_EQ(engine->FormatsCount(), 3);
    EXPECT_EQ(engine->GetFormatIndex("MicroDVD"), 3);
    EXPECT_TRUE(engine->IsFrameBased(2));

    fake.SetDocument(0, 3, 1);
    EXPECT_EQ(engine->CurrentFormatIndex(), 3);
    EXPECT_EQ(engine->CurrentFormatName(), "MicroDVD");
    fake.SetDocument(0, 0, 1);
    EXPECT_EQ(engine->CurrentFormatIndex(), 0);
    EXPECT_EQ(engine->CurrentFormatName(), "");
}

TEST_F(EngineBridge, LoadPassesItsArgumentsAndNeverAMissingFile)
{
    EXPECT_FALSE(engine->LoadSubtitle("/no/such/file.srt", 25, 0, -1));
    EXPECT_EQ(fake.LogOf("calls"), "");
    const QString existing = QStringLiteral(CW_FAKE_ENGINE);
    EXPECT_TRUE(engine->LoadSubtitle(existing, 23.976f, 3, 1252, true));
    EXPECT_TRUE(engine->LoadSubtitle(existing, 25, 0, -1, false));
    EXPECT_TRUE(engine->LoadSubtitleFromString("abc", 25, 0, true, true));
    EXPECT_EQ(fake.LogOf("calls"), "LoadSubtitleFile(23.976000,3,1252,-1);LoadSubtitleFile(25.000000,0,-1,0);"
                                   "LoadSubtitleFromText(abc,25.000000,0);");
    fake.SetDocument(0, 0, 0);
    EXPECT_FALSE(engine->LoadSubtitle(existing, 25, 0, -1));
    engine->SetWorkWithTags(true);
    EXPECT_EQ(fake.LogOf("tags"), "1");
    EXPECT_TRUE(engine->WorkWithTags());
    engine->SetWorkWithTags(false);
    EXPECT_FALSE(engine->WorkWithTags());
    EXPECT_TRUE(engine->CloseSubtitle()); // the library's own result is ignored
}

struct TFilterCase {
    const char* name;
    std::vector<std::tuple<const char16_t*, const char16_t*, bool>> formats;
    const char* caption;
    const char* filter;
    std::vector<int> indexes;
};

void PrintTo(const TFilterCase& c, std::ostream* os) { *os << c.name; }

class DialogFilter : public EngineBridge, public ::testing::WithParamInterface<TFilterCase> {};

TEST_P(DialogFilter, ListsFormatsWithTheirIndexes)
{
    for (const auto& [description, extensions, describable] : GetParam().formats)
        fake.Format(description, extensions, describable);
    EXPECT_EQ(engine->FillDialogFilter(GetParam().caption), QString::fromUtf8(GetParam().filter));
    std::vector<int> indexes;
    for (const TDialogFilterEntry& e : engine->DialogFilterEntries(GetParam().caption))
        indexes.push_back(e.FormatIndex);
    EXPECT_EQ(indexes, GetParam().indexes);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogFilter,
    ::testing::Values(
        TFilterCase{"NoFormats", {}, "All supported files", "", {}},
        TFilterCase{"SameExtensionsListedOnce",
            {{u"SubRip", u"*.srt", true}, {u"Other", u"*.srt", true}}, "All supported files",
            "All supported files (*.srt;)|*.srt;|SubRip (*.srt)|*.srt|Other (*.srt)|*.srt|", {0, 1, 2}},
        TFilterCase{"ContainedExtensionsNotAddedAgain",
            {{u"MicroDVD", u"*.sub;*.txt", true}, {u"SubViewer", u"*.sub", true}}, "All",
            "All (*.sub;*.txt;)|*.sub;*.txt;|MicroDVD (*.sub;*.txt)|*.sub;*.txt|SubViewer (*.sub)|*.sub|", {0, 1, 2}},
        TFilterCase{"UndescribableFormatKeepsLaterIndexes",
            {{u"A", u"*.a", true}, {u"B", u"*.b", false}, {u"C", u"*.c", true}}, "",
            "A (*.a)|*.a|C (*.c)|*.c|", {1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
