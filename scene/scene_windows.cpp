/*
 * Keeps the text and look of the message windows and paints them onto the frame. Append and
 * SetSpeaker fill the current window's buffer, Render draws its text into that window's text area,
 * and DrawWindow lays down frame, text, name box and icon while StepReveal starts the glyph fades.
 * ClearWindow ends the cycle by passing the text to the backlog. The engine's colour, size, origin
 * and area are set apart from the buffers, so a window's font state has to be applied before its
 * text is drawn.
 */
#include "scene/scene_windows.h"

#include <algorithm>

#include "engine/alpha_plane.h"
#include "game/option_block.h"
#include "platform/text.h"
#include "presentation/message_text.h"
#include "velmora_scene/scene_texts.h"

namespace {

constexpr int kTextAreaWidth = 1024;
constexpr int kTextAreaHeight = 768;
// The alpha that the window picture marks as "the player's opacity".
constexpr uint8_t kOpacityMark = 192;
constexpr int kFullSpeed = 10;
constexpr int kIconTicksPerCell = 4;

// Where window 0's decorations sit, from the window's top left corner.
constexpr int kNameBoxX = 96;
constexpr int kNameBoxY = 12;
constexpr int kPageIconX = 986;
constexpr int kPageIconY = 160;

}  // namespace

CSceneWindows::CSceneWindows() = default;

void CSceneWindows::Attach(CMessageText* engine, PictureLoader loader) {
    engine_ = engine;
    loadPicture_ = std::move(loader);
}

void CSceneWindows::Clear(const OptionBlock& options) {
    current_ = 0;
    for (MessageBuffer& window : windows_)
        window = MessageBuffer{};
    choiceList_ = MessageBuffer{};
    // Comes after the buffers are replaced, because each font state lives inside its MessageBuffer
    // and would be wiped with it.
    InitFontStates(options);
    backlog_.Clear();
    hidden = 0;
    title_ = {};
    for (CDirectDrawSurface& area : textArea_) {
        if (engine_)
            engine_->ClearSurface(area);
    }
}

void CSceneWindows::CreateSurfaces(const OptionBlock& options) {
    for (CDirectDrawSurface& area : textArea_) {
        // Surfaces that already exist are kept, so a second call makes only what is lacking; the
        // frame is rebuilt each time because it depends on the options.
        if (!area.GetDDSurface())
            area.Create(kTextAreaWidth, kTextAreaHeight, kSystemMemory);
    }
    if (!nameBox_.GetDDSurface())
        nameBox_.Create(kNameBoxWidth, kNameBoxHeight, kSystemMemory);
    if (loadPicture_ && !pageIcon_.GetDDSurface())
        loadPicture_(scene_texts::kPageIconSheet, pageIcon_);
    BuildWindowFrame(options);
    DrawName({});
}

void CSceneWindows::ReleaseSurfaces() {
    for (auto* group : {&frame_, &textArea_}) {
        for (CDirectDrawSurface& surface : *group)
            surface.Release();
    }
    nameBox_.Release();
    pageIcon_.Release();
}

int CSceneWindows::SetCurrent(int window) {
    if (window < 0 || window >= kWindowCount)
        return 0;
    current_ = window;
    return 1;
}

MessageBuffer* CSceneWindows::GetWindowBlock(int n) {
    // SetCurrent refuses numbers outside 0..2, which is why CurrentBlock, HasGlyphs and IsRevealed
    // dereference the answer for -1 without a null check.
    if (n == -1)
        n = current_;
    return n >= 0 && n < kWindowCount ? &windows_[n] : nullptr;
}

const MessageBuffer* CSceneWindows::GetWindowBlock(int n) const {
    return const_cast<CSceneWindows*>(this)->GetWindowBlock(n);
}

FontState* CSceneWindows::GetFontState(int n) {
    MessageBuffer* block = GetWindowBlock(n);
    return block ? &block->font : nullptr;
}

CDirectDrawSurface* CSceneWindows::GetWindowFrame(int n) {
    if (n == -1)
        n = current_;
    return n >= 0 && n < kWindowCount ? &frame_[n] : nullptr;
}

