/*
 * Checks how script text is cut into units, how tags are taken apart into name and arguments, and
 * how labels, the call stack and saved state are handled. ReadToken walks the text by position:
 * each call fills a buffer with one unit, either plain text or a whole tag, and returns where the
 * next one starts. The strings are CP932, where the second byte of a character may equal '<', '[',
 * ',' or '/', so many rows check that such a byte is not taken for syntax. Errors that open a
 * message box are counted through the headless backend.
 */
#include "game/script_parser.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace {

using Units = std::vector<std::string>;

// Every unit of a script, read from the start as the runner reads it, each with the position
// that ReadToken returned for it.
std::vector<std::pair<std::string, size_t>> ReadAll(std::string_view text,
                                                    TokenOptions options = {}) {
    std::vector<std::pair<std::string, size_t>> units;
    std::array<char, CScriptParser::kUnitSize> unit;
    // Each returned position feeds the next call. ReadToken answers with a position past the end
    // when no tag is left, which stops the loop as the empty unit does.
    for (size_t pos = 0; pos < text.size();) {
        pos = CScriptParser::ReadToken(text, pos, unit, options);
        const std::string_view u = platform::FieldText(unit);
        if (u.empty())
            break;
        units.emplace_back(u, pos);
    }
    return units;
}

Units UnitsOf(std::string_view text) {
    Units units;
    for (const auto& [u, pos] : ReadAll(text))
        units.push_back(u);
    return units;
}

class ScriptParserTest : public testing::Test {
protected:
    // Installs the headless backend for each test, so message boxes are recorded and can be
    // counted through Boxes.
    void SetUp() override { backend_ = &platform::headless::InstallHeadless(); }
    const std::vector<platform::headless::HeadlessDialogs::Box>& Boxes() {
        return backend_->dialogs().Boxes();
    }
    platform::headless::HeadlessBackend* backend_ = nullptr;
};

TEST_F(ScriptParserTest, CutsTextIntoUnits) {
    struct Row {
        const char* name;
        std::string text;
        Units units;
    } rows[] = {
        {"text before a tag", "abc<KW>", {"abc", "<KW>"}},
        {"tags on separate lines", "<A>\r\n<B>", {"<A>", "<B>"}},
        {"tags apart by a blank", "<A> <B>", {"<A>", " ", "<B>"}},
        {"leading line break dropped", "<A>\r\nhello<KW>", {"<A>", "hello", "<KW>"}},
        {"label and its line break dropped", "[top]\r\ntext<KW>", {"text", "<KW>"}},
        {"two labels on one line", "[a][b]x<KW>", {"x", "<KW>"}},
        {"> protected inside (...)", "<If (a>b),c>", {"<If (a>b),c>"}},
        {"commas in (...) stay in the unit", "<Add a,(1,2)>", {"<Add a,(1,2)>"}},
        {"no tag inside a block comment", "/* <X> */<KW>", {"<KW>"}},
        {"no tag behind //", "// <X>\r\n<KW>", {"<KW>"}},
        {"comments dropped from text", "a/* x */b// y\r\nc<KW>", {"ab\r\nc", "<KW>"}},
        {"text behind the last tag is never shown", "<KW>tail", {"<KW>"}},
        {"an unclosed tag ends the script", "abc<KW", {}},
        {"a last tag without line break runs", "x\r\n<KW>", {"x\r\n", "<KW>"}},
        // ー is 81 5B ('[' as trail byte), ＜ 81 83, ソ 83 5C, ＞ 81 84, ・ 81 45, 〈 81 71.
        {"trail bytes that look like [ and ,",
         "\x81\x5B"
         "a<KW>",
         {"\x81\x5B"
          "a",
          "<KW>"}},
        {"trail byte that looks like <",
         "\x82\x3C"
         "b<KW>",
         {"\x82\x3C"
          "b",
          "<KW>"}},
        {"trail byte that looks like / before *", "\x83\x2F*c<KW>", {"\x83\x2F*c", "<KW>"}},
        {"trail byte that looks like > inside a tag",
         "<A \x82\x3E>x<KW>",
         {"<A \x82\x3E>", "x", "<KW>"}},
        {"an open label runs up to the tag", "[abc<KW>", {"<KW>"}},
        // The tag search reads "/*" here as a comment, the text walk as part of a label: the
        // "<" it would see never starts a text unit that looks like a tag.
        {"a label holding a comment opener", "[a/*]<B>*/<C>", {"B>*/", "<C>"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(UnitsOf(r.text), r.units) << r.name;
    // None of the rows is an error to the parser, not even the unclosed tag or label.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ScriptParserTest, PositionsPointAtTheNextUnit) {
    const auto units = ReadAll("abc<KW>def");
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].second, 3u);  // the tag's first byte
    EXPECT_EQ(units[1].second, 7u);  // behind ">"

    // No tag left: a position past the end, so the runner stops.
    std::array<char, 16> unit;
    // Reading starts at "tail", with no tag behind it: the result lies past the 8 bytes of text
    // and the unit is emptied. The next call shows that a start far outside the text is accepted
    // too.
    EXPECT_GT(CScriptParser::ReadToken("<KW>tail", 4, unit), 8u);
    EXPECT_EQ(platform::FieldText(unit), "");
    EXPECT_GT(CScriptParser::ReadToken("<KW>", 100, unit), 100u);

    size_t start = 0;
    // The optional last argument receives where the unit really begins. The two bytes of the line
    // break are skipped, so the tag spans 2 to 6.
    EXPECT_EQ(CScriptParser::ReadToken("\r\n<KW>", 0, unit, {}, &start), 6u);
    EXPECT_EQ(start, 2u);
}

TEST_F(ScriptParserTest, KeepFlagKeepsALeadingLineBreak) {
    TokenOptions keep;
    keep.keepLeadingBreak = true;
    const auto units = ReadAll("<A>\r\nnext<KW>", keep);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[1].first, "\r\nnext");
}

