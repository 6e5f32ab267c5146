#pragma once
// The flow, variable and system commands: arithmetic on the script variables, conditions,
// jumps, calls and returns, and the commands that reach the play as a whole (scene title, title
// return, button bar, demo, cinema-scope bars, save screen, web page).
//
// Integer results are stored clamped to the variable's range. The arithmetic itself wraps as
// 32-bit integers, so no script value can overflow; division and remainder by 0 leave the
// target alone.

#include <string_view>

class CommandSet;
struct SceneContext;

void RegisterFlowCommands(CommandSet& commands);

namespace flow {

// One condition of If: left operand, operator ("=", "==", "!=", "<", "<=", ">", ">="), right
// operand, with blanks and parentheses around them ignored ("x>=3", "x >= 3" and "(x>=3)" are
// the same). Operands are variables or decimal numbers; a missing or unknown operator is false.
bool EvalCondition(const SceneContext& ctx, std::string_view condition);

}  // namespace flow
