/*
 * Chooses the row kernels on first use, trying the widest set first, and keeps the choice in one
 * atomic pointer that Kernels reads and UseKernels replaces.
 */
#include "engine/blit/kernels.h"

#include <atomic>

namespace blit {

namespace {

const RowKernels& Widest() {
    if (const RowKernels* k = Avx2Kernels())
        return *k;
    if (const RowKernels* k = Sse2Kernels())
        return *k;
    return ReferenceKernels();
}

// Null until Kernels or UseKernels first stores a set.
std::atomic<const RowKernels*> g_active{nullptr};

}  // namespace

const RowKernels* KernelsOf(KernelSet set) {
    switch (set) {
        case KernelSet::kReference:
            return &ReferenceKernels();
        case KernelSet::kSse2:
            return Sse2Kernels();
        case KernelSet::kAvx2:
            return Avx2Kernels();
    }
    return nullptr;
}

const RowKernels& Kernels() {
    const RowKernels* k = g_active.load(std::memory_order_relaxed);
    if (k == nullptr) {
        k = &Widest();
        g_active.store(k, std::memory_order_relaxed);
    }
    return *k;
}

// A blit holds the reference it got from Kernels for the whole call, so a change made meanwhile
// takes effect from the next call on.
bool UseKernels(KernelSet set) {
    const RowKernels* k = KernelsOf(set);
    if (k == nullptr)
        return false;
    g_active.store(k, std::memory_order_relaxed);
    return true;
}

std::vector<KernelSet> AvailableKernelSets() {
    std::vector<KernelSet> sets;
    for (KernelSet s : {KernelSet::kReference, KernelSet::kSse2, KernelSet::kAvx2}) {
        if (KernelsOf(s) != nullptr)
            sets.push_back(s);
    }
    return sets;
}

}  // namespace blit
