#pragma once
// Whether the blitters take their processor-extension path. The two paths round differently in
// some formats, so the answer is asked once per call and tests can force either.

#include <optional>

namespace blit {

// True when the processor offers the extension (every x86-64 processor does) unless forced.
bool MmxEnabled();

// Forces MmxEnabled() to `value`; nullopt returns to the processor's answer.
void OverrideMmx(std::optional<bool> value);

// Forces the flag for the life of the object and restores the previous state after.
class ScopedMmx {
  public:
    explicit ScopedMmx(bool value);
    ~ScopedMmx();
    ScopedMmx(const ScopedMmx&) = delete;
    ScopedMmx& operator=(const ScopedMmx&) = delete;

  private:
    std::optional<bool> previous_;
};

}  // namespace blit
