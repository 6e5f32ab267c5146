#include "scene/script_runner.h"

#include <array>

#include "game/kidoku.h"
#include "game/option_block.h"
#include "game/script_parser.h"
#include "platform/text.h"
#include "scene/command_table.h"
#include "scene/scene_advance.h"
#include "scene/scene_context.h"
#include "scene/scene_script.h"
#include "scene/scene_sound.h"
#include "scene/scene_windows.h"

namespace {

void AppendText(SceneContext& ctx, std::string_view unit) {
    std::string_view name, text;
    if (CScriptParser::SplitSpeakerLine(unit, name, text)) {
        ctx.windows.Append(text);
        ctx.windows.SetSpeaker(name);
        return;
    }
    ctx.windows.Append(unit);
}

// Result 1: the text so far is shown and the runner stops. A wait tag is a read-flag line:
// skip mode ends at a line not read yet unless the player lets skip pass unread text, and the
// line counts as read once it has been reached.
void Wait(SceneContext& ctx, std::string_view tag) {
    // Auto mode waits longer after a line that is spoken.
    ctx.advance.voiceOnLine = ctx.sound.IsVoicePlaying() ? 1 : 0;
    ctx.windows.ApplyFontState();
    CKidoku* flags = ctx.script.ReadFlags();
    const bool line = CKidoku::IsLineUnit(tag);
    int read = 0;
    if (line) {
        read = flags ? flags->IsLineRead() : 0;
        if (read == 0 && ctx.options.skipUnread == 0 && ctx.options.skipMode != 0)
            ctx.play.SetSkipMode(0);
    }
    ctx.windows.Render(read);
    if (ctx.options.skipMode != 0)
        ctx.windows.ShowAll();
    if (line && flags) {
        flags->MarkLineRead();
        flags->NextLine();
    }
}

}  // namespace

void CScriptRunner::Step(SceneContext& ctx) {
    CSceneScript& script = ctx.script;
    std::array<char, CScriptParser::kUnitSize> unit;
    for (int budget = kUnitBudget; budget > 0; --budget) {
        if (script.AtEnd())
            return;
        // A line break between two pieces of one message survives; at the start of a message
        // it is dropped.
        TokenOptions options;
        options.keepLeadingBreak = ctx.windows.HasGlyphs();
        options.overflowReported = &script.State().overflowReported;
        const size_t next = CScriptParser::ReadToken(
            script.Text(), static_cast<size_t>(script.Position()), unit, options);
        // Stored at once: a command that jumps overwrites it.
        script.SetPosition(static_cast<int>(next));
        const std::string_view u = platform::FieldText(unit);
        if (u.empty())
            return;
        if (CScriptParser::IsTextUnit(u)) {
            AppendText(ctx, u);
            continue;
        }
        switch (ctx.commands.Exec(ctx, u)) {
            case 1:
                Wait(ctx, u);
                return;
            case 2:
                return;
            case 3:
                ctx.play.SetSkipMode(0);
                ctx.play.SetAutoMode(0);
                ctx.windows.ShowAllChoices();
                return;
            case 4:
                ctx.play.SetSkipMode(0);
                ctx.play.SetAutoMode(0);
                return;
            case 5:
                ctx.windows.ApplyFontState();
                break;
            case 6:
                ctx.advance.movieActive = 1;
                return;
            default:
                break;
        }
    }
}
