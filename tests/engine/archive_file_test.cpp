/*
 * Builds archives byte by byte, damaged ones included, and checks how CArchiveFile opens them,
 * looks names up and reads entries. ArchiveBuilder lays out an 8-byte header, the 44-byte index
 * records scrambled with the key, and then the stored data; a test passes the result to OpenMemory
 * or writes it to a temporary folder for Open. Where a key is used, it is set before opening,
 * because the index is read at that moment. ReadEntry takes the path of an ordinary caller: the
 * size first, then a read into a buffer of that size. The fixture installs the headless backend,
 * whose recorded dialogs show whether a failure raised a message box or only a log line.
 */
#include "engine/archive_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/error_log.h"
#include "engine/lzss_encoder.h"
#include "platform/headless/headless_backend.h"
#include "platform/text.h"
#include "tests/platform/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters one for one, NULs and bytes above 0x7F included, so binary content passes
// through unchanged.
Bytes ToBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
std::string ToString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Builds archive bytes the way the archive tool lays them out, with room for index entries
// that say what a damaged archive would say.
class ArchiveBuilder {
public:
    explicit ArchiveBuilder(bool packed) : packed_(packed) {}

    // An entry of `content`, packed when the archive is; `name` is copied raw into the field.
    ArchiveBuilder& Add(std::string_view name, std::string_view content) {
        // The offset stays unset here: where the data begins depends on the number of entries,
        // which is known only in Build. In a plain archive the stored bytes equal the content, so
        // both sizes agree.
        Item item;
        item.name = std::string(name);
        item.unpacked = ToBytes(content);
        item.stored = packed_ ? lzss::Pack(item.unpacked) : item.unpacked;
        item.entry.unpackedSize = static_cast<uint32_t>(item.unpacked.size());
        item.entry.storedSize = static_cast<uint32_t>(item.stored.size());
        items_.push_back(item);
        return *this;
    }
    // An index entry whose fields stand as given.
    ArchiveBuilder& AddRaw(std::string_view name, uint32_t unpacked, uint32_t stored,
                           uint32_t offset, Bytes bytes = {}) {
        // The given bytes are still appended to the data area, but nothing ties them to the given
        // offset. A test that wants them found must work the offset out itself: for a lone entry
        // that is 8 + 44 = 52.
        Item item;
        item.name = std::string(name);
        item.raw = true;
        item.entry.unpackedSize = unpacked;
        item.entry.storedSize = stored;
        item.entry.offset = offset;
        item.stored = std::move(bytes);
        items_.push_back(item);
        return *this;
    }

    // Lays out header, index and data in that order; an empty key leaves the index plain. With two
    // entries the data begins at 8 + 2 x 44 = 96.
    Bytes Build(std::string_view key = {}) const {
        Bytes bytes;
        ByteWriter out(bytes);
        out.WriteU32(static_cast<uint32_t>(items_.size()));
        out.WriteU32(packed_ ? 1 : 0);
        uint32_t offset = static_cast<uint32_t>(8 + items_.size() * ArcEntry::kSize);
        for (const Item& item : items_) {
            ArcEntry entry = item.entry;
            // The bound keeps a long name from running over the sizes behind it. A name of exactly
            // the field's length fills it and leaves no NUL.
            std::memcpy(entry.name.data(), item.name.data(),
                        std::min(item.name.size(), entry.name.size()));
            if (!item.raw)
                entry.offset = offset;
            // Raw entries move the offset on as well, because their bytes are written below like
            // the others. Without this, an ordinary entry after a raw one would point at the wrong
            // data.
            offset += static_cast<uint32_t>(item.stored.size());
            entry.Write(out);
        }
        // Scrambling waits until the last record is written, since the key runs on from one record
        // to the next. It comes before the data is appended, so the span past the 8 header bytes
        // covers the index and nothing else.
        CArchiveFile::ScrambleIndex(key, std::span(bytes).subspan(8));
        for (const Item& item : items_)
            out.WriteBytes(item.stored);
        return bytes;
    }

private:
    struct Item {
        std::string name;
        ArcEntry entry;
        // True when the offset given by the test must survive Build.
        bool raw = false;
        Bytes unpacked, stored;
    };
    bool packed_;
    std::vector<Item> items_;
};

