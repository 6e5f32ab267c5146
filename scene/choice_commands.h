#pragma once
// The commands of the three decisions: the choice list (SltAdd, SltDel, SltRun, SltRunCD3,
// SltRunCD5), the mask choice (SltMaskHitSet, SltMaskOverSet, SltMaskDel, SltMaskAdd,
// SltMaskRun) and the tarot cards (TarotAdd, TarotDel, TarotRun).

class CommandSet;

void RegisterChoiceCommands(CommandSet& commands);
