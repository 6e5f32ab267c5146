#pragma once
// The screen layouts the engine draws in, each with the pixel-format code it reports for it.

#include <vector>

#include "platform/presenter.h"

namespace engine_testing {

struct ScreenFormat {
    platform::PixelLayout layout;
    int code;
};

inline const std::vector<ScreenFormat> kDrawableScreenFormats = {
    {platform::kLayoutXrgb8888, 8888},
    {platform::kLayoutRgb24, 888},
    {platform::kLayoutRgb565, 565},
    {platform::kLayoutXrgb1555, 555},
};

}  // namespace engine_testing
