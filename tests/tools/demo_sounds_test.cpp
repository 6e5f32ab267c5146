// Runs the built velmora-demo-sounds as the demo build does and plays what it wrote.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/qlm_window.h"
#include "engine/sound_buffer.h"
#include "engine/sound_manager.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "tests/platform/temp_folder.h"
#include "tests/support/build_folder.h"

namespace fs = std::filesystem;

namespace {

using test_support::BinaryDir;

// The tool runs once for the whole suite and its sounds stay in one shared folder. Each test then
// gets its own headless backend and sound manager, loads sounds through Create and moves the
// backend's clock by hand to make them play. What was heard is read from the backend's audio
// output.
class DemoSoundsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new platform::testing::TempFolder;
        const std::string command =
            (BinaryDir() / "bin" / "velmora-demo-sounds").string() + " '" + dir().string() + "'";
        const int status = std::system(command.c_str());
        // A tool ended by a signal has no exit code and counts as -1, which SetUp rejects for each
        // test.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static void TearDownTestSuite() { delete folder_; }
    void SetUp() override {
        ASSERT_EQ(exitCode_, 0);
        // The backend comes before Init, because the tests listen to the manager's sound through
        // it. The fixture only borrows the pointer.
        backend_ = &platform::headless::InstallHeadless();
        ASSERT_EQ(manager_.Init(window_), 0);
    }
    int Create(CSoundBuffer& buffer, const std::string& name, uint32_t flags) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(platform::ReadWholeFile(dir() / name, &bytes)) << name;
        return CSoundManager::CreateBuffer(&buffer, bytes.data(), uint32_t(bytes.size()), flags);
    }

    static const fs::path& dir() { return folder_->path(); }

    // Set between SetUpTestSuite and TearDownTestSuite only; dir() dereferences it and must not be
    // called outside that span.
    static platform::testing::TempFolder* folder_;
    static int exitCode_;
    platform::headless::HeadlessBackend* backend_ = nullptr;
    CQLMWindow window_;
    // Declared after the window so that it is destroyed before the window it was initialised with.
    CSoundManager manager_;
};
platform::testing::TempFolder* DemoSoundsTest::folder_ = nullptr;
int DemoSoundsTest::exitCode_ = -1;

TEST_F(DemoSoundsTest, EverySoundLoadsInItsFormatAndPlays) {
    struct Row {
        const char* name;
        platform::WaveFormat format;
    } rows[] = {
        {"se_chime.wav", platform::MakePcmFormat(2, 44100, 16)},
        {"se_click.wav", platform::MakePcmFormat(1, 22050, 8)},
        {"se_bell.ogg", platform::MakePcmFormat(2, 44100, 16)},
        {"voice_hum.ogg", platform::MakePcmFormat(1, 22050, 16)},
        {"jingle.mp3", platform::MakePcmFormat(2, 44100, 16)},
        {"bgm_loop.ogg", platform::MakePcmFormat(2, 44100, 16)},
        {"bgm_night.ogg", platform::MakePcmFormat(2, 44100, 16)},
        {"voice_ai_01.ogg", platform::MakePcmFormat(1, 22050, 16)},
        {"voice_ai_02.ogg", platform::MakePcmFormat(1, 22050, 16)},
        {"voice_zorumi_01.ogg", platform::MakePcmFormat(1, 22050, 16)},
    };
    for (const Row& row : rows) {
        CSoundBuffer buffer;
        ASSERT_EQ(Create(buffer, row.name, CSoundManager::kCreateStatic), 0) << row.name;
        EXPECT_EQ(buffer.GetBuffer()->Format(), row.format) << row.name;
        // Drops what earlier rows left in the output, so that the peak below belongs to this sound
        // alone.
        backend_->audio().TakeOutput();
        ASSERT_EQ(buffer.Play(false), 0);
        backend_->clock().Advance(300);
        int peak = 0;
        // Samples are widened to int because the magnitude of -32768 does not fit in 16 bits.
        for (int16_t s : backend_->audio().Output())
            peak = std::max(peak, std::abs(int{s}));
        // 2000 is about 6 % of the 16-bit full scale, so a file that loads but plays near silence
        // fails.
        EXPECT_GT(peak, 2000) << row.name;
    }
}

TEST_F(DemoSoundsTest, TheMusicStreamsAndLoopsFromItsLoopPoint) {
    CSoundBuffer music;
    ASSERT_EQ(Create(music, "bgm_loop.ogg", CSoundManager::kCreateStream), 0);
    ASSERT_EQ(music.Play(false), 0);
    music.SetLoopPoint(4000);
    // The clock counts milliseconds: after 50 s a 20 s track would have ended unless it looped.
    backend_->clock().Advance(50000);  // 20 s of music and more than one loop
    EXPECT_TRUE(music.IsPlaying());
    // The MP3 is too short to stream: its PCM buffer would be larger than the file.
    CSoundBuffer jingle;
    // The same file loads with kCreateStatic in the test above, so the refusal concerns streaming
    // alone.
    EXPECT_EQ(Create(jingle, "jingle.mp3", CSoundManager::kCreateStream), 1);
}

}  // namespace