// Keeps the order of the walk, so a comparison checks the sorting as well as the set of names.
std::vector<std::string> MapNames(const CArchiveFile& archive) {
    std::vector<std::string> names;
    for (const auto& [name, entry] : archive.GetNameMap())
        names.push_back(name);
    return names;
}

// The two failures give different strings, so a failed comparison shows whether the lookup or the
// read went wrong.
std::string ReadEntry(CArchiveFile& archive, std::string_view name) {
    uint32_t size = 0;
    if (!archive.GetSize(name, size))
        return "<absent>";
    Bytes buffer(size);
    if (!archive.Read(name, buffer))
        return "<read failed>";
    return ToString(buffer);
}

class ArchiveFileTest : public testing::Test {
protected:
    // The fixture only borrows the backend: it keeps a pointer to what InstallHeadless returns and
    // never deletes it.
    void SetUp() override { backend_ = &platform::headless::InstallHeadless(); }

    // Replaces a file of the same name, which lets a test change an archive after it was opened.
    // The stream is a temporary, so the file is closed by the end of the statement and can be
    // opened straight away.
    fs::path Write(const std::string& name, const Bytes& bytes) {
        fs::path path = folder_.path() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    const std::vector<platform::headless::HeadlessDialogs::Box>& Boxes() {
        return backend_->dialogs().Boxes();
    }
    static std::string LastLog() { return g_ErrorLog().GetLastMessage(); }

    platform::headless::HeadlessBackend* backend_ = nullptr;
    platform::testing::TempFolder folder_;
};

// The bytes of the three numbers all differ, so a swapped field or a wrong byte order shows:
// 0x11223344 must come out as 44 33 22 11.
TEST(ArcEntry, RecordIs44BytesWithItsFieldsInPlace) {
    ArcEntry entry;
    platform::CopyBounded(entry.name, "bg01.bmp");
    entry.unpackedSize = 0x11223344;
    entry.storedSize = 0x55667788;
    entry.offset = 0x99AABBCC;
    Bytes bytes;
    ByteWriter out(bytes);
    entry.Write(out);
    ASSERT_EQ(bytes.size(), ArcEntry::kSize);
    // Nine characters take in the eight of the name and the NUL that ends it.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), std::string("bg01.bmp\0", 9));
    EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.end()),
              (Bytes{0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0xCC, 0xBB, 0xAA, 0x99}));
    ArcEntry back;
    ByteReader in(bytes);
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.Name(), "bg01.bmp");
    EXPECT_EQ(back.offset, entry.offset);
    // One byte less than a whole record must make Read fail.
    ByteReader shortInput(std::span<const uint8_t>(bytes).first(43));
    EXPECT_FALSE(back.Read(shortInput));
}

TEST_F(ArchiveFileTest, KeyCycleRunsOnAcrossEntries) {
    // Index byte n gets key byte n mod k: the second entry (byte 44) starts with key byte 0 of a
    // 4-byte key but key byte 4 of a 5-byte key.
    for (std::string key : {"Glim", "vlmra"}) {
        CArchiveFile archive;
        archive.SetKey(key);
        // Descrambling adds the key, so a zeroed index turns into the bare key bytes and shows
        // which one reached each position.
        Bytes index(2 * ArcEntry::kSize, 0);
        archive.DescrambleIndex(2, index.data());
        for (size_t n = 0; n < index.size(); ++n) {
            ASSERT_EQ(index[n], static_cast<uint8_t>(key[n % key.size()])) << key << " " << n;
        }
        // With "Glim", 44 % 4 = 0 gives 'G'; with "vlmra", 44 % 5 = 4 gives 'a'. A key restarted
        // at each record would give 'v' in the second case.
        EXPECT_EQ(index[44], static_cast<uint8_t>(key[44 % key.size()]));
        // Scrambling is the exact inverse, which is what lets ArchiveBuilder use it to prepare an
        // index.
        CArchiveFile::ScrambleIndex(key, index);
        EXPECT_EQ(index, Bytes(index.size(), 0));
    }
}

