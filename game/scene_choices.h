#pragma once
// The choices the script offers: the choice list, the mask choice over a hit picture, and the
// selection being confirmed. The records themselves come with the choice commands; the scene
// needs to know whether one is open, since skip, auto and the runner wait for it.

class CSceneChoices {
public:
    // A new play: nothing open, no row chosen.
    void Clear() { *this = CSceneChoices{}; }

    // A choice list or a mask choice waits for the player.
    bool IsOpen() const { return listActive != 0 || maskActive != 0; }

    int listActive = 0;
    int maskActive = 0;
    int selecting = 0;   // a chosen row blinks before the jump
    int chosenRow = -1;  // -1: none
    int countdownRunning = 0;
};
