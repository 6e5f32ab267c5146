#pragma once
// The backend of the real program: an SDL2 window, renderer and audio output.

#include <memory>

#include "platform/backend.h"

namespace platform::sdl {

// Initialises SDL's video and events (the audio device starts audio itself); answers null, with
// SDL's reason on stderr, when the video subsystem cannot start.
std::unique_ptr<Backend> CreateBackend();

}  // namespace platform::sdl
