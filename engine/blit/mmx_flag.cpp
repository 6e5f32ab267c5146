/*
 * Answers whether the MMX path is taken: a forced value in one process-wide atomic wins over the
 * processor's answer, which is detected once and kept. ScopedMmx saves and restores that atomic,
 * so nested scopes must end in reverse order.
 */
#include "engine/blit/mmx_flag.h"

#include <atomic>

namespace blit {

namespace {

// -1: the processor's answer; 0 or 1: forced.
std::atomic<int> g_forced{-1};

bool ProcessorHasMmx() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("mmx") != 0;
    }();
    return has;
#else
    return false;
#endif
}

}  // namespace

bool MmxEnabled() {
    const int forced = g_forced.load(std::memory_order_relaxed);
    return forced >= 0 ? forced == 1 : ProcessorHasMmx();
}

void OverrideMmx(std::optional<bool> value) {
    g_forced.store(value ? (*value ? 1 : 0) : -1, std::memory_order_relaxed);
}

ScopedMmx::ScopedMmx(bool value) {
    const int forced = g_forced.load(std::memory_order_relaxed);
    // When nothing was forced, previous_ stays empty and the destructor lifts the override.
    if (forced >= 0)
        previous_ = forced == 1;
    OverrideMmx(value);
}

ScopedMmx::~ScopedMmx() {
    OverrideMmx(previous_);
}

}  // namespace blit
