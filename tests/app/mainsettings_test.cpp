#include <gtest/gtest.h>

#include "app/editorpanel.h"
#include "app/maineditor.h"
#include "app/mainform.h"
#include "app/mainsettings.h"
#include "app/messages.h"
#include "app/secrets.h"
#include "app/subtitlegrid.h"
#include "common/testenv.h"
#include "core/document.h"
#include "core/enginebridge.h"
#include "core/settings.h"
#include "util/folders.h"

#include "ui_frmmain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>

namespace {

TEST(PlaceOnScreens, KeepsOrMovesTheWindowOntoAScreen)
{
    const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
    const std::pair<QRect, QRect> cases[] = {
        {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},        // on screen: unchanged
        {QRect(1500, 50, 800, 600), QRect(1500, 50, 800, 600)},        // on the second screen
        {QRect(-3000, -2000, 800, 600), QRect(0, 0, 800, 600)},        // far off to the top left
        {QRect(5000, 200, 800, 600), QRect(2400, 200, 800, 600)},      // off to the right: nearest screen
        {QRect(1000, 900, 200, 300), QRect(1000, 724, 200, 300)},      // hanging off the bottom: pulled in
        {QRect(1000, 900, 800, 600), QRect(1280, 480, 800, 600)},      // mostly on the second screen: onto it
        {QRect(0, 0, 4000, 3000), QRect(1280, 0, 1920, 1080)},         // larger than any screen: fits the larger
    };
    for (const auto& [saved, placed] : cases)
        EXPECT_EQ(PlaceOnScreens(saved, screens), placed) << saved.x() << "," << saved.y();
    EXPECT_EQ(PlaceOnScreens(QRect(5, 5, 10, 10), {}), QRect(5, 5, 10, 10));
}

class MainSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(SettingsFileName());
        QFile::remove(SettingsFileName() + ".bad");
        SetSecretStore(NewSessionStore());
        SetMessageHook([this](TMessageKind, const QString& text) {
            Messages << text;
            return TMessageAnswer::No;
        });
        Languages = UserDataFolder() + "Languages/";
        QDir().mkpath(Languages);
        QFile::copy(BuildPath("Languages/es-ES.xml"), Languages + "es-ES.xml");
    }
    void TearDown() override
    {
        SetMessageHook({});
        QDir(Languages).removeRecursively();
        QFile::remove(SettingsFileName());
    }
    TfrmMain* Start()
    {
        auto* form = new TfrmMain({}, BuildPath(QStringLiteral("CaptionCore/") + EngineLibraryFileName()));
        EXPECT_TRUE(form->Started());
        return form;
    }
    static void Stop(TfrmMain* form)
    {
        EXPECT_TRUE(form->close());
        delete form;
    }
    QStringList Messages;
    QString Languages;
};

