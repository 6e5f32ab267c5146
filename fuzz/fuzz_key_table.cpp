// Any bytes as the unscrambled key table "system2.lib": every slot ends with a function code the
// dispatcher knows (or none), and slots outside the table read as none.

#include <cstddef>
#include <cstdint>
#include <span>

#include "game/key_assign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CKeyAssign keys;
    const int result = keys.Parse(std::span(data, size));
    if (result != (size > 0 ? 1 : 0))
        __builtin_trap();
    for (int slot = -1; slot <= CKeyAssign::kSlotCount; ++slot) {
        const int code = keys.GetCode(slot);
        if (code < CKeyAssign::kNone || code > CKeyAssign::kLastCode)
            __builtin_trap();
        if ((slot < 0 || slot >= CKeyAssign::kSlotCount) && code != CKeyAssign::kNone)
            __builtin_trap();
    }
    return 0;
}
