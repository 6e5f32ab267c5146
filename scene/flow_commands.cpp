#include "scene/flow_commands.h"

#include <array>
#include <cstdint>
#include <string>

#include "game/variable_list.h"
#include "platform/backend.h"
#include "platform/random.h"
#include "platform/text.h"
#include "scene/command_table.h"
#include "scene/scene_advance.h"
#include "scene/scene_context.h"
#include "scene/scene_extras.h"
#include "scene/scene_script.h"
#include "scene/scene_slots.h"
#include "scene/scene_windows.h"
#include "velmora_scene/scene_texts.h"

namespace {

using command_args::IsOn;
using command_args::Number;

constexpr char kHttpPrefix[] = "http://";
// The script's assignments are what the variable viewer follows.
constexpr int kNotifyViewer = 1;

// Two's-complement arithmetic without undefined overflow: results wrap like the 32-bit
// registers the scripts were written against.
int Wrap(int64_t value) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// The text a string variable receives from an argument: another string variable's value, an
// integer variable's value as decimal text, or the argument itself.
std::string ValueText(const SceneContext& ctx, std::string_view arg) {
    if (const StrVariable* s = ctx.variables.FindStr(arg))
        return std::string(platform::FieldText(s->value));
    if (const NumVariable* n = ctx.variables.FindNum(arg))
        return std::to_string(n->value);
    return std::string(arg);
}

enum class Op { kAdd, kSub, kMul, kDiv, kMod };

int Arithmetic(SceneContext& ctx, const TagArgs& args, Op op, bool withArgument = true) {
    const NumVariable* target = ctx.variables.FindNum(args[0]);
    if (!target)
        return 0;
    const int64_t a = target->value;
    const int64_t b = withArgument ? Number(ctx, args[1]) : 1;
    int64_t result = 0;
    switch (op) {
        case Op::kAdd:
            result = a + b;
            break;
        case Op::kSub:
            result = a - b;
            break;
        case Op::kMul:
            result = a * b;
            break;
        case Op::kDiv:
        case Op::kMod:
            if (b == 0)
                return 0;
            // In 64 bits the most negative number divided by -1 does not trap; its quotient
            // wraps back to itself and the remainder is 0. Both truncate toward zero.
            result = op == Op::kDiv ? a / b : a % b;
            break;
    }
    ctx.variables.SetValue(args[0], Wrap(result), kNotifyViewer);
    return 0;
}

int Mov(SceneContext& ctx, const TagArgs& args) {
    if (ctx.variables.FindStr(args[0])) {
        ctx.variables.SetString(args[0], ValueText(ctx, args[1]), kNotifyViewer);
        ctx.play.ShowSceneTitle();
        return 0;
    }
    ctx.variables.SetValue(args[0], Number(ctx, args[1]), kNotifyViewer);
    return 0;
}

int Add(SceneContext& ctx, const TagArgs& args) {
    if (const StrVariable* s = ctx.variables.FindStr(args[0])) {
        // The value field cuts the result at 255 bytes, on a character boundary.
        std::string text(platform::FieldText(s->value));
        text += ValueText(ctx, args[1]);
        ctx.variables.SetString(args[0], text, kNotifyViewer);
        return 0;
    }
    return Arithmetic(ctx, args, Op::kAdd);
}

int Sub(SceneContext& ctx, const TagArgs& args) {
    return Arithmetic(ctx, args, Op::kSub);
}
int Mul(SceneContext& ctx, const TagArgs& args) {
    return Arithmetic(ctx, args, Op::kMul);
}
int Div(SceneContext& ctx, const TagArgs& args) {
    return Arithmetic(ctx, args, Op::kDiv);
}
int Mod(SceneContext& ctx, const TagArgs& args) {
    return Arithmetic(ctx, args, Op::kMod);
}
int Inc(SceneContext& ctx, const TagArgs& args) {
    return Arithmetic(ctx, args, Op::kAdd, false);
}
int Dec(SceneContext& ctx, const TagArgs& args) {
    return Arithmetic(ctx, args, Op::kSub, false);
}

int Rnd(SceneContext& ctx, const TagArgs& args) {
    if (!ctx.variables.FindNum(args[0]))
        return 0;
    const int64_t r = ctx.random.Next();
    const int64_t lo = Number(ctx, args[1]);
    const int64_t hi = Number(ctx, args[2]);
    // An empty range would divide by zero (or by a negative span): its minimum stands for it.
    const int64_t value = hi < lo ? lo : r % (hi - lo + 1) + lo;
    ctx.variables.SetValue(args[0], static_cast<int>(value), kNotifyViewer);
    return 0;
}

bool IsSeparatorOr(std::string_view separator) {
    return !separator.empty() && separator[0] == '|';
}

int If(SceneContext& ctx, const TagArgs& args) {
    std::string_view file;
    std::string_view label = args[0];
    int first = 1;
    if (command_args::IsScriptFileName(args[0])) {
        file = args[0];
        label = args[1];
        first = 2;
    }
    // Conditions and separators alternate; a separator beginning with "|" ("|" or "||")
    // separates alternative groups, any other joins conditions that must all hold. The first
    // group that holds jumps, whichever of the "|" forms ends it.
    bool group = true;
    for (int i = first; i < args.Count(); i += 2) {
        const std::string_view separator = args[i + 1];
        if (!flow::EvalCondition(ctx, args[i])) {
            group = false;
        } else if (group && (separator.empty() || IsSeparatorOr(separator))) {
            if (file.empty())
                ctx.script.JumpLabel(label);
            else
                ctx.script.Jump(file, label);
            // Later groups could only jump to the same place again.
            return 0;
        }
        if (IsSeparatorOr(separator))
            group = true;
    }
    return 0;
}

int Jump(SceneContext& ctx, const TagArgs& args) {
    ctx.script.Jump(args[0], args[1]);
    return 0;
}

int JumpR(SceneContext& ctx, const TagArgs& args) {
    ctx.script.Call(args[0], args[1]);
    return 0;
}

int JumpClear(SceneContext& ctx, const TagArgs&) {
    ctx.script.ClearCalls();
    return 0;
}

int Return(SceneContext& ctx, const TagArgs&) {
    ctx.script.Return();
    return 0;
}

int SceneSet(SceneContext& ctx, const TagArgs& args) {
    ctx.windows.SetTitle(args[0]);
    ctx.play.ShowSceneTitle();
    return 0;
}

int TitleReturn(SceneContext& ctx, const TagArgs&) {
    if (ctx.play.GetExtrasMode() == CSceneExtras::kSpecialPlay) {
        // The special play ends by restoring the play it was entered from.
        // Without its save there is no play to return to, so it ends at the title.
        ctx.play.SetExtrasMode(CSceneExtras::kNormalPlay);
        if (ctx.play.LoadGame(CSceneExtras::kSpecialSave))
            ctx.play.RedrawWithCross();
        else
            ctx.play.ReturnToTitle();
    } else {
        ctx.play.ReturnToTitle();
    }
    return 2;
}

int SystemIcon(SceneContext& ctx, const TagArgs& args) {
    const bool on = IsOn(args[0]);
    ctx.advance.barShown = on ? 1 : 0;
    ctx.play.ShowSystemBar(on ? 0 : 1);
    return 2;
}

int DemoRun(SceneContext& ctx, const TagArgs& args) {
    std::string_view file;
    std::string_view label = args[0];
    if (!args[1].empty()) {
        file = args[0];
        label = args[1];
    }
    if (!ctx.play.BeginDemo(2, file, label))
        ctx.script.Log(scene_texts::kDemoFileTooLong, file);
    return 0;
}

int DemoEnd(SceneContext& ctx, const TagArgs&) {
    ctx.play.EndDemo();
    return 0;
}

int RkoScope(SceneContext& ctx, const TagArgs& args) {
    ctx.slots.SetScope(IsOn(args[0]), IsOn(args[1]));
    ctx.slots.sceneChanged = 1;
    return 0;
}

int SaveRun(SceneContext& ctx, const TagArgs&) {
    ctx.advance.saveRunPending = 1;
    ctx.play.OpenSave();
    return 3;
}

int WebJump(SceneContext& ctx, const TagArgs& args) {
    if (args[0].empty())
        return 0;
    // The platform hands the address to the desktop's handler directly, never to a shell, so
    // no character of it can run anything.
    platform::Active().GetDialogs().OpenUrl(kHttpPrefix + std::string(args[0]));
    return 0;
}

// A condition's parts, each at most the 259 bytes of an argument.
class Operand {
public:
    void Push(std::string_view bytes) {
        for (char c : bytes) {
            if (size_ < bytes_.size())
                bytes_[size_++] = c;
        }
    }
    std::string_view View() const { return {bytes_.data(), size_}; }

private:
    std::array<char, TagArgs::kArgSize> bytes_;
    size_t size_ = 0;
};

bool IsOperatorByte(char c) {
    return c == '=' || c == '!' || c == '<' || c == '>';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

namespace flow {

bool EvalCondition(const SceneContext& ctx, std::string_view condition) {
    Operand left, op, right;
    size_t i = 0;
    while (i < condition.size()) {
        const size_t n = platform::CharLength(condition, i);
        const char c = condition[i];
        if (n == 1 && IsOperatorByte(c))
            break;
        if (n == 2 || (c != '(' && !IsBlank(c)))
            left.Push(condition.substr(i, n));
        i += n;
    }
    for (int kept = 0; i < condition.size() && IsOperatorByte(condition[i]) && kept < 2; ++kept)
        op.Push(condition.substr(i++, 1));
    while (i < condition.size()) {
        const size_t n = platform::CharLength(condition, i);
        const char c = condition[i];
        if (n == 2 || (c != ')' && !IsBlank(c)))
            right.Push(condition.substr(i, n));
        i += n;
    }

    const std::string_view o = op.View();
    if (o.empty())
        return false;
    const int a = Number(ctx, left.View());
    const int b = Number(ctx, right.View());
    if (o[0] == '=')
        return a == b;
    if (o == "!=")
        return a != b;
    if (o == "<=")
        return a <= b;
    if (o == ">=")
        return a >= b;
    if (o == "<")
        return a < b;
    if (o == ">")
        return a > b;
    return false;
}

}  // namespace flow

void RegisterFlowCommands(CommandSet& commands) {
    commands.Set(Command::Mov, Mov);
    commands.Set(Command::Add, Add);
    commands.Set(Command::Sub, Sub);
    commands.Set(Command::Mul, Mul);
    commands.Set(Command::Div, Div);
    commands.Set(Command::Mod, Mod);
    commands.Set(Command::Inc, Inc);
    commands.Set(Command::Dec, Dec);
    commands.Set(Command::Rnd, Rnd);
    commands.Set(Command::If, If);
    commands.Set(Command::Jump, Jump);
    commands.Set(Command::JumpR, JumpR);
    commands.Set(Command::JumpClear, JumpClear);
    commands.Set(Command::Return, Return);
    commands.Set(Command::SceneSet, SceneSet);
    commands.Set(Command::TitleReturn, TitleReturn);
    commands.Set(Command::SystemIcon, SystemIcon);
    commands.Set(Command::DemoRun, DemoRun);
    commands.Set(Command::DemoEnd, DemoEnd);
    commands.Set(Command::RkoScope, RkoScope);
    commands.Set(Command::SaveRun, SaveRun);
    commands.Set(Command::WebJump, WebJump);
}
