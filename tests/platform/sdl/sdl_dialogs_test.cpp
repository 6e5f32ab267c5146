#include "platform/sdl/sdl_dialogs.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform::sdl
