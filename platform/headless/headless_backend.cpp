/*
 * Runs audio and timers on one shared clock, and gives the platform ownership of a new backend
 * while callers keep a reference.
 */
#include "platform/headless/headless_backend.h"

namespace platform::headless {

HeadlessBackend::HeadlessBackend() : audio_(clock_), timers_(clock_) {}

HeadlessBackend::~HeadlessBackend() = default;

HeadlessBackend& InstallHeadless() {
    auto backend = std::make_unique<HeadlessBackend>();
    HeadlessBackend& ref = *backend;
    platform::Install(std::move(backend));
    return ref;
}

}  // namespace platform::headless
