#pragma once
// The scene's side of its sound channels: nine scenario channels (background music, sound
// effects, voices) with their records, and the background music lowered under a voice. The
// channels themselves come with the sound commands.

class CSceneSound {
public:
    static constexpr int kChannelCount = 9;

    // A new play: the channel records created, nothing lowered.
    void Create() {
        records_ = kChannelCount;
        bgmLowered = 0;
    }
    // Every channel stopped and released.
    void Release() { records_ = 0; }
    int RecordCount() const { return records_; }

    // A voice channel still plays (auto mode waits for it).
    bool IsVoicePlaying() const { return false; }
    // The option block's volumes and mutes to every channel.
    void ApplyVolumes() {}

    int bgmLowered = 0;  // the background music was lowered for a voice

private:
    int records_ = 0;
};
