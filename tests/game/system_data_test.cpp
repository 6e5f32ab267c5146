/*
 * Checks how global variables, player options and the seen bits of pictures are saved to one
 * binary file and restored. The fixture's data object works on the fixture's variable list, so a
 * test sets values through the list, turns them into bytes or a file, changes or reloads the list,
 * and reads back. Stored variables are matched by name and limited by the current table, while
 * options and picture bits are located from the record counts in the file. Other tests cover
 * damaged input, failed writes and a variable table that can't be read.
 */
#include "game/system_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/byte_io.h"
#include "game/event_cg_list.h"
#include "game/variable_list.h"
#include "platform/text.h"
#include "tests/game/player_files.h"
#include "tests/platform/temp_folder.h"
#include "velmora_game/script_texts.h"

namespace {

namespace fs = std::filesystem;

// Rows are numbered from 0 across both kinds, so g_count is row 3. Three integers and one string
// give the record counts used in the offsets below, and "local" is the one name without the global
// prefix.
const char kTable[] =
    "kind,name,value,min,max\r\n"
    "INT,G_seen,0,0,1\r\n"
    "INT,local,3,0,9\r\n"
    "STR,G_player,Nobody\r\n"
    "INT,g_count,0,0,50\r\n";

// Writes one integer record of 48 bytes: a 4-byte row, a 32-byte name padded with zeros, then
// value, minimum and maximum. It must match the record layout that the reader expects.
void WriteNum(ByteWriter& out, int row, std::string_view name, int value, int min, int max) {
    std::array<char, 32> field{};
    platform::CopyBounded(field, name);
    out.WriteI32(row);
    out.WriteBytes(field.data(), field.size());
    out.WriteI32(value);
    out.WriteI32(min);
    out.WriteI32(max);
}

class SystemDataTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vars_.LoadFromText(kTable), 1); }
    fs::path File() const { return temp_.path() / "sys" / "option.dat"; }

    platform::testing::TempFolder temp_;
    CVariableList vars_;
    // Must stay declared after vars_, because it is built on that list and reads and changes the
    // variables through it.
    CSystemData data_{vars_};
    game::testing::LoggedLines log_;
};

TEST_F(SystemDataTest, FileLayoutAndRoundTrip) {
    vars_.SetValue("G_seen", 1);
    vars_.SetValue("local", 7);
    vars_.SetString("G_player", "Alice");
    data_.Options().messageSpeed = 3;
    data_.SetCgSeen(0);
    data_.SetCgSeen(999);
    const std::vector<uint8_t> bytes = data_.ToBytes();
    // Two 4-byte counts come first. An integer record takes 48 bytes and a string record 4 + 32 +
    // 256 = 292; then come 180 bytes of options and 126 of picture bits.
    ASSERT_EQ(bytes.size(), 8 + 3 * 48 + 1 * 292 + 180 + 126u);
    EXPECT_EQ(bytes[0], 3);  // integer count
    EXPECT_EQ(bytes[4], 1);  // string count
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 18), "G_seen");
    // Record 1 starts at 8 + 48, and its value sits 36 bytes in, after the row and the name.
    EXPECT_EQ(bytes[8 + 48 + 36], 7);  // every variable is written
    EXPECT_EQ(std::string(bytes.begin() + 8 + 144 + 36, bytes.begin() + 8 + 144 + 41), "Alice");
    EXPECT_EQ(bytes[8 + 144 + 292 + 72], 3);   // the options follow the records
    EXPECT_EQ(bytes[bytes.size() - 126], 1);   // picture 0
    EXPECT_EQ(bytes[bytes.size() - 2], 0x80);  // picture 999: bit 7 of byte 124

    ASSERT_EQ(data_.WriteSystemData(temp_.path(), "option.dat", log_.Log()), 1);
    // Reloading puts the declared values back, so a G_seen of 1 afterwards can only come from the
    // file.
    vars_.LoadFromText(kTable);
    CSystemData again(vars_);
    ASSERT_EQ(again.ReadSystemData(temp_.path(), "option.dat", log_.Log()), 1);
    EXPECT_EQ(vars_.GetValue("G_seen"), 1);
    EXPECT_EQ(vars_.GetValue("local"), 3);  // the play's variables never come from this file
    std::array<char, 256> player;
    vars_.GetString("G_player", player);
    EXPECT_EQ(platform::FieldText(player), "Alice");
    EXPECT_EQ(again.Options().messageSpeed, 3);
    EXPECT_EQ(again.IsCgSeen(999), 1);
    EXPECT_EQ(again.IsCgSeen(998), 0);
    EXPECT_TRUE(log_.lines.empty());
}

