#include <gtest/gtest.h>

#include "common/testenv.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/engineio.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray ReadBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Loads a file through the engine into Subtitles, as the open road does.
bool Open(const QString& name, int32_t& format)
{
    Subtitles->Clear();
    if (!Engine->LoadSubtitle(name, 25, 0, -1))
        return false;
    format = Engine->CurrentFormatIndex();
    ReadEngineSubtitles(*Subtitles);
    Engine->CloseSubtitle();
    return true;
}

TEST(EndToEnd, SubRipLoadsIntoTheDocumentAndSavesBack)
{
    InitializeDocument(CW_REAL_ENGINE);
    ASSERT_TRUE(Engine->Initialized());
    Engine->SetWorkWithTags(true);

    int32_t format = 0;
    ASSERT_TRUE(Open(TestDataPath("core/sample.srt"), format));
    EXPECT_EQ(format, Engine->GetFormatIndex("SubRip"));
    ASSERT_EQ(Subtitles->Count(), 3);
    EXPECT_EQ((*Subtitles)[0].InitialTime, 1000u);
    EXPECT_EQ((*Subtitles)[0].FinalTime, 3500u);
    EXPECT_EQ((*Subtitles)[0].Text, "{I}Hello{/I} there|SECOND LINE");
    EXPECT_FALSE((*Subtitles)[0].Marked);
    EXPECT_EQ((*Subtitles)[1].InitialTime, 62040u);
    EXPECT_EQ((*Subtitles)[1].Text, QString::fromUtf8("Caf\xc3\xa9 {B}cr\xc3\xa8me{/B}"));
    EXPECT_EQ((*Subtitles)[2].FinalTime, 3601001u);
    EXPECT_EQ((*Subtitles)[2].Text, "- OK?|- NO!");
    EXPECT_TRUE((*Subtitles)[2].Marked); // no lower-case letter

    QTemporaryDir dir;
    const TEngineSaveResult saved = SaveEngineSubtitles(*Subtitles, dir.filePath("copy.srt"), 0, format, 25, -1);
    EXPECT_TRUE(saved.Saved);
    EXPECT_EQ(saved.FileName, dir.filePath("copy.srt"));
    EXPECT_EQ(ReadBytes(saved.FileName), ReadBytes(TestDataPath("core/sample.srt")));

    const TQVSubtitles first = *Subtitles;
    ASSERT_TRUE(Open(saved.FileName, format));
    ASSERT_EQ(Subtitles->Count(), first.Count());
    for (int i = 0; i < first.Count(); ++i)
        EXPECT_EQ((*Subtitles)[i], first[i]) << i;
    FinalizeDocument();
    EXPECT_EQ(Engine, nullptr);
    EXPECT_EQ(Subtitles, nullptr);
}

} // namespace
