#include "engine/blit/kernels.h"

namespace blit {
const RowKernels* Avx2Kernels() {
    return nullptr;
}
}  // namespace blit
