/*
 * Checks the flags that remember which waits and choices of the scripts have been read. Build
 * turns script names and a reader into records of flags; SelectFile then picks a record and sets a
 * line and a choice counter from a text position, the Next calls advance them, and the Mark and Is
 * calls work on that record's flags. Build has to come before Load, because stored flags are
 * fitted to its records. The tests compare counters reached by different paths, then the stored
 * bytes, and last the handling of damaged or unavailable files.
 */
#include "game/kidoku.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/archive_file.h"
#include "engine/byte_io.h"
#include "game/script_parser.h"
#include "platform/headless/headless_backend.h"
#include "platform/text.h"
#include "tests/game/player_files.h"
#include "tests/platform/temp_folder.h"
#include "velmora_game/script_texts.h"

namespace {

namespace fs = std::filesystem;

// Holds scripts in memory: files answers lookups, while names keeps the order in which Build
// receives them, which the map's sorting would lose.
struct Archive {
    std::map<std::string, std::string> files;
    std::vector<std::string> names;  // name-map order

    void Add(const std::string& name, const std::string& text) {
        files[name] = text;
        names.push_back(name);
    }
    // The reader keeps a pointer to this archive and must not outlive it. Names are matched
    // exactly, and an unknown one gives false with the bytes untouched.
    game::ArchiveReader Reader() const {
        return [this](std::string_view name, std::vector<uint8_t>& bytes) {
            auto it = files.find(std::string(name));
            if (it == files.end())
                return false;
            bytes.assign(it->second.begin(), it->second.end());
            return true;
        };
    }
};

// Plays `text` from `pos` the way the runner and the choice command keep the counters: the
// number each wait and choice is given, by the position of its tag.
struct Numbers {
    std::map<size_t, int> lines, choices;
};
Numbers Play(CKidoku& kidoku, std::string_view text, size_t pos) {
    Numbers seen;
    std::array<char, CScriptParser::kUnitSize> unit;
    while (pos < text.size()) {
        size_t start = 0;
        // ReadToken returns the position behind the unit and puts the position of its tag into
        // start. That start is the key by which runs from different entry points are compared.
        pos = CScriptParser::ReadToken(text, pos, unit, {}, &start);
        const std::string_view u = platform::FieldText(unit);
        if (u.empty())
            break;
        if (CKidoku::IsLineUnit(u)) {
            // The number is taken and the flag set before NextLine moves on, or both would belong
            // to the following wait. Choices are numbered below but not marked.
            seen.lines[start] = kidoku.CurrentLine();
            kidoku.MarkLineRead();
            kidoku.NextLine();
        } else if (CKidoku::IsChoiceUnit(u)) {
            seen.choices[start] = kidoku.CurrentChoice();
            kidoku.NextChoice();
        }
    }
    return seen;
}

class KidokuTest : public testing::Test {
protected:
    void SetUp() override { platform::headless::InstallHeadless(); }
};

TEST_F(KidokuTest, BuildsOneRecordPerScenarioFileInNameMapOrder) {
    Archive arc;
    arc.Add("a.txt", "x<KW>y<tw 300><SltAdd 0,l,t><sltadd 1,l,t>");
    arc.Add("b", "<KW>");                  // no extension: scenario
    arc.Add("c.TXT", "<KW >text<TWait>");  // <KW > is no wait; any "<TW..." is
    arc.Add("empty.txt", "text only<Jump x>");
    arc.Add("pic.bmp", "<KW>");
    arc.Add("ver.txt", "<KW><KW>");
    arc.Add("z.txt", "<SltAdd 0,l,t>");  // choices only
    CKidoku kidoku;
    ASSERT_EQ(kidoku.Build(arc.names, arc.Reader()), 1);
    // firstLine is the sum of the line counts of the records before: 2 for a.txt and 1 each for b
    // and c.TXT give 4 for z.txt. Files without a record add nothing to it.
    struct Row {
        const char* name;
        int firstLine, lines, choices;
    } rows[] = {{"a.txt", 0, 2, 2}, {"b", 2, 1, 0}, {"c.TXT", 3, 1, 0}, {"z.txt", 4, 0, 1}};
    ASSERT_EQ(kidoku.FileCount(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(kidoku.File(k).name, rows[k].name);
        EXPECT_EQ(kidoku.File(k).firstLine, rows[k].firstLine) << rows[k].name;
        EXPECT_EQ(kidoku.File(k).LineCount(), rows[k].lines) << rows[k].name;
        EXPECT_EQ(kidoku.File(k).ChoiceCount(), rows[k].choices) << rows[k].name;
    }
    // ver.txt holds two waits and still gets no record. The lookup ignores case, so "C.txt" finds
    // c.TXT.
    EXPECT_EQ(kidoku.FindFile("VER.TXT"), -1);
    EXPECT_EQ(kidoku.FindFile("C.txt"), 2);

    Archive none;
    none.Add("readme.txt", "no waits");
    // A Build that finds no waits or choices returns 0 and also drops the four records of the one
    // before.
    EXPECT_EQ(kidoku.Build(none.names, none.Reader()), 0);
    EXPECT_EQ(kidoku.FileCount(), 0);
}

// The records follow the script archive's name map (lower-cased names in byte order), whatever
// order the archive's index lists its files in.
TEST_F(KidokuTest, RecordsFollowTheScriptArchiveNameMap) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"main.txt", "<KW>"}, {"B.TXT", "<KW><KW>"}, {"a.txt", "<KW><KW><KW>"}};
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.WriteU32(static_cast<uint32_t>(entries.size()));
    out.WriteU32(0);  // plain entries
    // Data begins behind two 32-bit words and the index. Offsets add up the sizes of the earlier
    // entries, so the texts below must be written in the same order.
    uint32_t offset = static_cast<uint32_t>(8 + entries.size() * ArcEntry::kSize);
    for (const auto& [name, text] : entries) {
        ArcEntry entry;
        platform::CopyBounded(entry.name, name);
        entry.unpackedSize = entry.storedSize = static_cast<uint32_t>(text.size());
        entry.offset = offset;
        offset += entry.storedSize;
        entry.Write(out);
    }
    for (const auto& [name, text] : entries)
        out.WriteBytes(text.data(), text.size());
    CArchiveFile archive;
    ASSERT_EQ(archive.OpenMemory(bytes), 1);

    std::vector<std::string> names;
    for (const auto& [key, entry] : archive.GetNameMap())
        names.emplace_back(entry.Name());
    CKidoku kidoku;
    ASSERT_EQ(kidoku.Build(names,
                           [&](std::string_view name, std::vector<uint8_t>& data) {
                               uint32_t size = 0;
                               if (!archive.GetSize(name, size))
                                   return false;
                               // The vector gets the entry's size before Read, which fills the
                               // buffer it is handed.
                               data.resize(size);
                               return archive.Read(name, data) == 1;
                           }),
              1);
    ASSERT_EQ(kidoku.FileCount(), 3);
    EXPECT_EQ(kidoku.FindFile("a.txt"), 0);
    EXPECT_EQ(kidoku.FindFile("B.TXT"), 1);
    EXPECT_EQ(kidoku.FindFile("main.txt"), 2);
    EXPECT_EQ(kidoku.File(2).firstLine, 5);
}

