/*
 * Keeps the one installed backend in a function-local static, built on first use; asking for it
 * while none is installed prints a message and aborts.
 */
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}
}  // namespace

Backend& Active() {
    if (!Slot()) {
        std::fprintf(stderr, "platform: no backend installed\n");
        std::abort();
    }
    return *Slot();
}

void Install(std::unique_ptr<Backend> backend) {
    Slot() = std::move(backend);
}

bool IsInstalled() {
    return Slot() != nullptr;
}

}  // namespace platform