TEST_F(ArchiveFileTest, IndexIsReadWithTheKeySetBeforeOpen) {
    // Bytes above 0x80 in the names show that the key is added modulo 256.
    const Bytes bytes = ArchiveBuilder(false)
                            .Add("main.txt", "first")
                            .Add("\x83\x41.txt", "second")
                            .Add("\xFC\xFC", "third")
                            .Build("vlmra");
    CArchiveFile archive;
    archive.SetKey("vlmra");
    ASSERT_EQ(archive.OpenMemory(bytes), 1);
    EXPECT_EQ(ReadEntry(archive, "main.txt"), "first");
    EXPECT_EQ(ReadEntry(archive, "\x83\x41.txt"), "second");
    EXPECT_EQ(ReadEntry(archive, "\xFC\xFC"), "third");

    // An empty key takes the index as plain.
    CArchiveFile plain;
    // The built bytes are a temporary that is gone by the next statement, so the read works only
    // if the archive holds bytes of its own.
    ASSERT_EQ(plain.OpenMemory(ArchiveBuilder(false).Add("a.txt", "x").Build()), 1);
    EXPECT_EQ(ReadEntry(plain, "a.txt"), "x");
}

// If trail bytes were folded like ASCII letters, both Japanese names would become 83 61 and the
// later entry would answer for the two of them.
TEST_F(ArchiveFileTest, NamesMatchWithoutAsciiCaseButDoubleByteCharactersExactly) {
    // "ア" is 83 41 and "ヂ" is 83 61: the trail bytes look like 'A' and 'a'.
    const Bytes bytes = ArchiveBuilder(true)
                            .Add("Title.BMP", "title")
                            .Add("\x83\x41.txt", "a")
                            .Add("\x83\x61.txt", "di")
                            .Build("Glim");
    CArchiveFile archive;
    archive.SetKey("Glim");
    ASSERT_EQ(archive.OpenMemory(bytes), 1);
    // The last two rows show that a name matches only as a whole: one letter short or one trailing
    // space more finds nothing.
    struct Row {
        std::string lookup;
        const char* expected;
    } rows[] = {
        {"title.bmp", "title"},
        {"TITLE.BMP", "title"},
        {"tItLe.bMp", "title"},
        {"\x83\x41.TXT", "a"},
        {"\x83\x61.txt", "di"},
        {std::string("\x83\x41.txt\0junk", 11), "a"},  // the name ends at its NUL
        {"title.bm", "<absent>"},
        {"title.bmp ", "<absent>"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ReadEntry(archive, row.lookup), row.expected) << row.lookup;
    EXPECT_EQ(archive.Find("\x83\x41.txt")->Name(), "\x83\x41.txt");
}

// A lead byte such as 83 carries the byte after it along unchanged, so in 83 41 5A only the final
// 5A, 'Z', becomes 7A.
TEST(NormalizeArchiveName, FoldsAsciiLettersOnlyAndStopsAtTheNul) {
    // The row with a NUL inside gives its length of 5, because a string made from the bare literal
    // would end at the NUL and never test what follows it.
    struct Row {
        std::string in, out;
    } rows[] = {
        {"", ""},
        {"ABC.Txt", "abc.txt"},
        {"\x83\x41Z", "\x83\x41z"},              // the trail byte 41 stays
        {std::string("A\x83\0BC", 5), "a\x83"},  // a lead byte just before the NUL ends there
        {"\x83", "\x83"},
        {"\x81\x5C"
         "A",
         "\x81\x5C"
         "a"},  // 5C as a trail byte is no separator
    };
    for (const Row& row : rows)
        EXPECT_EQ(NormalizeArchiveName(row.in), row.out) << row.in;
}

TEST_F(ArchiveFileTest, LaterEntryOfTheSameNameWins) {
    const Bytes bytes =
        ArchiveBuilder(false).Add("Logo.bmp", "early").Add("LOGO.BMP", "late").Build();
    CArchiveFile archive;
    ASSERT_EQ(archive.OpenMemory(bytes), 1);
    // The two names normalise to one key in the map, while the count still tells how many records
    // the index holds.
    EXPECT_EQ(archive.GetCount(), 2u);
    EXPECT_EQ(MapNames(archive), (std::vector<std::string>{"logo.bmp"}));
    EXPECT_EQ(ReadEntry(archive, "logo.bmp"), "late");
}

TEST_F(ArchiveFileTest, StoredSizeZeroIsAbsentEverywhere) {
    const Bytes bytes =
        ArchiveBuilder(false).Add("kept.txt", "here").AddRaw("gone.txt", 4, 0, 8).Build();
    CArchiveFile archive;
    ASSERT_EQ(archive.OpenMemory(bytes), 1);
    // The starting values expose what a failed call touches: GetSize must overwrite the 99 with 0,
    // and Read must leave the 0xCC bytes alone.
    uint32_t size = 99;
    Bytes buffer(16, 0xCC);
    EXPECT_EQ(archive.Find("gone.txt"), nullptr);
    EXPECT_EQ(archive.GetSize("gone.txt", size), 0);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(archive.Read("gone.txt", buffer), 0);
    EXPECT_EQ(archive.Exists("gone.txt"), 0);
    EXPECT_EQ(buffer, Bytes(16, 0xCC));
    // It still holds its place in the walk over the names.
    EXPECT_EQ(MapNames(archive), (std::vector<std::string>{"gone.txt", "kept.txt"}));
    EXPECT_TRUE(Boxes().empty());
}

// Two rows depend on the exact order. '_' is 5F, between 'Z' (5A) and 'a' (61), so "_x" comes
// first only when "AB.txt" is compared in lower case. Byte 83 would be negative as a signed char
// and sort to the front.
TEST_F(ArchiveFileTest, NameMapWalksInUnsignedByteOrderOfTheLowerCasedNames) {
    const Bytes bytes = ArchiveBuilder(false)
                            .Add("b.txt", "1")
                            .Add("\x83\x41.txt", "2")  // high bytes sort last
                            .Add("AB.txt", "3")
                            .Add("a", "4")
                            .Add("_x", "5")  // '_' sorts after capitals but before small letters
                            .Build();
    CArchiveFile archive;
    ASSERT_EQ(archive.OpenMemory(bytes), 1);
    const std::vector<std::string> expected = {"_x", "a", "ab.txt", "b.txt", "\x83\x41.txt"};
    EXPECT_EQ(MapNames(archive), expected);
    // Lookups must not add to the map, as a subscript on a std::map would; the walk is therefore
    // compared again after the loop.
    for (const char* missing : {"c.txt", "A.TXT", "\x83\x42", ""}) {
        EXPECT_EQ(archive.Find(missing), nullptr);
        EXPECT_EQ(archive.Exists(missing), 0);
    }
    EXPECT_EQ(MapNames(archive), expected);
}

TEST_F(ArchiveFileTest, NameFillingItsWholeFieldIsCutAt31Bytes) {
    // The name field has 32 bytes and the last is treated as the place of the NUL, so 31 letters
    // remain. The name being looked up is not cut in the same way, and the full 32 letters find
    // nothing.
    const std::string full(32, 'N');
    const Bytes bytes = ArchiveBuilder(false).Add(full, "long").Build();
    CArchiveFile archive;
    ASSERT_EQ(archive.OpenMemory(bytes), 1);
    EXPECT_EQ(MapNames(archive), (std::vector<std::string>{std::string(31, 'n')}));
    EXPECT_EQ(ReadEntry(archive, std::string(31, 'N')), "long");
    EXPECT_EQ(archive.Find(full), nullptr);
}

TEST_F(ArchiveFileTest, DamagedArchiveOpensEmptyWithALogLine) {
    // One 32-bit number is only half of the 8-byte header.
    Bytes header;
    ByteWriter(header).WriteU32(3);
    Bytes countTooLarge = ArchiveBuilder(false).Add("a.txt", "abc").Build();
    // The count is stored little-endian in the first four bytes, so changing byte 0 alone turns 1
    // into 2.
    countTooLarge[0] = 2;  // two entries of 44 bytes do not fit 8 + 44 + 3 bytes
    Bytes countOverflow = countTooLarge;
    // 0xFFFFFFFF records of 44 bytes exceed what 32 bits can hold, so the size check must not
    // depend on a 32-bit product.
    std::memset(countOverflow.data(), 0xFF, 4);
    struct Row {
        const char* what;
        Bytes bytes;
        const char* logged;
    } rows[] = {
        {"empty file", {}, "hold no header"},
        {"header cut short", header, "hold no header"},
        {"entry count beyond the file", countTooLarge, "do not fit"},
        {"entry count of 4 G", countOverflow, "do not fit"},
    };
    for (const Row& row : rows) {
        CArchiveFile archive;
        // A good archive goes first, to show that a damaged one also clears the names of its
        // predecessor. A missing file behaves differently and leaves the old map in place.
        ASSERT_EQ(archive.OpenMemory(ArchiveBuilder(false).Add("old.txt", "x").Build()), 1);
        EXPECT_EQ(archive.OpenMemory(row.bytes), 0) << row.what;
        EXPECT_TRUE(archive.GetNameMap().empty()) << row.what;
        EXPECT_EQ(archive.GetCount(), 0u);
        EXPECT_EQ(archive.Find("old.txt"), nullptr) << row.what;
        EXPECT_NE(LastLog().find("CArchiveFile::Open"), std::string::npos) << row.what;
        EXPECT_NE(LastLog().find(row.logged), std::string::npos) << LastLog();

        // The same from a file.
        CArchiveFile onDisk;
        EXPECT_EQ(onDisk.Open(Write("damaged.arc", row.bytes)), 0) << row.what;
        EXPECT_TRUE(onDisk.GetNameMap().empty());
    }
    EXPECT_TRUE(Boxes().empty());
}

// The plain archive here is 8 + 88 + 4 = 100 bytes long. Offset 8 lies inside it, so 8 + 400 fails
// on length, while 8 + 4 fits and only the size mismatch is left to reject. In the wrapping row,
// 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits and would seem to fit.
TEST_F(ArchiveFileTest, EntriesWhoseBytesCannotBeInTheFileAreLeftOut) {
    const Bytes packedTail = lzss::Pack(ToBytes("tail"));
    struct Row {
        const char* what;
        bool packed;
        uint32_t unpacked, stored, offset;
    } rows[] = {
        {"offset past the end", false, 4, 4, 100000},
        {"stored bytes past the end", false, 400, 400, 8},
        {"offset and size wrapping 32 bits", false, 16, 0xFFFFFFF0u, 0x20},
        {"plain entry larger than its bytes", false, 5, 4, 8},
        {"packed entry larger than LZSS expands", true, 1000, 4, 8},
    };
    for (const Row& row : rows) {
        ArchiveBuilder builder(row.packed);
        // The good entry shows that a rejected neighbour costs only itself: the open still answers
        // 1 and the rest stays readable.
        builder.Add("good.txt", "fine").AddRaw("bad.txt", row.unpacked, row.stored, row.offset);
        CArchiveFile archive;
        ASSERT_EQ(archive.OpenMemory(builder.Build()), 1) << row.what;
        EXPECT_EQ(archive.GetLeftOutCount(), 1u) << row.what;
        EXPECT_EQ(archive.Find("bad.txt"), nullptr) << row.what;
        EXPECT_EQ(ReadEntry(archive, "good.txt"), "fine") << row.what;
        EXPECT_NE(LastLog().find("bad.txt"), std::string::npos) << row.what << ": " << LastLog();
    }
    // The largest size that LZSS can give is accepted: 17 stored bytes can give 144.
    ArchiveBuilder dense(true);
    // A flag byte of 0 announces eight pairs of two bytes, each expanding to 18 bytes. That makes
    // 1 + 8 x 2 = 17 stored bytes and 8 x 18 = 144 unpacked ones.
    Bytes stream = {0x00};
    for (int i = 0; i < 8; ++i)
        stream.insert(stream.end(), {0x00, 0x0F});
    dense.AddRaw("zeros.bin", 144, 17, 8 + 44, stream);
    CArchiveFile archive;
    ASSERT_EQ(archive.OpenMemory(dense.Build()), 1);
    EXPECT_EQ(ReadEntry(archive, "zeros.bin"), std::string(144, '\0'));
}

TEST_F(ArchiveFileTest, PackedEntryEndingEarlyFailsTheRead) {
    // Two literals where the index promises ten bytes.
    ArchiveBuilder builder(true);
    // The flag byte FF announces literals, but the data stops after two. Ten bytes from three is
    // within what LZSS can reach, so the entry passes the check at opening and only the read
    // discovers the shortage.
    builder.AddRaw("short.txt", 10, 3, 8 + 44, Bytes{0xFF, 'a', 'b'});
    CArchiveFile archive;
    ASSERT_EQ(archive.OpenMemory(builder.Build()), 1);
    Bytes buffer(10, 0xCC);
    EXPECT_EQ(archive.Read("short.txt", buffer), 0);
    EXPECT_NE(LastLog().find("ends after 2 of 10"), std::string::npos) << LastLog();
    // Nothing half-read stays in the cache.
    EXPECT_EQ(archive.GetCache().Contains("short.txt"), 0);
}

TEST_F(ArchiveFileTest, BufferSmallerThanTheEntryIsRefused) {
    CArchiveFile archive;
    ASSERT_EQ(archive.OpenMemory(ArchiveBuilder(false).Add("a.txt", "abcdef").Build()), 1);
    // One byte too few for "abcdef". The read is refused as a whole, so not even the five bytes
    // that would fit are copied.
    Bytes small(5, 0xCC);
    EXPECT_EQ(archive.Read("a.txt", small), 0);
    EXPECT_EQ(small, Bytes(5, 0xCC));
}

TEST_F(ArchiveFileTest, MissingFileShowsItsBoxAndKeepsTheMap) {
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(Write("good.arc", ArchiveBuilder(false).Add("a.txt", "A").Build())), 1);
    const fs::path missing = folder_.path() / "missing.arc";
    EXPECT_EQ(archive.Open(missing), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    // Box texts are CP932, so the expected text is put together in UTF-8 and converted as one
    // string.
    EXPECT_EQ(Boxes()[0].text,
              platform::Utf8ToCp932(missing.string() + "ファイルが見当たりません\n"));
    EXPECT_EQ(Boxes()[0].caption, "Error");
    // The entry has not been read before and comes from disk, so this also needs the path of
    // good.arc to have survived the failed Open.
    EXPECT_EQ(ReadEntry(archive, "a.txt"), "A");
}

TEST_F(ArchiveFileTest, FileRemovedAfterOpenFailsReadsWithTheBox) {
    for (bool packed : {false, true}) {
        // Both passes use the same backend; a box left from the plain archive would spoil the
        // counts for the packed one.
        backend_->dialogs().Clear();
        const fs::path path = Write("gone.arc", ArchiveBuilder(packed).Add("a.txt", "A").Build());
        CArchiveFile archive;
        ASSERT_EQ(archive.Open(path), 1);
        EXPECT_EQ(archive.Exists("a.txt"), 1);
        fs::remove(path);
        // The map still holds the name, so the change from 1 to 0 shows that Exists looks for the
        // file on disk as well.
        EXPECT_EQ(archive.Exists("a.txt"), 0);
        EXPECT_TRUE(Boxes().empty());  // Exists never shows a box
        Bytes buffer(1);
        EXPECT_EQ(archive.Read("a.txt", buffer), 0);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].text.find(platform::Utf8ToCp932(path.string())), std::string::npos);
    }
}

