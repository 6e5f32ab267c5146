#pragma once
// The process-wide 1 ms timer period and the engine's millisecond clock.

#include <cstdint>

// The engine clock in milliseconds; every engine timing reads it.
uint32_t GetTime();
