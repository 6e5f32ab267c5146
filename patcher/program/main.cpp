// The patcher program: message boxes of their own, no window, no command line. The corrected
// files lie in the folder of the program itself.

#include <filesystem>
#include <system_error>

#include "patcher/patcher.h"
#include "platform/sdl/sdl_dialogs.h"
#include "platform/settings_store.h"

int main() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return patcher::kFailed;
    platform::sdl::SdlDialogs dialogs;
    return patcher::RunPatcher(self.parent_path(), platform::SettingsStore::FromEnvironment(),
                               dialogs);
}
