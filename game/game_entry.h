#pragma once
// The game program's start: the single-instance and install checks, then the engine's window
// and the game's main loop. The program's main installs the real backend and calls GameEntry;
// tests install the headless one and run their own application object through RunGame.

class CGameApp;

// Runs `app` to the end: when both checks pass, the engine's Setup and Run with the game's
// sizes (1024 x 768 and the 1280 x 768 wide layout, back surface in system memory). Answers 0,
// the program's exit code, also when a check refused the start.
int RunGame(CGameApp& app);

// RunGame of the one application object of the program.
int GameEntry();
