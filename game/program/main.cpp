// The game program's entry point. Until the game's own start-up exists, it brings up the engine
// on the real window and runs the engine's default loop until the window is closed.

#include <utility>

#include "engine/qlm_app.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"

namespace {
constexpr int kIconId = 103;
constexpr int kTitleText = 1;
constexpr int kClassNameText = 2;
}  // namespace

int main() {
    auto backend = platform::sdl::CreateBackend();
    if (!backend)
        return 1;
    platform::Install(std::move(backend));

    CQLMApp app;
    CQLMApp::Setup(kIconId, kTitleText, kClassNameText);
    app.Run(1024, 768, CQLMApp::kCapsSystemMemory, 0, 1, 1280, 768);
    return 0;
}
