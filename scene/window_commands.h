#pragma once
// The commands that put text on the screen and wait for the player: KW and TW, WinClear,
// WinRubi, WinEmo, WinAlign, WinMsgHome, WinPos and WinFrame.

class CommandSet;

void RegisterWindowCommands(CommandSet& commands);
