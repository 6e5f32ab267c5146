// Runs the built velmora-arc as the demo build does.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/archive_file.h"
#include "platform/headless/headless_backend.h"
#include "platform/text.h"
#include "tests/platform/temp_folder.h"
#include "tests/support/build_folder.h"
#include "velmora_engine/archive_keys.h"

namespace fs = std::filesystem;

namespace {

// Drives the archive tool through the shell, as a user would, and checks its exit codes, its
// messages and the files it writes. The fixture gives each test a temporary folder; In writes an
// input file there, Path names any other file, and Run starts the tool and returns a Result. Round
// trips compare the unpacked files with the inputs, and one test also opens the archives with the
// engine's own reader. Other tests build damaged or hand-made archives to see how the tool refuses
// them.
struct Result {
    int exitCode = -1;
    std::string out, err;
};

using platform::testing::ReadText;
using platform::testing::WriteText;

// Inside single quotes the shell takes each character literally except the quote itself, so that
// one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An
// empty argument becomes '' and still reaches the tool as an argument.
std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

using test_support::BinaryDir;

// Inputs live in the subfolder "in", while archives, results and the captured streams lie beside
// it. Packing "in" as a folder therefore picks up nothing but the inputs.
class VelmoraArcTest : public testing::Test {
protected:
    void SetUp() override {
        tool_ = BinaryDir() / "bin" / "velmora-arc";
        ASSERT_TRUE(fs::exists(tool_)) << tool_;
        fs::create_directories(dir() / "in");
        // This serves the test process, where CArchiveFile is used directly; the tool installs a
        // backend in its own process.
        platform::headless::InstallHeadless();
    }

    // Both streams go to files that the next call overwrites, so their text is copied into the
    // Result before returning. The exit code stays -1 when the tool was ended by a signal.
    Result Run(const std::vector<std::string>& args) {
        std::string command = Quote(tool_.string());
        for (const std::string& a : args)
            command += " " + Quote(a);
        command +=
            " >" + Quote((dir() / "stdout").string()) + " 2>" + Quote((dir() / "stderr").string());
        Result r;
        int status = std::system(command.c_str());
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadText(dir() / "stdout");
        r.err = ReadText(dir() / "stderr");
        return r;
    }
    // Writes the file at once and returns its full path, ready to be an argument. A name used
    // again gets the new content.
    std::string In(const std::string& name, const std::string& content) {
        WriteText(dir() / "in" / name, content);
        return (dir() / "in" / name).string();
    }
    std::string Path(const std::string& name) { return (dir() / name).string(); }

    const fs::path& dir() const { return folder_.path(); }

