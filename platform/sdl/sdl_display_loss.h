#pragma once
// What the program does when its X display goes away under it (the server ends, the session
// is cut): it ends at once. Xlib's own answer is exit(), whose teardown runs the window's
// destruction over the dead connection and never returns, so the program would spin for ever
// and keep its instance lock, and the game could not be started again.

namespace platform::sdl {

// Installs the ending on the X connection SDL opened; does nothing under other video drivers.
// Call after SDL's video subsystem has started.
void EndOnDisplayLoss();

}  // namespace platform::sdl
