#pragma once
// The game's own error log, "GameErrorLog.txt" in the install folder: the file errors a player
// may have to report. Each line is a time stamp and the text; the newest line also becomes the
// window's title, so the player sees it without opening the file. Not to be confused with the
// engine's log (engine/error_log.h), which is for developers.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

namespace platform {
class Window;
}

class CGameErrorLog {
public:
    // A line holds at most this many bytes; a longer one is cut at a character boundary.
    static constexpr size_t kMaxLineBytes = 259;

    // `quiet` 1: no message boxes. `window`, when given, shows the last line in its title.
    void Init(int quiet, platform::Window* window, std::filesystem::path path);
    const std::filesystem::path& GetPath() const { return path_; }

    // The local time as "YYYY/MM/DD HH:MM : ".
    static std::string Timestamp();

    // Shows `text` (unless quiet) and appends it to the file (`append` 0 starts a new file).
    // Before Init the log is not quiet and knows no window or file. A text already reported in
    // this run is not reported again: a failure that a script repeats in a loop, or that comes
    // back every frame, would otherwise fill the file and the screen with boxes.
    void Write(std::string_view text, int append);
    // Write of "text [detail]": the form every file error takes.
    void WriteDetail(std::string_view text, std::string_view detail, int append);

private:
    // Time stamp and text, cut to kMaxLineBytes.
    static std::string MakeLine(std::string_view text);
    void ShowBox(const std::string& line);
    void AppendToFile(const std::string& line, int append);
    void ShowInTitle(const std::string& line);

    // True the first time `text` comes; remembers at most kRememberedTexts texts.
    bool IsFirstReport(std::string_view text);

    static constexpr size_t kRememberedTexts = 256;

    std::unordered_set<std::string> reported_;
    int initialised_ = 0;
    int quiet_ = 0;
    platform::Window* window_ = nullptr;
    std::filesystem::path path_;
};
