#pragma once
// The caller's watch over a load: progress reported as the load goes, and its wish to stop it. A load
// sets up a TLoadWatch on its thread; the file read, the decoding and the line readers report to it.

#include "captioncore.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cc {

class TLoadWatch {
public:
    // Watches the load running on this thread with the monitor (none: reports go nowhere).
    TLoadWatch(TCC_LoadMonitor monitor, void* context);
    ~TLoadWatch();
    TLoadWatch(const TLoadWatch&) = delete;
    TLoadWatch& operator=(const TLoadWatch&) = delete;

    // The next part of the work spans thousandths [from, to]; `text` is what its line readers walk.
    void Phase(int32_t from, int32_t to, std::u16string_view text = {});
    bool Stopped() const { return FStopped; }

private:
    friend bool LoadGoesOn(size_t, size_t);
    friend bool LoadGoesOnAt(const char16_t*);
    bool Report(int32_t permille);

    TCC_LoadMonitor FMonitor;
    void* FContext;
    TLoadWatch* FOuter;
    int32_t FFrom = 0, FTo = 0, FLast = -1;
    std::u16string_view FText;
    bool FStopped = false;
};

// Reports `done` of `total` of the current phase; false once the watcher has stopped the load (and for
// every report after). True when no load is watched.
bool LoadGoesOn(size_t done, size_t total);
// The same for a line reader at `at`: progress when it walks the phase's text, else only the check.
bool LoadGoesOnAt(const char16_t* at);

} // namespace cc