    fs::path tool_;
    platform::testing::TempFolder folder_;
};

TEST_F(VelmoraArcTest, PackedAndPlainArchivesUnpackByteForByte) {
    // A fixed seed gives the same picture on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string picture(50000, '\0');
    for (size_t i = 0; i < picture.size(); ++i) {
        // Each 3000-byte block starts with 1500 bytes in which a value repeats seven times before
        // the next, followed by 1500 bytes of noise. The packer thus meets both data that shrinks
        // and data that does not.
        picture[i] = static_cast<char>(i % 3000 < 1500 ? i / 7 : rng());
    }
    const std::vector<std::pair<std::string, std::string>> files = {
        {"イベントＣＧリスト.csv", "No,名前\r\n1,ソ表\r\n"},  // ソ and 表 end in 5C
        {"main.txt", "テキスト<KW>\r\n"},
        {"bg01.bmp", picture},
        {"a", "x"},
        {"Title_BG.Bmp", "case as stored"},
        {"ＣＧ一覧Ａ.TXT", "full-width letters keep their form"},
    };
    std::vector<std::string> paths;
    for (const auto& [name, content] : files)
        paths.push_back(In(name, content));

    for (bool packed : {false, true}) {
        for (bool asFolder : {false, true}) {
            const std::string arc = Path("test.arc");
            std::vector<std::string> args = {"pack", "--key", "Abcd", arc};
            // Goes right behind the command word, giving pack --packed --key Abcd and then the
            // archive.
            if (packed)
                args.insert(args.begin() + 1, "--packed");
            if (asFolder) {
                args.push_back((dir() / "in").string());
            } else {
                args.insert(args.end(), paths.begin(), paths.end());
            }
            Result packedRun = Run(args);
            ASSERT_EQ(packedRun.exitCode, 0) << packedRun.err;

            // The game's reader finds the names as CP932.
            CArchiveFile archive;
            // The key must be set before Open, which needs it to read the scrambled index.
            archive.SetKey("Abcd");
            ASSERT_EQ(archive.Open(arc), 1);
            EXPECT_EQ(archive.IsCompressed(), packed);
            EXPECT_EQ(archive.GetCount(), files.size());
            EXPECT_NE(archive.Find(platform::Utf8ToCp932("イベントＣＧリスト.csv")), nullptr);

            // Files left by the previous round could otherwise pass for the output of this one.
            fs::remove_all(dir() / "out");
            Result unpacked = Run({"unpack", "--key", "Abcd", arc, Path("out")});
            ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
            // Pack then unpack gives back the names as they were, case and all.
            std::set<std::string> names;
            for (const auto& item : fs::directory_iterator(dir() / "out"))
                names.insert(item.path().filename().string());
            std::set<std::string> expected;
            for (const auto& [name, content] : files) {
                expected.insert(name);
                EXPECT_EQ(ReadText(dir() / "out" / name), content) << name << " packed " << packed;
            }
            // Comparing whole sets also catches an extra file, which the loop over the expected
            // names would miss.
            EXPECT_EQ(names, expected);
        }
    }
    // Packing shrinks what repeats.
    Run({"pack", "--packed", Path("small.arc"), paths[2]});
    // Of the 50000 bytes 24500 are noise, so staying below 37500 takes real savings on the other
    // 25500.
    EXPECT_LT(fs::file_size(Path("small.arc")), picture.size() * 3 / 4);
}

TEST_F(VelmoraArcTest, ListShowsEveryEntryInNameOrder) {
    // B.txt is packed first, so the order of the data differs from the order of the listing.
    const std::string b = In("B.txt", "bbbb");
    const std::string a = In("a.txt", "aa");
    ASSERT_EQ(Run({"pack", Path("l.arc"), b, a}).exitCode, 0);
    Result r = Run({"list", Path("l.arc")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Entries in the game's lookup order (lower-cased names, smallest first) under their stored
    // names; data behind the index.
    EXPECT_NE(r.out.find("# 2 entries, plain\n"), std::string::npos) << r.out;
    // The header takes 8 bytes and each of the two index entries 44, so B.txt's data starts at 96
    // and a.txt's, behind its four bytes, at 100.
    const size_t dataStart = 8 + 2 * 44;
    EXPECT_NE(r.out.find("a.txt\t" + std::to_string(dataStart + 4) + "\t2\t2\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("B.txt\t" + std::to_string(dataStart) + "\t4\t4\n"), std::string::npos)
        << r.out;
    // Compared by plain bytes, B (0x42) would come before a (0x61); only lower-casing puts a.txt
    // first.
    EXPECT_LT(r.out.find("a.txt"), r.out.find("B.txt"));
}

TEST_F(VelmoraArcTest, BrokenArchiveIsAnErrorWithItsReason) {
    ASSERT_EQ(Run({"pack", Path("good.arc"), In("a.txt", "abc"), In("b.txt", "def")}).exitCode, 0);
    const std::string good = ReadText(Path("good.arc"));
    // Header and index need 8 + 2 * 44 = 96 bytes, so 60 bytes end inside the second entry.
    WriteText(Path("cut.arc"), good.substr(0, 60));
    std::string pastEnd = good;
    // The whole archive has 96 + 3 + 3 = 102 bytes. Without the last two, a.txt is complete and
    // b.txt keeps one of its three bytes.
    pastEnd.resize(good.size() - 2);
    WriteText(Path("short.arc"), pastEnd);
    // In the "left out" rows the archive still opens and lists what it can, and the tool fails
    // afterwards. A wrong key ends there too, because the entry count lies in the 8 header bytes,
    // which are not scrambled.
    struct Row {
        const char* what;
        std::vector<std::string> args;
        const char* reason;
    } rows[] = {
        {"index cut short", {"list", Path("cut.arc")}, "do not fit"},
        {"last entry cut short", {"list", Path("short.arc")}, "left out"},
        {"missing", {"list", Path("none.arc")}, "missing"},
        {"wrong key", {"list", "--key", "zzzz", Path("good.arc")}, "left out"},
        {"unpack of a cut archive", {"unpack", Path("cut.arc"), Path("out")}, "do not fit"},
    };
    for (const Row& row : rows) {
        Result r = Run(row.args);
        EXPECT_NE(r.exitCode, 0) << row.what;
        EXPECT_NE(r.err.find("velmora-arc: "), std::string::npos) << row.what;
        EXPECT_NE(r.err.find(row.reason), std::string::npos) << row.what << ": " << r.err;
    }
}

TEST_F(VelmoraArcTest, PackRefusesWhatTheArchiveCannotHold) {
    // Building the table already writes all the input files. Each run is given only its own row's
    // paths, so the rows do not disturb each other.
    struct Row {
        const char* what;
        std::vector<std::string> files;
        const char* reason;
    } rows[] = {
        // 16 kanji are 32 bytes in CP932; 31 fit.
        {"name too long", {In("一二三四五六七八九十一二三四五六", "x")}, "at most 31"},
        {"same name in another case", {In("x.txt", "1"), In("X.TXT", "2")}, "same name"},
        {"empty file", {In("empty.txt", "")}, "empty"},
        {"missing file", {Path("in/none.txt")}, "cannot read"},
        {"no CP932 form", {In("\xF0\x9F\x98\x80.txt", "x")}, "no CP932 form"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = {"pack", Path("bad.arc")};
        args.insert(args.end(), row.files.begin(), row.files.end());
        Result r = Run(args);
        EXPECT_NE(r.exitCode, 0) << row.what;
        EXPECT_NE(r.err.find(row.reason), std::string::npos) << row.what << ": " << r.err;
        // Names and contents are checked before anything is written, so a refusal leaves no
        // archive behind.
        EXPECT_FALSE(fs::exists(Path("bad.arc"))) << row.what;
    }
    // 15 kanji and a letter: 31 bytes are fine.
    EXPECT_EQ(Run({"pack", Path("ok.arc"), In("一二三四五六七八九十一二三四五x", "y")}).exitCode,
              0);
}

TEST_F(VelmoraArcTest, UnpackKeepsEveryEntryInsideItsFolder) {
    // An archive made by hand, with names that would climb out of the target folder.
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    const std::vector<std::string> names = {"../evil.txt", "sub/x.txt", "..", "fine.txt"};
    out.WriteU32(static_cast<uint32_t>(names.size()));
    out.WriteU32(0);
    // Data begins at 8 + 4 * 44 = 184, and each entry owns one byte there, at 184 to 187.
    uint32_t offset = static_cast<uint32_t>(8 + 44 * names.size());
    for (const std::string& name : names) {
        ArcEntry entry;
        platform::CopyBounded(entry.name, name);
        entry.unpackedSize = entry.storedSize = 1;
        entry.offset = offset++;
        entry.Write(out);
    }
    for (size_t i = 0; i < names.size(); ++i)
        out.WriteU8('z');
    WriteText(Path("evil.arc"), std::string(bytes.begin(), bytes.end()));

    Result r = Run({"unpack", "--key", "", Path("evil.arc"), Path("out/deep")});
    // A bad name makes the exit code non-zero but does not stop the run: the entry is skipped and
    // fine.txt is still written.
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("not a plain file name"), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(dir() / "out" / "deep" / "fine.txt"), "z");
    // Seen from out/deep, "../evil.txt" would land exactly here.
    EXPECT_FALSE(fs::exists(dir() / "out" / "evil.txt"));
    EXPECT_FALSE(fs::exists(dir() / "out" / "deep" / "sub"));
}

// Unpacking into a folder that holds other files replaces only the entries' own files.
TEST_F(VelmoraArcTest, UnpackTouchesNoOtherFileOfTheFolder) {
    const std::string arc = Path("two.arc");
    ASSERT_EQ(Run({"pack", arc, In("main.txt", "new text")}).exitCode, 0);
    fs::create_directories(dir() / "out");
    WriteText(dir() / "out" / "main.txt", "old text");
    // A writer that staged its data under the target's name plus ".tmp" would destroy this file.
    WriteText(dir() / "out" / "main.txt.tmp", "the player's own file");

    Result r = Run({"unpack", arc, Path("out")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadText(dir() / "out" / "main.txt"), "new text");
    EXPECT_EQ(ReadText(dir() / "out" / "main.txt.tmp"), "the player's own file");
    // Exactly two files also means that no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir() / "out"), fs::directory_iterator()), 2);
}

TEST_F(VelmoraArcTest, Text2SjisGivesCp932WithCrLf) {
    // The tool converts each line back to UTF-8 and compares, so the tilde row passes only if both
    // directions agree on that character.
    struct Row {
        const char* what;
        std::string in, out;
    } rows[] = {
        {"LF lines", "あ\nb\n", "\x82\xA0\r\nb\r\n"},
        {"CR LF kept single", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"last line without end", "x\ny", "x\r\ny"},
        {"byte-order mark dropped", "\xEF\xBB\xBFz\n", "z\r\n"},
        {"full-width tilde", "～\n", "\x81\x60\r\n"},
    };
    for (const Row& row : rows) {
        Result r = Run({"text2sjis", In("t.txt", row.in), Path("t.sjis")});
        ASSERT_EQ(r.exitCode, 0) << row.what << r.err;
        EXPECT_EQ(ReadText(Path("t.sjis")), row.out) << row.what;
    }
    Result bad = Run({"text2sjis", In("bad.txt", "ok\n\xF0\x9F\x98\x80\n"), Path("bad.sjis")});
    EXPECT_NE(bad.exitCode, 0);
    // The character without a CP932 form is on the second line, and the message gives the line
    // number after the file name.
    EXPECT_NE(bad.err.find(":2:"), std::string::npos) << bad.err;
}

TEST_F(VelmoraArcTest, ScrambleAddsTheKeysFirstByteModulo256) {
    // The explicit length of 8 keeps the zero byte and the two bytes behind it; without it the
    // string would end after the line feed.
    const std::string plain = std::string("a,b\r\n\x00\xFF\x90", 8);
    const std::string in = In("t.csv", plain);
    const uint8_t builtIn = static_cast<uint8_t>(archive_keys::kTableKey[0]);
    // The key is converted to CP932 before its first byte is taken, so the kanji key gives 0x8C
    // and not the first byte of its UTF-8 form.
    struct Row {
        std::vector<std::string> keyArgs;
        uint8_t keyByte;
    } rows[] = {{{}, builtIn}, {{"--key", "A"}, 'A'}, {{"--key", "鍵札符"}, 0x8C}};
    for (const Row& row : rows) {
        std::vector<std::string> args = {"scramble"};
        args.insert(args.end(), row.keyArgs.begin(), row.keyArgs.end());
        args.insert(args.end(), {in, Path("t.lib")});
        ASSERT_EQ(Run(args).exitCode, 0);
        const std::string scrambled = ReadText(Path("t.lib"));
        ASSERT_EQ(scrambled.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            // The outer cast wraps the sum as the tool does: 0xFF plus 'A' (0x41) is 0x140 and is
            // stored as 0x40.
            EXPECT_EQ(static_cast<uint8_t>(scrambled[i]),
                      static_cast<uint8_t>(static_cast<uint8_t>(plain[i]) + row.keyByte))
                << i;
        }
        args[0] = "unscramble";
        // Input and output are the last two arguments with or without --key, so counting from the
        // end suits each row.
        args[args.size() - 2] = Path("t.lib");
        args.back() = Path("t.back");
        ASSERT_EQ(Run(args).exitCode, 0);
        EXPECT_EQ(ReadText(Path("t.back")), plain);
    }
}

TEST_F(VelmoraArcTest, BadCommandLinesPrintUsage) {
    // The first element spells out its type because the bare braces after it give the compiler
    // nothing to deduce one from.
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"frobnicate"},
                                                 {"list"},
                                                 {"unpack", "x.arc"},
                                                 {"pack", "--bogus", "x.arc", "y"},
                                                 {"text2sjis", "only-one"}}) {
        Result r = Run(args);
        // 2 is kept for wrong usage; a command that was understood but failed gives 1.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
}

}  // namespace
