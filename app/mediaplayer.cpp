#include "app/mediaplayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

TQtMediaPlayer::TQtMediaPlayer(std::function<QObject*()> videoOutput, QObject* parent)
    : TMediaPlayer(parent), FVideoOutput(std::move(videoOutput))
{
}

void TQtMediaPlayer::MakePlayer()
{
    if (FPlayer)
        return;
    FPlayer = new QMediaPlayer(this);
    // Without a sound device the player gets no audio output and plays the picture alone: an audio
    // branch with no device to open holds the pipeline up for a long time before the media loads.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        FAudio = new QAudioOutput(this);
        FAudio->setVolume(FVolume);
        FPlayer->setAudioOutput(FAudio);
    }
    FPlayer->setVideoOutput(FVideoOutput());
    connect(FPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (!FLoading)
            return;
        if (status == QMediaPlayer::LoadedMedia) {
            FLoading = false;
            FLoaded = true;
            emit Loaded();
        } else if (status == QMediaPlayer::InvalidMedia) {
            Fail(FPlayer->errorString().isEmpty() ? QStringLiteral("unsupported media") : FPlayer->errorString());
        }
    });
    // A file that cannot be played may still report the playing state: the error is what counts.
    connect(FPlayer, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        if (FLoading || FLoaded)
            Fail(text);
    });
}

void TQtMediaPlayer::Fail(const QString& reason)
{
    FLoading = false;
    FLoaded = false;
    FPlayer->stop();
    emit Failed(reason);
}

void TQtMediaPlayer::Open(const QString& fileName)
{
    MakePlayer();
    FLoaded = false;
    FLoading = true;
    FPlayer->setSource(QUrl::fromLocalFile(fileName));
}

void TQtMediaPlayer::Clear()
{
    FLoading = false;
    FLoaded = false;
    if (!FPlayer)
        return;
    FPlayer->stop();
    FPlayer->setSource(QUrl());
}

int64_t TQtMediaPlayer::Duration() const
{
    return FLoaded ? int64_t(FPlayer->duration()) * 10000 : 0;
}

int64_t TQtMediaPlayer::Position() const
{
    return FLoaded ? int64_t(FPlayer->position()) * 10000 : 0;
}

void TQtMediaPlayer::SetPosition(int64_t value)
{
    if (FLoaded)
        FPlayer->setPosition(value / 10000);
}

void TQtMediaPlayer::SetVolume(int value)
{
    FVolume = float(std::clamp(value, 0, 100)) / 100.0f;
    if (FAudio)
        FAudio->setVolume(FVolume);
}

bool TQtMediaPlayer::IsPlaying() const
{
    return FLoaded && FPlayer && FPlayer->playbackState() == QMediaPlayer::PlayingState;
}

void TQtMediaPlayer::Play()
{
    if (FLoaded)
        FPlayer->play();
}

void TQtMediaPlayer::Pause()
{
    if (FLoaded)
        FPlayer->pause();
}
