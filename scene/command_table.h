#pragma once
// The script's commands: the 118 names a tag may carry, the arguments of one tag taken apart
// once, the conventions every command shares, and the table that runs a tag by its name.
//
// A command answers a result code that tells the runner what to do next:
//   0 go on with the next unit            1 wait (show the window's text and stop)
//   2 stop for this frame                 3 stop with skip and auto off, the choices shown
//   4 stop with skip and auto off         5 apply the window's font state again and go on
//   6 a movie starts (stop)               7 go on (a move of a slot that does not exist)

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct SceneContext;

// Every command in the order the interpreter has always compared them.
#define VELMORA_SCRIPT_COMMANDS(X)        \
    X(ImageCreate, "ImageCreate")         \
    X(ImageInit, "ImageInit")             \
    X(BgInit, "BgInit")                   \
    X(ChrInit, "ChrInit")                 \
    X(Image, "Image")                     \
    X(ImageLoad, "ImageLoad")             \
    X(ImageLoadInit, "ImageLoadInit")     \
    X(ImageLoadEye, "ImageLoadEye")       \
    X(ImagePos, "ImagePos")               \
    X(ImageVisible, "ImageVisible")       \
    X(ImageRGBA, "ImageRGBA")             \
    X(ImageReverse, "ImageReverse")       \
    X(ImageNegaposi, "ImageNegaposi")     \
    X(ImageRate, "ImageRate")             \
    X(ImageMove, "ImageMove")             \
    X(ImageFade, "ImageFade")             \
    X(ImageShake, "ImageShake")           \
    X(ImageShake2, "ImageShake2")         \
    X(ImagePry, "ImagePry")               \
    X(ImageParts, "ImageParts")           \
    X(ImagePartsDel, "ImagePartsDel")     \
    X(ImageMoveRate, "ImageMoveRate")     \
    X(ImageMono, "ImageMono")             \
    X(EasyRain, "EasyRain")               \
    X(EasyRainPow, "EasyRainPow")         \
    X(EasyRainSpeed, "EasyRainSpeed")     \
    X(EasyRainAngle, "EasyRainAngle")     \
    X(EasyRainRand, "EasyRainRand")       \
    X(EasySnow, "EasySnow")               \
    X(EasySnowPow, "EasySnowPow")         \
    X(EasySnowSpeed, "EasySnowSpeed")     \
    X(EasySnowAngle, "EasySnowAngle")     \
    X(EasySnowRand, "EasySnowRand")       \
    X(EasyLeaf, "EasyLeaf")               \
    X(EasyLeafPow, "EasyLeafPow")         \
    X(EasyLeafSpeed, "EasyLeafSpeed")     \
    X(EasyLeafAngle, "EasyLeafAngle")     \
    X(EasyLeafRand, "EasyLeafRand")       \
    X(ImageMovieLoad, "ImageMovieLoad")   \
    X(ImageMovieStop, "ImageMovieStop")   \
    X(ImageMoviePause, "ImageMoviePause") \
    X(ImageMovieRun, "ImageMovieRun")     \
    X(ImageMovieLoop, "ImageMovieLoop")   \
    X(SoundInit, "SoundInit")             \
    X(SoundLoad, "SoundLoad")             \
    X(SoundPlay, "SoundPlay")             \
    X(SoundRun, "SoundRun")               \
    X(SoundLoop, "SoundLoop")             \
    X(SoundDir, "SoundDir")               \
    X(SoundMute, "SoundMute")             \
    X(SoundVolume, "SoundVolume")         \
    X(SoundLoopPos, "SoundLoopPos")       \
    X(ZoomCreate, "ZoomCreate")           \
    X(ZoomInit, "ZoomInit")               \
    X(ZoomVisible, "ZoomVisible")         \
    X(ZoomDst, "ZoomDst")                 \
    X(ZoomSrc, "ZoomSrc")                 \
    X(ZoomMove, "ZoomMove")               \
    X(ZoomFade, "ZoomFade")               \
    X(SoundFade, "SoundFade")             \
    X(Update, "Update")                   \
    X(Mov, "Mov")                         \
    X(Add, "Add")                         \
    X(Sub, "Sub")                         \
    X(Mul, "Mul")                         \
    X(Div, "Div")                         \
    X(Mod, "Mod")                         \
    X(Inc, "Inc")                         \
    X(Dec, "Dec")                         \
    X(Rnd, "Rnd")                         \
    X(If, "If")                           \
    X(Jump, "Jump")                       \
    X(JumpR, "JumpR")                     \
    X(JumpClear, "JumpClear")             \
    X(Return, "Return")                   \
    X(SltAdd, "SltAdd")                   \
    X(SltDel, "SltDel")                   \
    X(SltRun, "SltRun")                   \
    X(SltRunCD3, "SltRunCD3")             \
    X(SltRunCD5, "SltRunCD5")             \
    X(SltMaskHitSet, "SltMaskHitSet")     \
    X(SltMaskOverSet, "SltMaskOverSet")   \
    X(SltMaskDel, "SltMaskDel")           \
    X(SltMaskAdd, "SltMaskAdd")           \
    X(SltMaskRun, "SltMaskRun")           \
    X(WinCurrent, "WinCurrent")           \
    X(WinImage, "WinImage")               \
    X(WinMsgLength, "WinMsgLength")       \
    X(WinDefFontColor, "WinDefFontColor") \
    X(WinDefFontSize, "WinDefFontSize")   \
    X(WinFrame, "WinFrame")               \
    X(WinPos, "WinPos")                   \
    X(WinMsgHome, "WinMsgHome")           \
    X(WinClear, "WinClear")               \
    X(WinFontColor, "WinFontColor")       \
    X(WinFontColorEnd, "/WinFontColor")   \
    X(WinFontSize, "WinFontSize")         \
    X(WinFontSizeEnd, "/WinFontSize")     \
    X(WinNumber, "WinNumber")             \
    X(WinString, "WinString")             \
    X(WinRubi, "WinRubi")                 \
    X(WinEmo, "WinEmo")                   \
    X(WinAlign, "WinAlign")               \
    X(KW, "KW")                           \
    X(TW, "TW")                           \
    X(SceneSet, "SceneSet")               \
    X(TitleReturn, "TitleReturn")         \
    X(SystemIcon, "SystemIcon")           \
    X(WinOn, "WinOn")                     \
    X(WinOff, "WinOff")                   \
    X(DemoEnd, "DemoEnd")                 \
    X(DemoRun, "DemoRun")                 \
    X(RkoScope, "RkoScope")               \
    X(TarotAdd, "TarotAdd")               \
    X(TarotDel, "TarotDel")               \
    X(TarotRun, "TarotRun")               \
    X(SaveRun, "SaveRun")                 \
    X(WebJump, "WebJump")