TEST_F(ScriptParserTest, TextOfMoreThan1023BytesIsCutOnceWithTheBox) {
    // One byte more than a text unit can hold. The surplus 'a' is thrown away instead of opening a
    // second unit, so the tag comes next.
    const std::string text = std::string(1024, 'a') + "<KW>";
    const auto units = ReadAll(text);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].first, std::string(1023, 'a'));
    EXPECT_EQ(units[1].first, "<KW>");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x54\x83\x43\x83\x59"
              "\x83\x49\x81\x5B\x83\x6F\x81\x5B\x83\x74\x83\x8D\x81\x5B!!");
    EXPECT_EQ(Boxes()[0].type, platform::MB_ICONERROR);

    // A double-byte character that would end on byte 1024 is not split.
    std::string japanese = "a";
    while (japanese.size() < 1100)
        japanese += "\x82\xA0";
    const auto cut = ReadAll(japanese + "<KW>");
    EXPECT_EQ(cut[0].first.size(), 1023u);
    EXPECT_EQ(cut[0].first.back(), '\xA0');

    // The read-flag counter reads the same units without a box.
    TokenOptions silent;
    // The count of boxes stays at the 2 from the cuts above, although the same overlong text is
    // read again.
    silent.reportOverflow = false;
    ReadAll(text, silent);
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(ScriptParserTest, OverlongTagIsCutButItsTailNeverBecomesText) {
    // 306 bytes in all. The unit holds only the front part, but the returned position lies behind
    // the real ">", so the surplus x's are not read as text.
    const std::string tag = "<Mov " + std::string(300, 'x') + ">";
    const auto units = ReadAll(tag + "after<KW>");
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].first.size(), CScriptParser::kTagSize - 1);
    EXPECT_EQ(units[0].first.substr(0, 5), "<Mov ");
    EXPECT_EQ(units[1].first, "after");

    // Cut at a character boundary: no lone lead byte at the end.
    std::string wide = "<A ";
    // Ends at 401 bytes: 3 for "<A " and 199 pairs. A cut between pairs keeps an odd length, and
    // an even one would mean half a character at the end.
    while (wide.size() < 400)
        wide += "\x82\xA0";
    const auto w = ReadAll(wide + ">");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].first.size() % 2, 1u);  // "<", "A", " " and whole pairs
}

