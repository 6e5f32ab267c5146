// The game program: the real window, sound and input, then the game's own start.

#include <utility>

#include "game/game_entry.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"

int main() {
    auto backend = platform::sdl::CreateBackend();
    if (!backend)
        return 1;
    platform::Install(std::move(backend));
    return GameEntry();
}
