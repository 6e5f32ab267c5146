// Any bytes as "kidoku.dat" for read flags built from the demo game's scenario, and as one more
// scenario file behind the demo's: loading never reads past the file, and what loads writes back
// to the counts. Built against a real scenario, the read-flag files the demo's players leave
// (the seeds) load, and mutations of them reach the record checks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/demo_game.h"
#include "game/kidoku.h"
#include "platform/headless/headless_backend.h"

namespace {
constexpr char kFuzzedScript[] = "fuzz.txt";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    backend.dialogs().Clear();
    static const fuzz_demo::Files& scripts = fuzz_demo::DemoFiles("msg");
    static const game::ArchiveReader readDemo = fuzz_demo::ReaderOf(scripts);
    // Last, so that the demo's records keep their order and an input without a wait leaves the
    // demo's file count.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = fuzz_demo::NamesOf(scripts);
        n.emplace_back(kFuzzedScript);
        return n;
    }();

    const game::ArchiveReader read = [&](std::string_view name, std::vector<uint8_t>& bytes) {
        if (name != kFuzzedScript)
            return readDemo(name, bytes);
        bytes.assign(data, data + size);
        return true;
    };
    CKidoku built;
    built.Build(names, read);
    CKidoku kidoku = built;
    const game::ErrorLog log = [](std::string_view, std::string_view) {};
    if (kidoku.LoadFromBytes(std::span<const uint8_t>(data, size), "kidoku.dat", log) == 1) {
        CKidoku again = built;
        if (again.LoadFromBytes(kidoku.ToBytes(), "kidoku.dat", log) != 1)
            __builtin_trap();
    }
    for (int k = 0; k < kidoku.FileCount(); ++k) {
        const CKidoku::FileRecord& f = kidoku.File(k);
        kidoku.SelectFile(f.name, size > 0 ? data[0] * 7 : 0);
        kidoku.MarkLineRead();
        kidoku.IsChoiceRead();
        kidoku.MarkChoiceRead(kidoku.CurrentChoice());
    }
    return 0;
}
