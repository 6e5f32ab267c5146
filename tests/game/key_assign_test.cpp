// The key table: function names, the keys' slots and the reading of "system2.lib".
#include "game/key_assign.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/text.h"
#include "tests/game/stored_text.h"

namespace {

using stored_text::AsStored;

// Turns a UTF-8 literal into the byte vector that Parse takes, by way of AsStored.
std::vector<uint8_t> Table(const std::string& utf8) {
    const std::string stored = AsStored(utf8);
    return std::vector<uint8_t>(stored.begin(), stored.end());
}

// Code 0 means that no function has the name. Three names share 16, so a code does not lead back
// to a single name. Whole names are compared: blanks are not trimmed, and "決定3" does not fall back
// to "決定".
TEST(KeyAssignTest, EveryFunctionNameHasItsCodeAndOnlyTheExactNameMatches) {
    const struct {
        const char* name;
        int code;
    } rows[] = {
        {"決定", 1},
        {"決定2", 2},
        {"取消", 3},
        {"ウィンドウ消去", 4},
        {"フロー", 5},
        {"マップ", 6},
        {"オート", 7},
        {"スキップ", 8},
        {"セーブ", 9},
        {"ロード", 10},
        {"クイックセーブ", 11},
        {"クイックロード", 12},
        {"メニュー", 13},
        {"メニューを閉じる", 14},
        {"コンフィグ", 15},
        {"履歴スクロール", 16},
        {"ログ", 16},
        {"バックログ", 16},  // the bar's backlog button
        {"履歴上へ", 17},
        {"履歴下へ", 18},
        {"タイトルへ戻る", 19},
        {"ゲーム終了", 20},
        {"パニックボタン", 21},
        {"サーフェイスビュア", 22},
        {"サウンドビュア", 23},
        {"スクリプトビュア", 24},
        {"タスクビュア", 25},
        {"直前選択肢へ", 26},
        {"画面変更", 27},
        {"最小化", 28},
        {"ボイス再生", 29},
        {"好感度", 30},
        {"セーブ ", 0},  // a trailing blank
        {" セーブ", 0},
        {"決定3", 0},
        {"", 0},
        {"save", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CKeyAssign::CodeOfName(AsStored(row.name)), row.code) << row.name;
}

// -1 means that the key has no slot. The function keys run on from 16, so F7, which is VK_F1 + 6,
// gets 16 + 6 = 22 and F12 gets 27. The general Shift code has a slot while the code of the left
// Shift key has none.
TEST(KeyAssignTest, KeysOfTheSlotTableHaveTheirSlotsAndOthersNone) {
    const struct {
        uint32_t key;
        int slot;
    } rows[] = {
        {platform::VK_RETURN, 4},
        {platform::VK_SPACE, 5},
        {platform::VK_CONTROL, 6},
        {platform::VK_SHIFT, 7},
        {platform::VK_BACK, 8},
        {platform::VK_DELETE, 9},
        {platform::VK_INSERT, 10},
        {platform::VK_HOME, 11},
        {platform::VK_END, 12},
        {platform::VK_PRIOR, 13},
        {platform::VK_NEXT, 14},
        {platform::VK_ESCAPE, 15},
        {platform::VK_F1, 16},
        {platform::VK_F1 + 6, 22},
        {platform::VK_F12, 27},
        {'S', 28},
        {'L', 29},
        {'O', 30},
        {'1', -1},
        {'A', -1},
        {platform::VK_LEFT, -1},
        {platform::VK_TAB, -1},
        {platform::VK_MENU, -1},
        {platform::VK_F12 + 1, -1},
        {platform::VK_LSHIFT, -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CKeyAssign::SlotOfKey(row.key), row.slot) << row.key;
}

// A line's position decides its slot, not the label before the comma: the heading is skipped and
// the next line is slot 0. The name is what follows the first comma, so the Ctrl line asks for
// "説明,スキップ", which no function has, and slot 6 stays 0.
TEST(KeyAssignTest, TheTableGivesOneSlotALineAfterItsHeader) {
    CKeyAssign keys;
    std::string text =
        "キー,機能\n"
        "ホイール奥,履歴スクロール\n"
        "なし,\n"
        "左ボタン,決定\n"
        "右ボタン\n"       // no comma: unassigned
        "Enter,セーブ \n"  // a trailing blank: unassigned
        "Space,ウィンドウ消去\n"
        "Ctrl,説明,スキップ\n";  // the name runs to the line's end
    // Seven lines stand above, so these bring the table to 40, of which the last four must be
    // ignored.
    for (int slot = 7; slot < 40; ++slot)
        text += "key,好感度\n";
    ASSERT_EQ(keys.Parse(Table(text)), 1);
    const int expected[] = {16, 0, 1, 0, 0, 4, 0};
    for (int slot = 0; slot < 7; ++slot)
        EXPECT_EQ(keys.GetCode(slot), expected[slot]) << slot;
    EXPECT_EQ(keys.GetCode(35), 30) << "36 lines are read";
    EXPECT_EQ(keys.GetCode(36), 0) << "outside the slots";
    EXPECT_EQ(keys.GetCode(-1), 0);

    // A table read again starts afresh; lines with LF only read alike, and slots past the last
    // line stay unassigned.
    const std::string lf = platform::Utf8ToCp932("head\nF1,オート\nF2,スキップ");
    ASSERT_EQ(keys.Parse(std::vector<uint8_t>(lf.begin(), lf.end())), 1);
    // The F1 line comes first and so fills slot 0, although the F1 key itself belongs to slot 16.
    EXPECT_EQ(keys.GetCode(0), 7);
    EXPECT_EQ(keys.GetCode(1), 8);
    EXPECT_EQ(keys.GetCode(2), 0);
    EXPECT_EQ(keys.GetCode(35), 0);

    // Slot 0 held 7 until here, so a Parse that fails must clear the earlier assignments too.
    EXPECT_EQ(keys.Parse({}), 0);
    EXPECT_EQ(keys.GetCode(0), 0) << "no table leaves every slot unassigned";
}

TEST(KeyAssignTest, TheDemosTableNamesOnlyKnownFunctionsForEverySlot) {
    const std::string stored =
        stored_text::ReadStored(stored_text::DemoFolder() / "system" / "system2.csv");
    ASSERT_FALSE(stored.empty());
    CKeyAssign keys;
    ASSERT_EQ(keys.Parse(std::vector<uint8_t>(stored.begin(), stored.end())), 1);
    // Each line that names a function names one the game knows.
    size_t lines = 0;
    // The walk starts behind the heading and counts slots by line. It relies on CRLF after each
    // line, the last one included, so that end + 2 is the next line's start or the end of the
    // text.
    size_t at = stored.find("\r\n") + 2;
    for (int slot = 0; at < stored.size(); ++slot, ++lines) {
        const size_t end = stored.find("\r\n", at);
        const std::string line = stored.substr(at, end - at);
        const std::string name = line.substr(line.find(',') + 1);
        // An unknown name gives code 0 beside a text that is not empty, so a misspelt function
        // fails here. A line without a function must give 0.
        EXPECT_EQ(keys.GetCode(slot) != 0, !name.empty()) << platform::Cp932ToUtf8(line);
        at = end + 2;
    }
    EXPECT_EQ(lines, static_cast<size_t>(CKeyAssign::kSlotCount));
    EXPECT_EQ(keys.GetCode(CKeyAssign::kSlotLeftButton), CKeyAssign::kDecide);
    EXPECT_EQ(keys.GetCode(CKeyAssign::kSlotEnter), CKeyAssign::kDecide2);
    EXPECT_EQ(keys.GetCode(CKeyAssign::kSlotWheelAway), CKeyAssign::kHistory);
}

}  // namespace
