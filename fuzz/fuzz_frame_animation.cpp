// Any bytes as a frame-animation ".csv": the frames are read without running past the text,
// each frame's picture is looked up, and drawing steps through them.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/anime_preload_list.h"
#include "platform/headless/headless_backend.h"
#include "scene/object_surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    backend.dialogs().Clear();

    CAnimePreloadList preloads;
    ImageServices services;
    services.readData = [&](std::string_view, std::vector<uint8_t>& bytes) {
        bytes.assign(data, data + size);
        return true;
    };
    services.loadPicture = [](std::string_view, CDirectDrawSurface&) { return false; };
    services.preloads = &preloads;
    CObjectSurface surface(&services);
    surface.LoadAnimation("walk.csv");
    CDirectDrawSurface target;
    for (int i = 0; i < 50; ++i)
        surface.DrawAnimFrame(target, 0, 0, 255);
    surface.Reset();
    return 0;
}