TEST_F(KidokuTest, CountingForReadFlagsShowsNoOverflowBox) {
    Archive arc;
    // 3000 letters without a tag are more than one unit holds; the wait behind them has to be
    // counted all the same.
    arc.Add("long.txt", std::string(3000, 'a') + "<KW>");
    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    CKidoku kidoku;
    ASSERT_EQ(kidoku.Build(arc.names, arc.Reader()), 1);
    EXPECT_EQ(kidoku.File(0).LineCount(), 1);
    EXPECT_TRUE(backend.dialogs().Boxes().empty());
    // The runner reading the same text does show it: the box would have been seen.
    std::array<char, CScriptParser::kUnitSize> unit;
    CScriptParser::ReadToken(arc.files["long.txt"], 0, unit, TokenOptions{});
    EXPECT_EQ(backend.dialogs().Boxes().size(), 1u);
}

// The same wait keeps its number whatever path led to it: straight through from the start, or
// by a jump to any label, also to a label that stands right in front of a wait or a choice.
TEST_F(KidokuTest, WaitsAndChoicesKeepTheirNumbersAfterJumps) {
    // Five waits and three choices count here. The two <KW> inside comments do not, and neither
    // does <SltRun>.
    const std::string text =
        "[start]\r\nfirst<KW>\r\n[tight]\r\n<KW>\r\n<SltAdd 0,a,A>\r\n[mid]<SltAdd 1,b,B>"
        "\r\n/* <KW> */// <KW>\r\n<SltRun>\r\n[a]\r\n<TW 10>after a<KW>[b]\r\n<SltAdd 0,c,C>"
        "<KW>[last]";
    Archive arc;
    arc.Add("main.txt", text);
    CKidoku kidoku;
    ASSERT_EQ(kidoku.Build(arc.names, arc.Reader()), 1);
    ASSERT_EQ(kidoku.File(0).LineCount(), 5);
    ASSERT_EQ(kidoku.File(0).ChoiceCount(), 3);

    kidoku.SelectFile("main.txt", 0);
    const Numbers straight = Play(kidoku, text, 0);
    ASSERT_EQ(straight.lines.size(), 5u);
    int expected = 0;
    for (const auto& [pos, number] : straight.lines)
        EXPECT_EQ(number, expected++);

    ScriptState state;
    state.text = text;
    CScriptParser::IndexLabels(state);
    for (const LabelEntry& label : state.labels) {
        // SelectFile sets both counters anew from the label's position, so nothing of the previous
        // run carries over. The at() calls below throw if a jump meets a tag that the straight run
        // did not.
        ASSERT_EQ(kidoku.SelectFile("main.txt", label.position), 1);
        const Numbers jumped = Play(kidoku, text, label.position);
        for (const auto& [pos, number] : jumped.lines) {
            EXPECT_EQ(number, straight.lines.at(pos)) << platform::FieldText(label.name);
        }
        for (const auto& [pos, number] : jumped.choices) {
            EXPECT_EQ(number, straight.choices.at(pos)) << platform::FieldText(label.name);
        }
    }
}