enum class Command : uint8_t {
    kNone = 0,
#define VELMORA_COMMAND_ENUM(id, text) id,
    VELMORA_SCRIPT_COMMANDS(VELMORA_COMMAND_ENUM)
#undef VELMORA_COMMAND_ENUM
        kCount
};

inline constexpr int kCommandCount = static_cast<int>(Command::kCount) - 1;

// The command of that name, compared without regard to case; kNone for a name no command has.
Command FindCommand(std::string_view name);
// The name as scripts write it; empty for kNone.
std::string_view CommandName(Command command);

// One tag taken apart: its name and up to 50 trimmed arguments of at most 259 bytes each. An
// argument the tag does not give reads as the empty text, so an empty argument and a missing
// one are the same to every command. Arguments beyond the 50th are not kept.
class TagArgs {
public:
    static constexpr int kMaxArgs = 50;
    static constexpr size_t kArgSize = 260;  // an argument with its terminator

    // Takes `tag` (with its brackets) apart; returns the number of arguments kept.
    int Parse(std::string_view tag);
    // The name alone, without the arguments: enough to look the command up.
    std::string_view ParseName(std::string_view tag);
    // The arguments of the tag whose name ParseName read.
    int ParseArgs(std::string_view tag);

    std::string_view Name() const { return name_; }
    // Number of arguments kept (0 to 50).
    int Count() const { return count_; }
    std::string_view operator[](int n) const {
        return n >= 0 && n < count_ ? args_[n] : std::string_view{};
    }

private:
    std::string_view name_;
    int count_ = 0;
    size_t namePos_ = 0;  // where the arguments begin in the tag
    std::array<char, kArgSize> nameBuffer_;
    std::array<std::string_view, kMaxArgs> args_;
    std::array<std::array<char, kArgSize>, kMaxArgs> storage_;
};

// Conventions shared by the commands.
namespace command_args {

// "ON" in any case; every other text, the empty one included, means off.
bool IsOn(std::string_view arg);
// "-" keeps the current value of a coordinate or a colour.
bool IsKeep(std::string_view arg);
// Effect durations are frames of a 30-a-second clock: frames x 1000 / 30 ms, truncated toward
// zero (1 frame is 33 ms). Results beyond the int range saturate.
int FramesToMs(int frames);
// A number argument: the integer variable of that name, else the decimal number it begins with.
int Number(const SceneContext& ctx, std::string_view arg);
// Skip mode or the effects-off option: animated commands take their instant path and never wait.
bool IsInstant(const SceneContext& ctx);
// The wait argument of an effect lasting `ms`: "ON" (and not instant) starts a timed wait of
// that length and answers 1, so the runner stops until it is over; otherwise 0.
int WaitForEffect(SceneContext& ctx, std::string_view waitArg, int ms);
// A script file argument: one whose extension is "txt" (without case).
bool IsScriptFileName(std::string_view arg);

}  // namespace command_args

// Runs one tag by its name. Commands register their handlers; a name no command has, and a
// command whose handler is not registered, answers 0 and changes nothing.
class CommandSet {
public:
    using Handler = int (*)(SceneContext& ctx, const TagArgs& args);

    void Set(Command command, Handler handler);
    Handler Get(Command command) const;

    // Executes `tag` (with its brackets); returns the command's result code.
    int Exec(SceneContext& ctx, std::string_view tag) const;

private:
    std::array<Handler, static_cast<size_t>(Command::kCount)> handlers_{};
};
