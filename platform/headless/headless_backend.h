#pragma once
// The backend of the tests: virtual clock, scripted input, captured frames, an audio mixer
// pulled by virtual time, message boxes recorded and answered.

#include "platform/backend.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_presenter.h"
#include "platform/headless/headless_timers.h"
#include "platform/headless/headless_window.h"

namespace platform::headless {

class HeadlessBackend : public Backend {
public:
    HeadlessBackend();
    ~HeadlessBackend() override;

    Clock& GetClock() override { return clock_; }
    Window& GetWindow() override { return window_; }
    Dialogs& GetDialogs() override { return dialogs_; }
    Presenter& GetPresenter() override { return presenter_; }
    AudioDevice& GetAudio() override { return audio_; }
    TimerService& GetTimers() override { return timers_; }
    // The synthetic rasteriser, so that pixels are the same on every machine, unless a test
    // puts the system's faces in its place.
    FontService& GetFonts() override { return *fonts_; }
    void SetFonts(std::unique_ptr<FontService> fonts) { fonts_ = std::move(fonts); }

    // The concrete services, for tests to drive.
    HeadlessClock& clock() { return clock_; }
    HeadlessWindow& window() { return window_; }
    HeadlessDialogs& dialogs() { return dialogs_; }
    HeadlessPresenter& presenter() { return presenter_; }
    HeadlessAudioDevice& audio() { return audio_; }
    HeadlessTimerService& timers() { return timers_; }

private:
    HeadlessClock clock_;
    HeadlessWindow window_;
    HeadlessDialogs dialogs_;
    HeadlessPresenter presenter_;
    HeadlessAudioDevice audio_;
    HeadlessTimerService timers_;
    std::unique_ptr<FontService> fonts_ = MakeSyntheticFonts();
};

// Installs a fresh headless backend as the active one and returns it.
HeadlessBackend& InstallHeadless();

}  // namespace platform::headless
