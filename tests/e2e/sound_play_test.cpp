// The game plays the demo's sounds: the sound script to its end on the headless backend, and,
// on the real SDL backend with SDL's "disk" audio driver, the demo's music and a spoken line,
// whose levels are read back from the samples the driver wrote.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"
#include "presentation/movie_player.h"
#include "scene/game_main.h"
#include "scene/scene_play.h"
#include "tests/e2e/play_start.h"
#include "tests/engine/sound_fixtures.h"
#include "tests/game/game_folder.h"
#include "tests/game/stored_text.h"
#include "tests/platform/temp_folder.h"
#include "tests/support/build_folder.h"

namespace {

namespace fs = std::filesystem;
using game_testing::Bytes;
using game_testing::GameFolder;

// The sounds the demo build made, as its sound archive holds them.
std::map<std::string, Bytes> DemoSounds() {
    std::map<std::string, Bytes> sounds;
    for (const auto& entry :
         fs::directory_iterator(test_support::BinaryDir() / "demo-src" / "snd")) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(platform::ReadWholeFile(entry.path(), &bytes)) << entry.path();
        sounds[entry.path().filename().string()] = std::move(bytes);
    }
    EXPECT_TRUE(sounds.count("bgm_loop.ogg"));
    return sounds;
}

// A game that starts a play of `script` as the title would and runs it until the play ends,
// for at most `frames` frames, or until `during`, run after each frame, answers false.
class SoundGame : public CGameApp {
public:
    int Main() override {
        if (!StartGame())
            return 0;
        e2e::StartPlayAfterFade(*this, script);
        while (GetTaskList().IsLinked(&GetScene()) && GetFrameCount() < frames) {
            StepFrame();
            if (during && !during(*this))
                break;
        }
        EndGame();
        return 0;
    }
    std::string script;
    uint64_t frames = 300;
    std::function<bool(SoundGame&)> during;
};

TEST(SoundPlayTest, TheGamePlaysTheDemoSoundScriptToItsEnd) {
    platform::headless::InstallHeadless();
    GameFolder folder;
    folder.archives["msg.arc"]["sound.txt"] = game_testing::ToBytes(
        stored_text::ReadStored(stored_text::DemoFolder() / "scripts" / "sound.txt"));
    folder.archives["snd.arc"] = DemoSounds();
    folder.archives["dat.arc"]["iconlist.csv"] = game_testing::ToBytes(
        stored_text::ReadStored(stored_text::DemoFolder() / "tables" / "iconlist.csv"));
    folder.Write();

    SoundGame game;
    game.script = "sound.txt";
    // The player clicks every frame: a click shows a page whole, the next moves on.
    game.during = [](SoundGame& g) {
        g.GetScene().RequestAdvance(0);
        return true;
    };
    e2e::RunIn(folder, game);

    // The script ran to its end and ended the play, whose channels are then all empty; every
    // sound it named was there to be read.
    EXPECT_FALSE(game.GetTaskList().IsLinked(&game.GetScene()));
    EXPECT_LT(game.GetFrameCount(), 300u);
    CSceneSound& sound = game.GetScene().Play().sound;
    for (int n = 0; n < CSceneSound::kChannelCount; ++n)
        EXPECT_FALSE(sound.Channel(n).HasSound()) << n;
    EXPECT_FALSE(fs::exists(folder.game() / "GameErrorLog.txt"))
        << platform::testing::ReadText(folder.game() / "GameErrorLog.txt");
    // The movie's sound follows the screens' music channel: BGM level 7 by default.
    EXPECT_EQ(game.GetMovie().GetVolume(), -500);
}

// --- The real program with SDL's disk audio driver ---

constexpr int kRate = 44100;

struct Samples {
    std::vector<int16_t> s;  // interleaved stereo
    size_t Frames() const { return s.size() / 2; }
    int16_t At(size_t frame, int side) const { return s[frame * 2 + side]; }
};

// The gain that best maps `ref` (one side of the music's own PCM, from `refStart`) onto the
// output's left side from `outStart`, over `frames` frames, in hundredths of a decibel.
int GainOver(const Samples& out, size_t outStart, const sound_fixtures::Reference& ref,
             size_t refStart, size_t frames) {
    double cross = 0, energy = 0;
    for (size_t i = 0; i < frames; ++i) {
        int16_t r;
        std::memcpy(&r, &ref.pcm[((refStart + i) * 2) * 2], 2);
        cross += double(out.At(outStart + i, 0)) * r;
        energy += double(r) * r;
    }
    return static_cast<int>(std::lround(2000 * std::log10(cross / energy)));
}

double Rms(const int16_t* p, size_t count, size_t stride) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += double(p[i * stride]) * p[i * stride];
    return std::sqrt(sum / static_cast<double>(count));
}

