#pragma once
// The window and text commands: the windows' place, frame, picture and font state, the text
// put into them (plain, ruby, icons, numbers and strings of variables), clearing them into the
// backlog, and the waits KW and TW.

class CommandSet;

void RegisterWindowCommands(CommandSet& commands);