TEST_F(ScriptParserTest, TakesTagsApart) {
    struct Row {
        const char* tag;
        const char* name;
        std::vector<std::string> args;
    } rows[] = {
        {"<KW>", "KW", {}},
        {"<KW >", "KW", {""}},
        {"<Jump top>", "Jump", {"top"}},
        {"<Mov x, 3>", "Mov", {"x", "3"}},
        {"<Mov  x ,  3  >", "Mov", {"x", "3"}},
        {"<Mov\r\nx,\r\n3>", "Mov", {"x", "3"}},
        {"<Mov\x81\x40x\x81\x40,\x81\x40"
         "3>",
         "Mov",
         {"x", "3"}},
        {"<If (a>b),c>", "If", {"(a>b)", "c"}},
        {"<Add a,(1,2)>", "Add", {"a", "(1", "2)"}},
        {"<WinRubi \x8A\xBF\x8E\x9A,\x82\xA9\x82\xF1\x82\xB6>",
         "WinRubi",
         {"\x8A\xBF\x8E\x9A", "\x82\xA9\x82\xF1\x82\xB6"}},
        {"<Mov x /* , y */, 5>", "Mov", {"x", "5"}},
        {"<Mov x, // 9, 9\r\n 5>", "Mov", {"x", "5"}},
        {"</WinFontColor>", "/WinFontColor", {}},
        {"<  KW>", "KW", {}},
        // A trail byte equal to ',' does not split an argument (81 2C stands for such a pair).
        {"<A \x81\x2C,b>", "A", {"\x81\x2C", "b"}},
        // A full-width blank at the end is trimmed, but 88 81 40 is 88 81 and '@'.
        {"<A x\x88\x81@>", "A", {"x\x88\x81@"}},
    };
    // Parentheses protect ">" but not commas: "(a>b)" stays one argument, while "(1,2)" is split
    // into "(1" and "2)". A blank behind the name already opens an argument, so "<KW >" has one
    // empty argument where "<KW>" has none.
    for (const Row& r : rows) {
        std::array<char, CScriptParser::kTagSize> name;
        const int count = CScriptParser::ReadTagHeader(r.tag, name);
        EXPECT_EQ(platform::FieldText(name), r.name) << r.tag;
        // Stops the test on a wrong count, since the loop below indexes r.args by it.
        ASSERT_EQ(count, static_cast<int>(r.args.size())) << r.tag;
        for (int n = 0; n < count; ++n) {
            std::array<char, CScriptParser::kTagSize> arg;
            EXPECT_EQ(CScriptParser::GetTagArg(r.tag, n, arg), 1);
            EXPECT_EQ(platform::FieldText(arg), r.args[n]) << r.tag << " #" << n;
        }
        // Asking for the argument one past the last answers 0 and must leave the caller's buffer
        // as it was.
        std::array<char, 8> untouched = {'s', 'a', 'm', 'e', 0};
        EXPECT_EQ(CScriptParser::GetTagArg(r.tag, count, untouched), 0);
        EXPECT_EQ(platform::FieldText(untouched), "same");
    }
}

TEST_F(ScriptParserTest, NameEndsAtAFullWidthBlankAndSkipsDoubleByteCharacters) {
    std::array<char, 32> name;
    const std::string tag =
        "<KW\x81\x40"
        "x>";
    // "<KW" takes 3 bytes and the full-width blank 2, so the result 5 points at the "x" behind the
    // blank.
    EXPECT_EQ(CScriptParser::ReadTagName(tag, name), 5u);
    EXPECT_EQ(platform::FieldText(name), "KW");
    // The pair inside the name is left out of the result but still counts for the position, which
    // is 6, behind the ">".
    EXPECT_EQ(CScriptParser::ReadTagName("<K\x82\xA0W>", name), 6u);
    EXPECT_EQ(platform::FieldText(name), "KW");
    // Bounded by the caller's buffer.
    std::array<char, 3> small;
    // Three bytes hold two letters and the closing NUL, so "Image" comes out as "Im".
    CScriptParser::ReadTagName("<Image>", small);
    EXPECT_EQ(platform::FieldText(small), "Im");
}

TEST_F(ScriptParserTest, TrimsBlanksOfEveryKind) {
    // Only the ends are trimmed, and the blank between x and y stays. The full-width blank 81 40
    // is removed as a pair.
    EXPECT_EQ(CScriptParser::Trim(" \t\r\n\x81\x40x y\x81\x40\r\n"), "x y");
    EXPECT_EQ(CScriptParser::Trim("\x81\x40"), "");
    EXPECT_EQ(CScriptParser::Trim(""), "");
}

TEST_F(ScriptParserTest, DelimitedGroupsAndTheirEnds) {
    struct Row {
        const char* name;
        std::string text;
        char open, close;
        size_t end;  // the closing byte, or where the text ended
        const char* group;
    } rows[] = {
        {"label behind text", "x [top]\r\n", '[', ']', 6, "[top]"},
        {"commented group skipped", "/* [a] */// [b]\r\n[c]", '[', ']', 19, "[c]"},
        {"> protected by (...)", "<If (a>b)>", '<', '>', 9, "<If (a>b)>"},
        {"unclosed group runs to the end", "a<Mov x", '<', '>', 7, "<Mov x"},
        {"a NUL ends the text", std::string("<A\0>", 4), '<', '>', 2, "<A"},
        {"no group at all", "abc", '[', ']', 3, ""},
    };
    for (const Row& r : rows) {
        std::array<char, 32> out;
        // Filled with no NUL in it, so the comparison holds only if ReadDelimited terminates the
        // buffer itself, even when it finds no group.
        out.fill('x');
        EXPECT_EQ(CScriptParser::ReadDelimited(r.text, 0, out, r.open, r.close), r.end) << r.name;
        EXPECT_EQ(platform::FieldText(out), r.group) << r.name;
    }

    // A label read is followed by the position behind its "]"; a group longer than the buffer is
    // cut at a character boundary.
    std::array<char, 4> small;
    // The label covers bytes 0 to 5, so reading goes on at 6, the "z". The buffer takes "[", one
    // pair and the NUL; the position counts the whole label, not the part that was kept.
    EXPECT_EQ(CScriptParser::ReadLabel("[\x82\xA0\x82\xA0]z", 0, small), 6u);
    EXPECT_EQ(platform::FieldText(small), "[\x82\xA0");
}

