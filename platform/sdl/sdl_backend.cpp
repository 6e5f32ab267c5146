#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_dialogs.h"
#include "platform/sdl/sdl_display_loss.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/sdl/sdl_timers.h"
#include "platform/sdl/sdl_window.h"

namespace platform::sdl {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

class SdlClock : public Clock {
public:
    uint32_t NowMs() override {
        auto elapsed = std::chrono::steady_clock::now() - start_;
        // Wraps after 49.7 days, as the game's clock always did; it compares differences only.
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    void SleepMs(uint32_t ms) override { SDL_Delay(ms); }
    uint32_t MinTimerPeriodMs() const override { return 1; }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Holds SDL's subsystems for as long as the backend lives. Declared first in the backend, so it
// ends after everything that uses SDL. SDL counts initialisations, so a second backend made
// before the first is gone (installing one replaces the other) keeps SDL alive.
class SdlSession {
public:
    SdlSession() = default;
    ~SdlSession() {
        SDL_QuitSubSystem(kSubsystems);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

class SdlBackend : public Backend {
public:
    SdlBackend() : dialogs_(window_) {
        // The one place each of these services is made; the display and the sound system put
        // their SDL implementations here.
        presenter_ = std::make_unique<SdlPresenter>(window_, LayoutFromEnvironment());
        audio_ = std::make_unique<SdlAudioDevice>();  // starts SDL's audio itself
        timers_ = std::make_unique<SdlTimerService>();
    }
    ~SdlBackend() override = default;

    Clock& GetClock() override { return clock_; }
    Window& GetWindow() override { return window_; }
    Dialogs& GetDialogs() override { return dialogs_; }
    Presenter& GetPresenter() override { return *presenter_; }
    AudioDevice& GetAudio() override { return *audio_; }
    TimerService& GetTimers() override { return *timers_; }
    FontService& GetFonts() override { return *fonts_; }

private:
    // Destroyed in reverse: timers, audio and presenter before the window, SDL last.
    SdlSession session_;
    SdlClock clock_;
    SdlWindow window_;
    SdlDialogs dialogs_;
    std::unique_ptr<Presenter> presenter_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<TimerService> timers_;
    std::unique_ptr<FontService> fonts_ = MakeSystemFonts();
};

}  // namespace

std::unique_ptr<Backend> CreateBackend() {
    // A click that brings the window to the front also counts as a click, as the game expects.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The close box is the game's question to answer; SDL must not turn it into a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The audio subsystem is started by the audio device, not here.
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        std::fprintf(stderr, "platform: cannot start SDL video: %s\n", SDL_GetError());
        return nullptr;
    }
    EndOnDisplayLoss();
    return std::make_unique<SdlBackend>();
}

}  // namespace platform::sdl
