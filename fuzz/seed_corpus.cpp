// velmora-fuzz-seeds DEMO_DIR OUT_DIR
// Writes the seed corpus of every fuzz target into OUT_DIR/<target>/ from the demo game in
// DEMO_DIR, so that each target starts from real files of its kind instead of bytes it must
// first discover a header for:
//
//   fuzz_archive    the archives themselves
//   fuzz_picture    every BMP and PNG, behind the byte that picks the decoder (1 BMP, 0 PNG)
//   fuzz_wave       the WAVE files        fuzz_ogg  the Ogg Vorbis files
//   fuzz_mp3        the MP3 and the WAVE files (its stream and converter take both)
//   fuzz_script     the scenario files    fuzz_variables  the ".csv" tables of the data archive
//   fuzz_kidoku     read flags of the demo's scenario as a new, a part-way and a finished player
//                   leave them, and the scenario files (the target also reads its input as one)
//   fuzz_option     the settings-and-globals file of a new player and of one who has changed
//                   every setting, won every global and seen pictures
//   fuzz_image_tables, fuzz_frame_animation, fuzz_extras_lists  the ".csv" tables too
//   fuzz_sprite_anime   the animation definitions (".dat" of the data archive)
//   fuzz_message_buffer each scenario's first text laid out and stored as a save stores it
//   fuzz_movie      the demo's movies, restored from their disguise
//   fuzz_save       the empty patch: the target's own valid save of a busy play
//   fuzz_key_table  the layout tables (".lib" of the system archive), unscrambled
//
// A file longer than 1 KB also gives its first 512 bytes, and one longer than 8 KB its first
// 4 KB. The read flags and the settings are made by the game's own code from the demo's scenario
// and variable table. OUT_DIR is replaced whole, so a file the demo no longer has leaves no seed.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_io.h"
#include "fuzz/demo_game.h"
#include "game/csv_reader.h"
#include "game/kidoku.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/text.h"
#include "presentation/message_text.h"
#include "velmora_engine/archive_keys.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kScriptArchive = "msg";
constexpr std::string_view kDataArchive = "dat";
const char* const kArchives[] = {"msg", "gra", "gra2", "snd", "dat", "system"};
const char* const kTargets[] = {"fuzz_archive",
                                "fuzz_picture",
                                "fuzz_wave",
                                "fuzz_ogg",
                                "fuzz_mp3",
                                "fuzz_script",
                                "fuzz_variables",
                                "fuzz_kidoku",
                                "fuzz_option",
                                "fuzz_image_tables",
                                "fuzz_frame_animation",
                                "fuzz_sprite_anime",
                                "fuzz_message_buffer",
                                "fuzz_movie",
                                "fuzz_save",
                                "fuzz_key_table",
                                "fuzz_extras_lists"};

class SeedWriter {
public:
    explicit SeedWriter(fs::path out) : out_(std::move(out)) {}

    // Stored names are CP932 and come from the archive: as UTF-8 with every separator replaced,
    // they stay one file inside the target's folder.
    bool Write(std::string_view target, std::string_view name, std::span<const uint8_t> bytes,
               std::span<const uint8_t> prefix = {}) {
        std::string file = platform::Cp932ToUtf8(name);
        for (char& c : file) {
            if (c == '/' || c == '\\')
                c = '_';
        }
        if (file.empty() || file == "." || file == "..")
            file = "_" + file;
        std::vector<uint8_t> content(prefix.begin(), prefix.end());
        content.insert(content.end(), bytes.begin(), bytes.end());
        bool ok = WriteOne(out_ / target / file, content);
        // A long file runs slowly under the sanitizers and the fuzzer spends its time on it. Its
        // beginning, as a broken download leaves it, runs at once and gives the fuzzer the
        // header and truncation paths it would otherwise find only from nothing.
        for (const size_t head : kHeads) {
            if (content.size() > 2 * head) {
                ok &= WriteOne(out_ / target / (file + ".first" + std::to_string(head)),
                               std::span(content).first(head));
            }
        }
        ++counts_[std::string(target)];
        return ok;
    }

    int Count(std::string_view target) const {
        const auto found = counts_.find(std::string(target));
        return found == counts_.end() ? 0 : found->second;
    }

private:
    static constexpr size_t kHeads[] = {512, 4096};

    static bool WriteOne(const fs::path& path, std::span<const uint8_t> content) {
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        if (error || !platform::WriteFileAtomic(path, content.data(), content.size())) {
            std::fprintf(stderr, "velmora-fuzz-seeds: cannot write %s\n", path.c_str());
            return false;
        }
        return true;
    }

    fs::path out_;
    std::map<std::string, int> counts_;
};

