#pragma once
// The player's options: one 180-byte record of the settings-and-globals file, edited by the
// settings screen and read throughout the scene. The members keep the file's order; the file is
// read and written field by field.

#include <array>
#include <cstddef>
#include <cstdint>

class ByteReader;
class ByteWriter;

struct OptionBlock {
    static constexpr size_t kSize = 180;

    int readColorOn = 1;                                  // 0: 1 draws read text in its colour
    std::array<uint8_t, 3> windowColor{119, 119, 119};    // 4: painted over the window's magenta
    uint8_t windowOpacity = 190;                          // 7: replaces alpha 192 of the window
    std::array<uint8_t, 3> textColor{255, 255, 255};      // 8
    std::array<uint8_t, 3> readTextColor{0, 0, 160};      // 11
    std::array<uint8_t, 2> unused14{};                    // 14
    int skipMode = 0;                                     // 16: run-time state
    int autoMode = 0;                                     // 20
    int autoStamp = 0;                                    // 24: clock (ms) when auto started
    int rightClickAction = 1;                             // 28: 0 skip, 1 hide windows, 2 save
    int spare32 = 0;                                      // 32
    int windowed = 1;                                     // 36
    int wide = 0;                                         // 40: wide full screen layout
    int effectsOff = 0;                                   // 44
    int skipUnread = 0;                                   // 48
    int lowerBgmUnderVoices = 1;                          // 52
    int allMute = 0;                                      // 56
    int bgmMute = 0;                                      // 60
    int voicesOff = 0;                                    // 64
    int seMute = 0;                                       // 68
    int messageSpeed = 8;                                 // 72: 0..10, 10 shows at once
    int autoSpeedWithVoice = 8;                           // 76: 0..10
    int masterVolume = 9;                                 // 80: 0..9
    int bgmVolume = 7;                                    // 84: 0..10
    int voiceVolume = 10;                                 // 88: 0..10
    int seVolume = 8;                                     // 92: 0..10
    int lastSavePage = 0;                                 // 96: 0..9
    int lastSaveSlot = 0;                                 // 100: 0..9
    int wheel = 1;                                        // 104
    int confirmations = 1;                                // 108
    int movieOption = 1;                                  // 112
    int requestSkip = 0;                                  // 116: left by input, taken by the scene
    int requestAuto = 0;                                  // 120
    int setting124 = 1;                                   // 124
    int stopSkipAtChoices = 1;                            // 128
    std::array<int, 5> voiceVolumes{10, 10, 10, 10, 10};  // 132: voice k is channel 4 + k
    std::array<int, 5> voiceMutes{};                      // 152
    int autoSpeed = 8;                                    // 172: 0..10
    int stopVoicesOnAdvance = 1;                          // 176

    // The defaults above.
    void Reset() { *this = OptionBlock{}; }

    void Write(ByteWriter& out) const;
    // Reads the 180 bytes; false, and nothing changed, when fewer remain.
    bool Read(ByteReader& in);

    // What a settings file may hold is brought back into each field's range; requests for skip
    // and auto mode belong to the running program and never come from a file.
    void ClampFromFile();
};
