/*
 * Checks how the pixel traits pack colours and recognise the key, and that Dispatch hands over the
 * traits of a format code or returns the fallback.
 */
#include "engine/pixel_format.h"

#include <gtest/gtest.h>

namespace pixel {
namespace {

TEST(PixelFormat, KeysPackToTheDocumentedValues) {
    // Only green is set: five bits from bit 5 give 0x03E0, six give 0x07E0.
    EXPECT_EQ(Format555::Pack(kTransparentKey), 0x03E0);
    EXPECT_EQ(Format565::Pack(kTransparentKey), 0x07E0);
    EXPECT_EQ(Format565::Pack(Rgb{255, 255, 255}), 0xFFFF);
    EXPECT_EQ(Format555::Pack(Rgb{255, 255, 255}), 0x7FFF);  // bit 15 stays 0
}

TEST(PixelFormat, The8888KeyIgnoresTheFourthByte) {
    uint8_t p[4] = {0, 255, 0, 0x7F};
    EXPECT_TRUE(Format8888::IsKey(p, kTransparentKey));
    Format8888::Store(p, Rgb{1, 2, 3});
    EXPECT_EQ(p[3], 0);
    EXPECT_EQ(Format8888::Load(p), (Rgb{1, 2, 3}));
}

TEST(PixelFormat, DispatchPicksTheTraitsOfTheCode) {
    for (int code : {0, 555, 565, 888, 8888}) {
        int bytes = Dispatch(code, -1, [](auto traits) { return decltype(traits)::kBytes; });
        EXPECT_EQ(bytes, BytesPerPixel(code)) << code;
    }
    // No traits belong to 1234, so the fallback comes back, not the lambda's 0.
    EXPECT_EQ(Dispatch(1234, -1, [](auto) { return 0; }), -1);
}

}  // namespace
}  // namespace pixel
