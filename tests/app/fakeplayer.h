#pragma once
// A media player the tests drive by hand: loading, failing and the position are set by the test.
#include "app/mediaplayer.h"

class TFakePlayer : public TMediaPlayer
{
public:
    QString Opened;
    bool Media = false;
    bool Playing = false;
    int64_t Dur = 0;
    int64_t Pos = 0;
    int Volume = -1;
    int Plays = 0;

    void Open(const QString& fileName) override
    {
        Opened = fileName;
        Media = false;
    }
    void Clear() override
    {
        Media = Playing = false;
        Opened.clear();
        Pos = 0;
    }
    bool HasMedia() const override { return Media; }
    int64_t Duration() const override { return Media ? Dur : 0; }
    int64_t Position() const override { return Pos; }
    void SetPosition(int64_t value) override { Pos = value; }
    void SetVolume(int value) override { Volume = value; }
    bool IsPlaying() const override { return Playing; }
    void Play() override
    {
        Playing = true;
        ++Plays;
    }
    void Pause() override { Playing = false; }

    void Load(int64_t durationMs)
    {
        Dur = durationMs * 10000;
        Media = true;
        emit Loaded();
    }
    void Fail(const QString& reason)
    {
        Media = false;
        emit Failed(reason);
    }
};
