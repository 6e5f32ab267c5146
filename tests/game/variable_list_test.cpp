/*
 * Exercises the list of named integers and strings that a CSV table declares: parsing, lookup,
 * clamped assignment, evaluation of text and reporting to a viewer. Most tests start from one
 * table loaded in SetUp, whose odd rows each serve a particular check. Loading replaces whatever
 * was declared before, and a variable's range takes effect on assignment, not on loading.
 */
#include "game/variable_list.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/debug_viewers.h"
#include "platform/text.h"

namespace {

// The first line is a header and is skipped. The kind may be in either case, a missing range
// counts as 0 to 0, "7" is a variable whose name is a number, and the empty line ends the table
// before its last row.
const char kTable[] =
    "kind,name,value,min,max\r\n"
    "INT,score,5,0,100\r\n"
    "str,title,Hello\r\n"
    "INT,zero,3,0,0\r\n"
    "INT,G_flag,0,0,1\r\n"
    "INT,wide,200,-10,10\r\n"
    "INT,empty_range,7\r\n"
    "INT,7,42,0,100\r\n"
    "INT,backwards,0,10,5\r\n"
    "STR,G_name,\x83\x41\x83\x43\r\n"
    "\r\n"
    "INT,after_blank,1,0,9\r\n";

class VariableListTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vars_.LoadFromText(kTable), 1); }
    CVariableList vars_;
};

TEST_F(VariableListTest, ReadsDeclarationsUpToTheFirstEmptyLine) {
    // Score, zero, G_flag, wide, empty_range, 7 and backwards are the seven integers.
    ASSERT_EQ(vars_.Nums().size(), 7u);
    ASSERT_EQ(vars_.Strs().size(), 2u);
    EXPECT_EQ(vars_.FindNum("after_blank"), nullptr);
    // Integers and strings share the row numbering.
    EXPECT_EQ(vars_.FindStr("title")->row, 1);
    EXPECT_EQ(vars_.FindNum("zero")->row, 2);
    EXPECT_EQ(vars_.FindStr("G_name")->row, 8);
    // Declared values stay as written until the first assignment.
    EXPECT_EQ(vars_.GetValue("wide"), 200);
    EXPECT_EQ(vars_.GetValue("empty_range"), 7);
    std::array<char, 256> text;
    EXPECT_EQ(vars_.GetString("g_NAME", text), 1);
    EXPECT_EQ(platform::FieldText(text), "\x83\x41\x83\x43");

    CVariableList headerOnly;
    EXPECT_EQ(headerOnly.LoadFromText("kind,name,value,min,max"), 1);
    EXPECT_TRUE(headerOnly.Nums().empty());
    // A last declaration without a line end is read whole.
    EXPECT_EQ(headerOnly.LoadFromText("h\r\nINT,last,4,0,9"), 1);
    EXPECT_EQ(headerOnly.GetValue("last"), 4);
}

// The order shows in "backwards", with minimum 10 and maximum 5: 7 is first raised to 10, then
// lowered to 5. Clamping the other way round would store 10.
TEST_F(VariableListTest, AssignmentsAreClampedMinimumThenMaximum) {
    struct Row {
        const char* name;
        int set, stored;
    } rows[] = {{"score", -5, 0},    {"score", 150, 100}, {"score", 100, 100},   {"score", 37, 37},
                {"zero", 9, 0},      {"zero", -9, 0},     {"empty_range", 5, 0}, {"wide", -11, -10},
                {"backwards", 7, 5}, {"backwards", 3, 5}};
    for (const Row& r : rows) {
        EXPECT_EQ(vars_.SetValue(r.name, r.set), 1);
        EXPECT_EQ(vars_.GetValue(r.name), r.stored) << r.name << " = " << r.set;
    }
    EXPECT_EQ(vars_.SetValue("nobody", 1), 0);
    EXPECT_EQ(vars_.GetValue("nobody"), 0);
}

TEST_F(VariableListTest, NamesIgnoreCaseAndGlobalsGoByPrefix) {
    EXPECT_EQ(vars_.FindNum("g_flag"), vars_.FindNum("G_FLAG"));
    EXPECT_NE(vars_.FindNum("g_flag"), nullptr);
    EXPECT_TRUE(CVariableList::IsGlobalName("g_flag"));
    EXPECT_TRUE(CVariableList::IsGlobalName("G_name"));
    EXPECT_FALSE(CVariableList::IsGlobalName("score"));
    // The prefix is two characters, the letter and the underscore, and must stand at the start of
    // the name.
    EXPECT_FALSE(CVariableList::IsGlobalName("G"));
    EXPECT_FALSE(CVariableList::IsGlobalName("xG_a"));
    EXPECT_EQ(vars_.FindNum("title"), nullptr);  // a string is no integer
    EXPECT_EQ(vars_.FindNum(""), nullptr);
}

