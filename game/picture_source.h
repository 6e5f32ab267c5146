#pragma once
// How the game's objects get their pictures: a picture loader fills a surface from the picture
// archives (gra.arc, then gra2.arc, then the start-up folder), as CGameApp::LoadSurface does. The
// tables, the animations and the scene's slots take one, so that they can be tested with
// pictures made in memory.

#include <functional>
#include <string_view>

class CDirectDrawSurface;

namespace game {

// Loads the picture `name` into `surface` (released first); false when it cannot be had.
using PictureLoader = std::function<bool(std::string_view name, CDirectDrawSurface& surface)>;

// The application's own loader (CGameApp::LoadSurface); it loads nothing before the application
// exists.
PictureLoader AppPictureLoader();

}  // namespace game
