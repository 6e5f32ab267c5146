// An archive from arbitrary bytes: opened, walked, every entry read twice (the second read may
// come from the cache). Nothing may crash, read out of bounds or allocate beyond what the
// bytes can hold.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/archive_file.h"
#include "engine/lzss.h"
#include "platform/backend.h"
#include "platform/headless/headless_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!platform::IsInstalled())
        platform::headless::InstallHeadless();
    CArchiveFile archive;
    archive.GetCache().SetLimit(1 << 20);
    if (!archive.OpenMemory(std::vector<uint8_t>(data, data + size)))
        return 0;
    for (const auto& [name, entry] : archive.GetNameMap()) {
        uint32_t unpacked = 0;
        if (!archive.GetSize(name, unpacked))
            continue;
        // Open keeps only entries whose bytes fit the input, so this is bounded by it.
        if (unpacked > lzss::MaxUnpackedSize(size))
            __builtin_trap();
        std::vector<uint8_t> buffer(unpacked);
        archive.Read(name, buffer);
        archive.Read(name, buffer);
        archive.Exists(name);
    }
    return 0;
}
