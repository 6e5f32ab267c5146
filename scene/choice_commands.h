#pragma once
// The commands of the three decisions: the choice list (SltAdd, SltDel, SltRun, SltRunCD3,
// SltRunCD5), the mask choice (SltMaskHitSet, SltMaskOverSet, SltMaskDel, SltMaskAdd,
// SltMaskRun) and the tarot cards (TarotAdd, TarotDel, TarotRun).

class CMessageText;
class CSceneChoices;
class CommandSet;

void RegisterChoiceCommands(CommandSet& commands);

namespace choice_commands {
// The active records' texts onto the choices' text surface, cleared first, at their rows' places
// (the fifth row included): the list's own drawing and the restore of a saved one. Without a
// text engine the surface is only cleared.
void DrawChoiceTexts(CSceneChoices& choices, CMessageText* engine);
}  // namespace choice_commands
