#pragma once
// The script's sound commands: they drive the nine scenario channels of the scene (music on 0
// and 1, effects on 2 and 3, voices on 4 to 8) and mirror each change in the channel's record,
// which saved games keep so that a loaded game restarts its sounds. A channel number outside
// 0..8 selects nothing and the command does nothing. Lengths are milliseconds.

class CommandSet;

void RegisterSoundCommands(CommandSet& commands);