// Both the declared name and the name looked up are cut to 32 bytes before comparing, so names
// that differ only after that are the same variable. A 31-byte name is shorter than the stored one
// and doesn't match.
TEST_F(VariableListTest, LongNamesAreFoundByTheirFirst32Bytes) {
    const std::string name32(32, 'n');
    CVariableList vars;
    vars.LoadFromText("h\r\nINT," + name32 + "xyz,3,0,9\r\n");
    EXPECT_EQ(vars.GetValue(name32), 3);
    EXPECT_EQ(vars.GetValue(name32 + "other"), 3);
    EXPECT_EQ(vars.FindNum(name32.substr(0, 31)), nullptr);
}

// Text that names a variable yields its value, so "7" gives 42 while "007" names none and is read
// as 7. Otherwise the leading digits count, and text without them gives 0.
TEST_F(VariableListTest, EvalIntPrefersAVariableOverTheNumber) {
    struct Row {
        const char* text;
        int value;
    } rows[] = {{"12", 12}, {"-3", -3},   {"007", 7},   {"7", 42}, {"5abc", 5},
                {"abc", 0}, {"score", 5}, {"SCORE", 5}, {"", 0}};
    for (const Row& r : rows)
        EXPECT_EQ(vars_.EvalInt(r.text), r.value) << r.text;
}

TEST_F(VariableListTest, StringsAreBoundedAndCutAtACharacterBoundary) {
    std::string text = "a";
    // One single byte and 127 two-byte characters make exactly 255 bytes, the most a 256-byte
    // field holds with its terminator.
    while (text.size() < 300)
        text += "\x82\xA0";
    EXPECT_EQ(vars_.SetString("title", text), 1);
    std::array<char, 256> value;
    vars_.GetString("title", value);
    EXPECT_EQ(platform::FieldText(value).size(), 255u);
    EXPECT_EQ(platform::FieldText(value), text.substr(0, 255));

    std::array<char, 4> small;
    vars_.SetString("title", "Hello");
    EXPECT_EQ(vars_.GetString("title", small), 1);
    EXPECT_EQ(platform::FieldText(small), "Hel");
    // A failed lookup also empties the buffer, so the "Hel" from the call before doesn't remain.
    EXPECT_EQ(vars_.GetString("missing", small), 0);
    EXPECT_EQ(platform::FieldText(small), "");
    EXPECT_EQ(vars_.SetString("missing", "x"), 0);
}

TEST(VariableListLoad, UnreadableTableLeavesNoVariables) {
    CVariableList vars;
    vars.LoadFromText(kTable);
    const game::ArchiveReader missing = [](std::string_view, std::vector<uint8_t>&) {
        return false;
    };
    // A failed load still drops the variables of the earlier one, so "score" is afterwards just
    // text without digits and evaluates to 0.
    EXPECT_EQ(vars.Load(missing, "variable.csv"), 0);
    EXPECT_TRUE(vars.Nums().empty());
    EXPECT_EQ(vars.EvalInt("score"), 0);

    const game::ArchiveReader present = [](std::string_view name, std::vector<uint8_t>& bytes) {
        if (name != "variable.csv")
            return false;
        bytes.assign(kTable, kTable + sizeof kTable - 1);
        return true;
    };
    EXPECT_EQ(vars.Load(present, "variable.csv"), 1);
    EXPECT_EQ(vars.GetValue("score"), 5);
}

TEST(VariableListViewer, TheViewerListsEachLoadAfreshAndHearsOnlyNotifiedChanges) {
    // Declared before the list so that it outlives it, since the list keeps using the viewer after
    // SetViewer.
    CViewerNumList viewer;
    CVariableList vars;
    vars.SetViewer(&viewer);
    vars.LoadFromText(kTable);
    EXPECT_EQ(viewer.GetItemCount(), 9) << "the declarations before the empty line";
    vars.LoadFromText("h\r\nINT,one,0,0,9\r\n");
    EXPECT_EQ(viewer.GetItemCount(), 1) << "a new load clears the list first";

    vars.SetValue("one", 4);
    EXPECT_TRUE(viewer.GetNotices().empty());
    // The third argument asks for a notice. It carries the declared spelling "one", and 50 is
    // reported as the clamped 9.
    vars.SetValue("ONE", 50, 1);
    vars.SetValue("missing", 1, 1);
    // Reloading refills the viewer's items but neither adds nor removes notices, so two remain in
    // total; the unknown name gave none.
    vars.LoadFromText(kTable);
    vars.SetString("title", "Bye", 1);
    ASSERT_EQ(viewer.GetNotices().size(), 2u);
    EXPECT_EQ(viewer.GetNotices()[0].text, "one");
    EXPECT_EQ(viewer.GetNotices()[0].detail, "9") << "the value as stored, clamped";
    EXPECT_EQ(viewer.GetNotices()[1].text, "title");
    EXPECT_EQ(viewer.GetNotices()[1].detail, "Bye");
}

}  // namespace
