/*
 * Puts the game's message boxes, web addresses and clipboard copies through SDL. Text arrives as
 * CP932 and is converted to UTF-8 before SDL sees it. For a box, separate bits of the type choose
 * the buttons and the icon, and the order of the button list decides which key picks which button
 * and which answer stands in when none is picked. An address reaches the desktop only once its
 * scheme has been checked.
 */
#include "platform/sdl/sdl_dialogs.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "platform/messages.h"
#include "platform/sdl/sdl_window.h"
#include "platform/text.h"
#include "velmora_platform/sdl_dialog_texts.h"

namespace platform::sdl {

namespace {

// The answer doubles as the SDL button id, so SDL's result needs no lookup.
struct Button {
    int answer;
    const char* labelCp932;
};

// The buttons of a box kind, the one Return picks first and the one Escape picks last.
std::vector<Button> ButtonsFor(unsigned type) {
    // The low four bits choose the buttons: MB_YESNO with MB_ICONWARNING is 0x34, and 0x34 & 0xF
    // gives 4, MB_YESNO. An unlisted set becomes a lone OK, so the list is never empty and
    // MessageBox may take its last entry.
    switch (type & 0xF) {
        case MB_OKCANCEL:
            return {{IDOK, sdl_dialog_texts::kButtonOk},
                    {IDCANCEL, sdl_dialog_texts::kButtonCancel}};
        case MB_YESNO:
            return {{IDYES, sdl_dialog_texts::kButtonYes}, {IDNO, sdl_dialog_texts::kButtonNo}};
        default:
            return {{IDOK, sdl_dialog_texts::kButtonOk}};
    }
}

Uint32 IconFlag(unsigned type) {
    switch (type & 0xF0) {
        case MB_ICONERROR:
            return SDL_MESSAGEBOX_ERROR;
        case MB_ICONWARNING:
            return SDL_MESSAGEBOX_WARNING;
        default:
            return SDL_MESSAGEBOX_INFORMATION;
    }
}

}  // namespace

bool HasUrlScheme(const std::string& url) {
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (url.empty() || !isLetter(url[0]))
        return false;
    // The whole address is searched for control characters, because the scheme loop below stops at
    // the first colon. Without the cast, UTF-8 bytes from 0x80 up would be negative where char is
    // signed, and be refused.
    for (char c : url) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    for (size_t i = 1; i < url.size(); ++i) {
        const char c = url[i];
        // Something must follow the colon: "mailto:" fails (7 < 7), "mailto:a" passes (7 < 8).
        if (c == ':')
            return i + 1 < url.size();
        if (!isLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

int SdlDialogs::MessageBox(const std::string& textCp932, const std::string& captionCp932,
                           unsigned type) {
    const std::vector<Button> buttons = ButtonsFor(type);
    const int cautious = buttons.back().answer;

    // All labels are converted before the button data is filled, because that data points into
    // these strings and a growing vector could move them.
    std::vector<std::string> labels;
    for (const Button& b : buttons)
        labels.push_back(Cp932ToUtf8(b.labelCp932));
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        // A lone button gets both flags, so Return and Escape both pick it.
        if (i == 0)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == buttons.size())
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].answer, labels[i].c_str()});
    }

    const std::string text = Cp932ToUtf8(textCp932);
    const std::string caption = Cp932ToUtf8(captionCp932);
    SDL_MessageBoxData box{};
    box.flags = IconFlag(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = window_ ? window_->sdl_window() : nullptr;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();

    // Stays negative when the box is closed without a button being picked.
    int answer = -1;
    if (SDL_ShowMessageBox(&box, &answer) != 0) {
        // Nowhere to show it (no display): the player can still read it on the terminal.
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return cautious;
    }
    return answer < 0 ? cautious : answer;
}

bool SdlDialogs::OpenUrl(const std::string& url) {
    const std::string utf8 = Cp932ToUtf8(url);
    if (!HasUrlScheme(utf8))
        return false;
    return SDL_OpenURL(utf8.c_str()) == 0;
}

bool SdlDialogs::CopyToClipboard(const std::string& textCp932) {
    // Refused by SDL itself while its video is not running.
    return SDL_SetClipboardText(Cp932ToUtf8(textCp932).c_str()) == 0;
}

std::optional<std::filesystem::path> SdlDialogs::OpenFileDialog(const FileDialogRequest&) {
    return std::nullopt;
}

}  // namespace platform::sdl
