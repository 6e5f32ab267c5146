/*
 * Plays the user's part without blocking: message boxes and file dialogs are recorded first, then
 * answered from queues filled beforehand, or by a default when those are empty.
 */
#include "platform/headless/headless_dialogs.h"

#include "platform/messages.h"

namespace platform::headless {

int HeadlessDialogs::MessageBox(const std::string& textCp932, const std::string& captionCp932,
                                unsigned type) {
    boxes_.push_back(Box{textCp932, captionCp932, type});
    if (!answers_.empty()) {
        int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // The low four bits hold the button set, so icon flags must be masked off: 0x24, a yes/no box
    // with a question icon, gives 4, MB_YESNO.
    return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

bool HeadlessDialogs::OpenUrl(const std::string& url) {
    urls_.push_back(url);
    return true;
}

bool HeadlessDialogs::CopyToClipboard(const std::string& textCp932) {
    clipboard_ = textCp932;
    return true;
}

std::optional<std::filesystem::path> HeadlessDialogs::OpenFileDialog(
    const FileDialogRequest& request) {
    fileDialogs_.push_back(request);
    if (fileChoices_.empty())
        return std::nullopt;
    std::optional<std::filesystem::path> choice = std::move(fileChoices_.front());
    fileChoices_.pop_front();
    return choice;
}

}  // namespace platform::headless
