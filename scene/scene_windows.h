#pragma once
// The scene's three message windows, the choice list's text, the backlog and the scene title.
// Window 0 is the main one: only it shows the speaker's name box and the page-advance icon, and
// only its frame is built from "messageWindow.bmp" in the player's window colour and opacity.
// Text goes through the message text engine into the current window's buffer; the windows reveal
// it glyph by glyph at the player's message speed and push it to the backlog when cleared.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/direct_draw_surface.h"
#include "presentation/message_buffer.h"
#include "scene/backlog_store.h"

class CMessageText;
struct OptionBlock;

class CSceneWindows {
public:
    static constexpr int kWindowCount = 3;
    static constexpr size_t kTitleSize = 64;
    static constexpr int kNameSize = 28;  // the speaker's name in the name box
    static constexpr int kNameBoxWidth = 256;
    static constexpr int kNameBoxHeight = 36;
    static constexpr int kPageIconCells = 8;
    static constexpr int kPageIconCell = 32;

    // Loads a picture of the picture archives into a surface: 1 when it loaded.
    using PictureLoader = std::function<int(std::string_view name, CDirectDrawSurface& surface)>;

    CSceneWindows();

    // The application's text engine and picture loader; without an engine no text is kept.
    void Attach(CMessageText* engine, PictureLoader loader);
    CMessageText* Engine() const { return engine_; }

    // A new play: font states at their defaults in the options' text colour, every window and
    // the choice list empty, the backlog empty, window 0 current, windows shown, no title, the
    // text areas black.
    void Clear(const OptionBlock& options);
    // The surfaces of a play: the three text areas, the name box and the page-advance icon
    // sheet, and window 0's frame. Released at the end of the play.
    void CreateSurfaces(const OptionBlock& options);
    void ReleaseSurfaces();

    int Current() const { return current_; }
    // Windows 0 to 2; another number is refused and the current window stays. 1 when set.
    int SetCurrent(int window);

    // Window n's buffer and font state; -1 is the current window, null outside 0..2.
    MessageBuffer* GetWindowBlock(int n);
    const MessageBuffer* GetWindowBlock(int n) const;
    FontState* GetFontState(int n);
    CDirectDrawSurface* GetWindowFrame(int n);
    MessageBuffer& CurrentBlock() { return *GetWindowBlock(-1); }
    MessageBuffer& ChoiceBlock() { return choiceList_; }
    CDirectDrawSurface& NameBox() { return nameBox_; }
    CDirectDrawSurface& TextArea(int n) { return textArea_[n]; }
    BacklogStore& Backlog() { return backlog_; }

    // The current window holds at least one glyph.
    bool HasGlyphs() const;
    // Text to the current window.
    void Append(std::string_view text);
    // The speaker of the current window (cut to 31 bytes at a character boundary), drawn into
    // the name box.
    void SetSpeaker(std::string_view name);
    std::string_view Speaker(int n) const;
    // Draws the current window's text into its text area; `read` picks the read-text colour.
    void Render(int read);
    // Reveals every glyph of the current window at once: 1 when some glyph was still hidden.
    int ShowAll();
    int ShowAllChoices();
    // The current window has started the fade of every glyph.
    bool IsRevealed() const;

    // The defaults of a font state, in the options' text colour.
    static void InitFontState(FontState& state, const OptionBlock& options);
    void InitFontStates(const OptionBlock& options);
    // Hands the current window's font state to the text engine, then its layout.
    void ApplyFontState();
    // The engine's alignment and area from window n's state and frame (-1: current window).
    void ApplyWindowLayout(int n);

    // Window n's frame picture from `name` (-1: current window): 1 when it loaded. The font
    // state's picture name follows what the window holds, so a failed load leaves neither.
    int LoadWindowPicture(int n, std::string_view name);

    // Window n's text to the backlog (when it holds any) and the window emptied; -1 is the
    // current window. 0 for a number outside 0..2.
    int ClearWindow(int n);
    // Every window with a frame fades; `hidden` 1 hides them.
    void SetWindowsHidden(int hidden);

    // Window 0's frame from "messageWindow.bmp": the options' opacity where its alpha is 192 and
    // the window colour over its magenta. 0 when the picture cannot be loaded.
    int BuildWindowFrame(const OptionBlock& options);

    // Starts the fade of the next glyphs of window n at message speed `speed` (0..10; 10 shows
    // the whole text); true when the last glyph has just started, so auto mode times its wait
    // from this frame.
    bool StepReveal(int n, int speed);

    // Draws window n onto `target`: frame, text, and for window 0 the name box and, while
    // `pageIcon`, the page-advance icon. `speed` is the message speed; answers true when the
    // reveal of window n ended in this frame.
    bool DrawWindow(CDirectDrawSurface& target, int n, int speed, bool pageIcon);

    int hidden = 0;  // the player hid the windows

    // The scene title set by SceneSet: at most 63 bytes, cut at a character boundary.
    void SetTitle(std::string_view title);
    std::string_view Title() const;

private:
    // Fills the name box black and transparent and draws `name` into it.
    void DrawName(std::string_view name);
    void DrawFrame(CDirectDrawSurface& target, int n);
    void DrawNameBox(CDirectDrawSurface& target);
    void DrawPageIcon(CDirectDrawSurface& target);
    // The alpha of window 0's decorations this frame; -1 when they are not drawn.
    int DecorationAlpha() const;

    CMessageText* engine_ = nullptr;
    PictureLoader loadPicture_;
    int current_ = 0;
    std::array<MessageBuffer, kWindowCount> windows_{};
    MessageBuffer choiceList_{};
    std::array<CDirectDrawSurface, kWindowCount> frame_;
    std::array<CDirectDrawSurface, kWindowCount> textArea_;
    CDirectDrawSurface nameBox_;
    CDirectDrawSurface pageIcon_;
    BacklogStore backlog_;
    std::array<char, kTitleSize> title_{};
    // Shared by the three windows and kept for the whole run, as the reveal's pace and the
    // icon's animation should not jump when a window is cleared.
    int revealCounter_ = 0;
    int iconTick_ = 0;
    int iconCell_ = 0;
};
