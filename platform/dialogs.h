#pragma once
// Message boxes and handing a web address to the user's browser.

#include <string>

namespace platform {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal box; `type` takes the MB_* flags of messages.h; answers IDOK, IDYES, ...
    // Texts are CP932 bytes.
    virtual int MessageBox(const std::string& textCp932, const std::string& captionCp932,
                           unsigned type) = 0;
    // Opens the address with the desktop's default handler, never through a shell.
    virtual bool OpenUrl(const std::string& url) = 0;
};

}  // namespace platform