TEST_F(ScriptParserTest, IndexesAndFindsLabels) {
    ScriptState state;
    state.text = "[top]\r\nA<KW>\r\n/* [hidden] */[Next]B<KW>[dup][DUP]<X [inTag]>[end]";
    CScriptParser::IndexLabels(state);
    // Six labels: the commented one is left out, while both spellings of dup and the one inside a
    // tag are counted.
    EXPECT_EQ(CScriptParser::CountLabels(state.text), 6);
    // A label stands for the position right behind its "]", before the line break that follows.
    EXPECT_EQ(CScriptParser::FindLabel(state, "top"), 5);
    EXPECT_EQ(CScriptParser::FindLabel(state, "next"), static_cast<int>(state.text.find("B<KW>")));
    EXPECT_EQ(CScriptParser::FindLabel(state, "hidden"), -1);
    // Case is ignored, so [dup] and [DUP] share a name and the first one wins: its position is
    // where "[DUP]" begins.
    EXPECT_EQ(CScriptParser::FindLabel(state, "dup"), static_cast<int>(state.text.find("[DUP]")));
    EXPECT_GT(CScriptParser::FindLabel(state, "inTag"), 0);
    // A label that closes the file still stands for the end.
    EXPECT_EQ(CScriptParser::FindLabel(state, "END"), static_cast<int>(state.text.size()));
    EXPECT_EQ(CScriptParser::FindLabel(state, "missing"), -1);

    // Names are cut to 64 bytes; a longer lookup whose first 64 bytes match finds them.
    const std::string longName(80, 'n');
    state.text = "[" + longName + "]x";
    CScriptParser::IndexLabels(state);
    // The position is that of the full label in the text, 1 + 80 + 1 = 82, although the stored
    // name is shorter.
    EXPECT_EQ(CScriptParser::FindLabel(state, longName), 82);
    EXPECT_EQ(CScriptParser::FindLabel(state, longName.substr(0, 64)), 82);
    // A name one byte shorter than the stored 64 does not match: the cut allows longer lookups,
    // not prefixes.
    EXPECT_EQ(CScriptParser::FindLabel(state, longName.substr(0, 63)), -1);

    // An unclosed group is no label.
    state.text = "[open";
    CScriptParser::IndexLabels(state);
    // Indexing starts afresh, so the long label of the previous text is gone as well.
    EXPECT_TRUE(state.labels.empty());
}

TEST_F(ScriptParserTest, LoadScriptReadsTextAndLabels) {
    std::map<std::string, std::string> files = {{"main.txt", "[top]\r\nhi<KW>"}};
    CScriptParser parser([&](std::string_view name, std::vector<uint8_t>& bytes) {
        auto it = files.find(std::string(name));
        if (it == files.end())
            return false;
        bytes.assign(it->second.begin(), it->second.end());
        return true;
    });
    ScriptState state;
    ASSERT_EQ(parser.LoadScript("main.txt", state), 1);
    EXPECT_EQ(platform::FieldText(state.fileName), "main.txt");
    EXPECT_EQ(state.text, files["main.txt"]);
    EXPECT_EQ(state.text.c_str()[state.text.size()], '\0');
    EXPECT_EQ(CScriptParser::FindLabel(state, "top"), 5);

    // Puts one call on the stack before the failing load, to show that the failure empties the
    // text and the labels but not the calls.
    CScriptParser::PushCall(state, 3, "main.txt");
    EXPECT_EQ(parser.LoadScript("missing.txt", state), 0);
    EXPECT_TRUE(state.text.empty());
    EXPECT_TRUE(state.labels.empty());
    EXPECT_EQ(state.calls.top, 1);  // a load leaves the call stack alone
    // A name that would not fit the 32-byte field is refused, not cut into another name.
    EXPECT_EQ(parser.LoadScript(std::string(32, 'a'), state), 0);
}

