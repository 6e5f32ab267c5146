#pragma once
// A small installed game built by code for one test: the six archives, the settings store that
// points at them and a private folder for the single-instance locks. The environment variables
// the game reads are set for the fixture's lifetime and put back afterwards.

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/archive_file.h"
#include "engine/byte_io.h"
#include "game/csv_reader.h"
#include "platform/text.h"
#include "tests/game/stored_text.h"
#include "tests/platform/temp_folder.h"
#include "tests/support/build_folder.h"
#include "velmora_engine/archive_keys.h"

namespace game_testing {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A 24-bit bottom-up BMP of one colour.
inline Bytes SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixels = row * static_cast<uint32_t>(height);
    Bytes bytes;
    ByteWriter out(bytes);
    out.WriteU8('B');
    out.WriteU8('M');
    out.WriteU32(54 + pixels);
    out.WriteU32(0);
    out.WriteU32(54);
    out.WriteU32(40);
    out.WriteI32(width);
    out.WriteI32(height);
    out.WriteU16(1);
    out.WriteU16(24);
    out.WriteU32(0);
    out.WriteU32(pixels);
    out.WriteU32(2835);
    out.WriteU32(2835);
    out.WriteU32(0);
    out.WriteU32(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.WriteU8(b);
            out.WriteU8(g);
            out.WriteU8(r);
        }
        out.WriteZeros(row - static_cast<uint32_t>(width) * 3);
    }
    return bytes;
}

// An archive with a plain (unpacked) body, laid out as the archive tool lays it out.
inline Bytes BuildArchive(const std::map<std::string, Bytes>& entries, std::string_view key) {
    Bytes bytes;
    ByteWriter out(bytes);
    out.WriteU32(static_cast<uint32_t>(entries.size()));
    out.WriteU32(0);
    uint32_t offset = static_cast<uint32_t>(8 + entries.size() * ArcEntry::kSize);
    for (const auto& [name, content] : entries) {
        ArcEntry entry;
        std::memcpy(entry.name.data(), name.data(), std::min(name.size(), entry.name.size() - 1));
        entry.unpackedSize = entry.storedSize = static_cast<uint32_t>(content.size());
        entry.offset = offset;
        offset += entry.storedSize;
        entry.Write(out);
    }
    CArchiveFile::ScrambleIndex(key, std::span(bytes).subspan(8));
    for (const auto& [name, content] : entries)
        out.WriteBytes(content);
    return bytes;
}

// A ".lib" layout table as stored: CP932 with CR LF, scrambled with the built-in key.
inline Bytes LayoutTable(const std::string& utf8Lines) {
    Bytes bytes = ToBytes(stored_text::AsStored(utf8Lines));
    ScrambleTable(bytes, archive_keys::kTableKey);
    return bytes;
}

inline std::string Sjis(const char* utf8) {
    return platform::Utf8ToCp932(utf8);
}