TEST_F(ArchiveFileTest, ReadsPlainAndPackedEntriesFromDisk) {
    // The fixed seed gives the same bytes in each run, so a failure can be repeated. Random bytes
    // hardly compress, while the text cycles through 13 different lines and compresses well, so
    // the packed pass meets both kinds of stream.
    std::mt19937 rng(5);
    std::string random(30000, '\0');
    for (char& c : random)
        c = static_cast<char>(rng());
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "line " + std::to_string(i % 13) + "<KW>\r\n";
    for (bool packed : {false, true}) {
        const fs::path path = Write("disk.arc", ArchiveBuilder(packed)
                                                    .Add("random.bin", random)
                                                    .Add("text.txt", text)
                                                    .Add("one", "1")
                                                    .Build("Glim"));
        CArchiveFile archive;
        archive.SetKey("Glim");
        ASSERT_EQ(archive.Open(path), 1);
        EXPECT_EQ(archive.IsCompressed(), packed);
        EXPECT_EQ(archive.GetPath(), path);
        EXPECT_EQ(ReadEntry(archive, "random.bin"), random) << packed;
        EXPECT_EQ(ReadEntry(archive, "TEXT.TXT"), text) << packed;
        EXPECT_EQ(ReadEntry(archive, "one"), "1") << packed;
    }
}