// The options start after the records counted in the file, here at 8 + 2 * 48 = 104, and not at
// 444 where the current table would put them. Globals the file lacks, such as g_count, keep their
// present value.
TEST_F(SystemDataTest, OldFileWithTwoFewerVariablesIsReadInItsOwnPlaces) {
    // Written when "variable.csv" declared only G_seen and local, two variables fewer.
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.WriteI32(2);
    out.WriteI32(0);
    WriteNum(out, 0, "G_seen", 1, 0, 1);
    WriteNum(out, 1, "local", 8, 0, 9);
    OptionBlock options;
    options.bgmVolume = 2;
    options.Write(out);
    std::vector<uint8_t> cg(126, 0);
    // Bit 7 of byte 124 stands for picture 124 * 8 + 7 = 999.
    cg[124] = 0x80;
    out.WriteBytes(cg);

    ASSERT_EQ(data_.ReadFromBytes(bytes, "option.dat", log_.Log()), 1);
    EXPECT_EQ(vars_.GetValue("G_seen"), 1);
    EXPECT_EQ(vars_.GetValue("local"), 3);
    EXPECT_EQ(vars_.GetValue("g_count"), 0);
    EXPECT_EQ(data_.Options().bgmVolume, 2);
    EXPECT_EQ(data_.IsCgSeen(999), 1);
}

// A stored name is matched without regard to case, and only its value is taken. That value is then
// clamped to the declared range: 500 becomes 50 for g_count, and -3 becomes 0 for G_seen even
// though the file allows -5. Options are limited as well, so a volume of 40 is read as 10.
TEST_F(SystemDataTest, GlobalsAreRestoredByNameValueOnlyAndClamped) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.WriteI32(4);
    out.WriteI32(0);
    WriteNum(out, 9, "g_COUNT", 500, 0, 1000);  // the file's range and row are not taken
    WriteNum(out, 0, "G_gone", 4, 0, 9);        // no longer declared
    WriteNum(out, 1, "local", 8, 0, 9);         // not global
    WriteNum(out, 2, "G_seen", -3, -5, 5);
    OptionBlock options;
    options.requestSkip = 1;
    options.requestAuto = 1;
    options.seVolume = 40;
    options.Write(out);
    out.WriteZeros(126);

    ASSERT_EQ(data_.ReadFromBytes(bytes, "option.dat", log_.Log()), 1);
    const NumVariable* count = vars_.FindNum("g_count");
    EXPECT_EQ(count->value, 50);
    EXPECT_EQ(count->max, 50);
    EXPECT_EQ(count->row, 3);
    EXPECT_EQ(vars_.GetValue("G_seen"), 0);
    EXPECT_EQ(vars_.GetValue("local"), 3);
    EXPECT_EQ(vars_.FindNum("G_gone"), nullptr);
    EXPECT_EQ(data_.Options().requestSkip, 0);  // requests are never carried over
    EXPECT_EQ(data_.Options().requestAuto, 0);
    EXPECT_EQ(data_.Options().seVolume, 10);
}