// The counts at any position are those of reading the units from the start and counting the
// waits and choices whose tag begins before it.
TEST_F(KidokuTest, RepositioningMatchesAScanFromTheStart) {
    std::string text;
    // Mixes labels, double-byte text, choices, a wait inside a comment, which does not count, and
    // a lower-case wait, which does. The differing periods bring them together in changing
    // combinations.
    for (int k = 0; k < 40; ++k) {
        text += (k % 3 ? "\x82\xA0text" : "[l" + std::to_string(k) + "]") + std::string("<KW>");
        if (k % 5 == 0)
            text += "\r\n<SltAdd 0,x,y>";
        if (k % 7 == 0)
            text += "/* <TW 1> */<tw 5>";
    }
    Archive arc;
    arc.Add("s.txt", text);
    CKidoku kidoku;
    ASSERT_EQ(kidoku.Build(arc.names, arc.Reader()), 1);
    for (size_t limit = 0; limit <= text.size() + 1; ++limit) {
        int lines = 0, choices = 0;
        std::array<char, CScriptParser::kUnitSize> unit;
        for (size_t pos = 0; pos < limit;) {
            size_t start = 0;
            pos = CScriptParser::ReadToken(text, pos, unit, {}, &start);
            const std::string_view u = platform::FieldText(unit);
            if (u.empty())
                break;
            // A tag counts as soon as it begins before the limit, even when the limit falls inside
            // it. The text opens with "[l0]<KW>", so limit 4 gives no line and limit 5 gives one.
            if (start >= limit)
                break;
            lines += CKidoku::IsLineUnit(u);
            choices += CKidoku::IsChoiceUnit(u);
        }
        kidoku.SelectFile("s.txt", static_cast<int>(limit));
        ASSERT_EQ(kidoku.CurrentLine(), lines) << limit;
        ASSERT_EQ(kidoku.CurrentChoice(), choices) << limit;
        ASSERT_EQ(kidoku.CountLines("s.txt", static_cast<int>(limit)), lines) << limit;
    }
    // A position of -1 counts the whole file, and a name without a record counts 0.
    EXPECT_EQ(kidoku.CountLines("s.txt", -1), kidoku.File(0).LineCount());
    EXPECT_EQ(kidoku.CountChoices("s.txt", -1), kidoku.File(0).ChoiceCount());
    EXPECT_EQ(kidoku.CountLines("other.txt", -1), 0);
}