TEST_F(ScriptParserTest, CallStackHoldsAHundredCallsAndRefusesTheNext) {
    ScriptState state;
    std::string file;
    EXPECT_EQ(CScriptParser::PopCall(state, file), -1);
    CScriptParser::ResetCallStack(state);
    EXPECT_EQ(CScriptParser::PopCall(state, file), -1);
    EXPECT_EQ(state.calls.top, 0);

    for (int k = 0; k < CallStack::kDepth; ++k) {
        // Each call gets its own position and file name, so the pop further down can tell which
        // entry it got.
        ASSERT_EQ(CScriptParser::PushCall(state, k * 10, "f" + std::to_string(k) + ".txt"), 1);
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(CScriptParser::PushCall(state, 5000, "late.txt"), 0);
    EXPECT_EQ(state.calls.top, CallStack::kDepth);
    EXPECT_EQ(Boxes().size(), 1u);
    // The refused push left no trace: the top entry is still number 99, with position 99 * 10 =
    // 990.
    EXPECT_EQ(CScriptParser::PopCall(state, file), 990);
    EXPECT_EQ(file, "f99.txt");
    // The pop has just freed a slot, so this push is refused for the name alone: 32 bytes leave no
    // room for the NUL.
    EXPECT_EQ(CScriptParser::PushCall(state, 1, std::string(32, 'x')), 0);

    // An absent name is stored empty.
    CScriptParser::ResetCallStack(state);
    CScriptParser::PushCall(state, 7, "");
    EXPECT_EQ(CScriptParser::PopCall(state, file), 7);
    EXPECT_EQ(file, "");
}

TEST_F(ScriptParserTest, StateFromASaveIsCheckedBeforeUse) {
    CallStack calls;
    EXPECT_TRUE(CScriptParser::IsValidCallStack(calls));
    // A full stack is valid, so the range of top is 0 to 100 with both ends included.
    calls.top = 100;
    EXPECT_TRUE(CScriptParser::IsValidCallStack(calls));
    for (int top : {-1, 101, 1 << 30}) {
        calls.top = top;
        EXPECT_FALSE(CScriptParser::IsValidCallStack(calls)) << top;
    }
    calls.top = 1;
    calls.position[0] = -5;
    EXPECT_FALSE(CScriptParser::IsValidCallStack(calls));
    // Put right again, so that the next refusal can come only from the file name.
    calls.position[0] = 5;
    // Slot 3 lies above top, which is 1, and still counts: a name without a NUL is refused in
    // unused slots too.
    calls.file[3].fill('a');
    EXPECT_FALSE(CScriptParser::IsValidCallStack(calls));

    // Popping a stack that was never checked still stays inside it.
    ScriptState state;
    state.calls.top = 500;
    std::string file;
    EXPECT_EQ(CScriptParser::PopCall(state, file), -1);

    std::array<char, 32> name;
    name.fill('n');
    EXPECT_FALSE(CScriptParser::IsTerminatedName(name));
    // The last byte of the field is enough for the NUL, so a name may have up to 31 bytes.
    name[31] = '\0';
    EXPECT_TRUE(CScriptParser::IsTerminatedName(name));

    state.text = "abc";
    EXPECT_TRUE(CScriptParser::IsValidPosition(state, 0));
    // The position right behind the last byte is valid: it is where a script that has been read to
    // its end stands.
    EXPECT_TRUE(CScriptParser::IsValidPosition(state, 3));
    EXPECT_FALSE(CScriptParser::IsValidPosition(state, 4));
    EXPECT_FALSE(CScriptParser::IsValidPosition(state, -1));
}

TEST_F(ScriptParserTest, SplitsSpeakerLines) {
    // 【アイ】 CR LF こんにちは
    const std::string line = "\x81\x79\x83\x41\x83\x43\x81\x7A\r\n\x82\xB1\x82\xF1";
    std::string_view name, text;
    // The marks around the name and the line break behind them belong to neither part.
    ASSERT_TRUE(CScriptParser::SplitSpeakerLine(line, name, text));
    EXPECT_EQ(name, "\x83\x41\x83\x43");
    EXPECT_EQ(text, "\x82\xB1\x82\xF1");
    // 81 7A inside a pair (98 81 7A is 98 81, then 'z') does not end the name.
    ASSERT_TRUE(CScriptParser::SplitSpeakerLine("\x81\x79\x98\x81\x7A", name, text));
    EXPECT_EQ(name, "\x98\x81\x7A");
    EXPECT_EQ(text, "");
    EXPECT_FALSE(CScriptParser::SplitSpeakerLine("plain", name, text));
}

}  // namespace