// Each damaged input must be refused as a whole, with exactly one log line, leaving the options
// and picture bits as they were.
TEST_F(SystemDataTest, BrokenOrMissingFileChangesNothing) {
    data_.SetCgSeen(5);
    data_.Options().wheel = 0;
    vars_.SetValue("G_seen", 1);
    std::vector<uint8_t> good = data_.ToBytes();

    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"empty", {}},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"count too large",
         [&] {
             auto b = good;
             // Sets the high byte of the integer count, making it 0x7F000003, far more records
             // than the file has bytes for.
             b[3] = 0x7F;
             return b;
         }()},
        {"negative count",
         [&] {
             auto b = good;
             // Sets the top byte of the string count, and with it the sign bit.
             b[7] = 0xFF;
             return b;
         }()},
    };
    for (const Row& r : rows) {
        log_.lines.clear();
        EXPECT_EQ(data_.ReadFromBytes(r.bytes, "option.dat", log_.Log()), 0) << r.name;
        ASSERT_EQ(log_.lines.size(), 1u) << r.name;
        EXPECT_EQ(log_.lines[0], std::string(script_texts::kOptionBroken) + " [option.dat]");
    }
    EXPECT_EQ(data_.IsCgSeen(5), 1);
    EXPECT_EQ(data_.Options().wheel, 0);

    // A missing file leaves the CG-seen bits as they were.
    log_.lines.clear();
    // Unlike a damaged file, a missing one is not logged, though the result is 0 in both cases.
    EXPECT_EQ(data_.ReadSystemData(temp_.path(), "option.dat", log_.Log()), 0);
    EXPECT_EQ(data_.IsCgSeen(5), 1);
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(SystemDataTest, CgSeenBitsCoverPictures0To999) {
    EXPECT_EQ(data_.IsCgSeen(999), 0);
    data_.SetCgSeen(999);
    EXPECT_EQ(data_.CgSeen()[124], 0x80);
    EXPECT_EQ(data_.IsCgSeen(999), 1);
    // Picture 1000 would be bit 0 of byte 125, which exists in the 126-byte block, yet the range
    // check refuses it and the byte stays 0.
    data_.SetCgSeen(1000);
    data_.SetCgSeen(-1);
    EXPECT_EQ(data_.CgSeen()[125], 0);
    EXPECT_EQ(data_.IsCgSeen(1000), 0);
    EXPECT_EQ(data_.IsCgSeen(-1), 0);
    // 9 = 1 * 8 + 1, hence bit 1 of byte 1.
    data_.SetCgSeen(9);
    EXPECT_EQ(data_.CgSeen()[1], 0x02);
}

TEST_F(SystemDataTest, APictureIsSeenByItsPlaceInTheEventCgList) {
    CEventCgList list;
    // The first three lines are not entries, so ev_a.bmp has place 0 and ev_b.bmp place 1.
    const std::string table = "list\r\nabout\r\nname\r\nev_a.bmp\r\nev_b.bmp\r\n";
    ASSERT_EQ(list.LoadDefault(
                  [&](std::string_view, std::vector<uint8_t>& bytes) {
                      bytes.assign(table.begin(), table.end());
                      return true;
                  },
                  ""),
              1);
    data_.SetCgSeen(1);
    EXPECT_EQ(data_.IsCgSeen("ev_b.bmp", list), 1);
    EXPECT_EQ(data_.IsCgSeen("EV_B.BMP", list), 1) << "names are compared without case";
    EXPECT_EQ(data_.IsCgSeen("ev_a.bmp", list), 0);
    EXPECT_EQ(data_.IsCgSeen("unlisted.bmp", list), 0);
}

// The order matters: the table declares the variables and the options take their defaults before
// the file is read over them. Values in the file win, and what no file supplies stays at its
// default.
TEST_F(SystemDataTest, InitSystemDataStartsFromDefaultsThenTheFile) {
    vars_.SetValue("G_seen", 1);
    data_.Options().masterVolume = 2;
    ASSERT_EQ(data_.WriteSystemData(temp_.path(), "option.dat", log_.Log()), 1);

    data_.Options().wheel = 0;
    const game::ArchiveReader readData = [](std::string_view name, std::vector<uint8_t>& bytes) {
        if (name != "variable.csv")
            return false;
        // The size is reduced by one to leave out the array's closing zero byte.
        bytes.assign(kTable, kTable + sizeof kTable - 1);
        return true;
    };
    // Emptying the list shows that InitSystemData declares the variables again itself; the stored
    // G_seen would otherwise have nothing to go into.
    vars_.Release();
    data_.InitSystemData(readData, temp_.path(), log_.Log());
    EXPECT_EQ(vars_.GetValue("local"), 3);
    EXPECT_EQ(vars_.GetValue("G_seen"), 1);
    EXPECT_EQ(data_.Options().masterVolume, 2);
    EXPECT_EQ(data_.Options().wheel, 1);

    // With no file in the folder, nothing of the earlier state may survive: the volume returns to
    // 9 and G_seen to its declared 0.
    platform::testing::TempFolder fresh;
    data_.InitSystemData(readData, fresh.path(), log_.Log());
    EXPECT_EQ(data_.Options().masterVolume, 9);
    EXPECT_EQ(vars_.GetValue("G_seen"), 0);
}

