// Saving and loading a play: a busy play comes back whole, a damaged save changes nothing, the
// selection save is kept only by its own load, and the play's variables come back without the
// globals.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/direct_draw_manager.h"
#include "engine/qlm_window.h"
#include "engine/sound_manager.h"
#include "presentation/text_renderer.h"
#include "scene/save_data.h"
#include "tests/engine/sound_fixtures.h"
#include "tests/game/memory_pictures.h"
#include "tests/scene/scene_fixture.h"

namespace {

using scene_test::PlayFixture;

// Starts every test from a play that has just begun, with two scripts registered: main.txt, which
// the play starts in, and other.txt, whose label start is there for MakeBusy to call into.
// Variables, log and host come from PlayFixture and stand outside the play object, so a test that
// resets the play must reset them itself.
class SceneSaveTest : public testing::Test, public PlayFixture {
protected:
    SceneSaveTest() {
        AddScript("main.txt", "first line<Inc x>second line<Inc x>third line");
        AddScript("other.txt", "[start]elsewhere");
        BuildReadFlags();
        play.BeginPlay({}, {});
    }

    // A play with something in every block.
    void MakeBusy() {
        // Position 10 is the end of "first line", right at the first <Inc x>. It is set before the
        // call, so the call leaves main.txt from there and puts one entry on the call stack, which
        // the round trip test finds again as calls.top 1.
        play.script.SetPosition(10);
        play.script.Call("other.txt", "start");
        play.windows.SetSpeaker("Mira");
        play.windows.Append("Hello there");
        // Text goes to the current window, so window 1 is made current for one line and window 0
        // is put back. The saved current window is therefore 0, and a later Append lands behind
        // "Hello there".
        play.windows.SetCurrent(1);
        play.windows.Append("Window one");
        play.windows.SetCurrent(0);
        play.windows.SetTitle("Chapter 1");
        // Records 2 and 3 stay inactive between active ones. A load that packed the active choices
        // together would move record 4, and the cursor set below would then point at the wrong
        // one.
        for (int n : {0, 1, 4}) {
            ChoiceRecord& c = play.choices.records[static_cast<size_t>(n)];
            c.active = 1;
            platform::CopyBounded(c.text, "Go " + std::to_string(n));
            platform::CopyBounded(c.label, "l" + std::to_string(n));
        }
        play.choices.listActive = 1;
        play.choices.cursor = 4;
        ImageSlot& slot = *play.slots.Get(2);
        slot.used = 1;
        slot.visible = 1;
        slot.x = 120;
        slot.y = -30;
        slot.composition.strength = 80;
        // The depth goes through SetSlotZ and not straight into the field, because the call swaps
        // with the slot that held 7. That keeps the depths a permutation, the form in which saved
        // depths are accepted.
        play.slots.SetSlotZ(2, 7);
        play.zooms.Get(1)->dst = Rect{1, 2, 3, 4};
        SoundChannelRecord& bgm = play.sound.Record(0);
        platform::CopyBounded(bgm.file, "bgm01.ogg");
        bgm.loop = 1;
        bgm.playing = 1;
        bgm.volume = -500;
        play.weather.rain[WeatherRecord::kOn] = 1;
        play.weather.rain[WeatherRecord::kPower] = 321;
        variables.SetValue("x", 41);
        variables.SetString("s", "kept");
        play.advance.barShown = 1;
    }

