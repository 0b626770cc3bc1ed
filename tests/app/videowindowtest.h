#pragma once
// The main window with a video beside the subtitles: a fake player stands for the media, "movie.mp4"
// and its waveform "movie.wav" (30 s) lie in Dir, and a subtitle opened as "movie.*" there comes up
// with both, the window active again as when the user comes back to it.
#include "app/videoplayer.h"
#include "common/testenv.h"
#include "common/waitfor.h"
#include "common/windowtest.h"
#include "controls/wavefixture.h"
#include "controls/waveformdisplay.h"
#include "core/settings.h"
#include "fakeplayer.h"

#include <QTemporaryDir>
#include <QTest>

class TVideoWindowTest : public TWindowTest<::testing::Test> {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Options.FakeStart = 0;
        Options.AskToExtractWav = false;
        Player = new TFakePlayer;
        Form->Video()->SetPlayer(Player);
        ASSERT_TRUE(WriteFile(Dir.filePath(QStringLiteral("movie.mp4")), "not a real video"));
        ASSERT_TRUE(WriteFile(Dir.filePath(QStringLiteral("movie.wav")), ToneWave(30000)));
    }

    // Opens the subtitle file at path (in Dir, named "movie.*") with the video and its waveform.
    void OpenBesideVideo(const QString& path)
    {
        ASSERT_TRUE(Form->OpenSubtitleFile(path));
        if (!Form->Video()->HasMedia()) {
            Player->Load(30000);
            RunEvents(0);
        }
        ASSERT_TRUE(WaveformDisplay->IsPeakDataLoaded());
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }

    QTemporaryDir Dir;
    TFakePlayer* Player = nullptr;
};
