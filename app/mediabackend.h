#pragma once
// The Qt Multimedia side of the video player. It lives in a library of its own (libcuewright-media,
// beside the engine library), loaded at the first video open: a window that never opens a video does
// not load Qt Multimedia and the sound libraries behind it. Times are milliseconds, as Qt counts them.
#include <QString>
#include <cstdint>
#include <functional>

class QGraphicsObject;

class TMediaBackend
{
public:
    virtual ~TMediaBackend() = default;

    // The picture, for the caller's scene (which then owns it); its "size" property is the area it fills.
    virtual QGraphicsObject* VideoItem() = 0;
    // Starts loading the file (empty: none); OnLoaded or OnFailed follows.
    virtual void SetSource(const QString& fileName) = 0;
    virtual void Stop() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual bool Playing() const = 0;
    virtual int64_t Duration() const = 0;
    virtual int64_t Position() const = 0;
    virtual void SetPosition(int64_t ms) = 0;
    // 0 … 1.
    virtual void SetVolume(float volume) = 0;

    std::function<void()> OnLoaded;
    // The media cannot be played, or playing it failed: the reason.
    std::function<void(const QString& reason)> OnFailed;
};

// The library's one entry point: a new backend, owned by the caller.
using TCreateMediaBackend = TMediaBackend* (*)();
inline constexpr char MediaBackendEntry[] = "CreateMediaBackend";
inline constexpr char MediaBackendLibrary[] = "libcuewright-media.so";
