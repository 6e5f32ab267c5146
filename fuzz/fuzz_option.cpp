// Any bytes as "option.dat" of the demo game, whose variable table declares the globals: a file
// is taken whole or not at all, and what is taken stays inside the declared ranges.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/demo_game.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    static const CVariableList declared = [] {
        CVariableList table;
        if (table.Load(fuzz_demo::ReaderOf(fuzz_demo::DemoFiles("dat")),
                       CVariableList::kTableName) != 1 ||
            table.Nums().empty()) {
            __builtin_trap();  // the demo's table must be there
        }
        return table;
    }();
    backend.dialogs().Clear();

    CVariableList vars = declared;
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
