#include "platform/sdl/sdl_display_loss.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

namespace platform::sdl {

namespace {

constexpr int kExitDisplayLost = 1;

// Runs on the thread whose X call found the connection closed. Only async-signal-safe calls:
// the process is in an unknown state inside Xlib. Ending without exit()'s teardown is what
// releases the instance locks: the kernel drops them with the process's files. Player files are
// only ever replaced by rename, so none is left half written.
int EndProcess(Display*) {
    static constexpr char kMessage[] = "platform: the X display closed; the program ends\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(kExitDisplayLost);
}

}  // namespace

void EndOnDisplayLoss() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0)
        return;
    // SDL loads Xlib itself; take the copy it loaded rather than linking a second reference.
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr)
        return;
    using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(xlib, "XSetIOErrorHandler")))
        set(&EndProcess);
    // The handle stays open: the handler lives as long as the library does.
}

}  // namespace platform::sdl
