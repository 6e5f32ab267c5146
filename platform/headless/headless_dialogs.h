#pragma once
// Message boxes recorded and answered as the test says; web addresses recorded, never opened;
// the clipboard is a string; file dialogs recorded and answered as the test says.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace platform::headless {

class HeadlessDialogs : public Dialogs {
public:
    struct Box {
        std::string text;     // CP932
        std::string caption;  // CP932
        unsigned type = 0;
    };

    int MessageBox(const std::string& textCp932, const std::string& captionCp932,
                   unsigned type) override;
    bool OpenUrl(const std::string& url) override;
    bool CopyToClipboard(const std::string& textCp932) override;
    std::optional<std::filesystem::path> OpenFileDialog(const FileDialogRequest& request) override;

    // The next boxes answer these, in order; once they run out a box answers IDOK, or IDYES
    // when it asks yes or no.
    void QueueAnswer(int answer) { answers_.push_back(answer); }
    const std::vector<Box>& Boxes() const { return boxes_; }
    const std::vector<std::string>& OpenedUrls() const { return urls_; }
    void Clear() { boxes_.clear(), urls_.clear(), answers_.clear(); }

    // The clipboard's text (CP932), empty until something was copied.
    const std::string& Clipboard() const { return clipboard_; }
    // The next file dialogs answer these, in order; once they run out a dialog is cancelled.
    void QueueFileChoice(std::optional<std::filesystem::path> choice) {
        fileChoices_.push_back(std::move(choice));
    }
    const std::vector<FileDialogRequest>& FileDialogs() const { return fileDialogs_; }

private:
    std::vector<Box> boxes_;
    std::vector<std::string> urls_;
    std::deque<int> answers_;
    std::string clipboard_;
    std::vector<FileDialogRequest> fileDialogs_;
    std::deque<std::optional<std::filesystem::path>> fileChoices_;
};

}  // namespace platform::headless