TEST_F(KidokuTest, MarksAndLooksUpTheSameChoiceEvenTheLastOne) {
    const std::string text = "<SltAdd 0,a,A>\r\n<SltAdd 1,b,B>\r\n<SltRun>[a]x<KW>[b]y<KW>";
    Archive arc;
    arc.Add("main.txt", text);
    CKidoku kidoku;
    ASSERT_EQ(kidoku.Build(arc.names, arc.Reader()), 1);
    kidoku.SelectFile("main.txt", 0);
    const Numbers first = Play(kidoku, text.substr(0, text.find("<SltRun>")), 0);
    ASSERT_EQ(first.choices.size(), 2u);
    // The map's last entry is the choice furthest down the text, number 1. The file has choices 0
    // and 1, so marking 2 or -1 is refused.
    const int taken = first.choices.rbegin()->second;  // the player takes the last choice
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(kidoku.MarkChoiceRead(taken), 1);
    EXPECT_EQ(kidoku.MarkChoiceRead(2), 0);
    EXPECT_EQ(kidoku.MarkChoiceRead(-1), 0);

    // The next time the second choice is defined, the look-up finds its flag.
    kidoku.SelectFile("main.txt", static_cast<int>(text.find("<SltAdd 1")));
    EXPECT_EQ(kidoku.CurrentChoice(), 1);
    EXPECT_EQ(kidoku.IsChoiceRead(), 1);
    // SetLinePosition moves the choice counter back as well: the answer is now that of choice 0,
    // which was not taken.
    kidoku.SetLinePosition("main.txt", 0);
    EXPECT_EQ(kidoku.IsChoiceRead(), 0);
}

TEST_F(KidokuTest, FileChangesRepositionBothCountersAndFilesWithoutRecordMarkNothing) {
    Archive arc;
    arc.Add("a.txt", "<KW><SltAdd 0,x,y><KW>");
    arc.Add("b.txt", "<KW><KW><KW>");
    arc.Add("plain.txt", "no waits");
    CKidoku kidoku;
    ASSERT_EQ(kidoku.Build(arc.names, arc.Reader()), 1);
    kidoku.SelectFile("b.txt", 0);
    kidoku.NextLine();
    kidoku.NextLine();
    // <KW> takes bytes 0 to 3 and the choice tag 4 to 17, so the second wait begins at 18. One
    // wait and one choice lie before it, whatever the counter had reached in b.txt.
    EXPECT_EQ(kidoku.SelectFile("A.TXT", 18), 1);  // behind the <SltAdd> of a.txt
    EXPECT_EQ(kidoku.CurrentLine(), 1);
    EXPECT_EQ(kidoku.CurrentChoice(), 1);
    EXPECT_EQ(kidoku.MarkLineRead(), 1);
    EXPECT_EQ(kidoku.File(0).lineFlags[1], 1);

    // A file without a record still becomes the current one, so that a mark made there cannot land
    // in the file selected before.
    EXPECT_EQ(kidoku.SelectFile("plain.txt", 0), 0);
    EXPECT_EQ(kidoku.MarkLineRead(), 0);
    EXPECT_EQ(kidoku.IsLineRead(), 0);
    EXPECT_EQ(kidoku.CurrentFileName(), "plain.txt");

    // Past the last wait nothing is marked.
    kidoku.SelectFile("b.txt", 1000);
    EXPECT_EQ(kidoku.CurrentLine(), 3);
    EXPECT_EQ(kidoku.MarkLineRead(), 0);
}