TEST_F(SystemDataTest, FailedWriteIsReportedAndKeepsThePreviousFile) {
    ASSERT_EQ(data_.WriteSystemData(temp_.path(), "option.dat", log_.Log()), 1);
    const std::string before = platform::testing::ReadText(File());
    data_.Options().bgmVolume = 1;

    EXPECT_TRUE(game::testing::ReportsFailureOnFullDisk([&] {
        return data_.WriteSystemData(temp_.path(), "option.dat", {});
    })) << "the failed write reported success";
    EXPECT_EQ(platform::testing::ReadText(File()), before);

    platform::testing::TempFolder other;
    // A plain file named "sys" stands where the folder is needed, so the write can't succeed and
    // must log one line.
    platform::testing::WriteText(other.path() / "sys", "not a folder");
    EXPECT_EQ(data_.WriteSystemData(other.path(), "option.dat", log_.Log()), 0);
    ASSERT_EQ(log_.lines.size(), 1u);
    EXPECT_EQ(log_.lines[0], std::string(script_texts::kOptionWriteFailed) + " [option.dat]");
}

TEST_F(SystemDataTest, BytesAfterTheCgSeenBitsAreIgnored) {
    vars_.SetValue("G_seen", 1);
    data_.SetCgSeen(7);
    data_.Options().bgmVolume = 2;
    std::vector<uint8_t> bytes = data_.ToBytes();
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF});

    // The second object shares vars_, so the variable is reset first to prove that the value comes
    // from the bytes.
    vars_.SetValue("G_seen", 0);
    CSystemData read{vars_};
    EXPECT_EQ(read.ReadFromBytes(bytes, "option.dat", log_.Log()), 1);
    EXPECT_TRUE(log_.lines.empty());
    EXPECT_EQ(vars_.GetValue("G_seen"), 1);
    EXPECT_EQ(read.IsCgSeen(7), 1);
    EXPECT_EQ(read.Options().bgmVolume, 2);
}

// When no table can be read, the records from the file are held and written back byte for byte.
// Saving an empty list instead would lose the player's globals.
TEST_F(SystemDataTest, WithoutAVariableTableTheStoredVariablesAreWrittenBackUnchanged) {
    vars_.SetValue("G_seen", 1);
    vars_.SetString("G_player", "Alice");
    data_.SetCgSeen(3);
    ASSERT_EQ(data_.WriteSystemData(temp_.path(), "option.dat", log_.Log()), 1);
    const std::string stored = platform::testing::ReadText(File());

    const game::ArchiveReader noTable = [](std::string_view, std::vector<uint8_t>&) {
        return false;
    };
    CVariableList none;
    CSystemData data{none};
    data.InitSystemData(noTable, temp_.path(), log_.Log());
    EXPECT_EQ(data.IsCgSeen(3), 1);
    ASSERT_EQ(data.WriteSystemData(temp_.path(), "option.dat", log_.Log()), 1);
    EXPECT_EQ(platform::testing::ReadText(File()), stored);

    // What the player changed in the options meanwhile is kept as well.
    data.Options().bgmVolume = 1;
    ASSERT_EQ(data.WriteSystemData(temp_.path(), "option.dat", log_.Log()), 1);
    CSystemData again{vars_};
    vars_.SetValue("G_seen", 0);
    ASSERT_EQ(again.ReadSystemData(temp_.path(), "option.dat", log_.Log()), 1);
    EXPECT_EQ(again.Options().bgmVolume, 1);
    EXPECT_EQ(vars_.GetValue("G_seen"), 1);

    // Once the table can be read, the variables are written from it again.
    const game::ArchiveReader table = [](std::string_view, std::vector<uint8_t>& bytes) {
        bytes.assign(kTable, kTable + sizeof kTable - 1);
        return true;
    };
    // From here the loaded list replaces the held records: the 9 set on it appears in the bytes,
    // where the file had 3.
    ASSERT_EQ(data.LoadVariables(table), 1);
    none.SetValue("local", 9);
    EXPECT_EQ(data.ToBytes()[8 + 48 + 36], 9);
    EXPECT_TRUE(log_.lines.empty());
}

}  // namespace
