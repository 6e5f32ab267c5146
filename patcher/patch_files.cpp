#include "patcher/patch_files.h"

#include <fstream>
#include <memory>
#include <vector>

#include "platform/files.h"

namespace patcher {

namespace {

bool CanRead(const std::filesystem::path& folder, const char* name) {
    std::optional<std::filesystem::path> path = platform::ResolveGamePath(folder, name);
    return path && platform::FileExists(*path) && std::ifstream(*path, std::ios::binary).is_open();
}

// One file of the change: the new copy waiting under its temporary name, and what puts the
// old file back should a later rename fail.
struct Step {
    const char* name = nullptr;
    std::filesystem::path target;
    std::unique_ptr<platform::ReplacementFile> copy;
    bool hadOldFile = false;
    std::unique_ptr<platform::ReplacementFile> backup;  // the old file's bytes, when kept
    bool renamed = false;

    // Back to the state before the change: the old file again, or no file where none was.
    void Undo() {
        if (!renamed)
            return;
        if (backup) {
            backup->Commit();
        } else if (!hadOldFile) {
            platform::RemoveFile(target);
        }
    }
};

}  // namespace

std::optional<std::string> FindMissing(const std::filesystem::path& folder,
                                       std::span<const char* const> names) {
    for (const char* name : names) {
        if (!CanRead(folder, name))
            return name;
    }
    return std::nullopt;
}

std::optional<std::string> InstallFiles(const std::filesystem::path& from,
                                        const std::filesystem::path& to,
                                        std::span<const char* const> names) {
    std::vector<Step> steps(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        Step& step = steps[i];
        step.name = names[i];
        std::optional<std::filesystem::path> source = platform::ResolveGamePath(from, step.name);
        std::optional<std::filesystem::path> target =
            platform::ResolveGamePathForWrite(to, step.name);
        if (!source || !target)
            return step.name;
        step.target = *target;
        step.copy = std::make_unique<platform::ReplacementFile>(step.target);
        if (!platform::CopyInto(*source, step.copy.get()) || !step.copy->Flush())
            return step.name;
        step.hadOldFile = platform::FileExists(step.target);
        // The last rename either happens or not, so its old file needs no keeping.
        const bool last = i + 1 == names.size();
        if (step.hadOldFile && !last) {
            step.backup = std::make_unique<platform::ReplacementFile>(step.target);
            if (!platform::CopyInto(step.target, step.backup.get()) || !step.backup->Flush())
                return step.name;
        }
    }
    // Every byte is on disk; only renames remain.
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].copy->Commit()) {
            steps[i].renamed = true;
            continue;
        }
        for (size_t done = i; done-- > 0;)
            steps[done].Undo();
        return steps[i].name;
    }
    return std::nullopt;
}

}  // namespace patcher