bool CSceneWindows::HasGlyphs() const {
    return GetWindowBlock(-1)->glyphCount > 0;
}

void CSceneWindows::Append(std::string_view text) {
    if (engine_)
        engine_->Append(CurrentBlock(), text, static_cast<int>(text.size()));
}

void CSceneWindows::SetSpeaker(std::string_view name) {
    platform::CopyBounded(CurrentBlock().speaker, name);
    // Drawn from the stored field and not from `name`, so the box shows the same cut text that
    // Speaker returns.
    DrawName(platform::FieldText(CurrentBlock().speaker));
}

std::string_view CSceneWindows::Speaker(int n) const {
    const MessageBuffer* block = GetWindowBlock(n);
    return block ? platform::FieldText(block->speaker) : std::string_view{};
}

void CSceneWindows::Render(int read) {
    if (engine_)
        engine_->Render(CurrentBlock(), textArea_[current_], read, 1);
}

int CSceneWindows::ShowAll() {
    return engine_ ? engine_->ShowAll(CurrentBlock()) : 0;
}

int CSceneWindows::ShowAllChoices() {
    return engine_ ? engine_->ShowAll(choiceList_) : 0;
}

bool CSceneWindows::IsRevealed() const {
    const MessageBuffer& block = *GetWindowBlock(-1);
    // An empty window counts as revealed, since 0 >= 0.
    return block.revealed >= block.glyphCount;
}

void CSceneWindows::InitFontState(FontState& state, const OptionBlock& options) {
    state = FontState{};
    state.color = options.textColor;
    state.defaultColor = options.textColor;
}

void CSceneWindows::InitFontStates(const OptionBlock& options) {
    for (MessageBuffer& window : windows_)
        InitFontState(window.font, options);
}

void CSceneWindows::ApplyFontState() {
    if (!engine_)
        return;
    const FontState& state = CurrentBlock().font;
    engine_->SetColor(state.color[0], state.color[1], state.color[2]);
    engine_->SetFontSize(state.size);
    engine_->SetVertical(state.vertical);
    engine_->SetFace(scene_texts::kMessageFace);
    engine_->SetOrigin(state.originX, state.originY);
    ApplyWindowLayout(-1);
}

void CSceneWindows::ApplyWindowLayout(int n) {
    const FontState* state = GetFontState(n);
    CDirectDrawSurface* frame = GetWindowFrame(n);
    // State and frame go through the same range check, so testing the state for null covers the
    // frame as well.
    if (!engine_ || !state)
        return;
    // Without a frame picture the text keeps the whole screen, never a negative area.
    int width = kTextAreaWidth;
    int height = kTextAreaHeight;
    if (frame->GetDDSurface()) {
        // The horizontal origin is taken off both sides but the vertical one only off the top: a
        // 1000 x 200 frame with origin (40, 30) leaves an area of 920 x 170.
        width = std::max(frame->GetWidth() - 2 * state->originX, 0);
        height = std::max(frame->GetHeight() - state->originY, 0);
    }
    engine_->SetAlignArea(state->alignment, width, height);
}

int CSceneWindows::LoadWindowPicture(int n, std::string_view name) {
    CDirectDrawSurface* frame = GetWindowFrame(n);
    FontState* state = GetFontState(n);
    if (!frame || !state)
        return 0;
    frame->Release();
    state->pictureName = {};
    // A name that would fill the whole field is refused and not cut, as a cut name would no longer
    // match the picture. By now the old frame and its name are gone, so each failure here leaves
    // the window without a frame.
    if (!loadPicture_ || name.size() >= state->pictureName.size() || !loadPicture_(name, *frame))
        return 0;
    platform::CopyBounded(state->pictureName, name);
    return 1;
}

int CSceneWindows::ClearWindow(int n) {
    MessageBuffer* block = GetWindowBlock(n);
    if (!block)
        return 0;
    // The push has to come before block->Clear(), which empties the text it reads. Voices are
    // dropped only together with a pushed text; clearing a window without glyphs leaves them
    // waiting in the backlog store.
    if (block->glyphCount > 0 && engine_) {
        backlog_.Push(*block, *engine_);
        backlog_.ClearVoices();
    }
    block->Clear();
    // The three windows share one name box, so emptying any of them blanks it.
    DrawName({});
    return 1;
}

