/*
 * Checks the error log's two outputs: the last message kept in memory and the stamped lines
 * appended to a file. A message passes through Print or Write, is remembered, and reaches the file
 * when the mode is 1. FormatLine, which takes date and time as arguments, lets the length limits
 * be tested without a clock.
 */
#include "engine/error_log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/temp_folder.h"

namespace {

// "MM/DD/YY HH:MM:SS : " followed by `text`.
bool IsStampedLine(const std::string& line, const std::string& text) {
    // A 0 here stands for any digit; other characters must match exactly.
    const std::string shape = "00/00/00 00:00:00 : ";
    if (line.size() != shape.size() + text.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        bool ok = shape[i] == '0' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                  : line[i] == shape[i];
        if (!ok)
            return false;
    }
    return line.substr(shape.size()) == text;
}

TEST(ErrorLog, LineHasDateTimeAndText) {
    EXPECT_EQ(CErrorLog::FormatLine("12/18/26", "19:40:05", "CDraw::Init ok"),
              "12/18/26 19:40:05 : CDraw::Init ok\n");
}

TEST(ErrorLog, LongTextKeptWholeButLineCutTo256Bytes) {
    CErrorLog log("unused.txt");
    std::string text(600, 'x');
    log.Print("%s", text.c_str());
    EXPECT_EQ(log.GetLastMessage().size(), 511u);
    std::string line = CErrorLog::FormatLine("12/18/26", "19:40:05", log.GetLastMessage());
    // 20 bytes of stamp, 234 of text and the newline make 255.
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(line.back(), '\n');
}

TEST(ErrorLog, CutNeverSplitsADoubleByteCharacter) {
    // One ASCII byte, then "ア" (83 41) over and over: the room of 234 bytes ends mid-character.
    std::string text = "x";
    for (int i = 0; i < 150; ++i)
        text += "\x83\x41";
    std::string line = CErrorLog::FormatLine("12/18/26", "19:40:05", text);
    // The x and 116 pairs take 233 bytes; the 234th would be a lone lead byte, so it is dropped.
    EXPECT_EQ(line.size(), 20u + 233u + 1u);
    EXPECT_EQ(line.substr(line.size() - 3), "\x83\x41\n");
}

TEST(ErrorLog, OnlyModeOneAppendsToTheFile) {
    const platform::testing::TempFolder folder;
    const std::filesystem::path file = folder.path() / "errorlog.txt";
    CErrorLog log(file.string());
    log.Write("kept only");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(log.GetLastMessage(), "kept only");

    log.SetMode(1);
    log.Print("CSoundManager::Init %d", 3);
    log.PrintInt(-7);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The message written before the mode was set does not reach the file later.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(IsStampedLine(lines[0], "CSoundManager::Init 3")) << lines[0];
    EXPECT_TRUE(IsStampedLine(lines[1], "-7")) << lines[1];
    EXPECT_EQ(log.GetLastMessage(), "-7");
}

}  // namespace
