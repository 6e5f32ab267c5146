/*
 * Plays one sound buffer and works out the single volume it is heard at. Each level setter stores
 * a clamped value, and ApplyVolume hands the combined result to the buffer. Fades and sweeps only
 * note a start level, a start time and a length, then start the task; UpdateFades computes the
 * present level from the clock in each update and ends the task once nothing moves. Settings made
 * while the channel is empty are kept in the fields.
 */
#include "scene/sound_process.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/qlm_app.h"
#include "engine/sound_manager.h"
#include "platform/backend.h"
#include "platform/text.h"
#include "velmora_scene/scene_texts.h"

namespace {

constexpr int kFull = 0;
constexpr int kPanLeft = -10000;
constexpr int kPanRight = 10000;

uint32_t Now() {
    return platform::Active().GetClock().NowMs();
}

int ClampLevel(int level) {
    return std::clamp(level, CSoundProcess::kSilent, kFull);
}

// A script or a screen may pass a negative length; it means "at once".
uint32_t Length(int ms) {
    return static_cast<uint32_t>(std::max(ms, 0));
}

// How far `elapsed` is into `duration`, in percent; 0 for a fade of no length.
int Percent(uint32_t elapsed, uint32_t duration) {
    // The 64-bit product keeps long fades right: in 32 bits, elapsed * 100 would wrap after about
    // 12 hours.
    return duration == 0 ? 0 : static_cast<int>(uint64_t{elapsed} * 100 / duration);
}

// A level of -10000..0 as a percentage of full volume, 0..100.
int AsPercent(int level) {
    // Rounds to whole percent: -2500 gives 75, and so does -2550. Full level gives 100 and silence
    // 0.
    return level * 100 / 10000 + 100;
}

}  // namespace

CSoundProcess::CSoundProcess() {
    SetClassNames("CSoundProcess", "CSoundProcess");
    SetHandler(0, &CSoundProcess::OnUpdate);
    ResetParams();
}

CSoundProcess::~CSoundProcess() = default;

// --- Loading and playing ---

int CSoundProcess::Load(std::string_view name, uint32_t flags) {
    std::vector<uint8_t> data;
    // A file that cannot be read leaves the channel as it was; the reader has logged why.
    if (!readSound_ || !readSound_(name, data))
        return 0;
    const int created = CreateBuffer(data.data(), static_cast<uint32_t>(data.size()), flags);
    platform::CopyBounded(fileName_, name);
    fadeLevel_ = 0;
    fadeStartLevel_ = 0;
    fadeIn_ = 0;
    fadeOut_ = 0;
    ApplyVolume();
    return created;
}

int CSoundProcess::CreateBuffer(const uint8_t* data, uint32_t size, uint32_t flags) {
    if (HasSound()) {
        Stop();
        buffer_.Release();
    }
    // The manager answers 0 for success, which is turned into this class's 1. The old buffer is
    // already gone here, so a failure leaves the channel empty.
    return CSoundManager::CreateBuffer(&buffer_, data, size, flags) == 0 ? 1 : 0;
}

int CSoundProcess::Play(int loop) {
    if (!HasSound())
        return 0;
    // A loop point takes precedence over `loop`; the value is still kept below for the next
    // Replay.
    if (loopPointMode_) {
        PlayWithLoopPoint(loopPoint_);
    } else {
        ApplyVolume();
        buffer_.Play(loop != 0);
    }
    playing_ = 1;
    loopFlag_ = loop;
    // The mutes may have been set while the channel was empty, when only the fields could take
    // them, so each start passes them on.
    buffer_.SetMute(muteA_ || muteB_);
    return 1;
}

int CSoundProcess::PlayWithLoopPoint(uint32_t ms) {
    if (!HasSound())
        return 0;
    ApplyVolume();
    buffer_.Play(false);
    // The buffer itself is started without looping; the loop point alone brings the sound back.
    // Setting the mode makes later calls of Play come here too.
    buffer_.SetLoopPoint(ms);
    loopPoint_ = ms;
    loopPointMode_ = 1;
    playing_ = 1;
    return 1;
}

int CSoundProcess::Stop() {
    if (!HasSound())
        return 0;
    buffer_.Pause();
    playing_ = 0;
    // ApplyVolume is left out on purpose of order: the device stays at its last level, so a sound
    // that has just faded out does not jump up as it stops.
    fadeLevel_ = 0;
    return 1;
}

int CSoundProcess::TogglePause() {
    if (!HasSound())
        return 0;
    if (buffer_.IsPause()) {
        ApplyVolume();
        // Resuming uses the loop state of the buffer, not loopFlag_, so a flag changed during the
        // pause waits for the next Play.
        buffer_.Play(buffer_.IsLoop());
        playing_ = 1;
    } else {
        buffer_.Pause();
        playing_ = 0;
    }
    return 1;
}

