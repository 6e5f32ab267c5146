#pragma once
// The services that differ between the real program (SDL2) and the tests (headless). Code above
// the platform layer reaches them only through Active() and never knows which backend runs.

#include <memory>

#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/presenter.h"
#include "platform/timer_service.h"
#include "platform/window.h"

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;
    virtual Clock& GetClock() = 0;
    virtual Window& GetWindow() = 0;
    virtual Dialogs& GetDialogs() = 0;
    virtual Presenter& GetPresenter() = 0;
    virtual AudioDevice& GetAudio() = 0;
    virtual TimerService& GetTimers() = 0;
    virtual FontService& GetFonts() = 0;
};

// The backend in use. Installing replaces (and destroys) the previous one.
Backend& Active();
void Install(std::unique_ptr<Backend> backend);
bool IsInstalled();

}  // namespace platform
