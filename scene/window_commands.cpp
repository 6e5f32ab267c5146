#include "scene/window_commands.h"

#include <cstdint>
#include <string>

#include "game/game_utils.h"
#include "game/variable_list.h"
#include "platform/backend.h"
#include "platform/text.h"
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

// TW ms: a timed wait; 0 cancels a running one, and a negative time counts as 0.
int TimedWait(SceneContext& ctx, const TagArgs& args) {
    const int ms = Number(ctx, args[0]);
    ctx.advance.StartTimedWait(ms > 0 ? static_cast<uint32_t>(ms) : 0u,
                               platform::Active().GetClock().NowMs());
    return kWait;
}

// WinClear [window]: the window's text to the backlog, the window emptied; numbers outside
// 0..2 are refused.
int WinClear(SceneContext& ctx, const TagArgs& args) {
    const int window = args[0].empty() ? -1 : Number(ctx, args[0]);
    if (window >= 0 || args[0].empty())
        ctx.windows.ClearWindow(window);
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
    if (args[0] == scene_texts::kPlaceLeft)
        state.alignment = 0;
    else if (args[0] == scene_texts::kPlaceCentre)
        state.alignment = 1;
    else if (args[0] == scene_texts::kPlaceRight)
        state.alignment = 2;
    ctx.windows.ApplyWindowLayout(-1);
    return kKeepGoing;
}

uint8_t LowByte(int value) {
    return static_cast<uint8_t>(value & 0xFF);
}

// WinCurrent window: another window receives the text; numbers outside 0..2 are refused.
int WinCurrent(SceneContext& ctx, const TagArgs& args) {
    if (ctx.windows.SetCurrent(Number(ctx, args[0])))
        ctx.windows.ApplyWindowLayout(-1);
    return kApplyFont;
}

// WinImage file: the current window's frame picture. The layout and the picture's name follow
// what the load gave, so a failed load keeps the old frame and its name together.
int WinImage(SceneContext& ctx, const TagArgs& args) {
    ctx.windows.LoadWindowPicture(-1, args[0]);
    ctx.windows.ApplyWindowLayout(-1);
    return kKeepGoing;
}

// WinMsgLength ON: vertical writing in the current window.
int WinMsgLength(SceneContext& ctx, const TagArgs& args) {
    MessageBuffer& block = ctx.windows.CurrentBlock();
    block.font.vertical = command_args::IsOn(args[0]) ? 1 : 0;
    block.vertical = block.font.vertical;
    return kApplyFont;
}

int WinDefFontColor(SceneContext& ctx, const TagArgs& args) {
    FontState& state = ctx.windows.CurrentBlock().font;
    state.defaultColor = {LowByte(Number(ctx, args[0])), LowByte(Number(ctx, args[1])),
                          LowByte(Number(ctx, args[2]))};
    state.color = state.defaultColor;
    return kApplyFont;
}

int WinDefFontSize(SceneContext& ctx, const TagArgs& args) {
    FontState& state = ctx.windows.CurrentBlock().font;
    const int size = Number(ctx, args[0]);
    state.size = state.secondSize = state.defaultSize = state.secondDefaultSize = size;
    return kApplyFont;
}

int WinFontColor(SceneContext& ctx, const TagArgs& args) {
    ctx.windows.CurrentBlock().font.color = {LowByte(Number(ctx, args[0])),
                                             LowByte(Number(ctx, args[1])),
                                             LowByte(Number(ctx, args[2]))};
    return kApplyFont;
}

int WinFontColorEnd(SceneContext& ctx, const TagArgs&) {
    FontState& state = ctx.windows.CurrentBlock().font;
    state.color = state.defaultColor;
    return kApplyFont;
}

int WinFontSize(SceneContext& ctx, const TagArgs& args) {
    FontState& state = ctx.windows.CurrentBlock().font;
    state.size = state.secondSize = Number(ctx, args[0]);
    return kApplyFont;
}

int WinFontSizeEnd(SceneContext& ctx, const TagArgs&) {
    FontState& state = ctx.windows.CurrentBlock().font;
    state.size = state.defaultSize;
    state.secondSize = state.secondDefaultSize;
    return kApplyFont;
}

// WinOn / WinOff [fade]: the frame and the button bar shown or hidden.
int ShowWindow(SceneContext& ctx, const TagArgs& args, bool on) {
    FontState& state = ctx.windows.CurrentBlock().font;
    state.frameHidden = on ? 0 : 1;
    ctx.advance.barShown = on ? 1 : 0;
    ctx.play.ShowSystemBar(on ? 0 : 1);
    state.fadeLevel = !command_args::IsInstant(ctx) && command_args::IsOn(args[0]) ? 255 : 0;
    return kApplyFont;
}

int WinOn(SceneContext& ctx, const TagArgs& args) {
    return ShowWindow(ctx, args, true);
}

int WinOff(SceneContext& ctx, const TagArgs& args) {
    return ShowWindow(ctx, args, false);
}

// WinNumber variable, [Full], [Comma]: an integer variable's value as text.
int WinNumber(SceneContext& ctx, const TagArgs& args) {
    const NumVariable* variable = ctx.variables.FindNum(args[0]);
    if (!variable)
        return kKeepGoing;
    const bool full = platform::EqualsNoCase(args[1], "Full");
    const bool comma = platform::EqualsNoCase(args[2], "Comma");
    ctx.windows.Append(game::FormatNumber(variable->value, full, comma));
    return kKeepGoing;
}

// WinString variable: an integer variable as decimal text, else a string variable's value.
int WinString(SceneContext& ctx, const TagArgs& args) {
    if (const NumVariable* number = ctx.variables.FindNum(args[0])) {
        ctx.windows.Append(std::to_string(number->value));
    } else if (const StrVariable* text = ctx.variables.FindStr(args[0])) {
        ctx.windows.Append(platform::FieldText(text->value));
    }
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
    commands.Set(Command::WinCurrent, WinCurrent);
    commands.Set(Command::WinImage, WinImage);
    commands.Set(Command::WinMsgLength, WinMsgLength);
    commands.Set(Command::WinDefFontColor, WinDefFontColor);
    commands.Set(Command::WinDefFontSize, WinDefFontSize);
    commands.Set(Command::WinFontColor, WinFontColor);
    commands.Set(Command::WinFontColorEnd, WinFontColorEnd);
    commands.Set(Command::WinFontSize, WinFontSize);
    commands.Set(Command::WinFontSizeEnd, WinFontSizeEnd);
    commands.Set(Command::WinOn, WinOn);
    commands.Set(Command::WinOff, WinOff);
    commands.Set(Command::WinNumber, WinNumber);
    commands.Set(Command::WinString, WinString);
}