    // The vector starts empty and the result of the read is dropped, so a test that needs a real
    // file has to look at the bytes: one asserts that they are not empty, another parses them.
    std::vector<uint8_t> ReadBack(const std::string& name) {
        std::vector<uint8_t> bytes;
        game::ReadPlayerFile(Base(), "save", name, bytes);
        return bytes;
    }
    // The file apart from its time, which differs between two saves.
    static std::vector<uint8_t> Timeless(std::vector<uint8_t> bytes) {
        // The time field ends where the excerpt begins. The size check keeps the fill inside the
        // vector when the file was short or could not be read.
        if (bytes.size() > save_data::kExcerpt)
            std::fill(bytes.begin() + save_data::kTime, bytes.begin() + save_data::kExcerpt, 0);
        return bytes;
    }
    // Puts the play's whole saveable state into bytes without touching the disk, so that one
    // comparison shows whether a refused load changed any of it. State that the save format does
    // not hold is not seen here.
    std::vector<uint8_t> Snapshot() {
        save_data::SaveRecord r = play.CaptureSave();
        r.time = {};
        return save_data::Write(r);
    }
    std::vector<uint8_t> thumbnail = std::vector<uint8_t>(save_data::kThumbnailSize, 7);
};

TEST_F(SceneSaveTest, ABusyPlaySavedLoadedAndSavedAgainGivesTheSameFile) {
    MakeBusy();
    ASSERT_EQ(play.WriteSave("save3.sav", thumbnail), 1);
    const std::vector<uint8_t> first = ReadBack("save3.sav");
    ASSERT_FALSE(first.empty());

    // Both the play and x are wiped before the load, since otherwise the expectations below could
    // be met by values left over from MakeBusy.
    play.InitPlay({});
    variables.SetValue("x", 0);
    ASSERT_EQ(play.ReadSave("save3.sav"), 1) << (log.empty() ? "" : log.back());
    EXPECT_EQ(play.script.FileName(), "other.txt");
    EXPECT_EQ(play.script.State().calls.top, 1);
    EXPECT_EQ(Text(0), "Hello there");
    EXPECT_EQ(play.windows.Speaker(0), "Mira");
    EXPECT_EQ(Text(1), "Window one");
    EXPECT_EQ(play.choices.listActive, 1);
    EXPECT_EQ(play.slots.Get(2)->x, 120);
    EXPECT_EQ(play.slots.Get(2)->z, 7);
    EXPECT_EQ(play.weather.rain[WeatherRecord::kPower], 321);
    EXPECT_EQ(Value("x"), 41);
    EXPECT_EQ(play.advance.keyWait, 0);

    // Saving the loaded play again checks the fields not looked at one by one above, such as the
    // zoom's rectangle or the choices' labels: a field lost on either way makes the two files
    // differ.
    ASSERT_EQ(play.WriteSave("save4.sav", thumbnail), 1);
    EXPECT_EQ(Timeless(ReadBack("save4.sav")), Timeless(first));
}

TEST_F(SceneSaveTest, ADamagedSaveIsRefusedWithOneLogLineAndThePlayGoesOn) {
    MakeBusy();
    ASSERT_EQ(play.WriteSave("save1.sav", thumbnail), 1);
    const std::vector<uint8_t> good = ReadBack("save1.sav");
    // The play moves on after the save, so it differs from the good file. A refused load that had
    // already applied something would show: the text would lose " more", or x would go from 5 back
    // to 41.
    play.windows.Append(" more");
    variables.SetValue("x", 5);
    const std::vector<uint8_t> before = Snapshot();

    // The channel count has no constant offset like the other damaged fields. Its place depends on
    // the sizes given here, so it is asked from the layout.
    const auto layout = save_data::LayoutFor(10, 5);
    struct Damage {
        const char* what;
        size_t at;  // where an int is put, or the length the file is cut to
        int32_t value;
        bool cut;
    };
    // Apart from the cuts, each row puts one number out of its range and leaves the rest of the
    // file as it was saved. The channel count of 10, for example, is just one above the nine
    // channels.
    const Damage damages[] = {
        {"short", save_data::kSlots + 100, 0, true},
        {"one byte short", 0, 0, true},
        {"slot count", save_data::kSlotCount, 5000, false},
        {"channel count", layout.channelCount, 10, false},
        {"current window", save_data::kCurrentWindow, 9, false},
        {"call stack top", save_data::kCallStack, 101, false},
        {"position past the script", save_data::kPosition, 100000, false},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = good;
        // An offset of 0 in a cut row means one byte less than the whole file, whose length is not
        // known when the table is written. Other cut rows give the length to keep.
        if (d.cut) {
            bytes.resize(d.at == 0 ? bytes.size() - 1 : d.at);
        } else {
            // The int is stored lowest byte first: 5000 is 0x1388, so the bytes become 88 13 00
            // 00. Going through uint32_t keeps the shift plain for negative values too.
            for (int k = 0; k < 4; ++k)
                bytes[d.at + k] = static_cast<uint8_t>(static_cast<uint32_t>(d.value) >> (8 * k));
        }
        ASSERT_TRUE(game::WritePlayerFile(Base(), "save", "bad.sav", bytes));
        // Cleared for each file, so that the count of one below belongs to this load alone.
        log.clear();
        EXPECT_EQ(play.ReadSave("bad.sav"), 0) << d.what;
        EXPECT_EQ(log.size(), 1u) << d.what;
        EXPECT_EQ(Snapshot(), before) << d.what;
    }
    // A saved script that is gone, and a movie outside the movie folder.
    for (const char* field : {"script", "movie"}) {
        // These two faults are made in a parsed record that is then written out again. The file is
        // well formed, so the refusal has to come from checking what the fields say. The movie
        // path does begin with the movie folder, but its two steps up lead out of it.
        save_data::SaveRecord r;
        std::string fault;
        ASSERT_TRUE(save_data::Read(good, r, fault));
        if (std::string(field) == "script")
            platform::CopyBounded(r.script, "gone.txt");
        else
            platform::CopyBounded(r.movie.path, "movie\\..\\..\\x");
        ASSERT_TRUE(game::WritePlayerFile(Base(), "save", "bad.sav", save_data::Write(r)));
        log.clear();
        EXPECT_EQ(play.ReadSave("bad.sav"), 0) << field;
        EXPECT_EQ(log.size(), 1u) << field;
        EXPECT_EQ(Snapshot(), before) << field;
    }
    EXPECT_EQ(play.ReadSave("missing.sav"), 0);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(SceneSaveTest, NamesWithAFolderAndExtrasModesAreRefused) {
    for (const char* name : {"..\\x.sav", "../x.sav", "a\\b.sav", "", ".."}) {
        EXPECT_EQ(play.WriteSave(name, thumbnail), 0) << name;
        EXPECT_EQ(play.ReadSave(name), 0) << name;
    }
    // From the save folder, "../x.sav" would land here, so this shows that the refused write left
    // no file behind.
    EXPECT_FALSE(std::filesystem::exists(Base() / "x.sav"));
    // Written while saving is still allowed. The read below then fails because of the mode and not
    // because the file is missing.
    ASSERT_EQ(play.WriteSave("save0.sav", thumbnail), 1);
    play.SetExtrasMode(CSceneExtras::kSceneReplay);
    EXPECT_EQ(play.WriteSave("save1.sav", thumbnail), 0);
    EXPECT_EQ(play.ReadSave("save0.sav"), 0);
}

// The pixels of `surface` that are not black.
int InkOf(CDirectDrawSurface& surface) {
    // Returns -1 when the surface gives no device context, so a check for more than 0 fails in
    // that case as well as for an all black surface.
    DeviceContext dc;
    if (surface.GetDC(&dc) != 0)
        return -1;
    // Dispatch calls the lambda with the traits of the surface's own pixel format, so the count
    // works on whatever layout the display was given. Each pixel lies kBytes behind the one before
    // it in its row.
    const int ink = pixel::Dispatch(dc.pixelFormat, 0, [&](auto traits) {
        using Traits = decltype(traits);
        int count = 0;
        for (int y = 0; y < surface.GetHeight(); ++y)
            for (int x = 0; x < surface.GetWidth(); ++x) {
                const pixel::Rgb c = Traits::Load(dc.Row(y) + x * Traits::kBytes);
                count += c.r > 0 || c.g > 0 || c.b > 0 ? 1 : 0;
            }
        return count;
    });
    surface.ReleaseDC(&dc);
    return ink;
}

// A save taken at an open choice list is loaded into a new play (from the title, after the
// earlier play let its surfaces go). The list holds the story, so nothing draws the texts again:
// the load must draw them into the new play's surfaces.
TEST_F(SceneSaveTest, AChoiceListSavedOpenShowsItsTextsAndSpeakerInTheNextPlay) {
    // A display with pixels, and a play whose surfaces are made on it.
    Backend().presenter().SetPixelLayout(platform::kLayoutXrgb8888);
    GetDirectDrawManager().Init(0, 0);
    CDirectDrawSurface primary;
    GetDirectDrawManager().CreatePrimarySurface(primary);
    play.EndPlay();
    play.BeginPlay({}, {});
    CTextRenderer renderer;
    renderer.Init(nullptr);
    messageText.Attach(&renderer, {});
    messageText.LoadColors(play.Options());
    play.windows.Clear(play.Options());
    play.windows.SetSpeaker("Mira");
    play.windows.Append("Hello there");
    play.windows.ShowAll();
    play.windows.Render(0);
    for (int n : {0, 1}) {
        ChoiceRecord& c = play.choices.records[static_cast<size_t>(n)];
        c.active = 1;
        platform::CopyBounded(c.text, "Go " + std::to_string(n));
        platform::CopyBounded(c.label, "l" + std::to_string(n));
    }
    play.choices.listActive = 1;
    // Both surfaces must show ink before the save. Without this, a renderer that draws nothing at
    // all would look like a failure of the load.
    ASSERT_GT(InkOf(play.windows.TextArea(0)), 0) << "the window's text before the save";
    ASSERT_GT(InkOf(play.windows.NameBox()), 0) << "the speaker's name before the save";
    ASSERT_EQ(play.WriteSave("save1.sav", thumbnail), 1);
    play.EndPlay();

    host.readsSaves = true;
    // The second argument names the save that the new play starts from; the other plays here leave
    // it empty.
    play.BeginPlay({}, "save1.sav");
    ASSERT_EQ(play.choices.listActive, 1);
    EXPECT_GT(InkOf(play.windows.TextArea(0)), 0) << "the window's text";
    EXPECT_GT(InkOf(play.choices.TextSurface()), 0) << "the choices' texts";
    EXPECT_GT(InkOf(play.windows.NameBox()), 0) << "the speaker's name";
    play.EndPlay();
    // The renderer is a local of this test while messageText belongs to the fixture and outlives
    // it, so the pointer is taken back before the renderer goes.
    messageText.Attach(nullptr, {});
    GetDirectDrawManager().Init(0, 1);
}

TEST_F(SceneSaveTest, TheSelectionSaveIsKeptOnlyByItsOwnLoad) {
    ASSERT_EQ(play.WriteSave("save_sel.sav", thumbnail), 1);
    ASSERT_EQ(play.WriteSave("save2.sav", thumbnail), 1);
    // Emptied after both saves, so the list holds just what the loads delete. Loading the
    // selection save leaves it alone, and loading save2.sav afterwards deletes it.
    host.deleted.clear();
    ASSERT_EQ(play.ReadSave("save_sel.sav"), 1);
    EXPECT_TRUE(host.deleted.empty());
    ASSERT_EQ(play.ReadSave("save2.sav"), 1);
    EXPECT_EQ(host.deleted, std::vector<std::string>{"save_sel.sav"});
}

TEST_F(SceneSaveTest, GlobalsNeverComeFromASaveAndValuesAreClampedToTheTable) {
    // Capturing the running play gives a valid record with all declared variables in it. Two
    // values are then changed before it is written, so the load has nothing else to object to.
    save_data::SaveRecord r = play.CaptureSave();
    for (NumVariable& v : r.nums) {
        const std::string_view name = platform::FieldText(v.name);
        if (name == "small")
            v.value = 99;  // declared 0..6
        if (name == "g_scene_page")
            v.value = 7;
    }
    ASSERT_TRUE(game::WritePlayerFile(Base(), "save", "save5.sav", save_data::Write(r)));
    // Without a settings file to write (and so none read back) only the load itself keeps the
    // globals.
    std::filesystem::remove_all(Base() / "sys");
    // A plain file named sys takes the folder's place, so no settings file can be made inside it.
    // The folder has to be removed first, because a stream cannot open a path that is a directory.
    std::ofstream(Base() / "sys") << "in the way";
    // The save says 7 and the running play says 3, so the value after the load tells which of them
    // won.
    variables.SetValue("g_scene_page", 3);
    ASSERT_EQ(play.ReadSave("save5.sav"), 1);
    EXPECT_EQ(Value("small"), 6);
    EXPECT_EQ(Value("g_scene_page"), 3);
}

TEST_F(SceneSaveTest, ANonLoopingEffectIsSilentAfterALoadWhileTheLoopingMusicPlays) {
    constexpr int kAmplitude = 8000;
    CQLMWindow window;
    CSoundManager manager;
    ASSERT_EQ(manager.Init(window), 0);
    const std::map<std::string, sound_fixtures::Bytes> sounds = {
        {"bgm.ogg", sound_fixtures::ToneOgg(44100, 2, 8000, 441, kAmplitude)},
        {"se.wav", sound_fixtures::ToneWav(44100, 2, 16, 300, 441, kAmplitude)},
    };
    // The reader keeps a reference to the local map, so it must not be called once this test has
    // returned. An unknown name gives false and leaves the bytes as they were.
    play.sound.SetReader([&sounds](std::string_view name, std::vector<uint8_t>& bytes) {
        const auto it = sounds.find(std::string(name));
        if (it == sounds.end())
            return false;
        bytes = it->second;
        return true;
    });
    // Both channels are marked as playing in the save, but only channel 0 loops. After the load
    // channel 2 holds its sound without playing it, while its record still says 1.
    save_data::SaveRecord r = play.CaptureSave();
    platform::CopyBounded(r.channels[0].file, "bgm.ogg");
    r.channels[0].loop = 1;
    r.channels[0].playing = 1;
    platform::CopyBounded(r.channels[2].file, "se.wav");
    r.channels[2].playing = 1;
    ASSERT_TRUE(game::WritePlayerFile(Base(), "save", "save6.sav", save_data::Write(r)));
    ASSERT_EQ(play.ReadSave("save6.sav"), 1);
    EXPECT_EQ(play.sound.Channel(0).IsPlaying(), 1);
    EXPECT_TRUE(play.sound.Channel(2).HasSound());
    EXPECT_EQ(play.sound.Channel(2).IsPlaying(), 0);
    EXPECT_EQ(play.sound.Record(2).playing, 1);  // kept for the next save
}

}  // namespace

namespace {

// The value of x in the whole save `bytes`, or nullopt when they are not a whole save.
std::optional<int32_t> SavedX(const std::vector<uint8_t>& bytes) {
    // Also gives nullopt for a whole save that has no variable x, so a value here means that the
    // file parsed and the variable was found.
    save_data::SaveRecord r;
    std::string fault;
    if (!save_data::Read(bytes, r, fault))
        return std::nullopt;
    for (const NumVariable& v : r.nums)
        if (platform::FieldText(v.name) == "x")
            return v.value;
    return std::nullopt;
}

// A writer killed at any moment of a save leaves the last save it finished (or the one before
// it, when the kill fell between its rename and its report), never a torn file.
TEST_F(SceneSaveTest, AWriterKilledMidSaveLeavesTheOldSaveOrTheNewOneWhole) {
    // A first save with x at -1 makes sure that there is a file before round 0. If that round is
    // killed before it finishes a save, -1 passes the check for a value below round * 1000.
    variables.SetValue("x", -1);
    ASSERT_EQ(play.WriteSave("save1.sav", thumbnail), 1);
    // The fixed seed gives the same delays in each run, though the point of the save that a kill
    // hits still depends on the machine.
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        // The child gets its own copy of the play and the variables, so its counting does not
        // reach the parent. What the two share is the save folder and the pipe.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            // Each round counts from its own thousand, so the number in the file tells which round
            // wrote it: 3007 is from round 3. This holds as long as a round makes fewer than a
            // thousand saves.
            for (int32_t n = round * 1000;; ++n) {
                variables.SetValue("x", n);
                // A number is reported only after its save returned 1, so a reported save is a
                // finished one. Four bytes go into a pipe in one piece, so the kill cannot leave
                // half a number. _exit ends the child without running the test program's own
                // cleanup a second time.
                if (play.WriteSave("save1.sav", thumbnail) == 1 &&
                    ::write(report[1], &n, sizeof n) != sizeof n)
                    ::_exit(1);
            }
        }
        ::close(report[1]);
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child is dead and the parent has closed its own write end, so no writer is left:
        // read returns 0 behind the last number and does not wait for more.
        int32_t finished = -1;
        bool any = false;
        for (int32_t n = 0; ::read(report[0], &n, sizeof n) == sizeof n;) {
            finished = n;
            any = true;
        }
        ::close(report[0]);

        const std::optional<int32_t> x = SavedX(ReadBack("save1.sav"));
        ASSERT_TRUE(x.has_value()) << "round " << round << ": the save is torn";
        if (!any) {
            // Nothing finished this round: the file is the last round's, or this round's first.
            EXPECT_TRUE(*x < round * 1000 || *x == round * 1000) << round;
        } else {
            // With 3007 as the last report the file may hold 3007, or 3008 when that save was
            // renamed into place but not yet reported.
            EXPECT_TRUE(*x == finished || *x == finished + 1) << round << ": " << *x;
        }
    }
}

}  // namespace
