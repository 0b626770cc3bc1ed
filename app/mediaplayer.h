#pragma once
// The media player as playback sees it, behind a small interface so the playback logic can run
// against a fake. Times are 100-ns units, the unit of media positions throughout the program.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QGraphicsObject;
class TMediaBackend;

class TMediaPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts loading the file; Loaded or Failed follows, once. Seeks and play wait for Loaded.
    virtual void Open(const QString& fileName) = 0;
    virtual void Clear() = 0;
    // Loaded and not failed since.
    virtual bool HasMedia() const = 0;
    virtual int64_t Duration() const = 0;
    virtual int64_t Position() const = 0;
    virtual void SetPosition(int64_t value) = 0;
    // 0 … 100.
    virtual void SetVolume(int value) = 0;
    virtual bool IsPlaying() const = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;

signals:
    void Loaded();
    void Failed(const QString& reason);
};

// Qt Multimedia's player, from the media library (app/mediabackend.h) loaded at the first open.
class TQtMediaPlayer : public TMediaPlayer
{
    Q_OBJECT
public:
    // library: the media library's file; showVideo puts the player's picture where it is seen.
    TQtMediaPlayer(const QString& library, std::function<void(QGraphicsObject*)> showVideo, QObject* parent = nullptr);
    ~TQtMediaPlayer() override;

    void Open(const QString& fileName) override;
    void Clear() override;
    bool HasMedia() const override { return FLoaded; }
    int64_t Duration() const override;
    int64_t Position() const override;
    void SetPosition(int64_t value) override;
    void SetVolume(int value) override;
    bool IsPlaying() const override;
    void Play() override;
    void Pause() override;

private:
    void Fail(const QString& reason);
    // The library and the pipeline are made at the first open: a window that never plays pays
    // nothing for them. An empty text when made, else why not.
    QString MakePlayer();

    QString FLibrary;
    std::function<void(QGraphicsObject*)> FShowVideo;
    std::unique_ptr<TMediaBackend> FPlayer;
    float FVolume = 1.0f;
    bool FLoading = false;
    bool FLoaded = false;
};
