/*
 * Runs SettingsStore against a real file on disk, in which a bracketed heading names a key,
 * NAME=text lines hold its values and a dword: prefix marks a number. The fixture tests either
 * write the file by hand and read it through the store, or write through the store and check the
 * bytes or read the value back. Strings pass through the store's interface in CP932 while the file
 * holds UTF-8, hence the Utf8ToCp932 calls around expected text. The last test needs no file: it
 * checks which path the environment variables select.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/text.h"
#include "tests/platform/temp_folder.h"

namespace platform {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;
using Result = SettingsStore::Result;

constexpr char kKey[] = "Software\\VARKO\\VELMORA";

class SettingsStoreTest : public ::testing::Test {
protected:
    // Declaration order matters: path_ is built from temp_ and store_ from path_, and members are
    // initialized in that order. The file itself does not exist until a test writes it.
    TempFolder temp_;
    std::string path_ = (temp_.path() / "registry.ini").string();
    SettingsStore store_{path_};
};

TEST_F(SettingsStoreTest, ReadsTheFilesTheInstallerWrites) {
    // The reader has to cope with a byte order mark, CRLF ends, both comment signs, blanks around
    // a name and its value, and a heading in another case than kKey. INSTALL_PATH also stands
    // under another key first, so a search that ignored headings would return /wrong/.
    WriteText(path_,
              "\xEF\xBB\xBF; written by the installer\r\n"
              "[Other\\Key]\r\n"
              "INSTALL_PATH=/wrong/\r\n"
              "\r\n"
              "[software\\varko\\velmora]\r\n"
              "# comment\r\n"
              "  install_path = /home/me/ゲーム/ \r\n"
              "MEDIA_TYPE=\r\n"
              "INSTALL_TYPE=dword:2\r\n"
              "NEGATIVE=dword:-1\r\n"
              "HEX=dword:0xFFfe\r\n"
              "QUOTED=\"  spaced  \"\r\n");

    std::string text;
    ASSERT_EQ(store_.ReadString(kKey, "INSTALL_PATH", &text), Result::Ok);
    EXPECT_EQ(text, Utf8ToCp932("/home/me/ゲーム/"));
    ASSERT_EQ(store_.ReadString(kKey, "MEDIA_TYPE", &text), Result::Ok);
    EXPECT_EQ(text, "");
    // Quotes keep the outer blanks, which are trimmed from the unquoted install_path line.
    ASSERT_EQ(store_.ReadString(kKey, "Quoted", &text), Result::Ok);
    EXPECT_EQ(text, "  spaced  ");

    uint32_t value = 0;
    ASSERT_EQ(store_.ReadDword(kKey, "INSTALL_TYPE", &value), Result::Ok);
    EXPECT_EQ(value, 2u);
    // A negative number is read as its 32-bit two's complement pattern, so -1 gives 0xFFFFFFFF.
    ASSERT_EQ(store_.ReadDword(kKey, "negative", &value), Result::Ok);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    ASSERT_EQ(store_.ReadDword(kKey, "HEX", &value), Result::Ok);
    EXPECT_EQ(value, 0xFFFEu);
}

TEST_F(SettingsStoreTest, TellsAMissingKeyFromAMissingValueAndAWrongType) {
    std::string text;
    uint32_t value = 0;
    EXPECT_EQ(store_.ReadString(kKey, "INSTALL_PATH", &text), Result::CannotOpen);  // no file

    // Numbers may span the signed and unsigned 32-bit ranges together, from -2147483648 to
    // 4294967295. One step beyond either end gives WrongType instead of a wrapped value, as do
    // trailing letters and a prefix without digits.
    WriteText(path_,
              "[Software\\VARKO\\VELMORA]\n"
              "PATH=/x/\n"
              "TYPE=dword:1\n"
              "JUNK=dword:12x\n"
              "HUGE=dword:4294967296\n"
              "TOO_NEGATIVE=dword:-2147483649\n"
              "EMPTY=dword:\n"
              "LOWEST=dword:-2147483648\n"
              "TOP=dword:4294967295\n");
    struct Case {
        const char* value;
        bool asNumber;
        Result expected;
    };
    const Case cases[] = {
        {"PATH", false, Result::Ok},
        {"PATH", true, Result::WrongType},
        {"TYPE", true, Result::Ok},
        {"TYPE", false, Result::WrongType},
        {"JUNK", true, Result::WrongType},
        {"HUGE", true, Result::WrongType},
        {"TOO_NEGATIVE", true, Result::WrongType},
        {"EMPTY", true, Result::WrongType},
        {"LOWEST", true, Result::Ok},
        {"TOP", true, Result::Ok},
        {"ABSENT", false, Result::ValueMissing},
        {"ABSENT", true, Result::ValueMissing},
    };
    for (const Case& c : cases) {
        Result got = c.asNumber ? store_.ReadDword(kKey, c.value, &value)
                                : store_.ReadString(kKey, c.value, &text);
        EXPECT_EQ(got, c.expected) << c.value << (c.asNumber ? " as number" : " as text");
    }
    // The file exists by now, yet a key without a heading gives the same result as a missing file;
    // ValueMissing is kept for a key that was found.
    EXPECT_EQ(store_.ReadString("Software\\VARKO\\OTHER", "PATH", &text), Result::CannotOpen);
}

TEST_F(SettingsStoreTest, WritingChangesOneLineAndKeepsTheRest) {
    const std::string original =
        "; keep me\r\n"
        "[Software\\VARKO\\VELMORA]\r\n"
        "Install_Path=/old/\r\n"
        "MEDIA_TYPE=DVD\r\n"
        "\r\n"
        "[Other]\r\n"
        "A=1\r\n";
    WriteText(path_, original);

    // The name matches without regard to case, and the line keeps the file's own spelling,
    // Install_Path. A new value goes after the last one of its section, before the blank line, and
    // a new key goes to the end of the file.
    ASSERT_EQ(store_.WriteString(kKey, "INSTALL_PATH", Utf8ToCp932("/新/")), Result::Ok);
    ASSERT_EQ(store_.WriteDword(kKey, "INSTALL_TYPE", 3), Result::Ok);
    ASSERT_EQ(store_.WriteString("New\\Key", "X", "y"), Result::Ok);

    EXPECT_EQ(ReadText(path_),
              "; keep me\r\n"
              "[Software\\VARKO\\VELMORA]\r\n"
              "Install_Path=/新/\r\n"
              "MEDIA_TYPE=DVD\r\n"
              "INSTALL_TYPE=dword:3\r\n"
              "\r\n"
              "[Other]\r\n"
              "A=1\r\n"
              "\r\n"
              "[New\\Key]\r\n"
              "X=y\r\n");
}

// Text such as "dword:7" must come back as text and not as a number, and outer blanks and quotes
// must survive the trimming and unquoting done on reading.
TEST_F(SettingsStoreTest, ValuesRoundTripEvenWhenTheyLookLikeSyntax) {
    const std::string texts[] = {"",
                                 " leading blank",
                                 "trailing blank ",
                                 "dword:7",
                                 "\"quoted\"",
                                 "\"",
                                 "a=b;#c",
                                 Utf8ToCp932("ヴェルモラ　～Glimvale～")};
    for (const std::string& t : texts) {
        ASSERT_EQ(store_.WriteString(kKey, "V", t), Result::Ok) << t;
        std::string back;
        ASSERT_EQ(store_.ReadString(kKey, "V", &back), Result::Ok) << t;
        EXPECT_EQ(back, t);
    }
    for (uint32_t n : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        ASSERT_EQ(store_.WriteDword(kKey, "N", n), Result::Ok);
        // Starts at 1 so that the first pass, with n = 0, cannot succeed on a variable the read
        // left untouched.
        uint32_t back = 1;
        ASSERT_EQ(store_.ReadDword(kKey, "N", &back), Result::Ok);
        EXPECT_EQ(back, n);
    }
}

TEST_F(SettingsStoreTest, RefusesWhatTheFileCannotHoldAndLeavesItUnchanged) {
    // Gives the file some content, so that the final comparison would show a refused write that
    // had still altered it.
    ASSERT_EQ(store_.WriteString(kKey, "A", "1"), Result::Ok);
    const std::string before = ReadText(path_);
    // A line break would split the value over two lines. In the names below, "=" would end the
    // name early, a leading "[" would look like a heading, and "]" would close the heading too
    // soon.
    EXPECT_EQ(store_.WriteString(kKey, "A", "two\nlines"), Result::WrongType);
    EXPECT_EQ(store_.WriteString(kKey, "B=C", "x"), Result::WrongType);
    EXPECT_EQ(store_.WriteString(kKey, "[B", "x"), Result::WrongType);
    EXPECT_EQ(store_.WriteString("Bad]Key", "B", "x"), Result::WrongType);
    EXPECT_EQ(store_.WriteString(kKey, "", "x"), Result::WrongType);
    EXPECT_EQ(ReadText(path_), before);
}

TEST_F(SettingsStoreTest, WritingCreatesTheFolderButNeverReplacesAnUnreadableFile) {
    // Neither config nor velmora exists yet, so the write has to create both levels.
    SettingsStore nested((temp_.path() / "config" / "velmora" / "registry.ini").string());
    ASSERT_EQ(nested.WriteDword(kKey, "INSTALL_TYPE", 1), Result::Ok);
    uint32_t value = 0;
    EXPECT_EQ(nested.ReadDword(kKey, "INSTALL_TYPE", &value), Result::Ok);

    // A path that exists but cannot be read as a file.
    std::filesystem::create_directories(path_);
    EXPECT_EQ(store_.WriteDword(kKey, "INSTALL_TYPE", 1), Result::CannotOpen);
    EXPECT_TRUE(std::filesystem::is_directory(path_));
}

// Sets or clears an environment variable for one test.
class ScopedEnv {
public:
    // A null value clears the variable. The old value is copied because the setenv below may
    // invalidate what getenv returned, while the name is kept only as a pointer and must outlive
    // this object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name))
            old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means the variable was not set, which differs from being set to an
        // empty string, so it is unset again.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsStoreLocation, ComesFromTheEnvironment) {
    ScopedEnv home("HOME", "/home/player");
    {
        // VELMORA_REGISTRY names the file itself and wins over XDG_CONFIG_HOME, which only names a
        // folder to build on.
        ScopedEnv registry("VELMORA_REGISTRY", "/tmp/test.ini");
        ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(SettingsStore::FromEnvironment().path(), "/tmp/test.ini");
    }
    // Cleared for the rest of the test, or a value from the caller's environment would hide the
    // fallbacks checked below.
    ScopedEnv registry("VELMORA_REGISTRY", nullptr);
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(SettingsStore::FromEnvironment().path(), "/cfg/velmora/registry.ini");
    }
    {
        // A relative XDG_CONFIG_HOME is ignored, so the result is the same as when it is unset:
        // .config under HOME.
        ScopedEnv config("XDG_CONFIG_HOME", "relative");
        EXPECT_EQ(SettingsStore::FromEnvironment().path(),
                  "/home/player/.config/velmora/registry.ini");
    }
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(SettingsStore::FromEnvironment().path(), "/home/player/.config/velmora/registry.ini");
}

}  // namespace
}  // namespace platform
