/*
 * Progress and stop requests for a load go through a thread-local pointer to the innermost
 * TLoadWatch. Each watch saves the previous one and restores it when destroyed, so watches must
 * end in reverse order on their thread. Phase sets the thousandths range that LoadGoesOn maps
 * done/total into.
 */
#include "loadwatch.h"

#include <algorithm>

namespace cc {

namespace {

thread_local TLoadWatch* tWatch = nullptr;

} // namespace

TLoadWatch::TLoadWatch(TCC_LoadMonitor monitor, void* context) : FMonitor(monitor), FContext(context), FOuter(tWatch)
{
    tWatch = this;
}

TLoadWatch::~TLoadWatch() { tWatch = FOuter; }

void TLoadWatch::Phase(int32_t from, int32_t to, std::u16string_view text)
{
    FFrom = from;
    FTo = std::max(from, to);
    FText = text;
    Report(from);
}

bool TLoadWatch::Report(int32_t permille)
{
    if (FStopped || !FMonitor)
        return !FStopped;
    // Progress never goes back and stays within 0..1000. Once the monitor returns 0, the load
    // stays stopped.
    permille = std::clamp(permille, std::max(FLast, 0), 1000);
    FLast = permille;
    FStopped = FMonitor(FContext, permille) == 0;
    return !FStopped;
}

bool LoadGoesOn(size_t done, size_t total)
{
    TLoadWatch* w = tWatch;
    if (!w)
        return true;
    const double share = total ? double(std::min(done, total)) / double(total) : 1.0;
    return w->Report(w->FFrom + int32_t(share * (w->FTo - w->FFrom)));
}

bool LoadGoesOnAt(const char16_t* at)
{
    TLoadWatch* w = tWatch;
    if (!w)
        return true;
    const char16_t* begin = w->FText.data();
    if (begin && at >= begin && at <= begin + w->FText.size())
        return LoadGoesOn(size_t(at - begin), w->FText.size());
    return w->Report(w->FLast);
}

} // namespace cc
