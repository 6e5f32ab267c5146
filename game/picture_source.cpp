/*
 * Wraps CGameApp::LoadSurface as a picture loader that looks up the application at each call.
 */
#include "game/picture_source.h"

#include "game/game_app.h"

namespace game {

PictureLoader AppPictureLoader() {
    return [](std::string_view name, CDirectDrawSurface& surface) {
        return g_pGameApp && g_pGameApp->LoadSurface(name, surface, nullptr) == 1;
    };
}

}  // namespace game
