/*
 * Carries out one patch run, from the checks to the closing message. RunPatcher puts each test and
 * the player's consent before InstallFiles, the step that changes the installed game, so an early
 * end leaves that folder untouched. It speaks through Boxes and turns every outcome into an exit
 * status, while ReadInstallFolder tells a missing installation from an unusable path. The
 * patcher's own lock is held from before the question until the run returns.
 */
#include "patcher/patcher.h"

#include <memory>
#include <optional>
#include <string>

#include "patcher/patch_files.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/settings_store.h"
#include "platform/text.h"
#include "velmora_patcher/patcher_texts.h"

namespace patcher {

namespace {

constexpr char kKeyPath[] = "Software\\VARKO\\VELMORA";
// The locks of the game, of its launcher and of the patcher itself.
constexpr char kGameLock[] = "velmora_app";
constexpr char kLauncherLock[] = "velmora_menu";
constexpr char kPatcherLock[] = "velmora_fix";

// Keeps only a reference, so the Dialogs object must outlive it.
class Boxes {
public:
    explicit Boxes(platform::Dialogs& dialogs) : dialogs_(dialogs) {}

    void Error(const std::string& text) {
        dialogs_.MessageBox(text, patcher_texts::kCaption,
                            platform::MB_OK | platform::MB_ICONERROR);
    }
    bool Confirm() {
        const std::string text = std::string(patcher_texts::kConfirmStart) +
                                 patcher_texts::kConfirmNeedsGame +
                                 patcher_texts::kConfirmInstalled + patcher_texts::kConfirmBlank +
                                 patcher_texts::kConfirmQuestion;
        // Only OK counts as consent; any other answer cancels the run.
        return dialogs_.MessageBox(text, patcher_texts::kCaption,
                                   platform::MB_OKCANCEL | platform::MB_ICONINFORMATION) ==
               platform::IDOK;
    }
    void Done() {
        dialogs_.MessageBox(std::string(patcher_texts::kDone) + patcher_texts::kEnjoy,
                            patcher_texts::kCaption,
                            platform::MB_OK | platform::MB_ICONINFORMATION);
    }

private:
    platform::Dialogs& dialogs_;
};

}  // namespace

InstallFolder ReadInstallFolder(const platform::SettingsStore& store,
                                std::filesystem::path* folder) {
    using Result = platform::SettingsStore::Result;
    std::string path;
    switch (store.ReadString(kKeyPath, "INSTALL_PATH", &path)) {
        case Result::Ok:
            break;
        case Result::CannotOpen:
            return InstallFolder::NotInstalled;
        // Takes in every other result, so a new kind of failure in the store would also be
        // reported as a missing path.
        default:
            return InstallFolder::NoPath;
    }

    // Done before the length test so that the separator counts: 258 bytes become 259 and fit with
    // the terminator, while 259 without a separator become 260 and are refused.
    platform::EndWithSeparator(&path);
    // The length is that of the stored CP932 bytes; the UTF-8 text made afterwards may be longer.
    // On refusal the caller's folder is left unset.
    if (path.empty() || path[0] != '/' || path.size() >= kInstallPathSize)
        return InstallFolder::NoPath;
    *folder = platform::Cp932ToUtf8(path);
    return InstallFolder::Found;
}

ExitStatus RunPatcher(const std::filesystem::path& ownFolder, const platform::SettingsStore& store,
                      platform::Dialogs& dialogs) {
    Boxes boxes(dialogs);
    if (platform::InstanceLock::IsHeld(kGameLock)) {
        boxes.Error(patcher_texts::kGameRunning);
        return kFailed;
    }
    if (platform::InstanceLock::IsHeld(kLauncherLock)) {
        boxes.Error(patcher_texts::kLauncherRunning);
        return kFailed;
    }
    // Taking the lock is the test, so two patchers started together cannot both get it.
    const std::unique_ptr<platform::InstanceLock> lock =
        platform::InstanceLock::TryAcquire(kPatcherLock);
    // The lock object has to live to the end of the function, because destroying it would let a
    // second patcher in while files are being replaced.
    if (!lock)
        return kNotRun;

    if (!boxes.Confirm())
        return kNotRun;

    std::filesystem::path installFolder;
    switch (ReadInstallFolder(store, &installFolder)) {
        case InstallFolder::Found:
            break;
        case InstallFolder::NotInstalled:
            boxes.Error(patcher_texts::kNotInstalled);
            return kFailed;
        case InstallFolder::NoPath:
            boxes.Error(patcher_texts::kNoInstallPath);
            return kFailed;
    }

    // Looked at before anything is written, so an absent file is reported as not found and not as
    // a failed copy.
    if (std::optional<std::string> missing = FindMissing(ownFolder, kPatchFiles)) {
        boxes.Error(*missing + patcher_texts::kNotFound);
        return kFailed;
    }
    // The files go in by the order of kPatchFiles. If "dat.arc" cannot be renamed, InstallFiles
    // first puts back the old "velmora" from its backup and then returns "dat.arc" for the
    // message.
    if (std::optional<std::string> failed = InstallFiles(ownFolder, installFolder, kPatchFiles)) {
        boxes.Error(*failed + patcher_texts::kCopyFailed);
        return kFailed;
    }
    // Reached only when InstallFiles named no file, that is, after every rename succeeded.
    boxes.Done();
    return kPatched;
}

}  // namespace patcher
