// velmora-option-globals GAME_FOLDER NAME=VALUE...: sets global script variables in the game
// folder's settings-and-globals file as the game itself keeps them, starting from the file when
// it is there and from the variable table of the folder's data archive. The tests that run the
// real program use it to meet a player who has seen the first intro and reached the extras,
// without playing there first.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archive_file.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "velmora_engine/archive_keys.h"

namespace {

int Fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "velmora-option-globals: %s %.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: velmora-option-globals GAME_FOLDER NAME=VALUE...\n");
        return 2;
    }
    // The archive reports a missing file in a message box: the headless backend keeps it, and
    // this tool says the same on stderr.
    platform::headless::InstallHeadless();
    const std::filesystem::path base = argv[1];
    CArchiveFile data;
    data.SetKey(archive_keys::kArchiveKey);
    if (data.Open(base / "dat.arc") != 1)
        return Fail("cannot open", (base / "dat.arc").string());
    const game::ArchiveReader readData = [&data](std::string_view name,
                                                 std::vector<uint8_t>& bytes) {
        uint32_t size = 0;
        bytes.clear();
        if (data.GetSize(name, size) != 1)
            return false;
        bytes.resize(size);
        return data.Read(name, bytes) == 1;
    };
    bool logged = false;
    const game::ErrorLog log = [&logged](std::string_view message, std::string_view detail) {
        logged = true;
        std::fprintf(stderr, "velmora-option-globals: %.*s %.*s\n",
                     static_cast<int>(message.size()), message.data(),
                     static_cast<int>(detail.size()), detail.data());
    };

    CVariableList variables;
    CSystemData system(variables);
    if (system.LoadVariables(readData) != 1)
        return Fail("cannot read the variable table of", (base / "dat.arc").string());
    system.ReadSystemData(base, CSystemData::kFileName, log);
    if (logged)
        return 1;
    for (int i = 2; i < argc; ++i) {
        const std::string_view setting = argv[i];
        const size_t equals = setting.find('=');
        if (equals == std::string_view::npos)
            return Fail("not NAME=VALUE:", setting);
        const std::string value(setting.substr(equals + 1));
        char* end = nullptr;
        const long number = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' ||
            variables.SetValue(setting.substr(0, equals), static_cast<int>(number)) != 1)
            return Fail("cannot set", setting);
    }
    return system.WriteSystemData(base, CSystemData::kFileName, log) == 1 ? 0 : 1;
}