class KidokuFileTest : public KidokuTest {
protected:
    // The base class installs the headless backend first. The byte tables below are built on these
    // counts: two waits and a choice in a.txt, one wait in b.txt.
    void SetUp() override {
        KidokuTest::SetUp();
        arc_.Add("a.txt", "<KW><KW><SltAdd 0,x,y>");
        arc_.Add("b.txt", "<KW>");
        ASSERT_EQ(kidoku_.Build(arc_.names, arc_.Reader()), 1);
    }
    fs::path File() const { return temp_.path() / "sys" / "kidoku.dat"; }

    platform::testing::TempFolder temp_;
    Archive arc_;
    CKidoku kidoku_;
    game::testing::LoggedLines log_;
};

TEST_F(KidokuFileTest, RecordsStandInNameMapOrder) {
    kidoku_.SelectFile("a.txt", 0);
    kidoku_.NextLine();
    kidoku_.MarkLineRead();
    kidoku_.MarkChoiceRead(0);
    // A record is a 32-bit line count, that many flag bytes, a 32-bit choice count and its flag
    // bytes. No name is stored, so records are matched by position alone, and the Build before a
    // Load must give the same order.
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 2, 0, 0, 0,           // unused, 2 files
                                           2, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1,  // a.txt
                                           1, 0, 0, 0, 0, 0, 0, 0, 0};       // b.txt
    EXPECT_EQ(kidoku_.ToBytes(), expected);

    ASSERT_EQ(kidoku_.Save(temp_.path(), "kidoku.dat", log_.Log()), 1);
    EXPECT_EQ(platform::testing::ReadText(File()), std::string(expected.begin(), expected.end()));
    CKidoku again;
    again.Build(arc_.names, arc_.Reader());
    ASSERT_EQ(again.Load(temp_.path(), "kidoku.dat", log_.Log()), 1);
    EXPECT_EQ(again.ToBytes(), expected);
    EXPECT_TRUE(log_.lines.empty());
    // The loaded flags answer for the waits and choices they were set for, and only those.
    again.SelectFile("a.txt", 0);
    EXPECT_EQ(again.IsLineRead(), 0);
    EXPECT_EQ(again.IsChoiceRead(), 1);
    again.NextLine();
    EXPECT_EQ(again.IsLineRead(), 1);
    again.SelectFile("b.txt", 0);
    EXPECT_EQ(again.IsLineRead(), 0);
}

