#pragma once
// The voices of the backlog as the sound side sees them: a voice loaded on a scenario voice
// channel is recorded as voice k of the current backlog entry, and the backlog screen plays the
// voices of the entry it shows again. The backlog itself belongs to the message windows; until
// it is connected, the stand-in below keeps what it would have received.

#include <array>
#include <string>
#include <string_view>

class BacklogVoices {
public:
    static constexpr int kVoiceCount = 5;  // voice k plays on scenario channel 4 + k

    virtual ~BacklogVoices() = default;
    // Records `file` as voice `k` of the current entry.
    virtual void SetBacklogVoice(int k, std::string_view file) = 0;
    // Voice `k` of the entry being shown; empty when it has none.
    virtual std::string_view CurrentVoice(int k) const = 0;
};

// Keeps the last voice name of each voice number, as one backlog entry would.
class BacklogVoiceStandIn : public BacklogVoices {
public:
    void SetBacklogVoice(int k, std::string_view file) override {
        if (k >= 0 && k < kVoiceCount)
            voices_[k] = file;
    }
    std::string_view CurrentVoice(int k) const override {
        return k >= 0 && k < kVoiceCount ? std::string_view(voices_[k]) : std::string_view{};
    }

private:
    std::array<std::string, kVoiceCount> voices_;
};
