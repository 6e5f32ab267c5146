// The command names, one tag taken apart, and the conventions the commands share.

#include "scene/command_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <set>
#include <string>

#include "tests/scene/scene_fixture.h"

namespace {

using scene_test::SceneFixture;

// Checks how a tag's text becomes a command: the name lookup in both directions, the splitting of
// a tag into name and arguments, and the small helpers that read those arguments. These parts need
// no scene and run as plain tests. The timed wait and the running of tags depend on the clock, the
// options and the registered handlers, so they use the scene fixture. The last test compares the
// whole table with a list written out by hand, which the round trips through the table's own names
// could not replace.
TEST(CommandTableTest, NamesAreFoundWithoutCaseInTheirFixedOrder) {
    // The numbering is the order the names have always been compared in.
    EXPECT_EQ(static_cast<int>(Command::ImageCreate), 1);
    // Spot checks along the numbering: a name added or dropped further up shifts the numbers
    // behind it and fails here.
    EXPECT_EQ(static_cast<int>(Command::Update), 61);
    EXPECT_EQ(static_cast<int>(Command::Mov), 62);
    EXPECT_EQ(static_cast<int>(Command::KW), 104);
    EXPECT_EQ(static_cast<int>(Command::WebJump), 118);

    // Two names that differ in case alone would fold to one string and leave fewer than 118 in the
    // set; a lookup without case could not tell them apart.
    std::set<std::string> folded;
    for (int i = 1; i <= kCommandCount; ++i) {
        const auto command = static_cast<Command>(i);
        const std::string name(CommandName(command));
        EXPECT_EQ(FindCommand(name), command) << name;
        EXPECT_EQ(FindCommand(platform::FoldCase(name)), command) << name;
        folded.insert(platform::FoldCase(name));
    }
    EXPECT_EQ(folded.size(), 118u);

    // The whole name has to match: "jUMPr" must not stop at Jump, and "Jum" and "JumpRR" below
    // find nothing.
    EXPECT_EQ(FindCommand("jUMPr"), Command::JumpR);
    // The leading slash belongs to the name and makes it a command of its own; a slash at the end,
    // as below, matches nothing.
    EXPECT_EQ(FindCommand("/WINFONTSIZE"), Command::WinFontSizeEnd);
    for (const char* unknown :
         {"", "Jum", "JumpRR", "Foo", "WinFontSize/", "ImageCreateImageCreate"})
        EXPECT_EQ(FindCommand(unknown), Command::kNone) << unknown;
    // "ｋｗ" in full-width letters is no command name.
    EXPECT_EQ(FindCommand(scene_test::GameText("ＫＷ")), Command::kNone);
}

TEST(CommandTableTest, ATagIsTakenApartIntoNameAndTrimmedArguments) {
    struct Case {
        const char* tag;
        const char* name;
        int count;
        const char* first;
    };
    // "<KW>" has no argument, but the blank in "<KW >" opens one that is trimmed to nothing, so
    // the count is 1. A ">" inside a condition does not end the tag. Parentheses do not protect a
    // comma: "a,(1,2)" splits into "a", "(1" and "2)", which makes 3.
    const Case cases[] = {
        {"<KW>", "KW", 0, ""},
        {"<KW >", "KW", 1, ""},
        {"<Mov  x ,  3 >", "Mov", 2, "x"},
        {"<If top, (a>b)>", "If", 2, "top"},
        {"<Add a,(1,2)>", "Add", 3, "a"},
    };
    for (const Case& c : cases) {
        TagArgs args;
        EXPECT_EQ(args.Parse(c.tag), c.count) << c.tag;
        EXPECT_EQ(args.Name(), c.name) << c.tag;
        EXPECT_EQ(args[0], c.first) << c.tag;
        // Reading one past the last argument, or at -1, gives an empty text, so a command can ask
        // for an optional argument without checking the count first.
        EXPECT_EQ(args[c.count], "") << c.tag;
        EXPECT_EQ(args[-1], "") << c.tag;
    }

    // Builds 60 arguments, 0 to 59. Parse keeps the first 50 and returns that number, so index 49
    // holds "49" and index 50 reads as empty.
    std::string tag = "<Mov";
    for (int i = 0; i < 60; ++i)
        tag += (i ? ", " : " ") + std::to_string(i);
    tag += ">";
    TagArgs args;
    EXPECT_EQ(args.Parse(tag), TagArgs::kMaxArgs);
    EXPECT_EQ(args[49], "49");
    EXPECT_EQ(args[50], "");
}

TEST(CommandTableTest, SharedArgumentConventions) {
    for (const char* on : {"ON", "on", "On"})
        EXPECT_TRUE(command_args::IsOn(on)) << on;
    // The match is exact apart from case, and the helper does not trim: " ON" is refused here,
    // while an argument taken from a tag has already lost its blanks.
    for (const char* off : {"", "OFF", "1", "ONN", " ON"})
        EXPECT_FALSE(command_args::IsOn(off)) << off;
    EXPECT_TRUE(command_args::IsKeep("-"));
    // The lone dash means keep, so negative numbers stay usable as values.
    EXPECT_FALSE(command_args::IsKeep("-1"));

    // A frame is a thirtieth of a second and the result is cut toward zero: 2 frames are 66.67 ms
    // and give 66, and -1 gives -33. Results too large for an int stop at its limits instead of
    // wrapping, as the last two rows show.
    const std::pair<int, int> frames[] = {{0, 0},
                                          {1, 33},
                                          {2, 66},
                                          {30, 1000},
                                          {31, 1033},
                                          {-1, -33},
                                          {90, 3000},
                                          {INT_MAX, INT_MAX},
                                          {INT_MIN, INT_MIN}};
    for (const auto& [f, ms] : frames)
        EXPECT_EQ(command_args::FramesToMs(f), ms) << f;

    // The ending decides whether a first argument names a file or a label. The dot is part of it,
    // so "txt" is a label, and ".txt" must close the name, so "a.txt2" is one too.
    for (const char* file : {"a.txt", "A.TXT", "x.y.Txt"})
        EXPECT_TRUE(command_args::IsScriptFileName(file)) << file;
    for (const char* label : {"top", "txt", "a.txt2", "a.tx"})
        EXPECT_FALSE(command_args::IsScriptFileName(label)) << label;
}

// Kept apart from the plain tests because these need a scene context, its options and the fake
// clock.
class CommandSetTest : public testing::Test, public SceneFixture {};

TEST_F(CommandSetTest, TheWaitArgumentStartsATimedWaitUnlessEffectsAreInstant) {
    // A start other than 0 shows that the wait counts from the current time: 1000 + 500 ends at
    // 1500, so 1499 is still inside and 1500 is not.
    Backend().clock().Advance(1000);
    EXPECT_EQ(command_args::WaitForEffect(ctx, "OFF", 500), 0);
    EXPECT_FALSE(advance.HasTimedWait());
    EXPECT_EQ(command_args::WaitForEffect(ctx, "on", 500), 1);
    EXPECT_TRUE(advance.IsTimedWaitRunning(1499));
    EXPECT_FALSE(advance.IsTimedWaitRunning(1500));
    // Asking at 1500 has also removed the finished wait, so this check depends on the one before
    // it.
    EXPECT_FALSE(advance.HasTimedWait());

    EXPECT_EQ(command_args::WaitForEffect(ctx, "ON", 500), 1);
    // The answer is still 1, although no wait is left afterwards.
    EXPECT_EQ(command_args::WaitForEffect(ctx, "ON", 0), 1);  // a wait of 0 cancels
    EXPECT_FALSE(advance.HasTimedWait());

    // Skip and effectsOff are tried one at a time, with skip reset in between, so each is shown to
    // suppress the wait by itself.
    options.skipMode = 1;
    EXPECT_EQ(command_args::WaitForEffect(ctx, "ON", 500), 0);
    options.skipMode = 0;
    options.effectsOff = 1;
    EXPECT_EQ(command_args::WaitForEffect(ctx, "ON", 500), 0);
    EXPECT_FALSE(advance.HasTimedWait());
}

TEST_F(CommandSetTest, NamesWithoutACommandAndCommandsNotYetBuiltAnswerZero) {
    // Three ways to have nothing to run, all answered with 0: a name not in the table, a known
    // name without a handler, and a tag without a name.
    EXPECT_EQ(Exec("<NoSuchCommand 1, 2>"), 0);
    EXPECT_EQ(Exec("<ImageCreate 5>"), 0);
    EXPECT_EQ(Exec("<>"), 0);
    EXPECT_EQ(commands.Get(Command::kNone), nullptr);

    // The handler answers 1 plus its argument count, so the result shows both that it ran and what
    // it was given: "<kw>" gives 1 + 0, and "<KW >" gives 1 + 1 for its empty argument.
    commands.Set(Command::KW, [](SceneContext&, const TagArgs& args) { return 1 + args.Count(); });
    EXPECT_EQ(Exec("<kw>"), 1);
    EXPECT_EQ(Exec("<KW >"), 2);
}

TEST(CommandTableTest, TheTableHoldsTheGamesOwn118NamesInTheirOrder) {
    // Written out once from the scripts' documentation, not from the table itself: a name
    // misspelt, left out or moved in the table shows here.
    static constexpr const char* kNames[] = {
        "ImageCreate",
        "ImageInit",
        "BgInit",
        "ChrInit",
        "Image",
        "ImageLoad",
        "ImageLoadInit",
        "ImageLoadEye",
        "ImagePos",
        "ImageVisible",
        "ImageRGBA",
        "ImageReverse",
        "ImageNegaposi",
        "ImageRate",
        "ImageMove",
        "ImageFade",
        "ImageShake",
        "ImageShake2",
        "ImagePry",
        "ImageParts",
        "ImagePartsDel",
        "ImageMoveRate",
        "ImageMono",
        "EasyRain",
        "EasyRainPow",
        "EasyRainSpeed",
        "EasyRainAngle",
        "EasyRainRand",
        "EasySnow",
        "EasySnowPow",
        "EasySnowSpeed",
        "EasySnowAngle",
        "EasySnowRand",
        "EasyLeaf",
        "EasyLeafPow",
        "EasyLeafSpeed",
        "EasyLeafAngle",
        "EasyLeafRand",
        "ImageMovieLoad",
        "ImageMovieStop",
        "ImageMoviePause",
        "ImageMovieRun",
        "ImageMovieLoop",
        "SoundInit",
        "SoundLoad",
        "SoundPlay",
        "SoundRun",
        "SoundLoop",
        "SoundDir",
        "SoundMute",
        "SoundVolume",
        "SoundLoopPos",
        "ZoomCreate",
        "ZoomInit",
        "ZoomVisible",
        "ZoomDst",
        "ZoomSrc",
        "ZoomMove",
        "ZoomFade",
        "SoundFade",
        "Update",
        "Mov",
        "Add",
        "Sub",
        "Mul",
        "Div",
        "Mod",
        "Inc",
        "Dec",
        "Rnd",
        "If",
        "Jump",
        "JumpR",
        "JumpClear",
        "Return",
        "SltAdd",
        "SltDel",
        "SltRun",
        "SltRunCD3",
        "SltRunCD5",
        "SltMaskHitSet",
        "SltMaskOverSet",
        "SltMaskDel",
        "SltMaskAdd",
        "SltMaskRun",
        "WinCurrent",
        "WinImage",
        "WinMsgLength",
        "WinDefFontColor",
        "WinDefFontSize",
        "WinFrame",
        "WinPos",
        "WinMsgHome",
        "WinClear",
        "WinFontColor",
        "/WinFontColor",
        "WinFontSize",
        "/WinFontSize",
        "WinNumber",
        "WinString",
        "WinRubi",
        "WinEmo",
        "WinAlign",
        "KW",
        "TW",
        "SceneSet",
        "TitleReturn",
        "SystemIcon",
        "WinOn",
        "WinOff",
        "DemoEnd",
        "DemoRun",
        "RkoScope",
        "TarotAdd",
        "TarotDel",
        "TarotRun",
        "SaveRun",
        "WebJump",
    };
    // Checks the handwritten list at compile time, so that the loop below neither reads past its
    // end nor leaves names out.
    static_assert(std::size(kNames) == 118);
    ASSERT_EQ(kCommandCount, 118);
    for (int i = 1; i <= kCommandCount; ++i) {
        // Commands count from 1 and the array from 0, hence i - 1. Both directions are compared,
        // so a wrong entry shows in the name as well as in the lookup.
        EXPECT_EQ(CommandName(static_cast<Command>(i)), kNames[i - 1]) << i;
        EXPECT_EQ(FindCommand(kNames[i - 1]), static_cast<Command>(i)) << kNames[i - 1];
    }
}

}  // namespace
