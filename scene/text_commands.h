#pragma once
// The commands that put text on the screen and wait for the player: KW and TW, WinClear,
// WinRubi, WinEmo, WinAlign and WinMsgHome.

class CommandSet;

void RegisterTextCommands(CommandSet& commands);