// A file that does not exist counts as success and logs nothing, unlike the empty one further
// down.
TEST_F(KidokuFileTest, MissingFileLeavesFlagsClear) {
    EXPECT_EQ(kidoku_.Load(temp_.path(), "kidoku.dat", log_.Log()), 1);
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(KidokuFileTest, ShortAndLongRecordsKeepWhatFits) {
    // a.txt stored with 1 line flag and 3 choice flags, b.txt with 4 line flags.
    const std::vector<uint8_t> stored = {0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0,
                                         0, 1, 1, 1, 4, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0};
    // Flags the file lacks stay 0 and surplus ones are dropped. The surplus still has to be
    // stepped over, or the record of b.txt would be read from the wrong byte.
    ASSERT_EQ(kidoku_.LoadFromBytes(stored, "kidoku.dat", log_.Log()), 1);
    EXPECT_EQ(kidoku_.File(0).lineFlags, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(kidoku_.File(0).choiceFlags, (std::vector<uint8_t>{1}));
    EXPECT_EQ(kidoku_.File(1).lineFlags, (std::vector<uint8_t>{1}));
}

TEST_F(KidokuFileTest, CountMismatchAndBrokenFilesResetAndLog) {
    const std::vector<uint8_t> good = {0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 1,
                                       1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    // The first row has no records behind its header and still reports the mismatch, so the file
    // count is compared before records are read. Cutting six of the 28 good bytes leaves a.txt
    // whole and ends inside the line count of b.txt, so flags already read must be taken back. The
    // last row claims 2147483647 flags with one byte left.
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string line;
    } rows[] = {
        // The mismatch is told in the game's own words alone.
        {"three files", {0, 0, 0, 0, 3, 0, 0, 0}, script_texts::kKidokuMismatch},
        {"empty", {}, std::string(script_texts::kKidokuBroken) + " [kidoku.dat]"},
        {"cut in a record", std::vector<uint8_t>(good.begin(), good.end() - 6),
         std::string(script_texts::kKidokuBroken) + " [kidoku.dat]"},
        {"negative count",
         {0, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         std::string(script_texts::kKidokuBroken) + " [kidoku.dat]"},
        {"huge count",
         {0, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1},
         std::string(script_texts::kKidokuBroken) + " [kidoku.dat]"},
    };
    for (const Row& r : rows) {
        // Setting flags first makes the clearing visible. Byte 12, checked below, is the first
        // line flag of a.txt, behind eight bytes of header and four of line count.
        ASSERT_EQ(kidoku_.LoadFromBytes(good, "kidoku.dat", log_.Log()), 1);
        log_.lines.clear();
        EXPECT_EQ(kidoku_.LoadFromBytes(r.bytes, "kidoku.dat", log_.Log()), 0) << r.name;
        EXPECT_EQ(kidoku_.ToBytes()[12], 0) << r.name << ": flags stay clear";
        ASSERT_EQ(log_.lines.size(), 1u) << r.name;
        EXPECT_EQ(log_.lines[0], r.line) << r.name;
    }
}

TEST_F(KidokuFileTest, FailedWriteIsReportedAndKeepsThePreviousFile) {
    ASSERT_EQ(kidoku_.Save(temp_.path(), "kidoku.dat", log_.Log()), 1);
    const std::string before = platform::testing::ReadText(File());
    kidoku_.SelectFile("a.txt", 0);
    kidoku_.MarkLineRead();

    // Save gets no log here and must still report the failure through its result.
    EXPECT_TRUE(game::testing::ReportsFailureOnFullDisk([&] {
        return kidoku_.Save(temp_.path(), "kidoku.dat", {});
    })) << "the failed write reported success";
    EXPECT_EQ(platform::testing::ReadText(File()), before);

    // A "sys" that is a file and not a folder cannot take the flags either.
    platform::testing::TempFolder other;
    platform::testing::WriteText(other.path() / "sys", "not a folder");
    EXPECT_EQ(kidoku_.Save(other.path(), "kidoku.dat", log_.Log()), 0);
    ASSERT_EQ(log_.lines.size(), 1u);
    EXPECT_EQ(log_.lines[0], std::string(script_texts::kKidokuWriteFailed) + " [kidoku.dat]");
}

TEST_F(KidokuFileTest, WithoutTheScriptArchiveTheStoredFlagsAreNeitherReadNorReplaced) {
    kidoku_.SelectFile("a.txt", 0);
    kidoku_.MarkLineRead();
    ASSERT_EQ(kidoku_.Save(temp_.path(), "kidoku.dat", log_.Log()), 1);
    const std::string stored = platform::testing::ReadText(File());

    // This drops the records. Load and Save then return success without touching the file, so that
    // an empty set cannot replace the flags stored before.
    kidoku_.HoldStoredFile();
    EXPECT_EQ(kidoku_.FileCount(), 0);
    EXPECT_EQ(kidoku_.Load(temp_.path(), "kidoku.dat", log_.Log()), 1);
    EXPECT_TRUE(log_.lines.empty()) << "no mismatch: nothing was there to compare with";
    EXPECT_EQ(kidoku_.Save(temp_.path(), "kidoku.dat", log_.Log()), 1);
    EXPECT_EQ(platform::testing::ReadText(File()), stored);

    // Scripts that can be read again take the file back.
    ASSERT_EQ(kidoku_.Build(arc_.names, arc_.Reader()), 1);
    // Build has ended the hold and left the flags clear, so the set flag checked next comes from
    // the file.
    ASSERT_EQ(kidoku_.Load(temp_.path(), "kidoku.dat", log_.Log()), 1);
    EXPECT_EQ(kidoku_.File(0).lineFlags[0], 1);
    kidoku_.SelectFile("b.txt", 0);
    kidoku_.MarkLineRead();
    ASSERT_EQ(kidoku_.Save(temp_.path(), "kidoku.dat", log_.Log()), 1);
    EXPECT_NE(platform::testing::ReadText(File()), stored);
}

}  // namespace
