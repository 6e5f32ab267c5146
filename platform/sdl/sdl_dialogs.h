#pragma once
// Message boxes and the clipboard through SDL, and web addresses handed to the desktop's
// browser. SDL 2 has no file dialog: every file dialog answers "cancelled".

#include "platform/dialogs.h"

namespace platform::sdl {

class SdlWindow;

class SdlDialogs : public Dialogs {
public:
    // Boxes are shown over `window` while it exists.
    explicit SdlDialogs(const SdlWindow& window) : window_(&window) {}
    // For a program without a window of its own: boxes stand alone. SDL needs no start for
    // them, so such a program starts no part of SDL at all.
    SdlDialogs() = default;

    // MB_OK answers IDOK, MB_OKCANCEL IDOK or IDCANCEL, MB_YESNO IDYES or IDNO. Closing the
    // box, or a box that cannot be shown at all (its text then goes to stderr), answers the
    // cautious button: IDCANCEL or IDNO.
    int MessageBox(const std::string& textCp932, const std::string& captionCp932,
                   unsigned type) override;

    // Accepts only an absolute address with a scheme ("https://...", "mailto:..."): anything
    // else (a bare path, a word starting with '-') would be taken as a file or an option by
    // the opener. The opener is started directly, never through a shell.
    bool OpenUrl(const std::string& url) override;

    // SDL's clipboard holds UTF-8; false when SDL's video is not running or refuses.
    bool CopyToClipboard(const std::string& textCp932) override;
    std::optional<std::filesystem::path> OpenFileDialog(const FileDialogRequest& request) override;

private:
    const SdlWindow* window_ = nullptr;
};

// True for "scheme:rest" with a scheme of a letter followed by letters, digits, '+', '-' or '.'.
bool HasUrlScheme(const std::string& url);

}  // namespace platform::sdl
