#pragma once
// Moves the scenario forward: takes one unit after another from the current script, hands
// message text to the current window (a speaker line becomes the window's speaker name and its
// text), and each tag to the command table, whose result decides whether to go on in the same
// frame or to stop. Every wait tag is one read-flag line, so the read flags stay in step with
// the text.

struct SceneContext;

class CScriptRunner {
public:
    // Units one call runs at most. A script that jumps in a circle without ever waiting would
    // otherwise hold the frame for good; past this many units the runner yields and goes on in
    // the next frame, exactly where it stopped.
    static constexpr int kUnitBudget = 200000;

    // Runs every unit up to the next wait, stop or the end of the script.
    static void Step(SceneContext& ctx);
};