class GameFolder {
public:
    GameFolder() {
        SaveEnv("VELMORA_REGISTRY");
        SaveEnv("XDG_RUNTIME_DIR");
        std::filesystem::create_directories(game());
        std::filesystem::create_directories(locks());
        ::setenv("VELMORA_REGISTRY", registry().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", locks().c_str(), 1);

        const std::string base = game().string() + "/";
        values = {
            {"INSTALL_PATH", base},         {"SCRIPT_ARC", base + "msg.arc"},
            {"PICT_ARC", base + "gra.arc"}, {"SOUND_ARC", base + "snd.arc"},
            {"DATA_ARC", base + "dat.arc"}, {"LIB_ARC", base + "system.arc"},
            {"MEDIA_TYPE", "DVD"},          {"INSTALL_TYPE", "dword:1"},
        };
        archives["msg.arc"]["main.txt"] = ToBytes(Sjis("[start]\r\nこんにちは。<KW>\r\n"));
        archives["dat.arc"]["variable.csv"] =
            ToBytes("kind,name,value,min,max\r\nINT,G_CLEAR,0,0,1\r\nINT,f_day,1,0,9\r\n");
        archives["dat.arc"]["iconlist.csv"] = ToBytes("no,name,file\r\n");
        // The data tables the start-up and every play read, empty but present.
        archives["dat.arc"][Sjis("先読みアニメリスト.csv")] =
            ToBytes("list\r\nabout\r\nfile,key\r\n");
        archives["dat.arc"][Sjis("イベントＣＧリスト.csv")] = ToBytes("list\r\nabout\r\nname\r\n");
        archives["dat.arc"]["highlight.csv"] = ToBytes("none.bmp,\r\n");
        archives["snd.arc"]["se.wav"] = ToBytes("RIFF....WAVE");
        for (int n = 1; n <= 5; ++n)
            archives["gra.arc"][Sjis("カウントダウン") + std::to_string(n) + ".bmp"] =
                SolidBmp(8, 8, 255, 255, 255);
        archives["system.arc"]["system1.lib"] =
            LayoutTable("定義\n画像\n□画像定義終了\n1\n2\n3\n4\n5\n6\n7\n8\n9\n□定義終了\n");
        archives["system.arc"]["system2.lib"] = LayoutTable("キー,機能\n左ボタン,決定\n");
        archives["gra2.arc"]["sub.bmp"] = SolidBmp(4, 4, 0, 0, 255);
        // What the title's intro and menu show: every game starts on them.
        archives["system.arc"]["system4.lib"] =
            LayoutTable("9,rows\nname\nnew,0,100,600,80,20,0,0,0,20,0,40,0,60\n");
        for (const char* picture :
             {"TITLE_BG.bmp", "title_chip.bmp", "ブランドロゴ.bmp", "警告文.BMP", "警告文２.BMP"})
            archives["gra.arc"][Sjis(picture)] = SolidBmp(8, 8, 0, 0, 64);
    }
    ~GameFolder() {
        for (const auto& [name, value] : savedEnv_) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // The installed game's folder, the settings store and the lock folder.
    std::filesystem::path game() const { return root_.path() / "game"; }
    std::filesystem::path registry() const { return root_.path() / "registry.ini"; }
    std::filesystem::path locks() const { return root_.path() / "run"; }
    std::filesystem::path root() const { return root_.path(); }

    // Writes the archives and the settings store as they stand; archives left out of
    // `archives` (or erased from it) are not written at all.
    void Write() const {
        for (const auto& [file, entries] : archives) {
            const bool system = file == "system.arc";
            const Bytes bytes = BuildArchive(
                entries, system ? archive_keys::kSystemArchiveKey : archive_keys::kArchiveKey);
            platform::testing::WriteText(game() / file, std::string(bytes.begin(), bytes.end()));
        }
        std::string ini = "[Software\\VARKO\\VELMORA]\n";
        for (const auto& [name, value] : values)
            ini += name + "=" + value + "\n";
        platform::testing::WriteText(registry(), ini);
        if (!movieIni.empty())
            platform::testing::WriteText(game() / "movie.ini", movieIni);
    }

    // The archives of the demo game the build made, in place of this folder's own (Write then
    // writes only the settings); false, changing nothing, when the demo was not built.
    bool UseBuiltDemo() {
        const std::filesystem::path built = test_support::BinaryDir() / "demo";
        if (!std::filesystem::exists(built / "velmora-registry.ini"))
            return false;
        for (const auto& entry : std::filesystem::directory_iterator(built)) {
            if (entry.path().extension() == ".arc")
                std::filesystem::copy_file(entry.path(), game() / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
        }
        archives.clear();
        return true;
    }

    // Settings values by name; archive contents by archive file and entry name (CP932).
    std::map<std::string, std::string> values;
    std::map<std::string, std::map<std::string, Bytes>> archives;
    // "movie.ini" as written (none when empty): movies off unless a test plays one, so that the
    // title's intro asks for no logo movie the folder lacks.
    std::string movieIni = "off";

private:
    void SaveEnv(const char* name) {
        const char* value = ::getenv(name);
        savedEnv_[name] = value ? value : "";
    }

    platform::testing::TempFolder root_;
    std::map<std::string, std::string> savedEnv_;
};

}  // namespace game_testing
