#pragma once
// The backlog: the last messages the player read, as a ring of 100 entries, each with up to five
// voice file names to replay. A pushed message is laid out again as the backlog screen shows it
// (horizontal, left-aligned, every glyph at 18 pixels).

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "presentation/message_buffer.h"
#include "scene/backlog_voices.h"

class CMessageText;

class BacklogStore : public BacklogVoices {
public:
    static constexpr int kEntries = 100;
    static constexpr int kVoices = 5;
    static constexpr int kBacklogCharSize = 18;

    BacklogStore();

    // Empty: no entries, no voices, writing at entry 0.
    void Clear();
    // A copy of `buffer` into the entry at the write index, laid out for the backlog by `text`
    // (which is left horizontal and left-aligned); the count grows up to 99 and the write index
    // wraps from 99 to 0.
    void Push(const MessageBuffer& buffer, CMessageText& text);

    // Voice `n` (0..4) of the entry the current line will become; names are cut to 31 bytes.
    // 0 for a number outside 0..4.
    int SetVoice(int n, std::string_view name);
    // Copies voice `n` of that entry into `out` (zero-filled, `size` bytes): 1, or 0 when it
    // is empty or `n` is outside 0..4.
    int GetVoice(int n, char* out, size_t size) const;
    // The five voice names of the entry at the write index are emptied.
    void ClearVoices();
    // Voice `n` of entry `entry`, empty when either is out of range.
    std::string_view Voice(int entry, int n) const;

    // BacklogVoices: the voices of the entry being written.
    void SetBacklogVoice(int k, std::string_view file) override { SetVoice(k, file); }
    std::string_view CurrentVoice(int k) const override { return Voice(writeIndex_, k); }

    int Count() const { return count_; }
    int WriteIndex() const { return writeIndex_; }
    // Entry `index` (0..99, taken modulo 100).
    const MessageBuffer& Entry(int index) const;

private:
    using VoiceName = std::array<char, 32>;

    std::vector<MessageBuffer> entries_;
    std::vector<std::array<VoiceName, kVoices>> voices_;
    int count_ = 0;
    int writeIndex_ = 0;
};
