/*
 * Turns the sound tags of a script into calls on one scene channel and writes the same change into
 * that channel's record. Each handler takes the channel number from the tag's first argument.
 * SoundLoad and SoundPlay go through LoadChannel, which empties the channel before the new sound
 * arrives, so fades and levels for that sound have to be set after the load or the reset wipes
 * them. Every handler answers 0, whether it acted or ignored a bad channel number.
 */
#include "scene/sound_commands.h"

#include <algorithm>
#include <string_view>

#include "game/option_block.h"
#include "platform/text.h"
#include "scene/command_table.h"
#include "scene/scene_context.h"
#include "scene/scene_sound.h"
#include "velmora_scene/scene_texts.h"

namespace {

using command_args::IsOn;
using command_args::Number;

constexpr int kPanLeft = -10000;
constexpr int kPanRight = 10000;

// The channel the tag's first argument names, or -1.
int ChannelOf(const SceneContext& ctx, const TagArgs& args) {
    const int n = Number(ctx, args[0]);
    return CSceneSound::IsChannel(n) ? n : -1;
}

bool IsWord(std::string_view arg, std::string_view word) {
    return platform::EqualsNoCase(arg, word);
}

// Voices are not heard while skip mode runs.
bool IsSkippedVoice(const SceneContext& ctx, int n) {
    return CSceneSound::IsVoiceChannel(n) && ctx.options.skipMode != 0;
}

// The new sound of the channel, from its start, with the levels of the options. The record
// keeps the name and forgets what the reset took from the channel. False when the name does
// not fit the record: a cut name would load another file, or none, after a saved game.
bool LoadChannel(SceneContext& ctx, int n, std::string_view file) {
    CSceneSound& sound = ctx.sound;
    // Equality is refused too, because the field needs one byte for the closing zero. The test
    // runs before the reset, so a refused name leaves the old sound and its record untouched.
    if (file.size() >= SoundChannelRecord::kFileSize) {
        sound.ReportOnce(scene_texts::kSoundNameTooLong, file);
        return false;
    }
    CSoundProcess& channel = sound.Channel(n);
    channel.Reset();
    // Music streams; effects and voices are held whole.
    if (CSceneSound::ChannelType(n) == CSceneSound::kBgm)
        channel.LoadStream(file);
    else
        channel.Load(file, CSoundManager::kCreateStatic);
    // The record is written whether or not the load gave a sound. Its loop flag is not among the
    // cleared fields, so a SoundLoop given before the load still counts when SoundRun plays the
    // channel with record.loop.
    SoundChannelRecord& record = sound.Record(n);
    record.file.fill(0);
    platform::CopyBounded(record.file, file);
    record.volume = 0;
    record.pan = 0;
    record.mute = 0;
    record.loopPoint = 0;
    // The reset put the master and category levels back to 0, which is full volume, so the option
    // levels have to be applied again before the sound starts.
    sound.ApplyVolumes();
    // The backlog counts voices from 0: with voices starting on channel 4, channel 6 is stored as
    // voice 2.
    if (CSceneSound::IsVoiceChannel(n))
        sound.Backlog().SetBacklogVoice(n - CSceneSound::kFirstVoiceChannel, file);
    return true;
}

// Empties one channel or, for ALL, each one that has a record. The record is replaced whole, so
// its loop flag goes as well, unlike in LoadChannel.
int SoundInit(SceneContext& ctx, const TagArgs& args) {
    CSceneSound& sound = ctx.sound;
    auto clear = [&sound](int n) {
        sound.Channel(n).Release();
        sound.Record(n) = SoundChannelRecord{};
    };
    if (IsWord(args[0], "ALL")) {
        for (int n = 0; n < sound.RecordCount(); ++n)
            clear(n);
        return 0;
    }
    const int n = ChannelOf(ctx, args);
    if (n >= 0)
        clear(n);
    return 0;
}

// Leaves the sound loaded but not started; a later SoundRun with Play starts it. The playing and
// paused flags of the record stay as they were.
int SoundLoad(SceneContext& ctx, const TagArgs& args) {
    const int n = ChannelOf(ctx, args);
    if (n < 0 || !LoadChannel(ctx, n, args[1]))
        return 0;
    if (CSceneSound::IsVoiceChannel(n))
        ctx.sound.LowerBgmForVoice();
    return 0;
}

int SoundPlay(SceneContext& ctx, const TagArgs& args) {
    const int n = ChannelOf(ctx, args);
    if (n < 0 || !LoadChannel(ctx, n, args[1]))
        return 0;
    CSceneSound& sound = ctx.sound;
    CSoundProcess& channel = sound.Channel(n);
    SoundChannelRecord& record = sound.Record(n);
    // The fade level is set before the start because Replay applies the combined level first: with
    // the fade at -10000 the sound begins silent, while in the other order it would be heard at
    // its full level for a moment.
    if (IsOn(args[2]))
        channel.FadeIn(Number(ctx, args[3]), 1);
    else
        channel.SetFadeVolume(0);
    // A new sound is heard, whatever the channel's last one did.
    record.silenced = 0;
    // The record holds what the script asked for, so a voice that skip mode keeps from starting is
    // still entered as playing.
    record.playing = 1;
    record.paused = 0;
    // The reset cleared the loop flag and point: SoundPlay plays once.
    if (!IsSkippedVoice(ctx, n))
        channel.Replay();
    if (CSceneSound::IsVoiceChannel(n)) {
        if (channel.IsPlaying())
            sound.LowerBgmForVoice();
        sound.ApplyVolumes();
    }
    return 0;
}

// Works on the sound already loaded: the second argument is the action, the third switches a fade
// on and the fourth is its length. Without a fade the fade level goes back to 0 whatever the
// action is, even an unknown one.
int SoundRun(SceneContext& ctx, const TagArgs& args) {
    const int n = ChannelOf(ctx, args);
    if (n < 0)
        return 0;
    CSceneSound& sound = ctx.sound;
    CSoundProcess& channel = sound.Channel(n);
    SoundChannelRecord& record = sound.Record(n);
    const bool fade = IsOn(args[2]);
    const int length = Number(ctx, args[3]);
    if (!fade) {
        channel.SetFadeVolume(0);
        record.silenced = 0;
    }
    const std::string_view action = args[1];
    if (IsWord(action, "Play")) {
        if (fade) {
            channel.FadeIn(length, 1);
            record.silenced = 0;
        }
        if (channel.IsPaused()) {
            channel.TogglePause();
        } else if (fade || !IsSkippedVoice(ctx, n)) {
            channel.Play(record.loop);
            if (!fade) {
                if (CSceneSound::IsVoiceChannel(n) && channel.IsPlaying() &&
                    ctx.options.lowerBgmUnderVoices == 1)
                    sound.bgmLowered = 1;
                sound.ApplyVolumes();
            }
        }
        record.playing = 1;
        record.paused = 0;
    } else if (IsWord(action, "Pause")) {
        // The state is read before the toggle, which reverses it: a paused channel is entered as
        // playing, any other as paused.
        const bool paused = channel.IsPaused() != 0;
        record.playing = paused ? 1 : 0;
        record.paused = paused ? 0 : 1;
        channel.TogglePause();
    } else if (IsWord(action, "Stop")) {
        if (fade) {
            channel.FadeOutAndStop(length, 1);
            record.silenced = 1;
        } else {
            channel.Stop();
        }
        // With a fade the record says stopped at once, although the channel is still heard until
        // the fade reaches silence.
        record.playing = 0;
        record.paused = 0;
    }
    return 0;
}

int SoundLoop(SceneContext& ctx, const TagArgs& args) {
    const int n = ChannelOf(ctx, args);
    if (n < 0)
        return 0;
    // Any word but OFF, and also a missing one, switches looping on. Only flags are set, so a
    // sound that is already playing keeps its present loop state until the next start.
    const int on = IsWord(args[1], "OFF") ? 0 : 1;
    ctx.sound.Channel(n).SetLoopFlag(on);
    ctx.sound.Record(n).loop = on;
    return 0;
}

int SoundDir(SceneContext& ctx, const TagArgs& args) {
    const int n = ChannelOf(ctx, args);
    if (n < 0)
        return 0;
    const int pan = IsWord(args[1], "Left") ? kPanLeft : IsWord(args[1], "Right") ? kPanRight : 0;
    ctx.sound.Channel(n).SetPan(pan);
    ctx.sound.Record(n).pan = pan;
    return 0;
}

int SoundMute(SceneContext& ctx, const TagArgs& args) {
    const int n = ChannelOf(ctx, args);
    if (n < 0)
        return 0;
    const int on = IsOn(args[1]) ? 1 : 0;
    ctx.sound.Channel(n).SetMuteB(on);
    ctx.sound.Record(n).mute = on;
    return 0;
}

int SoundVolume(SceneContext& ctx, const TagArgs& args) {
    const int n = ChannelOf(ctx, args);
    if (n < 0)
        return 0;
    // The record keeps what the channel plays at, so a saved game comes back at that level.
    const int volume = std::clamp(Number(ctx, args[1]), CSoundProcess::kSilent, 0);
    // With a third argument the channel glides to the level over that many milliseconds, while the
    // record takes the target at once.
    CSoundProcess& channel = ctx.sound.Channel(n);
    if (!args[2].empty())
        channel.SweepVolume(Number(ctx, args[2]), volume);
    else
        channel.SetVolumeC(volume);
    ctx.sound.Record(n).volume = volume;
    return 0;
}

int SoundLoopPos(SceneContext& ctx, const TagArgs& args) {
    const int n = ChannelOf(ctx, args);
    if (n < 0)
        return 0;
    // Position 0 switches the loop point off, so a sound cannot be told to loop back to its very
    // start this way; that is what SoundLoop does.
    const int position = Number(ctx, args[1]);
    ctx.sound.Channel(n).SetLoopPoint(position != 0 ? 1 : 0,
                                      position != 0 ? static_cast<uint32_t>(position) : 0);
    ctx.sound.Record(n).loopPoint = position;
    return 0;
}

int SoundFade(SceneContext& ctx, const TagArgs& args) {
    const int n = ChannelOf(ctx, args);
    if (n < 0)
        return 0;
    CSoundProcess& channel = ctx.sound.Channel(n);
    const int length = Number(ctx, args[2]);
    if (IsWord(args[1], "In")) {
        channel.FadeIn(length, 0);
        ctx.sound.Record(n).silenced = 0;
    } else {
        // The sound stays loaded and running, at silence.
        channel.FadeOut(length, 0);
        ctx.sound.Record(n).silenced = 1;
    }
    return 0;
}

}  // namespace

void RegisterSoundCommands(CommandSet& commands) {
    commands.Set(Command::SoundInit, SoundInit);
    commands.Set(Command::SoundLoad, SoundLoad);
    commands.Set(Command::SoundPlay, SoundPlay);
    commands.Set(Command::SoundRun, SoundRun);
    commands.Set(Command::SoundLoop, SoundLoop);
    commands.Set(Command::SoundDir, SoundDir);
    commands.Set(Command::SoundMute, SoundMute);
    commands.Set(Command::SoundVolume, SoundVolume);
    commands.Set(Command::SoundLoopPos, SoundLoopPos);
    commands.Set(Command::SoundFade, SoundFade);
}
