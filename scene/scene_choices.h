#pragma once
// The choices the script offers: the choice list of up to five rows, the mask choice over a hit
// picture, and the selection being confirmed. The choice commands fill the rows; the scene needs
// to know whether one is open (skip, auto and the runner wait for it) and moves the cursor.

#include <array>
#include <cstdint>

class CSceneChoices {
public:
    static constexpr int kRowCount = 5;

    // A new play: nothing open, no row chosen.
    void Clear() { *this = CSceneChoices{}; }

    // A choice list or a mask choice waits for the player.
    bool IsOpen() const { return listActive != 0 || maskActive != 0; }

    // The arrow keys move the cursor over the active rows, wrapping at both ends: up (3) to the
    // previous row, from row 0 when none is marked; down (4) to the next, from the top.
    void MoveCursor(int arrowKey);
    // With a row marked, the pick starts: the list closes and the row blinks before the jump.
    // False when no row is marked.
    bool StartSelection(uint32_t now);

    std::array<int, kRowCount> rowActive{};
    int listActive = 0;
    int cursor = -1;  // -1: no row marked
    int maskActive = 0;
    int selecting = 0;   // a chosen row blinks before the jump
    int chosenRow = -1;  // -1: none
    int blink = 0;
    uint32_t selectStart = 0;
    int countdownRunning = 0;
};