// Gives up the sound but keeps levels, loop settings and file name, unlike Reset. A fade task
// still running ends itself at its next update, when it finds no sound.
void CSoundProcess::Release() {
    Stop();
    buffer_.Release();
}

int CSoundProcess::Reset() {
    // Runs while the old buffer still exists, so that the cleared mute, pan and volume reach it
    // before it is released.
    ResetParams();
    if (HasSound()) {
        Stop();
        buffer_.Release();
    }
    // A sweep or a stop still pending would otherwise act on the next sound of the channel.
    sweepActive_ = 0;
    stopAtEnd_ = 0;
    EndTask();
    return 1;
}

int CSoundProcess::ResetParams() {
    muteA_ = 0;
    muteB_ = 0;
    if (HasSound())
        buffer_.SetMute(false);
    // 0 is full volume, not silence: after a reset the caller has to set the master and category
    // levels again.
    volumeA_ = 0;
    volumeB_ = 0;
    fadeLevel_ = 0;
    fadeStartLevel_ = 0;
    fadeIn_ = 0;
    fadeOut_ = 0;
    pan_ = 0;
    if (HasSound())
        buffer_.SetPan(0);
    volumeC_ = 0;
    ApplyVolume();
    playing_ = 0;
    loopPointMode_ = 0;
    loopPoint_ = 0;
    loopFlag_ = 0;
    fileName_.fill(0);
    return 1;
}

// --- Levels ---

int CSoundProcess::SetVolumeA(int volume) {
    volumeA_ = ClampLevel(volume);
    ApplyVolume();
    return 1;
}

int CSoundProcess::SetVolumeB(int volume) {
    volumeB_ = ClampLevel(volume);
    ApplyVolume();
    return 1;
}

int CSoundProcess::SetVolumeC(int volume) {
    volumeC_ = ClampLevel(volume);
    ApplyVolume();
    return 1;
}

int CSoundProcess::SetFadeVolume(int volume) {
    fadeLevel_ = ClampLevel(volume);
    fadeStartLevel_ = fadeLevel_;
    fadeIn_ = 0;
    fadeOut_ = 0;
    return 1;
}

int CSoundProcess::SetMuteA(int on) {
    muteA_ = on ? 1 : 0;
    // The two mutes are independent, and the buffer is silent while either is on. Clearing one
    // does not bring the sound back as long as the other is set.
    if (HasSound())
        buffer_.SetMute(muteA_ || muteB_);
    return 1;
}

int CSoundProcess::SetMuteB(int on) {
    muteB_ = on ? 1 : 0;
    if (HasSound())
        buffer_.SetMute(muteA_ || muteB_);
    return 1;
}

int CSoundProcess::SetPan(int pan) {
    pan_ = std::clamp(pan, kPanLeft, kPanRight);
    if (!HasSound())
        return 0;
    buffer_.SetPan(pan_);
    return 1;
}

int CSoundProcess::ApplyVolume() {
    if (!HasSound())
        return 0;
    buffer_.SetVolume(ComputeVolume());
    return 1;
}

int CSoundProcess::SetLoopPoint(int mode, uint32_t ms) {
    loopPointMode_ = mode ? 1 : 0;
    loopPoint_ = ms;
    return 1;
}

int CSoundProcess::SetLoopFlag(int on) {
    loopFlag_ = on ? 1 : 0;
    return 1;
}

// --- Fades and sweeps ---

int CSoundProcess::FadeIn(int durationMs, int fromSilence) {
    if (!HasSound())
        return 0;
    if (fromSilence) {
        SetFadeVolume(kSilent);
        // Sent to the device directly, because SetFadeVolume changes only the field and the old
        // level would be heard until the next apply.
        buffer_.SetVolume(kSilent);
    }
    fadeStartLevel_ = fadeLevel_;
    fadeStart_ = Now();
    fadeDuration_ = Length(durationMs);
    // One fade replaces the other: both use the same start, length and level fields, so only one
    // of the two flags may be set.
    fadeIn_ = 1;
    fadeOut_ = 0;
    StartTask();
    return 1;
}

int CSoundProcess::FadeOut(int durationMs, int fromCurrent) {
    if (!HasSound())
        return 0;
    // The fade level multiplies the others, so keeping it where it is starts the fade at the
    // level the channel plays at now; the device hears that level at once.
    if (fromCurrent)
        buffer_.SetVolume(ComputeVolume());
    fadeStartLevel_ = fadeLevel_;
    fadeStart_ = Now();
    fadeDuration_ = Length(durationMs);
    fadeIn_ = 0;
    fadeOut_ = 1;
    stopAtEnd_ = 0;
    StartTask();
    return 1;
}

int CSoundProcess::FadeOutAndStop(int durationMs, int fromCurrent) {
    if (!FadeOut(durationMs, fromCurrent))
        return 0;
    // Set after FadeOut, which clears the flag so that a plain fade-out never inherits an earlier
    // stop.
    stopAtEnd_ = 1;
    return 1;
}

