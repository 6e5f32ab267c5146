#include "platform/sdl/sdl_dialogs.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/messages.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/text.h"

namespace platform::sdl {
namespace {

TEST(SdlDialogs, OnlyAddressesWithASchemeAreOpened) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.org/", true},
        {"http://example.org/a?b=c", true},
        {"mailto:someone@example.org", true},
        {"svn+ssh://host/x", true},
        {"", false},
        {"--help", false},       // would be an option of the opener
        {"/etc/passwd", false},  // a bare path
        {"example.org", false},  // no scheme
        {"1http://x", false},    // a scheme starts with a letter
        {"http:", false},        // nothing after the scheme
        {"http://a\nb", false},  // control characters
        {"ht tp://x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasUrlScheme(c.url), c.accepted) << c.url;
}

// Without any display a box cannot be shown; a question must then not be taken as agreed.
TEST(SdlDialogs, ABoxThatCannotBeShownAnswersTheCautiousButton) {
    if (::getenv("DISPLAY") || ::getenv("WAYLAND_DISPLAY")) {
        GTEST_SKIP() << "a box would really open on this display";
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::unique_ptr<Backend> backend = CreateBackend();
    ASSERT_NE(backend, nullptr);
    Dialogs& dialogs = backend->GetDialogs();
    EXPECT_EQ(dialogs.MessageBox("text", "caption", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(dialogs.MessageBox("text", "caption", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(dialogs.MessageBox("text", "caption", MB_YESNO | MB_ICONQUESTION), IDNO);
}

// The clipboard holds UTF-8; a program that never started SDL's video (the patcher) has none.
TEST(SdlDialogs, TheClipboardTakesTheTextAsUtf8) {
    SdlDialogs windowless;
    EXPECT_FALSE(windowless.CopyToClipboard("text"));

    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::unique_ptr<Backend> backend = CreateBackend();
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(backend->GetDialogs().CopyToClipboard(Utf8ToCp932("表のテキスト")));
    char* held = SDL_GetClipboardText();
    EXPECT_STREQ(held, "表のテキスト");
    SDL_free(held);
    EXPECT_EQ(backend->GetDialogs().OpenFileDialog(FileDialogRequest{}), std::nullopt)
        << "SDL 2 has no file dialog";
}

}  // namespace
}  // namespace platform::sdl
