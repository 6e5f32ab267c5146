/*
 * Checks how InstallInfo takes its paths, archive keys and media details from the settings store.
 * A test edits the fixture's map of values, then the fixture writes the map to an ini file and
 * lets a new SettingsStore read it, so the order is edit, Read, check. Read answers false when a
 * required value is missing or does not fit its field.
 */
#include "game/install_info.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "tests/platform/temp_folder.h"
#include "velmora_engine/archive_keys.h"

namespace {

using platform::testing::TempFolder;
using platform::testing::WriteText;

class InstallInfoTest : public testing::Test {
protected:
    // The installer's values; tests change or drop some before writing the store.
    std::map<std::string, std::string> values = {
        {"INSTALL_PATH", "/games/velmora/"},
        {"PICT_ARC", "/games/velmora/gra.arc"},
        {"SCRIPT_ARC", "/games/velmora/msg.arc"},
        {"SOUND_ARC", "/games/velmora/snd.arc"},
        {"DATA_ARC", "/games/velmora/dat.arc"},
        {"LIB_ARC", "/games/velmora/system.arc"},
        {"MEDIA_TYPE", "DVD"},
        {"INSTALL_TYPE", "dword:2"},
    };

    // The file is replaced on each call, so a value erased from the map is gone from the store as
    // well and one test can read several times.
    bool Read(InstallInfo* info) {
        std::string ini = "[Software\\VARKO\\VELMORA]\n";
        for (const auto& [name, value] : values)
            ini += name + "=" + value + "\n";
        WriteText(folder.path() / "registry.ini", ini);
        return info->Read(platform::SettingsStore((folder.path() / "registry.ini").string()));
    }

    TempFolder folder;
};

TEST_F(InstallInfoTest, ReadsTheEightValuesAndTheBuiltInKeys) {
    InstallInfo info;
    ASSERT_TRUE(Read(&info));
    EXPECT_EQ(info.baseFolder, "/games/velmora/");
    EXPECT_EQ(info.archivePaths[0], "/games/velmora/msg.arc");
    EXPECT_EQ(info.archivePaths[1], "/games/velmora/gra.arc");
    EXPECT_EQ(info.archivePaths[2], "/games/velmora/snd.arc");
    EXPECT_EQ(info.archivePaths[3], "/games/velmora/dat.arc");
    EXPECT_EQ(info.archivePaths[4], "/games/velmora/system.arc");
    EXPECT_EQ(info.mediaType, "DVD");
    EXPECT_EQ(info.installType, 2u);
    // None of the installer's values above gives a path for slot 5, yet it gets the common key.
    // Slot 4, the system archive, has a key of its own.
    for (int slot : {0, 1, 2, 3, 5})
        EXPECT_EQ(info.archiveKeys[slot], archive_keys::kArchiveKey) << slot;
    EXPECT_EQ(info.archiveKeys[4], archive_keys::kSystemArchiveKey);
    EXPECT_EQ(info.tableKey, archive_keys::kTableKey);
}

TEST_F(InstallInfoTest, EachMissingValueMeansNotInstalled) {
    // The loop changes values, so it walks a copy and restores the full set before dropping one
    // name. Otherwise later rounds would lack several values and prove nothing about their own.
    const std::map<std::string, std::string> all = values;
    for (const auto& [name, value] : all) {
        values = all;
        values.erase(name);
        InstallInfo info;
        EXPECT_FALSE(Read(&info)) << name;
    }
    InstallInfo info;
    EXPECT_FALSE(info.Read(platform::SettingsStore((folder.path() / "none.ini").string())));
}

TEST_F(InstallInfoTest, TheInstallFolderEndsInExactlyOneSeparator) {
    // A missing separator is added and an existing one is not doubled.
    struct Row {
        const char* stored;
        const char* folder;
    };
    const std::vector<Row> rows = {
        {"/games/ヴェルモラ", "/games/ヴェルモラ/"},
        {"/games/velmora/", "/games/velmora/"},
        // The installer's own form ends in a backslash, which is no separator on this system.
        {"/games/velmora\\", "/games/velmora/"},
        // "表" ends in the byte of a backslash; it is a character, not a separator.
        {"/games/表", "/games/表/"},
        {"/games/表\\", "/games/表/"},
    };
    for (const Row& row : rows) {
        values["INSTALL_PATH"] = row.stored;
        InstallInfo info;
        ASSERT_TRUE(Read(&info)) << row.stored;
        EXPECT_EQ(info.baseFolder, row.folder) << row.stored;
    }
}

TEST_F(InstallInfoTest, ValuesLongerThanTheirFieldAreRefused) {
    // 259 bytes fit the 260-byte field with its terminator; one more does not.
    values["PICT_ARC"] = "/" + std::string(258, 'p');
    InstallInfo info;
    EXPECT_TRUE(Read(&info));
    values["PICT_ARC"] = "/" + std::string(259, 'p');
    EXPECT_FALSE(Read(&info));

    // The separator the folder gets must fit as well.
    values["PICT_ARC"] = "/gra.arc";
    // One slash and 258 letters make 259 bytes, which would fit alone, but the added separator
    // makes 260 and leaves no room for the terminator. With 257 letters the folder comes to 259
    // and fits.
    values["INSTALL_PATH"] = "/" + std::string(258, 'i');
    EXPECT_FALSE(Read(&info));
    values["INSTALL_PATH"] = "/" + std::string(257, 'i');
    EXPECT_TRUE(Read(&info));
    values["INSTALL_PATH"] = "";
    EXPECT_FALSE(Read(&info));
}

TEST_F(InstallInfoTest, KeysAndATextInstallTypeComeFromTheStoreWhenGiven) {
    values["SCRIPT_ARC_KEY"] = "abcd";
    values["LIB_ARC_KEY"] = "zyxwv";
    values["PICT2_ARC_KEY"] = "";
    values["INSTALL_TYPE"] = "full";
    values["LIB_TABLE_KEY"] = "k";
    InstallInfo info;
    ASSERT_TRUE(Read(&info));
    EXPECT_EQ(info.archiveKeys[0], "abcd");
    EXPECT_EQ(info.archiveKeys[1], archive_keys::kArchiveKey);
    EXPECT_EQ(info.archiveKeys[4], "zyxwv");
    EXPECT_EQ(info.archiveKeys[5], "") << "an empty key reads a plain index";
    EXPECT_EQ(info.tableKey, "k");
    // A text that is no number gives type 0 and does not make Read fail.
    EXPECT_EQ(info.installType, 0u);
}

}  // namespace
