#include "app/mediaplayer.h"

#include "app/mediabackend.h"

#include <QLibrary>
#include <QTimer>

TQtMediaPlayer::TQtMediaPlayer(const QString& library, std::function<void(QGraphicsObject*)> showVideo, QObject* parent)
    : TMediaPlayer(parent), FLibrary(library), FShowVideo(std::move(showVideo))
{
}

TQtMediaPlayer::~TQtMediaPlayer() = default;

QString TQtMediaPlayer::MakePlayer()
{
    if (FPlayer)
        return {};
    // Never unloaded: Qt Multimedia keeps its backend for the life of the program.
    QLibrary library(FLibrary);
    const auto create = reinterpret_cast<TCreateMediaBackend>(library.resolve(MediaBackendEntry));
    if (!create)
        return QStringLiteral("the video library could not be loaded (%1)").arg(library.errorString());
    FPlayer.reset(create());
    FPlayer->SetVolume(FVolume);
    if (FShowVideo)
        FShowVideo(FPlayer->VideoItem());
    FPlayer->OnLoaded = [this] {
        if (!FLoading)
            return;
        FLoading = false;
        FLoaded = true;
        emit Loaded();
    };
    // A file that cannot be played may still report the playing state: the error is what counts.
    FPlayer->OnFailed = [this](const QString& reason) {
        if (FLoading || FLoaded)
            Fail(reason);
    };
    return {};
}

void TQtMediaPlayer::Fail(const QString& reason)
{
    FLoading = false;
    FLoaded = false;
    if (FPlayer)
        FPlayer->Stop();
    emit Failed(reason);
}

void TQtMediaPlayer::Open(const QString& fileName)
{
    FLoaded = false;
    FLoading = true;
    if (const QString failure = MakePlayer(); !failure.isEmpty()) {
        // Reported once the open has returned, as a media that fails to load is.
        QTimer::singleShot(0, this, [this, failure] {
            if (FLoading)
                Fail(failure);
        });
        return;
    }
    FPlayer->SetSource(fileName);
}

void TQtMediaPlayer::Clear()
{
    FLoading = false;
    FLoaded = false;
    if (!FPlayer)
        return;
    FPlayer->Stop();
    FPlayer->SetSource(QString());
}

int64_t TQtMediaPlayer::Duration() const
{
    return FLoaded ? FPlayer->Duration() * 10000 : 0;
}

int64_t TQtMediaPlayer::Position() const
{
    return FLoaded ? FPlayer->Position() * 10000 : 0;
}

void TQtMediaPlayer::SetPosition(int64_t value)
{
    if (FLoaded)
        FPlayer->SetPosition(value / 10000);
}

void TQtMediaPlayer::SetVolume(int value)
{
    FVolume = float(std::clamp(value, 0, 100)) / 100.0f;
    if (FPlayer)
        FPlayer->SetVolume(FVolume);
}

bool TQtMediaPlayer::IsPlaying() const
{
    return FLoaded && FPlayer && FPlayer->Playing();
}

void TQtMediaPlayer::Play()
{
    if (FLoaded)
        FPlayer->Play();
}

void TQtMediaPlayer::Pause()
{
    if (FLoaded)
        FPlayer->Pause();
}
