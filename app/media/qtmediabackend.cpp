// The video player's backend on Qt Multimedia, built as its own library (see app/mediabackend.h).
#include "app/mediabackend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QGraphicsVideoItem>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {

class TQtMediaBackend final : public TMediaBackend
{
public:
    TQtMediaBackend()
    {
        // Without a sound device the player gets no audio output and plays the picture alone: an audio
        // branch with no device to open holds the pipeline up for a long time before the media loads.
        if (!QMediaDevices::audioOutputs().isEmpty()) {
            FAudio = new QAudioOutput(&FPlayer);
            FPlayer.setAudioOutput(FAudio);
        }
        FPlayer.setVideoOutput(FVideo);
        QObject::connect(&FPlayer, &QMediaPlayer::mediaStatusChanged, &FPlayer, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::LoadedMedia && OnLoaded)
                OnLoaded();
            else if (status == QMediaPlayer::InvalidMedia && OnFailed)
                OnFailed(FPlayer.errorString().isEmpty() ? QStringLiteral("unsupported media") : FPlayer.errorString());
        });
        QObject::connect(&FPlayer, &QMediaPlayer::errorOccurred, &FPlayer, [this](QMediaPlayer::Error, const QString& text) {
            if (OnFailed)
                OnFailed(text);
        });
    }
    QGraphicsObject* VideoItem() override { return FVideo; }
    void SetSource(const QString& fileName) override
    {
        FPlayer.setSource(fileName.isEmpty() ? QUrl() : QUrl::fromLocalFile(fileName));
    }
    void Stop() override { FPlayer.stop(); }
    void Play() override { FPlayer.play(); }
    void Pause() override { FPlayer.pause(); }
    bool Playing() const override { return FPlayer.playbackState() == QMediaPlayer::PlayingState; }
    int64_t Duration() const override { return FPlayer.duration(); }
    int64_t Position() const override { return FPlayer.position(); }
    void SetPosition(int64_t ms) override
    {
        // Stopped (as Qt leaves it at the end of the media), the pipeline presents no frame for a seek and
        // the picture goes black; paused, the seek shows the frame at the new position.
        if (FPlayer.playbackState() == QMediaPlayer::StoppedState)
            FPlayer.pause();
        FPlayer.setPosition(ms);
    }
    void SetVolume(float volume) override
    {
        if (FAudio)
            FAudio->setVolume(volume);
    }

private:
    QGraphicsVideoItem* FVideo = new QGraphicsVideoItem;
    QMediaPlayer FPlayer;
    QAudioOutput* FAudio = nullptr;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TMediaBackend* CreateMediaBackend()
{
    return new TQtMediaBackend;
}
