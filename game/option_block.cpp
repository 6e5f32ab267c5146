/*
 * Converts the player's options to and from their fixed 180-byte form in the settings file. A
 * single walk over the fields serves both Write and Read, so the two directions keep the same
 * order. Read takes the stored values as they are; ClampFromFile is a separate step, to be run
 * after it, that brings them into range.
 */
#include "game/option_block.h"

#include <algorithm>

#include "engine/byte_io.h"

namespace {

// The file's order, written once for reading and writing: `ints` takes each int field, `bytes`
// each run of byte fields.
template <typename Block, typename Ints, typename Bytes>
void ForEachField(Block& b, Ints ints, Bytes bytes) {
    ints(b.readColorOn);
    bytes(b.windowColor.data(), b.windowColor.size());
    bytes(&b.windowOpacity, 1);
    bytes(b.textColor.data(), b.textColor.size());
    bytes(b.readTextColor.data(), b.readTextColor.size());
    // The unused bytes are still carried: they bring the fields so far to 4 + 3 + 1 + 3 + 3 + 2 =
    // 16 bytes, the offset where skipMode begins.
    bytes(b.unused14.data(), b.unused14.size());
    // This order is the file format. The 29 integers fill offsets 16 to 131, and the two arrays
    // and last two integers complete the 180 bytes. Moving an entry would load existing files into
    // the wrong fields.
    for (auto* field : {&b.skipMode,
                        &b.autoMode,
                        &b.autoStamp,
                        &b.rightClickAction,
                        &b.spare32,
                        &b.windowed,
                        &b.wide,
                        &b.effectsOff,
                        &b.skipUnread,
                        &b.lowerBgmUnderVoices,
                        &b.allMute,
                        &b.bgmMute,
                        &b.voicesOff,
                        &b.seMute,
                        &b.messageSpeed,
                        &b.autoSpeedWithVoice,
                        &b.masterVolume,
                        &b.bgmVolume,
                        &b.voiceVolume,
                        &b.seVolume,
                        &b.lastSavePage,
                        &b.lastSaveSlot,
                        &b.wheel,
                        &b.confirmations,
                        &b.movieOption,
                        &b.requestSkip,
                        &b.requestAuto,
                        &b.setting124,
                        &b.stopSkipAtChoices}) {
        ints(*field);
    }
    for (auto& v : b.voiceVolumes)
        ints(v);
    for (auto& v : b.voiceMutes)
        ints(v);
    ints(b.autoSpeed);
    ints(b.stopVoicesOnAdvance);
}

void ClampTo(int& value, int low, int high) {
    value = std::clamp(value, low, high);
}

}  // namespace

void OptionBlock::Write(ByteWriter& out) const {
    ForEachField(
        *this, [&](const int& v) { out.WriteI32(v); },
        [&](const uint8_t* p, size_t n) { out.WriteBytes(p, n); });
}

bool OptionBlock::Read(ByteReader& in) {
    // With the whole size checked up front, the single reads below need no test of their own.
    if (in.Remaining() < kSize)
        return false;
    OptionBlock read;
    ForEachField(
        read, [&](int& v) { in.ReadI32(v); }, [&](uint8_t* p, size_t n) { in.ReadBytes(p, n); });
    *this = read;
    return true;
}

void OptionBlock::ClampFromFile() {
    // Values out of range go to the nearer end: 2 becomes 1 and -1 becomes 0. The fields
    // autoStamp, spare32, movieOption and setting124 keep what was read.
    for (int* flag : {&readColorOn, &skipMode, &autoMode, &windowed, &wide, &effectsOff,
                      &skipUnread, &lowerBgmUnderVoices, &allMute, &bgmMute, &voicesOff, &seMute,
                      &wheel, &confirmations, &stopSkipAtChoices, &stopVoicesOnAdvance}) {
        ClampTo(*flag, 0, 1);
    }
    for (int& mute : voiceMutes)
        ClampTo(mute, 0, 1);
    ClampTo(rightClickAction, 0, 2);
    for (int* level :
         {&messageSpeed, &autoSpeedWithVoice, &bgmVolume, &voiceVolume, &seVolume, &autoSpeed}) {
        ClampTo(*level, 0, 10);
    }
    for (int& volume : voiceVolumes)
        ClampTo(volume, 0, 10);
    // This scale ends one step below the other volumes, so a stored 10 becomes 9.
    ClampTo(masterVolume, 0, 9);
    ClampTo(lastSavePage, 0, 9);
    ClampTo(lastSaveSlot, 0, 9);
    requestSkip = 0;
    requestAuto = 0;
}
