// The demo game's scripts and variable table, read as the game reads them once the demo builder
// has turned them into CP932 with CR LF: every jump lands on a label, every variable a script
// sets is declared, and the read flags count the waits and choices of each scenario file.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/kidoku.h"
#include "game/script_parser.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/text.h"
#include "tests/game/stored_text.h"
#include "tests/support/build_folder.h"

namespace {

namespace fs = std::filesystem;

using stored_text::DemoFolder;
using stored_text::ReadStored;

class DemoScriptsTest : public testing::Test {
protected:
    void SetUp() override {
        platform::headless::InstallHeadless();
        for (const auto& entry : fs::directory_iterator(DemoFolder() / "scripts")) {
            scripts_[entry.path().filename().string()] = ReadStored(entry.path());
        }
        // Without scripts the loops over scripts_ would check nothing and still pass, so an empty
        // folder has to fail here.
        ASSERT_FALSE(scripts_.empty());
        ASSERT_EQ(vars_.LoadFromText(ReadStored(DemoFolder() / "tables" / "variable.csv")), 1);
    }

    // A script may set a number or a string, so a name found in either table counts as declared.
    bool Declared(std::string_view name) const {
        return vars_.FindNum(name) != nullptr || vars_.FindStr(name) != nullptr;
    }

    std::map<std::string, std::string> scripts_;  // ordered by name: the name-map order here
    CVariableList vars_;
};

// Splits a tag into its name, handed back through `name`, and its arguments. ReadTagHeader leaves
// the name in the buffer and returns the argument count; the name has to be copied out before
// GetTagArg fills the same buffer with the arguments one after another.
std::vector<std::string> Args(std::string_view tag, std::string* name) {
    std::array<char, CScriptParser::kTagSize> buffer;
    const int count = CScriptParser::ReadTagHeader(tag, buffer);
    *name = platform::FieldText(buffer);
    std::vector<std::string> args;
    for (int n = 0; n < count; ++n) {
        CScriptParser::GetTagArg(tag, n, buffer);
        args.emplace_back(platform::FieldText(buffer));
    }
    return args;
}

// The length must be above 4, so a bare ".txt" is not taken for a file name and substr never
// starts before the string.
bool IsScriptName(std::string_view arg) {
    return arg.size() > 4 && platform::EqualsNoCase(arg.substr(arg.size() - 4), ".txt");
}

TEST_F(DemoScriptsTest, JumpsLandOnLabelsAndVariablesAreDeclared) {
    // All files are indexed before any jump is followed, because a jump may lead to a file that
    // comes later in the name order.
    std::map<std::string, ScriptState> states;
    for (const auto& [file, text] : scripts_) {
        states[file].text = text;
        CScriptParser::IndexLabels(states[file]);
    }
    for (const auto& [file, text] : scripts_) {
        std::array<char, CScriptParser::kUnitSize> unit;
        for (size_t pos = 0; pos < text.size();) {
            pos = CScriptParser::ReadToken(text, pos, unit);
            const std::string_view u = platform::FieldText(unit);
            // ReadToken moves pos on by one unit; an empty unit means nothing is left, even if pos
            // has not reached the end of the text.
            if (u.empty())
                break;
            if (CScriptParser::IsTextUnit(u))
                continue;
            std::string name;
            const std::vector<std::string> args = Args(u, &name);
            // A jump that names no file stays in its own script. An empty label marks a tag that
            // does not jump.
            std::string target = file, label;
            if (name == "Jump" || name == "JumpR" || name == "If") {
                ASSERT_FALSE(args.empty()) << u;
                const bool named = IsScriptName(args[0]);
                if (named)
                    target = args[0];
                // A leading file name pushes the label back by one: "main.txt, start" gives the
                // label start in main.txt, and "start" alone gives it in the current file.
                label = args[named ? 1 : 0];
            } else if (name == "SltAdd") {
                // With four or more arguments, the file is argument 1 and the label argument 2;
                // with fewer, the label is argument 1 and the file is the current one.
                label = args[args.size() >= 4 ? 2 : 1];
                if (args.size() >= 4)
                    target = args[1];
            }
            if (!label.empty()) {
                // Asserted before the lookup, because states[target] would quietly add an empty
                // script for an unknown name.
                ASSERT_TRUE(states.count(target)) << file << ": " << u;
                EXPECT_GE(CScriptParser::FindLabel(states[target], label), 0) << file << ": " << u;
            }
            if (name == "Mov" || name == "Add" || name == "Sub" || name == "Inc" ||
                name == "WinString") {
                EXPECT_TRUE(Declared(args[0])) << file << ": " << u;
            }
            if (name == "If") {
                // The left operand of each condition, less "(" and blanks.
                for (size_t i = IsScriptName(args[0]) ? 2 : 1; i < args.size(); i += 2) {
                    // Conditions sit at every second argument, with a joining word between them.
                    // For "(a==1" the cut at the first operator leaves "(a", and the next line
                    // makes it "a". Without an operator the whole argument is taken as the name.
                    std::string left = args[i].substr(0, args[i].find_first_of("=!<>"));
                    std::erase_if(left, [](char c) { return c == '(' || c == ' '; });
                    EXPECT_TRUE(Declared(left)) << file << ": " << u;
                }
            }
        }
    }
}

TEST_F(DemoScriptsTest, SoundsNamedByTheScriptsAreMadeAndTheSoundScriptUsesEveryCommand) {
    // The sounds are looked for in the build folder, so they must have been made there before this
    // test runs.
    const fs::path sounds = test_support::BinaryDir() / "demo-src" / "snd";
    std::set<std::string> used;
    for (const auto& [file, text] : scripts_) {
        std::array<char, CScriptParser::kUnitSize> unit;
        for (size_t pos = 0; pos < text.size();) {
            pos = CScriptParser::ReadToken(text, pos, unit);
            const std::string_view u = platform::FieldText(unit);
            if (u.empty())
                break;
            if (CScriptParser::IsTextUnit(u))
                continue;
            std::string name;
            const std::vector<std::string> args = Args(u, &name);
            if (name.rfind("Sound", 0) != 0)
                continue;
            // Commands are collected from sound.txt alone; the check for existing sound files
            // further down covers all scripts.
            if (file == "sound.txt")
                used.insert(name);
            if (name == "SoundLoad" || name == "SoundPlay") {
                ASSERT_GE(args.size(), 2u) << u;
                EXPECT_TRUE(fs::exists(sounds / args[1])) << file << ": " << u;
            }
        }
    }
    const std::set<std::string> every = {"SoundInit",    "SoundLoad", "SoundPlay", "SoundRun",
                                         "SoundLoop",    "SoundDir",  "SoundMute", "SoundVolume",
                                         "SoundLoopPos", "SoundFade"};
    // Comparing whole sets fails in both directions: for a listed command that sound.txt leaves
    // out, and for a Sound tag it uses that is not listed.
    EXPECT_EQ(used, every);
}

TEST_F(DemoScriptsTest, ReadFlagsCountEveryScenarioFileButTheVersion) {
    std::vector<std::string> names;
    for (const auto& [file, text] : scripts_)
        names.push_back(file);
    CKidoku kidoku;
    // The file texts come through the callback, already in their stored encoding. The lookup with
    // at() throws if a name is asked for that was not in `names`.
    ASSERT_EQ(kidoku.Build(names,
                           [&](std::string_view name, std::vector<uint8_t>& bytes) {
                               const std::string& text = scripts_.at(std::string(name));
                               bytes.assign(text.begin(), text.end());
                               return true;
                           }),
              1);
    EXPECT_EQ(kidoku.FindFile("ver.txt"), -1);
    const int main = kidoku.FindFile("main.txt");
    ASSERT_GE(main, 0);
    EXPECT_EQ(kidoku.File(main).LineCount(), 6);  // the lower-case <tw 300> included
    EXPECT_EQ(kidoku.File(main).ChoiceCount(), 2);
    for (const char* file : {"chapter1.txt", "common.txt", "pskip.txt"}) {
        EXPECT_GE(kidoku.FindFile(file), 0) << file;
    }
}

TEST_F(DemoScriptsTest, VariableTableDeclaresWhatTheScreensRead) {
    for (const char* name : {"g_first",   "g_pskip", "g_flow",         "g_gallery",    "g_memory",
                             "g_music",   "g_spbgm", "g_scene_mode",   "g_scene_page", "g_scene_no",
                             "flow_page", "flow_no", "g_flow_menu_5",  "g_root412",    "g_zap316",
                             "g_bad401",  "g_te407", "g_prologueskip", "g_gameover",   "g_ts001",
                             "g_ts100"}) {
        EXPECT_NE(vars_.FindNum(name), nullptr) << name;
    }
    for (const char* heroine : {"ヌペラ", "ゾルミ", "ガトゥ", "ぽるけ"}) {
        // The literal here is UTF-8 while the table was loaded as CP932, so the name must be
        // converted or the lookup would miss.
        const NumVariable* v =
            vars_.FindNum(platform::Utf8ToCp932(std::string("g_好感度_") + heroine));
        ASSERT_NE(v, nullptr) << heroine;
        EXPECT_EQ(v->max, 4);
    }
    std::set<std::string> seen;
    for (const NumVariable& v : vars_.Nums()) {
        const std::string name(platform::FieldText(v.name));
        EXPECT_LT(name.size(), 32u) << name;
        // Names are folded first, so two that differ only in case count as the same variable, in
        // line with a lookup without case.
        EXPECT_TRUE(seen.insert(platform::FoldCase(name)).second) << "declared twice: " << name;
        // The starting value must lie within the variable's own range, both ends included.
        EXPECT_LE(v.min, v.value) << name;
        EXPECT_LE(v.value, v.max) << name;
    }
}

}  // namespace
