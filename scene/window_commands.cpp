#include "scene/window_commands.h"

#include <cstdint>

#include "platform/backend.h"
#include "presentation/message_text.h"
#include "scene/command_table.h"
#include "scene/scene_advance.h"
#include "scene/scene_context.h"
#include "scene/scene_sound.h"
#include "scene/scene_windows.h"
#include "velmora_scene/scene_texts.h"

namespace {

using command_args::Number;

constexpr int kKeepGoing = 0;
constexpr int kWait = 1;
constexpr int kApplyFont = 5;

// KW: the scene waits for an advance; auto mode times the line by the voice when one plays.
int KeyWait(SceneContext& ctx, const TagArgs&) {
    ctx.advance.keyWait = 1;
    ctx.advance.voiceOnLine = ctx.sound.IsVoicePlaying() ? 1 : 0;
    MessageBuffer& block = ctx.windows.CurrentBlock();
    block.vertical = block.font.vertical;
    return kWait;
}

// TW ms: a timed wait; 0 cancels a running one.
int TimedWait(SceneContext& ctx, const TagArgs& args) {
    const int ms = Number(ctx, args[0]);
    ctx.advance.StartTimedWait(ms > 0 ? static_cast<uint32_t>(ms) : 0u,
                               platform::Active().GetClock().NowMs());
    return kWait;
}

// WinClear [window]: the window's text to the backlog, the window emptied.
int WinClear(SceneContext& ctx, const TagArgs& args) {
    ctx.windows.ClearWindow(args[0].empty() ? -1 : Number(ctx, args[0]));
    return kKeepGoing;
}

int WinRubi(SceneContext& ctx, const TagArgs& args) {
    if (CMessageText* text = ctx.windows.Engine())
        text->AppendRuby(ctx.windows.CurrentBlock(), args[0], static_cast<int>(args[0].size()),
                         args[1]);
    return kKeepGoing;
}

int WinEmo(SceneContext& ctx, const TagArgs& args) {
    if (CMessageText* text = ctx.windows.Engine())
        text->AppendIcon(ctx.windows.CurrentBlock(), args[0]);
    return kKeepGoing;
}

// WinAlign 左|中|右; any other word keeps the alignment.
int WinAlign(SceneContext& ctx, const TagArgs& args) {
    FontState& state = ctx.windows.CurrentBlock().font;
    if (args[0] == scene_texts::kAlignLeft)
        state.alignment = 0;
    else if (args[0] == scene_texts::kAlignCentre)
        state.alignment = 1;
    else if (args[0] == scene_texts::kAlignRight)
        state.alignment = 2;
    ctx.windows.ApplyWindowLayout(-1);
    return kKeepGoing;
}

// WinPos x, y: where the current window stands on the screen.
int WinPos(SceneContext& ctx, const TagArgs& args) {
    MessageBuffer& block = ctx.windows.CurrentBlock();
    block.windowX = Number(ctx, args[0]);
    block.windowY = Number(ctx, args[1]);
    return kApplyFont;
}

// WinFrame shown, fade: the frame picture on or off, faded unless effects are instant.
int WinFrame(SceneContext& ctx, const TagArgs& args) {
    FontState& state = ctx.windows.CurrentBlock().font;
    state.frameHidden = command_args::IsOn(args[0]) ? 0 : 1;
    state.fadeLevel = !command_args::IsInstant(ctx) && command_args::IsOn(args[1]) ? 255 : 0;
    return kApplyFont;
}

int WinMsgHome(SceneContext& ctx, const TagArgs& args) {
    FontState& state = ctx.windows.CurrentBlock().font;
    state.originX = Number(ctx, args[0]);
    state.originY = Number(ctx, args[1]);
    if (CMessageText* text = ctx.windows.Engine())
        text->SetOrigin(state.originX, state.originY);
    return kApplyFont;
}

}  // namespace

void RegisterWindowCommands(CommandSet& commands) {
    commands.Set(Command::KW, KeyWait);
    commands.Set(Command::TW, TimedWait);
    commands.Set(Command::WinClear, WinClear);
    commands.Set(Command::WinRubi, WinRubi);
    commands.Set(Command::WinEmo, WinEmo);
    commands.Set(Command::WinAlign, WinAlign);
    commands.Set(Command::WinMsgHome, WinMsgHome);
    commands.Set(Command::WinPos, WinPos);
    commands.Set(Command::WinFrame, WinFrame);
}