void CSceneWindows::SetWindowsHidden(int hide) {
    for (MessageBuffer& window : windows_) {
        // Level 255 starts a fade for hiding and showing alike; DrawFrame takes the direction from
        // `hidden`. A window whose own frame is hidden stays veiled either way, so its level is
        // left alone.
        if (window.font.frameHidden == 0)
            window.font.fadeLevel = 255;
    }
    hidden = hide;
}

int CSceneWindows::BuildWindowFrame(const OptionBlock& options) {
    CDirectDrawSurface picture;
    if (!loadPicture_ || !loadPicture_(scene_texts::kWindowPicture, picture))
        return 0;
    CDirectDrawSurface& frame = frame_[0];
    // The old frame is released only after the new picture has loaded, so a failed load keeps it;
    // a failed Create leaves window 0 with none.
    frame.Release();
    const int w = picture.GetWidth();
    const int h = picture.GetHeight();
    if (frame.Create(w, h, kSystemMemory) != 0)
        return 0;
    CAlphaPlane& alpha = *frame.GetAlphaPlane();
    const CAlphaPlane& source = *picture.GetAlphaPlane();
    // A picture without an alpha plane is an opaque frame.
    if (source.IsCreated()) {
        // Only pixels at the mark follow the option: with windowOpacity 128, an alpha of 192
        // becomes 128.
        alpha.BltReplaceValue(0, 0, w, h, source, 0, 0, options.windowOpacity, kOpacityMark);
    } else {
        alpha.Fill(255);
    }
    frame.Fill(0, 0, 0);
    frame.KeyRecolorBlt(0, 0, w, h, picture, 0, 0, options.windowColor[0], options.windowColor[1],
                        options.windowColor[2]);
    return 1;
}

bool CSceneWindows::StepReveal(int n, int speed) {
    MessageBuffer* block = GetWindowBlock(n);
    // A finished window answers false here, so the true that reports the end of the reveal comes
    // once for each text.
    if (!block || !engine_ || block->revealed >= block->glyphCount)
        return false;
    if (speed >= kFullSpeed) {
        engine_->ShowAll(*block);
        return true;
    }
    int starts = 0;
    // Below 8 one glyph starts every 8 - speed calls: speed 5 needs the counter above 2, so every
    // third call, and speed 0 every eighth. Negative speeds count as 0. From 8 on several may
    // start in one call: speed 8 gives 1 and speed 9 gives 2.
    if (speed < 8) {
        if (++revealCounter_ > 7 - std::max(speed, 0)) {
            revealCounter_ = 0;
            starts = 1;
        }
    } else {
        starts = speed - 7;
    }
    for (int i = 0; i < starts && block->revealed < block->glyphCount; ++i)
        engine_->SetGlyphFade(*block, block->revealed++, 1);
    return starts > 0 && block->revealed >= block->glyphCount;
}

bool CSceneWindows::DrawWindow(CDirectDrawSurface& target, int n, int speed, bool pageIcon) {
    MessageBuffer* block = GetWindowBlock(n);
    if (!block)
        return false;
    DrawFrame(target, n);
    if (block->glyphCount > 0 && engine_) {
        const int current = current_;
        // ApplyFontState works on the current window, so `n` takes that place for the call and the
        // script's own choice is put back afterwards.
        current_ = n;
        ApplyFontState();
        current_ = current;
        const int alpha = hidden ? block->font.fadeLevel : 255;
        engine_->DrawFade(*block, target, block->windowX, block->windowY, textArea_[n], alpha);
    }
    // Stepped after the text is drawn, so a glyph whose fade starts here first shows at the next
    // draw. Hidden windows go on revealing too.
    const bool revealed = StepReveal(n, speed);
    if (n == 0) {
        DrawNameBox(target);
        if (pageIcon)
            DrawPageIcon(target);
    }
    return revealed;
}

