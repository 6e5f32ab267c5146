// The scene in skip mode through a script of arithmetic, conditions, jumps and calls with one
// read wait a loop: what a player skipping read text costs the runner and the interpreter, in
// commands per second. The goal is 500,000 a second on one core; measured: about 1.55 million
// (RelWithDebInfo, one core of the shared build machine).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/kidoku.h"
#include "game/option_block.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "scene/command_table.h"
#include "scene/scene_host.h"
#include "scene/scene_play.h"

namespace {

constexpr int kLoops = 1000;
// Tags executed per loop: KW, Inc, Add, Mul, Mod, Div, Sub, If, JumpR, Dec, Return, If.
constexpr int kCommandsPerLoop = 12;
// Mov, Mov before the loop and Jump behind it.
constexpr int kCommandsAround = 3;

const char kScript[] =
    "// skipped loop\r\n"
    "<Mov i, 0>\r\n<Mov t, 100000>\r\n"
    "[loop]\r\n"
    "\x81\x79\x83\x41\x83\x43\x81\x7A\r\nread text of the loop<KW>\r\n"
    "<Inc i>\r\n<Add s, i>\r\n<Mul s, 7>\r\n<Mod s, 10007>\r\n<Div t, 3>\r\n<Sub t, s>\r\n"
    "<If next, (s>5000), &, (i != 0), |, (s<0)>\r\n"
    "[next]\r\n"
    "<JumpR count_down>\r\n"
    "<If loop, (i<1000)>\r\n"
    "<Jump done>\r\n"
    "[count_down]\r\n<Dec t>\r\n<Return>\r\n"
    "[done]\r\n";

const char kVariables[] =
    "kind,name,value,min,max\r\n"
    "INT,i,0,0,100000\r\n"
    "INT,s,0,-2147483648,2147483647\r\n"
    "INT,t,0,-2147483648,2147483647\r\n";

// Stands in for the window command: the script waits for an advance, which skip grants at once.
int KeyWait(SceneContext& ctx, const TagArgs&) {
    ctx.advance.keyWait = 1;
    return 1;
}

class QuietHost : public SceneHost {
public:
    bool IsSceneRunning() const override { return true; }
    bool IsBarButtonVisible() const override { return true; }
    void SetBarButtonVisible(bool) override {}
    void SetBarSkip(int) override {}
    void SetBarAuto(int) override {}
    void SetBarTexts(std::string_view, std::string_view) override {}
    void ReloadBarButtons() override {}
    void SetFrameRate(int) override {}
    bool IsDialogShown() const override { return false; }
    int DialogAnswer() const override { return 0; }
    void ResumeOverlays() override {}
    int ReturnToTitle() override { return 0; }
    int OpenSaveScreen() override { return 0; }
    int SaveGame(std::string_view) override { return 0; }
    int LoadGame(std::string_view) override { return 0; }
    void DeleteSave(std::string_view) override {}
    int RedrawWithCross() override { return 0; }
    bool IsMovieFinished() override { return true; }
    void OnPlayEnded() override {}
};

void BM_SkipFlowScript(benchmark::State& state) {
    platform::headless::InstallHeadless();
    const std::string text = kScript;
    const game::ArchiveReader read = [&](std::string_view name, std::vector<uint8_t>& bytes) {
        if (name == "flow.txt")
            bytes.assign(text.begin(), text.end());
        else if (name == "variable.csv")
            bytes.assign(kVariables, kVariables + sizeof kVariables - 1);
        else
            return false;
        return true;
    };
    CVariableList variables;
    CKidoku kidoku;
    const std::vector<std::string> names = {"flow.txt"};
    kidoku.Build(names, read);
    QuietHost host;
    CScenePlay play(variables);
    play.Attach({read, read, {}, &kidoku, {}, &host, {}, nullptr, nullptr});
    play.Commands().Set(Command::KW, KeyWait);
    play.BeginPlay("flow.txt", {});
    // Every line was read in an earlier play, so skip runs through.
    kidoku.MarkLineRead();
    play.Options().skipMode = 1;

    int64_t commands = 0;
    for (auto _ : state) {
        // From the top again, the read flags with it.
        play.script.SetPosition(0);
        kidoku.SelectFile("flow.txt", 0);
        play.windows.Clear();
        while (!play.script.AtEnd())
            play.Update();
        commands += kLoops * kCommandsPerLoop + kCommandsAround;
    }
    if (variables.GetValue("i") != kLoops || play.Options().skipMode != 1)
        state.SkipWithError("the loop did not run through in skip mode");
    state.counters["commands"] =
        benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkipFlowScript)->Unit(benchmark::kMillisecond);

}  // namespace