std::string Extension(std::string_view name) {
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? "" : platform::FoldCase(name.substr(dot + 1));
}

// The scenario's first text laid out as a message window holds it, stored as a save stores it.
bool WriteMessageRecord(SeedWriter& seeds, std::string_view name, std::span<const uint8_t> bytes) {
    CMessageText text;
    MessageBuffer buffer;
    buffer.Clear();
    const std::string_view script(reinterpret_cast<const char*>(bytes.data()),
                                  std::min<size_t>(bytes.size(), 600));
    text.AppendRuby(buffer, script.substr(0, 8), 8, "\x82\xa0");
    text.Append(buffer, script.substr(8), static_cast<int>(script.size()));
    std::vector<uint8_t> record;
    ByteWriter out(record);
    buffer.Write(out);
    return seeds.Write("fuzz_message_buffer", std::string(name) + ".msg", record);
}

// The demo's movies as the player plays them: restored from their disguise (the key picture
// in place of the head, which waits at the tail).
bool WriteMovies(SeedWriter& seeds, const fs::path& demo, const fuzz_demo::Files& pictures) {
    const std::string keyName = platform::Utf8ToCp932("鍵.bmp");
    const auto key = std::find_if(pictures.begin(), pictures.end(),
                                  [&](const auto& file) { return file.first == keyName; });
    std::error_code error;
    if (key == pictures.end() || !fs::is_directory(demo / "movie", error))
        return false;
    bool ok = true;
    for (const auto& entry : fs::directory_iterator(demo / "movie", error)) {
        std::vector<uint8_t> bytes;
        const size_t n = key->second.size();
        if (!platform::ReadWholeFile(entry.path(), &bytes) || bytes.size() < 2 * n)
            continue;
        std::copy(bytes.end() - n, bytes.end(), bytes.begin());
        ok &= seeds.Write("fuzz_movie", entry.path().filename().string() + ".mpg", bytes);
    }
    return ok;
}

// Each file of an archive goes to the target that reads its kind.
bool WriteFiles(SeedWriter& seeds, std::string_view arc, const fuzz_demo::Files& files) {
    static const uint8_t kBmp[] = {1};
    static const uint8_t kPng[] = {0};
    bool ok = true;
    for (const auto& [name, bytes] : files) {
        const std::string ext = Extension(name);
        if (ext == "bmp")
            ok &= seeds.Write("fuzz_picture", name, bytes, kBmp);
        else if (ext == "png")
            ok &= seeds.Write("fuzz_picture", name, bytes, kPng);
        else if (ext == "wav") {
            ok &= seeds.Write("fuzz_wave", name, bytes);
            // The MP3 stream and the converter also take WAVE files.
            ok &= seeds.Write("fuzz_mp3", name, bytes);
        } else if (ext == "ogg")
            ok &= seeds.Write("fuzz_ogg", name, bytes);
        else if (ext == "mp3")
            ok &= seeds.Write("fuzz_mp3", name, bytes);
        else if (ext == "csv") {
            // Every table reader takes the same comma-separated text.
            for (const char* target : {"fuzz_variables", "fuzz_image_tables",
                                       "fuzz_frame_animation", "fuzz_extras_lists"})
                ok &= seeds.Write(target, name, bytes);
        } else if (ext == "lib") {
            // The layout tables are stored scrambled; the key table's reader takes them plain.
            std::vector<uint8_t> plain = bytes;
            DescrambleTable(plain, archive_keys::kTableKey);
            ok &= seeds.Write("fuzz_key_table", name, plain);
        } else if (ext == "dat" && arc == kDataArchive)
            ok &= seeds.Write("fuzz_sprite_anime", name, bytes);
        else if (arc == kScriptArchive && CKidoku::IsScenarioFile(name)) {
            ok &= seeds.Write("fuzz_script", name, bytes);
            ok &= seeds.Write("fuzz_kidoku", name, bytes);
            ok &= WriteMessageRecord(seeds, name, bytes);
        }
    }
    return ok;
}

// Marks the first `share` (0..1) of every file's waits and choices read, as the script runner
// does when it passes them.
void ReadShare(CKidoku& flags, double share) {
    for (int k = 0; k < flags.FileCount(); ++k) {
        const CKidoku::FileRecord& f = flags.File(k);
        const std::string name = f.name;
        for (int i = 0; i < static_cast<int>(f.LineCount() * share + 0.5); ++i) {
            flags.SelectFile(name, static_cast<int>(f.linePositions[i]));
            flags.MarkLineRead();
        }
        for (int i = 0; i < static_cast<int>(f.ChoiceCount() * share + 0.5); ++i) {
            flags.SelectFile(name, static_cast<int>(f.choicePositions[i]));
            flags.MarkChoiceRead(flags.CurrentChoice());
        }
    }
}

