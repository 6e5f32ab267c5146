#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace platform::sdl {
namespace {

// SDL's "disk" driver writes what the device plays into a file, at the speed of real time.
TEST(SdlAudio, PlaysAToneThatTheWrittenSamplesHoldAtItsLevel) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("velmora_disk_audio_" + std::to_string(getpid()));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        SdlAudioDevice device;
        ASSERT_EQ(device.Open(), 0) << SDL_GetError();
        // One second of a 441 Hz tone at 16000, mono 22.05 kHz, played at -6 dB and looping.
        auto buffer = device.CreateBuffer(MakePcmFormat(1, 22050, 16), 22050 * 2);
        ASSERT_NE(buffer, nullptr);
        LockedRegion r;
        ASSERT_EQ(buffer->Lock(0, buffer->Size(), &r), kAudioOk);
        auto* samples = reinterpret_cast<int16_t*>(r.part1);
        for (int i = 0; i < 22050; ++i) {
            samples[i] =
                static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * 441.0 * i / 22050)));
        }
        buffer->Unlock(r);
        buffer->SetVolume(-600);
        buffer->Play(true);
        // Wait until the driver has written at least half a second.
        for (int i = 0; i < 500; ++i) {
            std::error_code e;
            if (std::filesystem::file_size(file, e) > 44100 * 4)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        device.Close();
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    const size_t frames = s.size() / 2;
    ASSERT_GT(frames, 22050u);

    // Skip to the first sound (the device may have run a moment before the play).
    size_t start = 0;
    while (start < frames && s[2 * start] == 0 && s[2 * start + 1] == 0)
        ++start;
    ASSERT_LT(start + 22050, frames);
    int peak = 0, crossings = 0;
    for (size_t i = start + 1; i < start + 22050; ++i) {
        EXPECT_EQ(s[2 * i], s[2 * i + 1]);  // mono on both sides
        peak = std::max(peak, std::abs(int{s[2 * i]}));
        crossings += (s[2 * i - 2] < 0) != (s[2 * i] < 0);
    }
    EXPECT_NEAR(peak, 16000 * 0.501187, 80);
    EXPECT_NEAR(crossings, 441, 3);
}

}  // namespace
}  // namespace platform::sdl