TEST_F(MainSettings, WhatTheUserLeftComesBackAtTheNextStart)
{
    TfrmMain* form = Start();
    form->show();
    form->move(30, 20);
    form->Form()->sptSplitterVideo->setSizes({0, 250, 170});
    const QList<int> rows = form->Form()->sptSplitterVideo->sizes();
    // The offscreen screen is small: where the window comes back is where the screen check puts it.
    QList<QRect> screens;
    for (QScreen* s : QGuiApplication::screens())
        screens << s->availableGeometry();
    const QRect placed = PlaceOnScreens(QRect(form->pos(), form->size()), screens);
    form->Action("actViewColHide")->trigger();
    form->Action("actViewColActor")->trigger();
    TEditorPanel::SetFill(form->Editor()->Panel()->recColor[2], 0xFF123456u);
    form->Action("actSubtitleShowTranslation")->setChecked(true);
    Options.Language = "es-ES";
    Options.MaxLineLength = 37;
    Stop(form);
    ASSERT_TRUE(QFile::exists(SettingsFileName()));

    DefaultValues();
    form = Start();
    EXPECT_EQ(form->pos(), placed.topLeft());
    form->show();
    EXPECT_EQ(form->Form()->sptSplitterVideo->sizes(), rows);
    EXPECT_FALSE(form->Action("actViewColHide")->isChecked());
    EXPECT_TRUE(form->Grid()->isColumnHidden(scHide));
    EXPECT_TRUE(form->Action("actViewColActor")->isChecked());
    EXPECT_FALSE(form->Grid()->isColumnHidden(scActor));
    EXPECT_EQ(TEditorPanel::Fill(form->Editor()->Panel()->recColor[2]), 0xFF123456u);
    EXPECT_EQ(Options.MaxLineLength, 37u);
    EXPECT_EQ(Options.ShowSubtitleMode, TShowSubtitleMode::ssTranslation);
    EXPECT_TRUE(form->Action("actSubtitleShowTranslation")->isChecked());
    EXPECT_EQ(form->Form()->mnuMainFile->title(), "&Archivo"); // with its mnemonic
    EXPECT_EQ(form->Action("actSettings")->text(), "&Preferencias...");
    EXPECT_TRUE(form->Action("actSettings")->isEnabled());
    Stop(form);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Texts that are all blanks or hold control characters (a search for two spaces, a tab) come back
// from the close's save through the next start's load as they were.
TEST_F(MainSettings, BlankAndControlCharacterTextsComeBackAtTheNextStart)
{
    const QString texts[] = {
        QStringLiteral("  "), QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\n"), QStringLiteral("\r\n"),
        QStringLiteral(" \t \r "), QStringLiteral("  two  "), QStringLiteral("a\x01b\x1f"), QStringLiteral("\x1b[1m"),
    };
    for (const QString& text : texts) {
        const QString shown = QString(text).toUtf8().toPercentEncoding();
        TfrmMain* form = Start();
        Options.SearchedText = text;
        Options.ProhibitedChars = text;
        Stop(form);
        DefaultValues();
        form = Start();
        EXPECT_EQ(Options.SearchedText, text) << shown.toStdString();
        EXPECT_EQ(Options.ProhibitedChars, text) << shown.toStdString();
        Stop(form);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Numbers far past what any setting means start the window as well: times and lengths are held to
// what a time holds, the window to somewhere on a screen.
TEST_F(MainSettings, AbsurdNumbersAreHeldOnReading)
{
    {
        QFile f(SettingsFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CUDR.Settings>\n"
                "  <FakeStart>99999999999999</FakeStart>\n  <ShiftTime>-5</ShiftTime>\n"
                "  <MaxLineLength>9223372036854775807</MaxLineLength>\n  <SeekValue>4294967295</SeekValue>\n"
                "  <NewSubtitleMS>-9223372036854775808</NewSubtitleMS>\n  <SubtitlePause>3000000000</SubtitlePause>\n"
                "  <AutoBackup>300</AutoBackup>\n</CUDR.Settings>\n"
                "<CUDR.Workspace style=\"0\" r=\"100\">\n"
                "  <Main x=\"2147483647\" y=\"-2147483648\" w=\"2147483647\" h=\"99999999999\" simple=\"0\"/>\n"
                "</CUDR.Workspace>\n");
    }
    DefaultValues();
    TfrmMain* form = Start();
    form->show();
    EXPECT_EQ(Options.FakeStart, uint32_t(INT32_MAX));
    EXPECT_EQ(Options.ShiftTime, 0u);
    EXPECT_EQ(Options.MaxLineLength, uint32_t(INT32_MAX));
    EXPECT_EQ(Options.SeekValue, uint32_t(INT32_MAX));
    EXPECT_EQ(Options.NewSubtitleMS, 0u);
    EXPECT_EQ(Options.SubtitlePause, uint32_t(INT32_MAX));
    EXPECT_EQ(Options.AutoBackup, 44);  // an 8-bit field keeps the low bits
    bool onAScreen = false;
    for (QScreen* s : QGuiApplication::screens())
        onAScreen = onAScreen || s->availableGeometry().intersects(form->frameGeometry());
    EXPECT_TRUE(onAScreen);
    // New rows take their length from the held values, never wrapping past the end of time.
    form->Action("actSubtitleNew")->trigger();
    form->Action("actSubtitleInsert")->trigger();
    ASSERT_EQ(Subtitles->Count(), 2);
    for (int i = 0; i < Subtitles->Count(); ++i)
        EXPECT_GE((*Subtitles)[i].FinalTime, (*Subtitles)[i].InitialTime) << i;
    SubtitleInfo.Original.Changed = false;
    Stop(form);
}

TEST_F(MainSettings, AMalformedFileNeverStopsTheStart)
{
    {
        QFile f(SettingsFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<CUDR.Settings>\n  <FPS>25</F");
    }
    DefaultValues();
    TfrmMain* form = Start();
    EXPECT_TRUE(QFile::exists(SettingsFileName() + ".bad"));
    EXPECT_EQ(Options.FPS, 23.976f);
    EXPECT_EQ(form->Form()->mnuMainFile->title(), "&File");
    Stop(form);
    // The close writes a good file over the bad one; the copy aside stays.
    TWorkspaceLayout l;
    EXPECT_EQ(LoadSettings(SettingsFileName(), l).Status, TSettingsLoad::Loaded);
    EXPECT_TRUE(QFile::exists(SettingsFileName() + ".bad"));
}

}  // namespace
