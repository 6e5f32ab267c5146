// Any bytes as "variable.csv", then lookups, assignments and argument evaluation of names taken
// from the same bytes: every field is bounded and every assignment ends inside its range.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/variable_list.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CVariableList vars;
    vars.LoadFromText(text);
    std::array<char, 256> buffer;
    for (const NumVariable& v : vars.Nums()) {
        const std::string_view name = platform::FieldText(v.name);
        vars.SetValue(name, static_cast<int>(size) - 100);
        const NumVariable* found = vars.FindNum(name);
        if (!found) {
            if (!name.empty())
                __builtin_trap();  // only the empty name finds nothing
            continue;
        }
        // Clamped minimum first, then maximum.
        if (found->min <= found->max && (found->value < found->min || found->value > found->max)) {
            __builtin_trap();
        }
        vars.EvalInt(name);
    }
    for (const StrVariable& v : vars.Strs()) {
        const std::string_view name = platform::FieldText(v.name);
        vars.SetString(name, text);
        vars.GetString(name, buffer);
        if (std::find(buffer.begin(), buffer.end(), '\0') == buffer.end())
            __builtin_trap();
    }
    vars.EvalInt(text.substr(0, std::min<size_t>(size, 40)));
    return 0;
}