bool WriteReadFlags(SeedWriter& seeds, const fuzz_demo::Files& scripts) {
    CKidoku flags;
    if (flags.Build(fuzz_demo::NamesOf(scripts), fuzz_demo::ReaderOf(scripts)) != 1) {
        std::fprintf(stderr, "velmora-fuzz-seeds: the demo's scenario has no wait\n");
        return false;
    }
    bool ok = seeds.Write("fuzz_kidoku", "kidoku_new.dat", flags.ToBytes());
    ReadShare(flags, 0.5);
    ok &= seeds.Write("fuzz_kidoku", "kidoku_half.dat", flags.ToBytes());
    ReadShare(flags, 1.0);
    ok &= seeds.Write("fuzz_kidoku", "kidoku_read.dat", flags.ToBytes());
    return ok;
}

bool WriteSettings(SeedWriter& seeds, const fuzz_demo::Files& data, const fs::path& base) {
    CVariableList variables;
    CSystemData system(variables);
    const auto log = [](std::string_view message, std::string_view detail) {
        std::fprintf(stderr, "velmora-fuzz-seeds: %.*s %.*s\n", static_cast<int>(message.size()),
                     message.data(), static_cast<int>(detail.size()), detail.data());
    };
    // `base` has no "sys" folder: the start of a new player.
    system.InitSystemData(fuzz_demo::ReaderOf(data), base, log);
    if (variables.Nums().empty()) {
        std::fprintf(stderr, "velmora-fuzz-seeds: the demo declares no variable\n");
        return false;
    }
    bool ok = seeds.Write("fuzz_option", "option_new.dat", system.ToBytes());

    const std::vector<NumVariable> nums(variables.Nums().begin(), variables.Nums().end());
    for (const NumVariable& v : nums)
        variables.SetValue(platform::FieldText(v.name), v.max);
    const std::vector<StrVariable> strs(variables.Strs().begin(), variables.Strs().end());
    for (const StrVariable& v : strs)
        variables.SetString(platform::FieldText(v.name), "chapter1.txt");
    for (int i = 0; i < CSystemData::kCgCount; i += 3)
        system.SetCgSeen(i);
    OptionBlock& o = system.Options();
    o.readColorOn = 0;
    o.windowColor = {20, 40, 80};
    o.windowOpacity = 128;
    o.windowed = 0;
    o.wide = 1;
    o.effectsOff = 1;
    o.skipUnread = 1;
    o.allMute = 1;
    o.messageSpeed = 10;
    o.masterVolume = 4;
    o.bgmVolume = 0;
    o.lastSavePage = 9;
    o.lastSaveSlot = 3;
    o.voiceVolumes = {0, 2, 4, 6, 8};
    o.voiceMutes = {1, 0, 1, 0, 1};
    o.autoSpeed = 0;
    ok &= seeds.Write("fuzz_option", "option_played.dat", system.ToBytes());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-fuzz-seeds DEMO_DIR OUT_DIR\n");
        return 2;
    }
    platform::headless::InstallHeadless();
    const fs::path demo = argv[1];
    const fs::path out = argv[2];
    std::error_code error;
    fs::remove_all(out, error);
    fs::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "velmora-fuzz-seeds: cannot make %s\n", out.c_str());
        return 1;
    }

    SeedWriter seeds(out);
    bool ok = true;
    std::map<std::string, fuzz_demo::Files> archives;
    for (const char* arc : kArchives) {
        fuzz_demo::Files& files = archives[arc];
        const std::string name = std::string(arc) + ".arc";
        std::vector<uint8_t> bytes;
        if (!fuzz_demo::ReadArchive(demo, arc, files))
            return 1;
        if (!platform::ReadWholeFile(demo / name, &bytes)) {
            std::fprintf(stderr, "velmora-fuzz-seeds: cannot read %s\n", (demo / name).c_str());
            return 1;
        }
        ok &= seeds.Write("fuzz_archive", name, bytes);
        ok &= WriteFiles(seeds, arc, files);
    }
    ok &= WriteReadFlags(seeds, archives[std::string(kScriptArchive)]);
    ok &= WriteMovies(seeds, demo, archives["gra"]);
    // The save target patches a valid save of its own play: the empty patch is that save.
    static const uint8_t kNoPatch[] = {0};
    ok &= seeds.Write("fuzz_save", "unchanged.bin", kNoPatch);
    ok &= WriteSettings(seeds, archives[std::string(kDataArchive)], out);

    // A target left without seeds would start from nothing again: the demo must show each kind.
    for (const char* target : kTargets) {
        if (seeds.Count(target) == 0) {
            std::fprintf(stderr, "velmora-fuzz-seeds: the demo has no file for %s\n", target);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