void CSceneWindows::DrawFrame(CDirectDrawSurface& target, int n) {
    MessageBuffer& block = windows_[n];
    FontState& state = block.font;
    CDirectDrawSurface& frame = frame_[n];
    const bool veiled = state.frameHidden != 0 || hidden != 0;
    int alpha = -1;
    if (state.fadeLevel > 0) {
        // The level drops before it is used: 255 becomes 0 on the first draw, giving alpha 0 when
        // hiding and 255 when showing. With the level at 0, later frames draw a veiled window not
        // at all (-1) and a shown one opaque.
        state.fadeLevel = std::max(state.fadeLevel - 255, 0);
        alpha = veiled ? state.fadeLevel : 255 - state.fadeLevel;
    } else if (!veiled) {
        alpha = 255;
    }
    if (alpha < 0 || !frame.GetDDSurface())
        return;
    if (alpha >= 255) {
        target.BitBlt(block.windowX, block.windowY, frame.GetWidth(), frame.GetHeight(), frame, 0,
                      0, 2);
    } else {
        target.BitBltAlpha(block.windowX, block.windowY, frame.GetWidth(), frame.GetHeight(), frame,
                           0, 0, alpha);
    }
}

// Reads the fade level without stepping it, so it has to run after DrawFrame in the same frame for
// the decorations to match the frame picture.
int CSceneWindows::DecorationAlpha() const {
    const FontState& state = windows_[0].font;
    const bool veiled = state.frameHidden != 0 || hidden != 0;
    if (state.fadeLevel > 0)
        return veiled ? state.fadeLevel : 255 - state.fadeLevel;
    return veiled ? -1 : 255;
}

void CSceneWindows::DrawNameBox(CDirectDrawSurface& target) {
    const int alpha = DecorationAlpha();
    if (alpha < 0 || !nameBox_.GetDDSurface())
        return;
    const MessageBuffer& block = windows_[0];
    const int x = block.windowX + kNameBoxX;
    const int y = block.windowY + kNameBoxY;
    if (alpha >= 255) {
        target.BitBlt(x, y, kNameBoxWidth, kNameBoxHeight, nameBox_, 0, 0, 2);
    } else {
        target.BitBltAlpha(x, y, kNameBoxWidth, kNameBoxHeight, nameBox_, 0, 0, alpha);
    }
}

void CSceneWindows::DrawPageIcon(CDirectDrawSurface& target) {
    // The icon waits until the glyph fades are done, and its animation stands still meanwhile.
    if (hidden || !engine_ || !engine_->IsFadeDone(windows_[0]))
        return;
    // Each cell lasts 4 draws, so the 8 cells repeat after 32. Cells lie side by side in the
    // sheet: cell 3 starts at x = 96.
    if (++iconTick_ >= kIconTicksPerCell) {
        iconTick_ = 0;
        iconCell_ = (iconCell_ + 1) % kPageIconCells;
    }
    if (!pageIcon_.GetDDSurface())
        return;
    const MessageBuffer& block = windows_[0];
    const int x = block.windowX + kPageIconX;
    const int y = block.windowY + kPageIconY;
    const int level = block.font.fadeLevel;
    if (level > 0) {
        target.BitBltAlpha(x, y, kPageIconCell, kPageIconCell, pageIcon_, iconCell_ * kPageIconCell,
                           0, level);
    } else {
        target.BitBlt(x, y, kPageIconCell, kPageIconCell, pageIcon_, iconCell_ * kPageIconCell, 0,
                      2);
    }
}

void CSceneWindows::DrawName(std::string_view name) {
    if (!nameBox_.GetDDSurface())
        return;
    nameBox_.Fill(0, 0, 0);
    // Alpha goes back to 0 everywhere first, so a short name leaves no trace of a longer one
    // before it.
    nameBox_.GetAlphaPlane()->Fill(0);
    if (engine_)
        engine_->DrawPlainSized(name, nameBox_, 0, 0, kNameSize);
}

void CSceneWindows::SetTitle(std::string_view title) {
    platform::CopyBounded(title_, title);
}

std::string_view CSceneWindows::Title() const {
    return platform::FieldText(title_);
}
