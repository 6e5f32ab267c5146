#pragma once
// The key table of "system2.lib": which command each key and mouse button gives. The
// application's receiver turns keys, buttons and the wheel into one of 36 input slots; the table
// gives each slot a function code (0 for none), and the application carries the function out
// when the input is released.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/csv_reader.h"

class CKeyAssign {
public:
    static constexpr const char* kClassName = "CKeyAssign";
    static constexpr int kSlotCount = 36;

    // Input slots. The table's lines stand in this order, one slot a line.
    enum Slot {
        kSlotWheelAway = 0,  // the wheel turned away from the player (a release only)
        kSlotLeftButton = 2,
        kSlotRightButton = 3,
        kSlotEnter = 4,  // also the wheel turned toward the player (a release only)
        kSlotSpace = 5,
        kSlotCtrl = 6,
        kSlotShift = 7,
        kSlotBackspace = 8,
        kSlotDelete = 9,  // also the middle button
        kSlotInsert = 10,
        kSlotHome = 11,
        kSlotEnd = 12,
        kSlotPageUp = 13,
        kSlotPageDown = 14,
        kSlotEscape = 15,
        kSlotF1 = 16,  // F1 to F12 are 16 to 27
        kSlotS = 28,
        kSlotL = 29,
        kSlotO = 30,
    };

    // Function codes, 1 to 30; 0 is no function.
    enum Code {
        kNone = 0,
        kDecide = 1,
        kDecide2 = 2,
        kCancel = 3,
        kHideWindows = 4,
        kFlow = 5,
        kMap = 6,
        kAuto = 7,
        kSkip = 8,
        kSave = 9,
        kLoad = 10,
        kQuickSave = 11,
        kQuickLoad = 12,
        kMenu = 13,
        kCloseMenu = 14,
        kConfig = 15,
        kHistory = 16,
        kHistoryUp = 17,
        kHistoryDown = 18,
        kTitle = 19,
        kQuit = 20,
        kPanic = 21,
        kSurfaceViewer = 22,
        kSoundViewer = 23,
        kScriptViewer = 24,
        kTaskViewer = 25,
        kLastChoice = 26,
        kDisplayMode = 27,
        kMinimize = 28,
        kVoice = 29,
        kAffection = 30,
        kLastCode = kAffection,
    };

    // The slot of virtual key `virtualKey`; -1 for a key the table has no slot for.
    static int SlotOfKey(uintptr_t virtualKey);
    // The code of function name `name` (CP932, compared byte for byte: a trailing blank does not
    // match); 0 for a name outside the table.
    static int CodeOfName(std::string_view name);

    // Reads the unscrambled table: the header line, then one line a slot from slot 0, the key's
    // description, a comma and the function name. Every slot is cleared first; slots without a
    // line, or whose line lacks the comma, stay 0. 0 for no table, else 1.
    int Parse(std::span<const uint8_t> table);
    // The code of `slot`; 0 outside 0 to 35.
    int GetCode(int slot) const;

private:
    std::array<int, kSlotCount> codes_{};
    CCsvReader reader_;
};
