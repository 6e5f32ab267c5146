// Any bytes as "option.dat": a file is taken whole or not at all, and what is taken stays
// inside the declared ranges.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/system_data.h"
#include "game/variable_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CVariableList vars;
    vars.LoadFromText(
        "kind,name,value,min,max\r\n"
        "INT,G_a,0,0,1\r\n"
        "INT,local,3,0,9\r\n"
        "STR,G_s,x\r\n"
        "INT,G_b,5,-10,10\r\n");
    CSystemData system(vars);
    const game::ErrorLog log = [](std::string_view, std::string_view) {};
    const std::vector<uint8_t> before = system.ToBytes();
    if (system.ReadFromBytes(std::span<const uint8_t>(data, size), "option.dat", log) == 0 &&
        system.ToBytes() != before) {
        __builtin_trap();  // a refused file changed something
    }
    for (const NumVariable& v : vars.Nums()) {
        if (v.value < v.min || v.value > v.max)
            __builtin_trap();
    }
    const OptionBlock& o = system.Options();
    if (o.requestSkip != 0 || o.requestAuto != 0 || o.masterVolume < 0 || o.masterVolume > 9) {
        __builtin_trap();
    }
    system.ToBytes();
    return 0;
}
