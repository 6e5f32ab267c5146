#pragma once
// Message boxes, handing a web address to the user's browser, the clipboard and the file
// dialog.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// What a file dialog asks for. Texts are CP932.
struct FileDialogRequest {
    std::string title;
    std::string filter;            // the Windows form: "label\0pattern\0...", kept for the record
    std::string defaultExtension;  // without the dot
    std::filesystem::path startFolder;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal box; `type` takes the MB_* flags of messages.h; answers IDOK, IDYES, ...
    // Texts are CP932 bytes.
    virtual int MessageBox(const std::string& textCp932, const std::string& captionCp932,
                           unsigned type) = 0;
    // Opens the address with the desktop's default handler, never through a shell.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Puts the text on the desktop's clipboard; false when there is no clipboard to be had.
    virtual bool CopyToClipboard(const std::string& textCp932) = 0;
    // Asks the player for a file to open: its host path, or nullopt when the player cancelled
    // or the platform has no file dialog to show.
    virtual std::optional<std::filesystem::path> OpenFileDialog(
        const FileDialogRequest& request) = 0;
};

}  // namespace platform
