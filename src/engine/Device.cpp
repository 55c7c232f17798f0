/*
 * Answers memory queries from a stated size when one is set and otherwise measures on every call;
 * the sleep timeout is only stored and handed back.
 */
#include "engine/Device.hpp"

#include <sys/sysinfo.h>

#include <climits>

namespace engine::Device {

namespace {
int gStated = 0;
int gSleepTimeout = 0;
}  // namespace

int SystemMemorySize() {
    if (gStated > 0) return gStated;
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    // totalram counts units of mem_unit bytes, so it is widened to 64 bits before the product is
    // taken.
    const unsigned long long bytes = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
    const unsigned long long mb = bytes / (1024ull * 1024ull);
    return mb > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(mb);
}

void SetStatedMemorySize(int megabytes) { gStated = megabytes > 0 ? megabytes : 0; }
int StatedMemorySize() { return gStated; }

int SleepTimeout() { return gSleepTimeout; }
void SetSleepTimeout(int seconds) { gSleepTimeout = seconds; }

}  // namespace engine::Device