int CSoundProcess::SweepVolume(int durationMs, int target) {
    if (!HasSound())
        return 0;
    // The sweep has its own start, length and level fields and can therefore run together with a
    // fade.
    sweepStartLevel_ = volumeC_;
    sweepTarget_ = ClampLevel(target);
    sweepStart_ = Now();
    sweepDuration_ = Length(durationMs);
    sweepActive_ = 1;
    StartTask();
    return 1;
}

// Touches neither the device nor the task: the silence is heard at the next apply, and IsFading
// answers true from here on.
void CSoundProcess::MarkFadedOut() {
    fadeLevel_ = kSilent;
    fadeOut_ = 1;
}

// --- Queries ---

int CSoundProcess::IsPlaying() {
    return HasSound() && buffer_.IsPlaying() ? 1 : 0;
}

int CSoundProcess::IsPaused() {
    return HasSound() && buffer_.IsPause() ? 1 : 0;
}

int CSoundProcess::IsLooping() {
    if (!HasSound())
        return 0;
    return loopPointMode_ || buffer_.IsLoop() ? 1 : 0;
}

int CSoundProcess::ComputeBaseVolume() const {
    return AsPercent(volumeA_) * (volumeB_ + 10000) / 100 - 10000;
}

// Works on a scale of 0 to 10000 and shifts back at the end. With A at -2000, B at -5000, the fade
// at -5000 and C at -1000: 80% of 5000 is 4000, 50% of that is 2000, 90% of that is 1800, and the
// result is -8200. One silent level makes the whole -10000.
int CSoundProcess::ComputeVolume() const {
    int t = AsPercent(volumeA_) * (volumeB_ + 10000) / 100;
    t = t * AsPercent(fadeLevel_) / 100;
    return t * AsPercent(volumeC_) / 100 - 10000;
}

std::string_view CSoundProcess::FileName() const {
    return platform::FieldText(fileName_);
}

// --- Task ---

void CSoundProcess::StartTask() {
    const std::string_view name = FileName();
    std::string label = scene_texts::kLabelSoundProcess;
    // The name is cut between characters, so that a multi-byte character is not split.
    label += name.substr(0, platform::CutAtCharBoundary(name, kFileNameSize - 1));
    SetName(std::move(label));
    // A fade that ended earlier in this phase has asked the task to leave at the phase's end;
    // the new fade keeps it.
    SetKill(0);
    Start(kTaskPriority);
}

void CSoundProcess::EndTask() {
    // The application may not exist yet or any more, and End is called only for a task that is in
    // the list.
    if (g_pApp && g_pApp->GetTaskList().IsLinked(this))
        End();
}

void CSoundProcess::OnUpdate() {
    UpdateFades();
}

void CSoundProcess::UpdateFades() {
    if (HasSound()) {
        const uint32_t now = Now();
        // Unsigned subtraction stays right when the millisecond clock wraps past its 32-bit limit.
        const uint32_t elapsed = now - fadeStart_;
        const int p = Percent(elapsed, fadeDuration_);
        if (fadeIn_) {
            if (elapsed < fadeDuration_) {
                // From -10000, a quarter of the way in, this gives -10000 + 2500 = -7500.
                fadeLevel_ = fadeStartLevel_ - fadeStartLevel_ * p / 100;
            } else {
                fadeIn_ = 0;
                fadeLevel_ = 0;
            }
            ApplyVolume();
        }
        if (fadeOut_) {
            if (elapsed < fadeDuration_) {
                // From -2000, halfway through, this gives -2000 - 4000 = -6000.
                fadeLevel_ = fadeStartLevel_ + (kSilent - fadeStartLevel_) * p / 100;
                ApplyVolume();
            } else {
                fadeOut_ = 0;
                fadeLevel_ = kSilent;
                // Silence is applied before Stop, because Stop sets the fade level back to 0.
                ApplyVolume();
                // The device keeps the silent level; the next start applies the levels again.
                if (stopAtEnd_) {
                    stopAtEnd_ = 0;
                    Stop();
                }
            }
        }
        if (sweepActive_) {
            const uint32_t elapsedSweep = now - sweepStart_;
            if (elapsedSweep < sweepDuration_) {
                const int q = Percent(elapsedSweep, sweepDuration_);
                SetVolumeC(sweepStartLevel_ + (sweepTarget_ - sweepStartLevel_) * q / 100);
            } else {
                sweepActive_ = 0;
                // The target is set outright, so rounding in the steps leaves no remainder. From
                // -4000 to -1000, 30% of the way gives -3100.
                SetVolumeC(sweepTarget_);
            }
        }
    }
    // Nothing left to move: the task leaves the list until the next fade or sweep.
    if (!HasSound() || (!IsFading() && !IsSweeping()))
        EndTask();
}
