#pragma once
// One sound channel of the game: a sound buffer loaded from the sound archive, played, paused
// and stopped, and four levels combined into the one volume the device plays at: the master
// level (A), the category level (music, effects or voices: B), the fade level (F) and the
// channel's own level (C), each in hundredths of a decibel from -10000 (silent) to 0 (full).
// They multiply as linear fractions of full volume.
//
// Fades and sweeps follow the clock; the channel runs as a task only while one of them is under
// way, so that its update moves the volume once a frame and costs nothing otherwise.
//
// Results: 1 done, 0 not done (as a rule: the channel holds no sound).

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/sound_buffer.h"
#include "engine/sound_manager.h"
#include "game/file_source.h"
#include "game/screen_task.h"

class CSoundProcess : public CScreenTask {
public:
    static constexpr uint32_t kTaskPriority = 0x90000000u;
    static constexpr int kSilent = -10000;
    static constexpr int kFileNameSize = 260;

    CSoundProcess();
    ~CSoundProcess() override;

    // Where Load reads its files: the sound archive.
    void SetReader(game::ArchiveReader readSound) { readSound_ = std::move(readSound); }

    // --- Loading and playing ---

    // Reads `name` whole and makes it the channel's sound: flags 1 static, 2 streamed. A file
    // that cannot be read changes nothing and answers 0; a sound that cannot be made leaves the
    // channel empty (0). The fade level returns to 0 and any fade ends.
    int Load(std::string_view name, uint32_t flags);
    int LoadStream(std::string_view name) { return Load(name, CSoundManager::kCreateStream); }
    // With a loop point set, plays to the end and on from the loop point (Ogg Vorbis streams;
    // other sounds play once). Every start applies the combined level first, so a channel that
    // was faded out before it stopped or paused is heard again at its own level.
    int Play(int loop);
    int PlayWithLoopPoint(uint32_t ms);
    // Play with the loop flag of the last play (or of SetLoopFlag).
    int Replay() { return Play(loopFlag_); }
    // A pause: the position stays and a later Play goes on from it. The fade level returns to
    // 0 without reaching the device.
    int Stop();
    // Resumes a paused channel (at its combined level), pauses a playing one.
    int TogglePause();
    void Release();
    // Empties the channel and ends its fades, its sweep and its task. 1.
    int Reset();
    // Levels, mutes, pan, loop settings and the file name back to their start; the buffer
    // hears each at once. 1.
    int ResetParams();

    // --- Levels ---

    int SetVolumeA(int volume);
    int SetVolumeB(int volume);
    int SetVolumeC(int volume);
    // The fade level, with any fade ended; the device hears it at the next apply. 1.
    int SetFadeVolume(int volume);
    int SetMuteA(int on);
    int SetMuteB(int on);
    // -10000 left to 10000 right, clamped.
    int SetPan(int pan);
    int ApplyVolume();
    // Used by the next play.
    int SetLoopPoint(int mode, uint32_t ms);
    int SetLoopFlag(int on);

    // --- Fades and sweeps (negative lengths are taken as 0) ---

    // From the present fade level up to 0; with `fromSilence` from -10000, heard at once.
    int FadeIn(int durationMs, int fromSilence);
    // From the fade level down to -10000. With `fromCurrent` the device is set at once to the
    // level the channel plays at now, so the fade starts exactly where the sound is.
    int FadeOut(int durationMs, int fromCurrent);
    // FadeOut, then a stop when it reaches silence.
    int FadeOutAndStop(int durationMs, int fromCurrent);
    // Moves the channel's own level (C) from where it is to `target`.
    int SweepVolume(int durationMs, int target);
    // A loaded game's channel that was fading out: silent, its fade-out marked as done.
    void MarkFadedOut();

    // --- Queries ---

    int IsPlaying();
    int IsPaused();
    // In loop-point mode, or the buffer loops.
    int IsLooping();
    bool HasSound() { return buffer_.GetBuffer() != nullptr; }
    // The combined level (below), without touching the buffer.
    int ComputeVolume() const;
    // A and B alone.
    int ComputeBaseVolume() const;

    std::string_view FileName() const;
    int VolumeA() const { return volumeA_; }
    int VolumeB() const { return volumeB_; }
    int VolumeC() const { return volumeC_; }
    int FadeLevel() const { return fadeLevel_; }
    int Pan() const { return pan_; }
    int MuteA() const { return muteA_; }
    int MuteB() const { return muteB_; }
    int LoopFlag() const { return loopFlag_; }
    bool IsFading() const { return fadeIn_ || fadeOut_; }
    bool IsSweeping() const { return sweepActive_ != 0; }
    CSoundBuffer& Buffer() { return buffer_; }

    // --- Task ---

    // Names the task after the sound and starts it (again, should it be ending this phase).
    void StartTask();
    // Phase 0: the fades and the sweep a step further.
    void OnUpdate();
    void UpdateFades();

private:
    int CreateBuffer(const uint8_t* data, uint32_t size, uint32_t flags);
    // Ends the task when it runs.
    void EndTask();

    game::ArchiveReader readSound_;
    CSoundBuffer buffer_;
    std::array<char, kFileNameSize> fileName_{};
    int volumeA_ = 0;
    int volumeB_ = 0;
    int muteA_ = 0;
    int muteB_ = 0;
    int pan_ = 0;
    int volumeC_ = 0;
    int playing_ = 0;
    int loopPointMode_ = 0;
    uint32_t loopPoint_ = 0;
    int loopFlag_ = 0;
    uint32_t fadeStart_ = 0;
    uint32_t fadeDuration_ = 0;
    int fadeIn_ = 0;
    int fadeOut_ = 0;
    int stopAtEnd_ = 0;
    int fadeLevel_ = 0;       // F
    int fadeStartLevel_ = 0;  // S
    int sweepStartLevel_ = 0;
    int sweepTarget_ = 0;
    int sweepActive_ = 0;
    uint32_t sweepStart_ = 0;
    uint32_t sweepDuration_ = 0;
};
