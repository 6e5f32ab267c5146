#pragma once
// The scene's sound: two sets of nine channels, each of a fixed type by its number (0 and 1
// background music, 2 and 3 sound effects, 4 to 8 voices 0 to 4). The scenario set follows the
// script's sound commands and is mirrored in 64-byte records that saved games keep; the system
// set plays the screens' music, effects and voice previews. The player's option levels become
// each channel's master and category levels, and the music is lowered while a voice plays.

#include <array>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "game/file_source.h"
#include "scene/backlog_voices.h"
#include "scene/sound_process.h"

class ByteReader;
class ByteWriter;
class CViewerSound;
struct OptionBlock;

// What a saved game keeps of one scenario channel.
struct SoundChannelRecord {
    static constexpr size_t kSize = 64;
    static constexpr size_t kFileSize = 32;

    std::array<char, kFileSize> file{};  // the sound loaded on the channel; empty: none
    int playing = 0;
    int paused = 0;
    int loop = 0;
    int mute = 0;
    int silenced = 0;   // faded out to silence
    int loopPoint = 0;  // ms; 0: the whole sound loops
    int volume = 0;     // the channel's own level
    int pan = 0;

    void Write(ByteWriter& out) const;
    // Reads the 64 bytes; false, and nothing changed, when fewer remain.
    bool Read(ByteReader& in);
};

class CSceneSound {
public:
    static constexpr int kChannelCount = 9;
    static constexpr int kFirstVoiceChannel = 4;
    enum ChannelKind { kBgm = 0, kVoice = 1, kSoundEffect = 2 };

    CSceneSound();

    // The options the volumes come from, and the log of the sound commands.
    void Attach(const OptionBlock* options, game::ErrorLog log);
    // Where every channel reads its sounds: the sound archive.
    void SetReader(const game::ArchiveReader& readSound);
    // The backlog the voices are recorded in; null goes back to the stand-in.
    void SetBacklog(BacklogVoices* backlog) { backlog_ = backlog ? backlog : &standIn_; }
    // The debug sound viewer (may be null) is given the channels of each play.
    void SetViewer(CViewerSound* viewer) { viewer_ = viewer; }
    BacklogVoices& Backlog() { return *backlog_; }
    // The panic cover mutes the categories; the movie player follows system channel 1.
    std::function<bool()> panicActive;
    std::function<void(int volume)> setMovieVolume;

    static int ChannelType(int n);
    // An option level (0..10) as an attenuation: 0 silent, 9 and above full.
    static int LevelToAttenuation(int level);
    static bool IsChannel(int n) { return n >= 0 && n < kChannelCount; }
    static bool IsVoiceChannel(int n) { return IsChannel(n) && ChannelType(n) == kVoice; }

    // A new play: the records cleared (music records loop), nothing lowered.
    void Create();
    // Every channel of both sets reset, but for system channel 1 while a CG gallery replay or
    // a demo runs: it carries that screen's music.
    void ResetChannels(int extrasMode);
    int RecordCount() const { return records_; }

    CSoundProcess& Channel(int n) { return channels_[n]; }
    SoundChannelRecord& Record(int n) { return channelRecords_[n]; }
    // Null outside 0..8.
    CSoundProcess* GetSystemChannel(int n) { return IsChannel(n) ? &systemChannels_[n] : nullptr; }

    // The option levels and mutes to every channel of both sets.
    void ApplyVolumes();
    // A scenario voice that does not loop is playing.
    bool IsVoicePlaying();
    // A voice was loaded or started: the music goes down when the player wants it so.
    void LowerBgmForVoice();
    // Every scenario voice channel reset.
    void StopVoices();
    // The voices of the backlog entry being shown, played again from their start.
    void ReplayVoices();

    // A streamed sound on system channel `n`, faded in from silence over `fadeMs` unless it is
    // 0. 0 for another channel number or a sound that cannot be read (nothing plays then).
    int PlaySystemSound(int n, std::string_view file, int loop, int fadeMs);
    // At once with 0, else faded out over `ms` and stopped.
    int StopSystemSound(int n, int ms);
    int PauseSystemSound(int n);
    int IsSystemSoundPlaying(int n);

    // A line in the game's error log, once for each message and detail.
    void ReportOnce(std::string_view message, std::string_view detail);

    int bgmLowered = 0;  // the background music was lowered for a voice

private:
    const OptionBlock* options_ = nullptr;
    game::ErrorLog log_;
    std::set<std::string> reported_;
    BacklogVoiceStandIn standIn_;
    BacklogVoices* backlog_ = &standIn_;
    int records_ = 0;
    CViewerSound* viewer_ = nullptr;
    std::array<CSoundProcess, kChannelCount> channels_;
    std::array<CSoundProcess, kChannelCount> systemChannels_;
    std::array<SoundChannelRecord, kChannelCount> channelRecords_;
};