TEST_F(ArchiveFileTest, CacheKeysOnTheNormalisedNameAndServesRepeatedReads) {
    const Bytes bytes = ArchiveBuilder(true).Add("Scene.txt", "original").Build();
    const fs::path path = Write("cached.arc", bytes);
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(path), 1);
    EXPECT_EQ(ReadEntry(archive, "SCENE.TXT"), "original");
    EXPECT_EQ(archive.GetCache().GetNames(), (std::vector<std::string>{"scene.txt"}));

    // Spoil the stored bytes on disk: a second read in another case still comes from the cache.
    Bytes spoiled = bytes;
    // With one entry the data begins at 8 + 44 = 52. Header and index stay valid, so a read that
    // went back to the disk would find the entry but get other content.
    std::fill(spoiled.begin() + 8 + 44, spoiled.end(), 0xFF);
    Write("cached.arc", spoiled);
    EXPECT_EQ(ReadEntry(archive, "scene.TXT"), "original");

    // A new archive under the same name answers with its own bytes, not the cached ones.
    ASSERT_EQ(archive.Open(
                  Write("other.arc", ArchiveBuilder(true).Add("scene.txt", "replaced!").Build())),
              1);
    EXPECT_TRUE(archive.GetCache().GetNames().empty());
    EXPECT_EQ(ReadEntry(archive, "scene.txt"), "replaced!");
}

TEST_F(ArchiveFileTest, ZeroBudgetCachesNothing) {
    CArchiveFile archive;
    // The limit is set before opening and has to hold afterwards. With nothing kept, the second
    // read must unpack the entry again and give the same text.
    archive.GetCache().SetLimit(0);
    ASSERT_EQ(archive.OpenMemory(ArchiveBuilder(true).Add("a.txt", "abc").Build()), 1);
    EXPECT_EQ(ReadEntry(archive, "a.txt"), "abc");
    EXPECT_EQ(ReadEntry(archive, "a.txt"), "abc");
    EXPECT_TRUE(archive.GetCache().GetNames().empty());
}

}  // namespace
