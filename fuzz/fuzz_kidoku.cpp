// Any bytes as "kidoku.dat" for read flags built from a fixed script archive, and as a script
// of that archive: loading never reads past the file, and what loads writes back to the counts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/kidoku.h"
#include "platform/headless/headless_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    backend.dialogs().Clear();

    const std::vector<std::string> names = {"a.txt", "b.txt", "fuzz.txt"};
    const std::string a = "<KW><KW><SltAdd 0,x,y>";
    const std::string b = "text<TW 10>";
    const game::ArchiveReader read = [&](std::string_view name, std::vector<uint8_t>& bytes) {
        if (name == "a.txt")
            bytes.assign(a.begin(), a.end());
        else if (name == "b.txt")
            bytes.assign(b.begin(), b.end());
        else
            bytes.assign(data, data + size);
        return true;
    };
    CKidoku kidoku;
    kidoku.Build(names, read);
    const game::ErrorLog log = [](std::string_view, std::string_view) {};
    if (kidoku.LoadFromBytes(std::span<const uint8_t>(data, size), "kidoku.dat", log) == 1) {
        CKidoku again;
        again.Build(names, read);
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
