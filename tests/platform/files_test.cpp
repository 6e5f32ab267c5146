/*
 * Tests path lookup and file operations against real files in a temporary folder. SplitGameName
 * cuts a CP932 name into components or refuses it; ResolveGamePath and ResolveGamePathForWrite
 * match such names against what is on disk, whatever their case. The remaining tests write, copy
 * and rename, and check that a failure leaves the old content in place and no temporary file
 * behind. Each fixture test has a folder of its own, so its listing can be compared with exact
 * names.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/platform/temp_folder.h"

namespace platform {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

namespace fs = std::filesystem;

// CP932: "ソフト" is 83 5C 83 74 83 67 and "表" is 95 5C; both hide a 0x5C byte that is no
// separator.
constexpr char kSoftFolder[] = "\x83\x5C\x83\x74\x83\x67";
// The hex escape ends at the dot, which is no hex digit, so the name is the two bytes 95 5C
// followed by ".txt".
constexpr char kTableFile[] = "\x95\x5C.txt";

TEST(SplitGameName, SplitsAtSeparatorsButNotInsideDoubleByteCharacters) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"backslash", "save\\save1.sav", {"save", "save1.sav"}},
        {"forward slash", "movie/op.mpg", {"movie", "op.mpg"}},
        {"0x5C trail bytes",
         std::string(kSoftFolder) + "\\" + kTableFile,
         {kSoftFolder, kTableFile}},
        {"trail byte at the end", "\x95\x5C", {"\x95\x5C"}},
        {"empty and dot components", "a\\\\.\\b\\", {"a", "b"}},
        {"three dots are a name", "...", {"..."}},
    };
    for (const Case& c : cases) {
        std::optional<std::vector<std::string>> parts = SplitGameName(c.input);
        // Must be an ASSERT: the next line dereferences the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(parts.has_value()) << c.name;
        EXPECT_EQ(*parts, c.parts) << c.name;
    }
}

TEST(SplitGameName, RefusesNamesThatCouldLeaveTheirFolder) {
    // A ".." is refused wherever it stands, even in "save\..", which would only lead back to the
    // base. The two names with a NUL need their explicit lengths (4 + 1 + 4 = 9 bytes, and 10 with
    // the lead byte); built from the bare literal, the string would end at the NUL and the rest
    // would go untested. Names made up only of dots and separators are refused because no
    // component is left.
    const std::string refused[] = {
        "",
        "\\windows\\win.ini",
        "/etc/passwd",
        "\\\\server\\share\\x",
        "C:\\save.sav",
        "c:save.sav",
        "save.sav:stream",
        "..\\outside.txt",
        "save\\..\\..\\outside.txt",
        "save\\..",
        std::string("save\0.sav", 9),
        // A NUL is never the second byte of a character, even behind a lead byte.
        std::string("save\x81\0.sav", 10),
        ".",
        "\\",
        ".\\\\.",
    };
    for (const std::string& name : refused) {
        EXPECT_FALSE(SplitGameName(name).has_value()) << name;
    }
}

class GamePathTest : public ::testing::Test {
protected:
    TempFolder temp_;
    // Initialised from temp_, so it has to stay declared after it.
    fs::path base_ = temp_.path() / "game";
};

TEST_F(GamePathTest, FindsFilesWhoseCaseDiffers) {
    WriteText(base_ / "SAVE" / "Save1.SAV", "x");
    WriteText(base_ / "ソフト" / "表.txt", "y");

    EXPECT_EQ(ResolveGamePath(base_, "save\\save1.sav"), base_ / "SAVE" / "Save1.SAV");
    EXPECT_EQ(ResolveGamePath(base_, "Save/SAVE1.sav"), base_ / "SAVE" / "Save1.SAV");
    // Three 0x5C bytes, of which only the middle one separates. The components have to be
    // converted from CP932 before they can match the UTF-8 names on disk, and the extension still
    // matches without regard to case.
    EXPECT_EQ(ResolveGamePath(base_, std::string(kSoftFolder) + "\\\x95\x5C.TXT"),
              base_ / "ソフト" / "表.txt");
    // A folder is a valid result too, not only a file.
    EXPECT_EQ(ResolveGamePath(base_, "save"), base_ / "SAVE");
    EXPECT_FALSE(ResolveGamePath(base_, "save\\save2.sav").has_value());
    EXPECT_FALSE(ResolveGamePath(base_, "nofolder\\save1.sav").has_value());
}

TEST_F(GamePathTest, ExactSpellingWinsOverOtherCases) {
    // Needs a case-sensitive file system, where the two writes make two files. In byte order 'A'
    // (0x41) comes before 'a' (0x61), so "a.TXT", which matches neither exactly, has to give
    // A.TXT.
    WriteText(base_ / "a.txt", "lower");
    WriteText(base_ / "A.TXT", "upper");
    EXPECT_EQ(ResolveGamePath(base_, "a.txt"), base_ / "a.txt");
    EXPECT_EQ(ResolveGamePath(base_, "A.TXT"), base_ / "A.TXT");
    // Neither spelled so: the first in byte order, the same on every run.
    EXPECT_EQ(ResolveGamePath(base_, "a.TXT"), base_ / "A.TXT");
}

TEST_F(GamePathTest, NeverResolvesOutsideTheBase) {
    // The file outside really exists, so an empty result below can only come from the refusal and
    // not from a failed search.
    WriteText(temp_.path() / "outside.txt", "secret");
    WriteText(base_ / "inside.txt", "ok");
    EXPECT_FALSE(ResolveGamePath(base_, "..\\outside.txt").has_value());
    EXPECT_FALSE(ResolveGamePathForWrite(base_, "..\\outside.txt").has_value());
    // An absolute path begins with a separator and is refused for that, even though it names an
    // existing file.
    EXPECT_FALSE(ResolveGamePath(base_, (temp_.path() / "outside.txt").string()).has_value());
}

TEST_F(GamePathTest, WriteTargetsReuseAnExistingSpellingAndNeedTheFolder) {
    WriteText(base_ / "SAVE" / "Save1.SAV", "old");
    EXPECT_EQ(ResolveGamePathForWrite(base_, "save\\save1.sav"), base_ / "SAVE" / "Save1.SAV");
    // The existing folder lends its spelling, SAVE, while the new file keeps the one it was asked
    // for.
    EXPECT_EQ(ResolveGamePathForWrite(base_, "save\\save2.sav"), base_ / "SAVE" / "save2.sav");
    EXPECT_EQ(ResolveGamePathForWrite(base_, std::string("save\\") + kTableFile),
              base_ / "SAVE" / "表.txt");
    // The trailing separator adds no component, so "sys" is the last one and need not exist.
    // Resolving it creates nothing, which is why a file inside it is refused on the next line.
    EXPECT_EQ(ResolveGamePathForWrite(base_, "sys\\"), base_ / "sys");
    EXPECT_FALSE(ResolveGamePathForWrite(base_, "sys\\option.dat").has_value());
}

class FileOpsTest : public ::testing::Test {
protected:
    TempFolder temp_;
    fs::path file_ = temp_.path() / "save1.sav";

    // The iterator gives names in no fixed order, so compare the whole list only when one entry is
    // expected, and otherwise its size.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(temp_.path())) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }
};

TEST_F(FileOpsTest, AtomicWriteReplacesContentAndKeepsPermissions) {
    const std::string first = "first contents";
    ASSERT_TRUE(WriteFileAtomic(file_, first.data(), first.size()));
    // Set by chmod, which the umask does not touch, to a mode that a newly made file would hardly
    // get by chance. The second write has to carry it over to the file that takes the old one's
    // place.
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    const std::string second = "second";
    ASSERT_TRUE(WriteFileAtomic(file_, second.data(), second.size()));

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(file_, &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), second);
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"save1.sav"});  // no temporary file left

    // A null pointer is accepted along with size 0 and leaves an empty file, not a missing one.
    ASSERT_TRUE(WriteFileAtomic(file_, nullptr, 0));
    EXPECT_EQ(FileSize(file_), 0u);
}

TEST_F(FileOpsTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const std::string old = "the player's progress";
    ASSERT_TRUE(WriteFileAtomic(file_, old.data(), old.size()));

    // The child may write no file longer than 4 bytes, so its write fails half way, as on a
    // full disk.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The limit is set in a child because it holds for the whole process, and a lowered hard limit
    // cannot be raised again without privilege.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Growing a file past this limit raises SIGXFSZ, which would kill the child. With the
        // signal ignored, write stores at most 4 of the 1000 bytes and then fails with EFBIG.
        rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string longer(1000, 'n');
        // Exit code 0 means that the write failed, as it should. Leaving through _exit skips the
        // destructors and the test framework's own shutdown, which belong to the parent.
        bool wrote = WriteFileAtomic(file_, longer.data(), longer.size());
        ::_exit(wrote ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failing write reported success";

    EXPECT_EQ(ReadText(file_), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"save1.sav"});
    // The write does not create a missing parent folder.
    EXPECT_FALSE(WriteFileAtomic(temp_.path() / "missing" / "x.sav", "x", 1));
}

TEST_F(FileOpsTest, FoldersFilesAndSizes) {
    const fs::path folder = temp_.path() / "save";
    EXPECT_TRUE(MakeDirectory(folder));
    EXPECT_TRUE(MakeDirectory(folder));  // already there
    // Only the last component is created, so a missing parent "a" makes the call fail.
    EXPECT_FALSE(MakeDirectory(temp_.path() / "a" / "b"));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileSize(folder).has_value());
    EXPECT_FALSE(RemoveFile(folder));
    EXPECT_TRUE(fs::is_directory(folder));

    WriteText(file_, "12345");
    // A file already has the name, so unlike with an existing folder this is no success.
    EXPECT_FALSE(MakeDirectory(file_));
    EXPECT_TRUE(FileExists(file_));
    EXPECT_EQ(FileSize(file_), 5u);
    EXPECT_TRUE(RemoveFile(file_));
    EXPECT_FALSE(FileExists(file_));
    EXPECT_FALSE(RemoveFile(file_));

    // Filled beforehand to show that a failed read empties the vector and leaves no stale bytes
    // for the caller.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(ReadWholeFile(file_, &bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FileOpsTest, CopyKeepsBytesAndTheExecutableBit) {
    const fs::path program = temp_.path() / "program";
    // Multiplying by the odd number 7 runs through all 256 byte values before repeating, NUL
    // included, so a copy that treated the data as text would show up.
    std::string content(200000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    WriteText(program, content);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    const fs::path target = temp_.path() / "installed";
    WriteText(target, "older program");

    ASSERT_TRUE(CopyFile(program, target));
    EXPECT_EQ(ReadText(target), content);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mode comes from the source here, whereas WriteFileAtomic keeps that of the file it
    // replaces.
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    EXPECT_FALSE(CopyFile(temp_.path() / "absent", target));
    EXPECT_EQ(ReadText(target), content);
}

// A change of several files: each new copy waits, flushed, under its temporary name until it is
// committed; one dropped uncommitted leaves its target as it was and no file behind.
TEST_F(FileOpsTest, ReplacementFilesWaitUntilCommitted) {
    WriteText(file_, "old");
    const fs::path other = temp_.path() / "other.sav";
    {
        ReplacementFile kept(file_);
        ReplacementFile dropped(other);
        ASSERT_TRUE(kept.Write("new", 3) && kept.Flush());
        ASSERT_TRUE(dropped.Write("x", 1) && dropped.Flush());
        EXPECT_FALSE(kept.Write("more", 4)) << "a flushed file is closed";
        EXPECT_EQ(ReadText(file_), "old");
        // The old save1.sav and two temporaries; other.sav does not exist yet.
        EXPECT_EQ(Entries().size(), 3u);
        EXPECT_TRUE(kept.Commit());
        // A commit works once, since the temporary file has already taken the target's name.
        EXPECT_FALSE(kept.Commit());
    }
    EXPECT_EQ(ReadText(file_), "new");
    // Leaving the block destroyed both objects. The uncommitted one removed its temporary, and
    // other.sav never came to be.
    EXPECT_EQ(Entries(), std::vector<std::string>{"save1.sav"});
}

TEST(CurrentDirectory, IsTheProcessFolder) {
    EXPECT_EQ(CurrentDirectory(), fs::current_path());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A plain POSIX rename would silently replace b. Here the call has to fail and leave both files as
// they were, and succeed only once the name is free.
TEST(RenameWithoutReplacing, NeverTakesTheNameOfAnExistingFile) {
    testing::TempFolder folder;
    const auto a = folder.path() / "op.bmp";
    const auto b = folder.path() / "op.mpg";
    testing::WriteText(a, "disguised");
    testing::WriteText(b, "restored");
    EXPECT_FALSE(RenameWithoutReplacing(a, b));
    EXPECT_EQ(testing::ReadText(a), "disguised");
    EXPECT_EQ(testing::ReadText(b), "restored");
    std::filesystem::remove(b);
    EXPECT_TRUE(RenameWithoutReplacing(a, b));
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(testing::ReadText(b), "disguised");
}

}  // namespace
}  // namespace platform
