#pragma once
// Message boxes through SDL, and web addresses handed to the desktop's browser.

#include "platform/dialogs.h"

namespace platform::sdl {

class SdlWindow;

class SdlDialogs : public Dialogs {
public:
    // Boxes are shown over `window` while it exists.
    explicit SdlDialogs(const SdlWindow& window) : window_(window) {}

    // MB_OK answers IDOK, MB_OKCANCEL IDOK or IDCANCEL, MB_YESNO IDYES or IDNO. Closing the
    // box, or a box that cannot be shown at all (its text then goes to stderr), answers the
    // cautious button: IDCANCEL or IDNO.
    int MessageBox(const std::string& textCp932, const std::string& captionCp932,
                   unsigned type) override;

    // Accepts only an absolute address with a scheme ("https://...", "mailto:..."): anything
    // else (a bare path, a word starting with '-') would be taken as a file or an option by
    // the opener. The opener is started directly, never through a shell.
    bool OpenUrl(const std::string& url) override;

private:
    const SdlWindow& window_;
};

// True for "scheme:rest" with a scheme of a letter followed by letters, digits, '+', '-' or '.'.
bool HasUrlScheme(const std::string& url);

}  // namespace platform::sdl
