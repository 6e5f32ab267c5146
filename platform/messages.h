/*
 * Defines the numbers that travel in a Message and the functions that pack and unpack its
 * parameters. MessageQueue compares the message numbers to merge paints and moves and to make up
 * WM_QUIT. Mouse positions are packed by MakeLParam and read back by LParamX and LParamY, while
 * WheelDelta reads the wheel's turn from wParam. Everything is inline and constexpr, so several
 * sources can include the header without duplicate definitions.
 */
#pragma once
// Window-message, key and command numbers. They keep the numbering of the system the game was
// written for, so that key tables read from game data and receivers match them unchanged.

#include <cstdint>

namespace platform {

// Messages.
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
// MessageQueue builds this one itself from the code given to PostQuit, with that code as the
// second field of Message, once no other message waits.
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SYSCOLORCHANGE = 0x0015;
inline constexpr uint32_t WM_DEVMODECHANGE = 0x001B;
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_NCCREATE = 0x0081;
inline constexpr uint32_t WM_INITDIALOG = 0x0110;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr uint32_t WM_QUERYNEWPALETTE = 0x030F;
inline constexpr uint32_t WM_PALETTEISCHANGING = 0x0310;
inline constexpr uint32_t WM_PALETTECHANGED = 0x0311;
inline constexpr uint32_t WM_USER = 0x0400;

// System commands (wParam of WM_SYSCOMMAND).
inline constexpr uintptr_t SC_CLOSE = 0xF060;
inline constexpr uintptr_t SC_KEYMENU = 0xF100;
inline constexpr uintptr_t SC_SCREENSAVE = 0xF140;
inline constexpr uintptr_t SC_MONITORPOWER = 0xF170;

// Mouse-key state flags (low word of wParam of mouse messages).
inline constexpr uintptr_t MK_LBUTTON = 0x0001;
// Each flag is one bit, so held keys add up: left button with Control is 0x0001 | 0x0008 = 0x0009.
inline constexpr uintptr_t MK_RBUTTON = 0x0002;
inline constexpr uintptr_t MK_SHIFT = 0x0004;
inline constexpr uintptr_t MK_CONTROL = 0x0008;
inline constexpr uintptr_t MK_MBUTTON = 0x0010;

// One wheel notch.
inline constexpr int WHEEL_DELTA = 120;

// Virtual keys.
inline constexpr uint32_t VK_LBUTTON = 0x01;
inline constexpr uint32_t VK_RBUTTON = 0x02;
// The middle button is 0x04 here but 0x0010 among the MK_ flags. Left and right happen to agree in
// both sets, so mixing the sets up shows only with the other keys.
inline constexpr uint32_t VK_MBUTTON = 0x04;
inline constexpr uint32_t VK_BACK = 0x08;
inline constexpr uint32_t VK_TAB = 0x09;
inline constexpr uint32_t VK_RETURN = 0x0D;
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_CONTROL = 0x11;
inline constexpr uint32_t VK_MENU = 0x12;
inline constexpr uint32_t VK_PAUSE = 0x13;
inline constexpr uint32_t VK_ESCAPE = 0x1B;
inline constexpr uint32_t VK_SPACE = 0x20;
inline constexpr uint32_t VK_PRIOR = 0x21;
inline constexpr uint32_t VK_NEXT = 0x22;
inline constexpr uint32_t VK_END = 0x23;
inline constexpr uint32_t VK_HOME = 0x24;
inline constexpr uint32_t VK_LEFT = 0x25;
inline constexpr uint32_t VK_UP = 0x26;
inline constexpr uint32_t VK_RIGHT = 0x27;
inline constexpr uint32_t VK_DOWN = 0x28;
inline constexpr uint32_t VK_INSERT = 0x2D;
inline constexpr uint32_t VK_DELETE = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
inline constexpr uint32_t VK_NUMPAD0 = 0x60;
// The keypad digits fill 0x60 to 0x69, so digit n is VK_NUMPAD0 + n: 7 gives 0x67.
inline constexpr uint32_t VK_MULTIPLY = 0x6A;
inline constexpr uint32_t VK_ADD = 0x6B;
inline constexpr uint32_t VK_SUBTRACT = 0x6D;
inline constexpr uint32_t VK_DECIMAL = 0x6E;
inline constexpr uint32_t VK_DIVIDE = 0x6F;
inline constexpr uint32_t VK_F1 = 0x70;  // F1..F12 are 0x70..0x7B
inline constexpr uint32_t VK_F12 = 0x7B;
inline constexpr uint32_t VK_LSHIFT = 0xA0;
inline constexpr uint32_t VK_RSHIFT = 0xA1;
inline constexpr uint32_t VK_LCONTROL = 0xA2;
inline constexpr uint32_t VK_RCONTROL = 0xA3;

// Message boxes.
inline constexpr unsigned MB_OK = 0x0000;
inline constexpr unsigned MB_OKCANCEL = 0x0001;
inline constexpr unsigned MB_YESNO = 0x0004;
inline constexpr unsigned MB_ICONERROR = 0x0010;
inline constexpr unsigned MB_ICONQUESTION = 0x0020;
// The icon is a number in bits 4 to 7, not a set of flags: 0x0030 contains the bits of both error
// and question, so mask with 0x00F0 and compare. The buttons sit in the low four bits, and
// MB_YESNO | MB_ICONQUESTION is 0x0024.
inline constexpr unsigned MB_ICONWARNING = 0x0030;
inline constexpr unsigned MB_ICONINFORMATION = 0x0040;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Packing helpers for lParam of mouse messages: x in the low word, y in the high word.
inline constexpr intptr_t MakeLParam(int x, int y) {
    // Cutting both to 16 bits keeps a negative x from spilling into y's half: x = -5, y = 10 gives
    // 0x000AFFFB. Values outside -32768 to 32767 do not survive the round trip.
    return static_cast<intptr_t>(static_cast<uint32_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 |
                                                       (static_cast<uint32_t>(x) & 0xFFFF)));
}
// Mouse coordinates are sign-extended 16-bit values: a captured drag left of or above the
// window yields negative coordinates.
inline constexpr int LParamX(intptr_t l) {
    return static_cast<int16_t>(l & 0xFFFF);
}
inline constexpr int LParamY(intptr_t l) {
    // The mask drops any sign bits the shift brings in where intptr_t has 32 bits, and the cast
    // then restores the sign: 0xFFFF0000 gives 0xFFFF, which is -1.
    return static_cast<int16_t>((l >> 16) & 0xFFFF);
}
inline constexpr int WheelDelta(uintptr_t w) {
    // The low word holds the MK_ flags, so only the high word counts. It is signed: 0xFF880000
    // gives 0xFF88, which is -120, one notch back.
    return static_cast<int16_t>((w >> 16) & 0xFFFF);
}

}  // namespace platform
