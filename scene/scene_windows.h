#pragma once
// The scene's three message windows, the choice list's text and the scene title.
// Window 0 is the main one: only it shows the speaker name box. The text each window collects
// is laid out and drawn by the message text engine; until that engine is attached a window
// keeps the bytes it was given, which is what the script and the saves need of it.

#include <array>
#include <string>
#include <string_view>

// One window's text and the state the runner changes on it.
struct SceneWindowText {
    static constexpr size_t kSpeakerSize = 32;

    std::string text;                          // CP932 bytes appended since the last clear
    std::array<char, kSpeakerSize> speaker{};  // name of the current speaker, cut to 31 bytes
    int shownWhole = 0;                        // every glyph revealed at once
    int renderedRead = 0;                      // last render was of a line already read
    int renderCount = 0;                       // renders since the last clear

    bool HasGlyphs() const { return !text.empty(); }
};

class CSceneWindows {
public:
    static constexpr int kWindowCount = 3;
    static constexpr size_t kTitleSize = 64;

    // A new play: every window and the choice list empty, window 0 current, no title.
    void Clear();

    int Current() const { return current_; }
    // Windows 0 to 2; another number is refused and the current window stays. 1 when set.
    int SetCurrent(int window);

    SceneWindowText& Window(int n) { return windows_[n]; }
    const SceneWindowText& Window(int n) const { return windows_[n]; }
    SceneWindowText& CurrentWindow() { return windows_[current_]; }
    SceneWindowText& ChoiceList() { return choiceList_; }

    // Text to the current window.
    void Append(std::string_view text);
    // The speaker of the current window; names longer than 31 bytes are cut at a character
    // boundary.
    void SetSpeaker(std::string_view name);
    // Lays the current window's text out for drawing; `read` picks the read-text colour.
    void Render(int read);
    // Reveals every glyph of the current window at once.
    void ShowAll();
    void ShowAllChoices();
    // Hands the current window's font state to the text engine again (the engine keeps one
    // state for whichever window draws).
    void ApplyFontState() {}

    int hidden = 0;  // the player hid the windows

    // The scene title set by SceneSet: at most 63 bytes, cut at a character boundary.
    void SetTitle(std::string_view title);
    std::string_view Title() const;

private:
    int current_ = 0;
    std::array<SceneWindowText, kWindowCount> windows_;
    SceneWindowText choiceList_;
    std::array<char, kTitleSize> title_{};
};
