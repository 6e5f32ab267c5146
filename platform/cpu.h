#pragma once
// Processor features the blitters choose their paths by.

#include <optional>

namespace platform {

// True when the processor has the MMX extension (every x86-64 processor does), unless a test
// forced the answer.
bool HasMmx();

// Forces HasMmx() to answer `value`, so both blitter paths can be tested on one machine;
// nullopt goes back to the processor's answer.
void OverrideMmx(std::optional<bool> value);

}  // namespace platform
