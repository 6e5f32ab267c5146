#include "presentation/message_text.h"

#include <gtest/gtest.h>

#include <string>

#include "game/option_block.h"

namespace {

using namespace message;

// Shift-JIS characters used below.
const std::string kA = "\x82\xa0";          // あ
const std::string kOpenQuote = "\x81\x75";  // 「
const std::string kFullStop = "\x81\x42";   // 。
const std::string kCrLf = "\r\n";

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

class MessageTextTest : public ::testing::Test {
protected:
    MessageTextTest() { buffer.Clear(); }

    int Append(const std::string& text, int max = 400) { return engine.Append(buffer, text, max); }

    int Kind(int n) const { return buffer.glyphs[n].kind; }

    CMessageText engine;
    MessageBuffer buffer;
};

TEST_F(MessageTextTest, AutomaticBreakAfterThirtyFullWidthOrSixtyHalfWidthCharacters) {
    // Glyph 30 is the inserted break, so 31 characters give 32 glyphs. lineEnd is one past the
    // line's last glyph, its break included: 31 for indices 0 to 30.
    EXPECT_EQ(Append(Repeat(kA, 31)), 1);
    EXPECT_EQ(buffer.glyphCount, 32);
    EXPECT_EQ(Kind(30), kBreak);
    EXPECT_EQ(buffer.glyphs[31].line, 1);
    EXPECT_EQ(buffer.lineEnd[0], 31);

    engine.Clear(buffer);
    Append(std::string(61, 'a'));
    EXPECT_EQ(buffer.glyphs[59].line, 0);
    EXPECT_EQ(Kind(60), kBreak);
    EXPECT_EQ(buffer.glyphs[61].line, 1);
}

TEST_F(MessageTextTest, CrLfRightBehindAnAutomaticBreakIsSwallowed) {
    // The first 30 characters take 0 to 29, the automatic break 30 and the swallowed CR LF 31,
    // which keeps its slot. The other characters start at 32; 32 of them reach 63, so the next
    // break is 64.
    Append(Repeat(kA, 30) + kCrLf + Repeat(kA, 33));
    EXPECT_EQ(Kind(30), kBreak);
    EXPECT_EQ(Kind(31), kSwallowedBreak);
    // No empty line: the next characters are on line 1, and the line takes 32 before breaking.
    EXPECT_EQ(buffer.glyphs[32].line, 1);
    EXPECT_EQ(buffer.glyphs[32].x, 0);
    EXPECT_EQ(Kind(32 + 32), kBreak);
    EXPECT_EQ(buffer.glyphs[32 + 31].line, 1);
}

TEST_F(MessageTextTest, AnAuthorsLineBreakAfterTheAutomaticOneIsKept) {
    // One character between the automatic break and the CR LF is enough to keep both: break 30,
    // character 31, break 32.
    Append(Repeat(kA, 31) + kCrLf + kA);
    EXPECT_EQ(Kind(30), kBreak);
    EXPECT_EQ(Kind(32), kBreak) << "the written CR LF must still break the line";
    EXPECT_EQ(buffer.glyphs[33].line, 2);
}

TEST_F(MessageTextTest, OpeningBracketIsPushedToTheNextLineWithFreshPositions) {
    // Two appends, so the bracket was laid out once at the end of the line before it moves.
    Append(Repeat(kA, 3) + kOpenQuote);
    // An opening bracket may not end a line, so the break goes in front of it: break 3, bracket 4.
    // Its position must be worked out again, or it would keep x = 69 from the first line.
    Append(kCrLf + Repeat(kA, 2));
    EXPECT_EQ(Kind(3), kBreak);
    EXPECT_EQ(std::string(buffer.glyphs[4].text.data()), kOpenQuote);
    EXPECT_EQ(buffer.lineEnd[0], 4);
    EXPECT_EQ(buffer.glyphs[4].line, 1);
    EXPECT_EQ(buffer.glyphs[4].x, 0);
    EXPECT_EQ(buffer.glyphs[4].y, 27);
    EXPECT_EQ(buffer.glyphs[5].x, 23);
    EXPECT_EQ(buffer.glyphs[3].line, 0);
    EXPECT_EQ(buffer.glyphs[3].x, 3 * 23) << "the break takes the place where the bracket was";
}

TEST_F(MessageTextTest, ClosingMarkStaysAtTheEndOfAFullLine) {
    // A closing mark may not start a line, so it is let in as the 31st character and the break
    // follows at 31.
    Append(Repeat(kA, 30) + kFullStop + kA);
    EXPECT_EQ(std::string(buffer.glyphs[30].text.data()), kFullStop);
    EXPECT_EQ(buffer.glyphs[30].line, 0);
    EXPECT_EQ(Kind(31), kBreak);
    EXPECT_EQ(buffer.glyphs[32].line, 1);
}

TEST_F(MessageTextTest, ClosingMarkAfterAWrittenBreakIsPulledBack) {
    // Written as character, break, mark, mark, character; stored as character, mark, mark, break,
    // character. The second mark stands at 2 * 23 = 46.
    Append(kA + kCrLf + kFullStop + kFullStop + kA);
    EXPECT_EQ(std::string(buffer.glyphs[1].text.data()), kFullStop);
    EXPECT_EQ(std::string(buffer.glyphs[2].text.data()), kFullStop);
    EXPECT_EQ(Kind(3), kBreak);
    EXPECT_EQ(buffer.glyphs[2].line, 0);
    EXPECT_EQ(buffer.glyphs[2].x, 46);
    EXPECT_EQ(buffer.lineEnd[0], 4);
}

TEST_F(MessageTextTest, LineHeightAndFirstGlyphPosition) {
    engine.SetOrigin(100, 50);
    Append(kA + kA);
    EXPECT_EQ(buffer.lineHeight[0], 27);
    const TextPoint first = engine.GlyphPos(buffer, 0);
    EXPECT_EQ(first.x, 100);
    // 50 + 14 + 3 = 67: 14 above the first line, and the 24-pixel glyph stands at the bottom of
    // its 27-pixel line.
    EXPECT_EQ(first.y, 50 + 14 + 27 - 24);
    EXPECT_EQ(engine.GlyphPos(buffer, 1).x, 100 + 23);
}

TEST_F(MessageTextTest, AlignmentOffsets) {
    struct Case {
        int alignment;
        std::string text;
        int offset;
    };
    // Widths count 24 for a full-width and 12 for a half-width character, not the step of 23: ten
    // full-width ones make 240, so centred is 392 and right-aligned 784.
    const Case cases[] = {
        {0, Repeat(kA, 10), 0},
        {1, Repeat(kA, 10), (1024 - 240) / 2},
        {2, Repeat(kA, 10), 1024 - 240},
        {1, std::string(10, 'a'), (1024 - 120) / 2},
        // A swallowed break takes no width: the second line is centred on its characters alone.
        {1, Repeat(kA, 30) + kCrLf + Repeat(kA, 10), (1024 - 240) / 2},
    };
    for (const Case& c : cases) {
        engine.Clear(buffer);
        engine.SetAlign(c.alignment);
        Append(c.text);
        const int line = buffer.glyphs[buffer.glyphCount - 1].line;
        EXPECT_EQ(engine.AlignOffset(buffer, line), c.offset) << "alignment " << c.alignment;
    }
}

TEST_F(MessageTextTest, RubyIsCentredOverItsBaseGlyphs) {
    ASSERT_EQ(engine.AppendRuby(buffer, kA + kA, 400, kA + kA), 1);
    ASSERT_EQ(buffer.rubyCount, 1);
    const TextPoint base = engine.GlyphPos(buffer, 0);
    const TextPoint first = engine.RubyPos(buffer, 0, 0);
    // The last argument is a byte offset, so 2 is the second character. Two ruby characters of 10
    // over a 48-pixel base start at (48 - 20) / 2 = 14, the second at 24.
    const TextPoint second = engine.RubyPos(buffer, 0, 2);
    EXPECT_EQ(first.x - base.x, 14);
    EXPECT_EQ(second.x - base.x, 24);
    const int lineTop = base.y - (27 - 24);
    EXPECT_EQ(first.y, lineTop - 10 + 2);
    EXPECT_EQ(engine.RubyPosBacklog(buffer, 0, 0).y, lineTop - 10);
}

TEST_F(MessageTextTest, RubyIsRefusedWhereItHasNoBaseAndCutOnACharacterBoundary) {
    EXPECT_EQ(engine.AppendRuby(buffer, "", 400, kA), 0);
    EXPECT_EQ(buffer.rubyCount, 0);
    Append(kA + kA);
    EXPECT_EQ(engine.AddRuby(buffer, kA, 2, 2), 0) << "first glyph past the count";
    EXPECT_EQ(engine.AddRuby(buffer, kA, 1, 0), 0) << "last before first";
    ASSERT_EQ(engine.AddRuby(buffer, Repeat(kA, 20), 0, 1), 1);
    // Twenty characters are cut to 15, which is 30 bytes, with no half character at the end.
    EXPECT_EQ(std::string(buffer.ruby[0].text.data()), Repeat(kA, 15));
    for (int i = 1; i < kMaxRuby; ++i)
        engine.AddRuby(buffer, kA, 0, 0);
    EXPECT_EQ(engine.AddRuby(buffer, kA, 0, 0), 0) << "a 21st entry";
}

TEST_F(MessageTextTest, FullBufferTakesOneMoreGlyphThenDropsTheRest) {
    // Twelve full lines with their automatic breaks and 27 characters: 399 glyphs.
    Append(Repeat(kA, 12 * 30 + 27));
    ASSERT_EQ(buffer.glyphCount, 399);
    EXPECT_EQ(Append(kA + kA + kA), 0);
    EXPECT_EQ(buffer.glyphCount, 400);
}

TEST_F(MessageTextTest, NoTwentyFirstLineIsStarted) {
    int result = 1;
    // The bound of 25 only keeps the test from running on if no append is refused. The refused
    // break is not stored, which leaves kMaxLines - 1 of them.
    for (int i = 0; i < 25 && result == 1; ++i)
        result = Append("a" + kCrLf);
    EXPECT_EQ(result, 0);
    int breaks = 0;
    for (int i = 0; i < buffer.glyphCount; ++i)
        breaks += Kind(i) == kBreak ? 1 : 0;
    EXPECT_EQ(breaks, kMaxLines - 1);
    EXPECT_LT(buffer.glyphs[buffer.glyphCount - 1].line, kMaxLines);
    EXPECT_EQ(buffer.glyphs[buffer.glyphCount].size, 0) << "nothing is left behind the count";
}

TEST_F(MessageTextTest, TextEndingInsideACharacterIsNotReadPast) {
    // The text ends on a lead byte, then on a CR without its LF.
    Append(std::string("a\x82", 2));
    EXPECT_EQ(buffer.glyphCount, 2);
    // The lone lead byte becomes a single-byte glyph with a zero behind it; taking it for half of
    // a pair would read past the text.
    EXPECT_EQ(Kind(1), kSingleByte);
    EXPECT_EQ(buffer.glyphs[1].text[1], 0);
    Append("\r");
    EXPECT_EQ(Kind(2), kBreak);
    EXPECT_EQ(std::string(buffer.glyphs[2].text.data()), "\r");
}

TEST_F(MessageTextTest, EmptyTextOrNoRoomAppendsNothing) {
    EXPECT_EQ(Append(""), 1);
    EXPECT_EQ(Append(kA, 0), 1);
    EXPECT_EQ(buffer.glyphCount, 0);
}

TEST_F(MessageTextTest, VerticalBufferRunsFromTheRightEdge) {
    buffer.vertical = 1;
    Append(kA + kA);
    const TextPoint first = engine.GlyphPos(buffer, 0);
    // 1024 - 14 - 27 = 983 is the left edge of the first column, and the step of 23 now goes down
    // in y.
    EXPECT_EQ(first.x, 1024 - 14 - 27);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(engine.GlyphPos(buffer, 1).y, 23);
}

TEST_F(MessageTextTest, BacklogLayoutHasNoOverlapAndNoExtraHeight) {
    Append(kA + kA + "a");
    engine.LayoutFixedSize(buffer, 18);
    EXPECT_EQ(buffer.glyphs[0].size, 18);
    // The step equals the size, without the one-pixel overlap that 24-pixel glyphs set 23 apart
    // have.
    EXPECT_EQ(buffer.glyphs[1].x, 18);
    EXPECT_EQ(buffer.glyphs[2].x, 36);
    EXPECT_EQ(buffer.lineHeight[0], 18);
}

TEST_F(MessageTextTest, ColorsComeFromTheOptions) {
    OptionBlock options;
    options.textColor = {1, 2, 3};
    options.readTextColor = {4, 5, 6};
    engine.LoadColors(options);
    Append(kA);
    EXPECT_EQ(buffer.glyphs[0].color, (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(engine.GetReadColor(), (std::array<uint8_t, 3>{4, 5, 6}));
}

TEST_F(MessageTextTest, ChoiceRanges) {
    Append(kA + kA);
    EXPECT_EQ(engine.BeginChoice(buffer, 3, -1), 1);
    Append(kA);
    EXPECT_EQ(engine.EndChoice(buffer, 3, -1), 1);
    // The range is half open and taken from the glyph count: two glyphs at BeginChoice, three at
    // EndChoice, so choice 3 holds glyph 2 alone.
    EXPECT_EQ(buffer.choices[3].first, 2);
    EXPECT_EQ(buffer.choices[3].end, 3);
    EXPECT_EQ(engine.SetChoiceText(buffer, 20, "x"), 0);
    EXPECT_EQ(engine.GetChoice(buffer, -1), nullptr);
}

}  // namespace
