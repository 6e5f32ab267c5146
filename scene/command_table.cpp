/*
 * Turns a script tag into a call of the function registered for it. CommandSet::Exec reads the
 * tag's name, finds its command by a binary search that ignores case, and parses the arguments
 * only when that command has a handler. The command's value is the index into both the name list
 * and the handler list, with 0 standing for no command. The command_args helpers give handlers one
 * common reading of switches, numbers, times and waits.
 */
#include "scene/command_table.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "game/game_utils.h"
#include "game/option_block.h"
#include "game/script_parser.h"
#include "game/variable_list.h"
#include "platform/backend.h"
#include "platform/text.h"
#include "scene/scene_advance.h"
#include "scene/scene_context.h"

namespace {

constexpr std::string_view kNames[] = {"",
#define VELMORA_COMMAND_NAME(id, text) text,
                                       VELMORA_SCRIPT_COMMANDS(VELMORA_COMMAND_NAME)
#undef VELMORA_COMMAND_NAME
};
// A command's value indexes kNames directly, so the enum and the names must have the same length,
// the empty name at 0 included.
static_assert(std::size(kNames) == static_cast<size_t>(Command::kCount));
static_assert(kCommandCount == 118, "the script language has 118 commands");

// Longer than every command name: such a name matches none without being folded.
constexpr size_t kLongestName = 16;

struct LookupEntry {
    std::string_view lowerName;
    Command command;
};

// The names in lower case, sorted, for a binary search: a runner in skip mode looks up
// hundreds of thousands of names a second.
class LookupTable {
public:
    LookupTable() {
        folded_.reserve(kCommandCount);
        for (int i = 1; i <= kCommandCount; ++i)
            folded_.push_back(platform::FoldCase(kNames[i]));
        // The views are taken only after every name is folded, because they point into the strings
        // of folded_, which must not move afterwards.
        for (int i = 1; i <= kCommandCount; ++i)
            entries_.push_back({folded_[i - 1], static_cast<Command>(i)});
        std::sort(entries_.begin(), entries_.end(), [](const LookupEntry& a, const LookupEntry& b) {
            return a.lowerName < b.lowerName;
        });
    }

    Command Find(std::string_view lowerName) const {
        const auto it = std::lower_bound(
            entries_.begin(), entries_.end(), lowerName,
            [](const LookupEntry& e, std::string_view name) { return e.lowerName < name; });
        // lower_bound stops at the first name not smaller than the one sought, so an unknown name
        // lands on a neighbour and has to be compared.
        return it != entries_.end() && it->lowerName == lowerName ? it->command : Command::kNone;
    }

private:
    std::vector<std::string> folded_;
    std::vector<LookupEntry> entries_;
};

const LookupTable& Lookup() {
    // Built once, at the first lookup, and handed out by reference: a copy's entries would still
    // point into this table's strings.
    static const LookupTable table;
    return table;
}

}  // namespace

Command FindCommand(std::string_view name) {
    // The length test also keeps the loop below inside its 16-byte buffer.
    if (name.empty() || name.size() > kLongestName)
        return Command::kNone;
    std::array<char, kLongestName> lower;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Command names are ASCII; a double-byte character never belongs to one.
        if (c >= 0x80)
            return Command::kNone;
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    }
    return Lookup().Find(std::string_view(lower.data(), name.size()));
}

std::string_view CommandName(Command command) {
    const auto index = static_cast<size_t>(command);
    return index < std::size(kNames) ? kNames[index] : std::string_view{};
}

// Must come before ParseArgs, which starts from the position stored here. The returned view points
// into this object's buffer and changes with the next parse.
std::string_view TagArgs::ParseName(std::string_view tag) {
    count_ = 0;
    namePos_ = CScriptParser::ReadTagName(tag, nameBuffer_);
    name_ = platform::FieldText(nameBuffer_);
    return name_;
}

int TagArgs::ParseArgs(std::string_view tag) {
    const int given = CScriptParser::CountTagArgs(tag, namePos_);
    // Arguments beyond kMaxArgs are dropped.
    count_ = std::min(given, kMaxArgs);
    for (int n = 0; n < count_; ++n) {
        if (CScriptParser::GetArg(tag, namePos_, n, storage_[n]))
            args_[n] = platform::FieldText(storage_[n]);
        else
            args_[n] = {};
    }
    return count_;
}

int TagArgs::Parse(std::string_view tag) {
    ParseName(tag);
    return ParseArgs(tag);
}

namespace command_args {

bool IsOn(std::string_view arg) {
    return platform::EqualsNoCase(arg, "ON");
}

bool IsKeep(std::string_view arg) {
    return arg == "-";
}

int FramesToMs(int frames) {
    // At 30 frames a second, 45 frames give 1500 ms and 10 give 333. The product is taken in 64
    // bits because an int would overflow from about 2.1 million frames.
    const long long ms = static_cast<long long>(frames) * 1000 / 30;
    return static_cast<int>(std::clamp<long long>(ms, INT_MIN, INT_MAX));
}

int Number(const SceneContext& ctx, std::string_view arg) {
    return ctx.variables.EvalInt(arg);
}

bool IsInstant(const SceneContext& ctx) {
    return ctx.options.skipMode != 0 || ctx.options.effectsOff == 1;
}

// Answers 1 only when a wait was started; without ON, or while effects are instant, nothing is
// set.
int WaitForEffect(SceneContext& ctx, std::string_view waitArg, int ms) {
    if (!IsOn(waitArg) || IsInstant(ctx))
        return 0;
    // A negative time counts as 0, since -1 cast to unsigned would wait about 49 days.
    ctx.advance.StartTimedWait(ms < 0 ? 0u : static_cast<uint32_t>(ms),
                               platform::Active().GetClock().NowMs());
    return 1;
}

bool IsScriptFileName(std::string_view arg) {
    return game::HasExtension(arg, "txt");
}

}  // namespace command_args

void CommandSet::Set(Command command, Handler handler) {
    const auto index = static_cast<size_t>(command);
    // Index 0 is refused, so kNone, which FindCommand gives for unknown names, cannot receive a
    // handler.
    if (index > 0 && index < handlers_.size())
        handlers_[index] = handler;
}

CommandSet::Handler CommandSet::Get(Command command) const {
    const auto index = static_cast<size_t>(command);
    return index < handlers_.size() ? handlers_[index] : nullptr;
}

int CommandSet::Exec(SceneContext& ctx, std::string_view tag) const {
    // The arguments live only for this call, so a handler has to copy any text it wants to keep.
    TagArgs args;
    const Handler handler = Get(FindCommand(args.ParseName(tag)));
    if (!handler)
        return 0;
    args.ParseArgs(tag);
    return handler(ctx, args);
}
