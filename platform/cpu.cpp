#include "platform/cpu.h"

#include <atomic>

namespace platform {

namespace {

// -1: no override; 0 or 1: the forced answer. Atomic because the blitters may ask from any
// thread while a test changes it between cases.
std::atomic<int> g_mmxOverride{-1};

bool ProcessorHasMmx() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasMmx = [] {
        __builtin_cpu_init();  // safe even when asked from a static constructor
        return __builtin_cpu_supports("mmx") != 0;
    }();
    return hasMmx;
#else
    return false;
#endif
}

}  // namespace

bool HasMmx() {
    const int forced = g_mmxOverride.load(std::memory_order_relaxed);
    if (forced >= 0)
        return forced == 1;
    return ProcessorHasMmx();
}

void OverrideMmx(std::optional<bool> value) {
    g_mmxOverride.store(value ? (*value ? 1 : 0) : -1, std::memory_order_relaxed);
}

}  // namespace platform