// The real program on the SDL backend (SDL's dummy video driver, so no display is needed)
// plays the demo's music on the left and, a second later, a spoken line on the right. The
// disk driver writes what the device played, at the speed of real time. With the default
// options the music plays at -500 (BGM level 7), goes down to -975 while the voice speaks
// and comes back once it has ended; the voice plays at full volume.
TEST(SoundPlayTest, TheRealProgramPlaysMusicAndAVoiceAtTheirLevels) {
    const fs::path file =
        fs::temp_directory_path() / ("velmora_disk_game_" + std::to_string(getpid()));
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    auto backend = platform::sdl::CreateBackend();
    ASSERT_NE(backend, nullptr);
    platform::Install(std::move(backend));

    GameFolder folder;
    const std::map<std::string, Bytes> sounds = DemoSounds();
    folder.archives["snd.arc"] = sounds;
    folder.archives["msg.arc"]["listen.txt"] = game_testing::ToBytes(stored_text::AsStored(
        "<SoundLoad 0, bgm_loop.ogg>\n<SoundDir 0, Left>\n<SoundRun 0, Play>\n<Jump end>\n"
        "[voice]\n<SoundLoad 4, voice_ai_01.ogg>\n<SoundDir 4, Right>\n<SoundRun 4, Play>\n"
        "[end]\n"));
    folder.Write();

    {
        SoundGame game;
        game.script = "listen.txt";
        game.frames = 1000000;
        // Timed from the first frame of the play, behind its opening fade.
        std::optional<std::chrono::steady_clock::time_point> start;
        bool voiced = false;
        game.during = [&](SoundGame& g) {
            if (!start)
                start = std::chrono::steady_clock::now();
            const auto elapsed = std::chrono::steady_clock::now() - *start;
            if (!voiced && elapsed > std::chrono::milliseconds(1200)) {
                voiced = true;
                g.GetScene().JumpLabel("voice");
            }
            return elapsed < std::chrono::milliseconds(6000);
        };
        e2e::RunIn(folder, game);
    }

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    Samples out;
    out.s.resize(bytes.size() / 2);
    std::memcpy(out.s.data(), bytes.data(), out.s.size() * 2);
    ASSERT_GT(out.Frames(), size_t{kRate} * 4);

    // The music is alone on the left, the voice alone on the right.
    size_t musicStart = 0;
    while (musicStart < out.Frames() && out.At(musicStart, 0) == 0)
        ++musicStart;
    size_t voiceStart = 0, voiceEnd = 0;
    for (size_t i = 0; i < out.Frames(); ++i) {
        if (out.At(i, 1) != 0) {
            voiceEnd = i;
            if (voiceStart == 0)
                voiceStart = i;
        }
    }
    ASSERT_GT(voiceStart, musicStart + kRate / 2) << "the voice came after the music";
    ASSERT_LT(voiceEnd + 2 * kRate, out.Frames()) << "the run went on after the voice";

    // Where in the music the output begins: the offset around the first sound that matches
    // best (the music fades up from silence in its first samples).
    const sound_fixtures::Reference music = sound_fixtures::DecodeOgg(sounds.at("bgm_loop.ogg"));
    ASSERT_EQ(music.rate, kRate);
    size_t aligned = musicStart;
    double best = -1;
    for (size_t at = musicStart > 2000 ? musicStart - 2000 : 0; at < musicStart + 2000; ++at) {
        double cross = 0;
        for (size_t i = 0; i < 8192; ++i) {
            int16_t r;
            std::memcpy(&r, &music.pcm[i * 4], 2);
            cross += double(out.At(at + i, 0)) * r;
        }
        if (cross > best)
            best = cross, aligned = at;
    }
    auto musicGain = [&](size_t from, size_t frames) {
        return GainOver(out, from, music, from - aligned, frames);
    };
    const size_t tenth = kRate / 10;
    EXPECT_NEAR(musicGain(aligned + tenth, voiceStart - aligned - 2 * tenth), -500, 30)
        << "before the voice";
    EXPECT_NEAR(musicGain(voiceStart + tenth, voiceEnd - voiceStart - 2 * tenth), -975, 30)
        << "under the voice";
    // The scene sees the end of a streamed voice only at a later refill: give it a second.
    EXPECT_NEAR(musicGain(voiceEnd + 12 * tenth, 5 * tenth), -500, 30) << "after the voice";

    // The voice: its loudness as written against its own PCM (22.05 kHz, played at 44.1 kHz).
    const sound_fixtures::Reference voice = sound_fixtures::DecodeOgg(sounds.at("voice_ai_01.ogg"));
    const auto* voicePcm = reinterpret_cast<const int16_t*>(voice.pcm.data());
    size_t first = 0, last = 0;
    for (size_t i = 0; i < voice.pcm.size() / 2; ++i) {
        if (voicePcm[i] != 0) {
            last = i;
            if (first == 0)
                first = i;
        }
    }
    const double voiceRms = Rms(voicePcm + first, last - first, 1);
    const double heardRms = Rms(&out.s[voiceStart * 2 + 1], voiceEnd - voiceStart, 2);
    EXPECT_NEAR(2000 * std::log10(heardRms / voiceRms), 0, 50) << "the voice at full volume";
}

}  // namespace
