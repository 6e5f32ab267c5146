#include "engine/error_log.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(line.back(), '\n');
}

}  // namespace
