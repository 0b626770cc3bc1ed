#pragma once

#include "core/settings.h"

// Holds the engine-busy flag for as long as it lives, when the flag was free: a save, a batch join or
// anything else that keeps an engine document open across processed events takes it, and the
// automatic backup, finding it taken, stays away from the engine.
class TEngineBusy {
public:
    TEngineBusy() : FAcquired(!Options.CCORBusy) { Options.CCORBusy = true; }
    ~TEngineBusy()
    {
        if (FAcquired)
            Options.CCORBusy = false;
    }
    TEngineBusy(const TEngineBusy&) = delete;
    TEngineBusy& operator=(const TEngineBusy&) = delete;

    // False when the engine was busy already; the holder then must not touch the engine.
    bool Acquired() const { return FAcquired; }

private:
    bool FAcquired;
};
