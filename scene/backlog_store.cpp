/*
 * Keeps messages and voice names in two parallel rings that share one write index. SetVoice,
 * GetVoice and ClearVoices act on the slot at that index, so a line's voices must be recorded
 * before Push stores its text there and moves on.
 */
#include "scene/backlog_store.h"

#include <cstring>

#include "platform/text.h"
#include "presentation/message_text.h"

BacklogStore::BacklogStore() : entries_(kEntries), voices_(kEntries) {}

void BacklogStore::Clear() {
    for (MessageBuffer& entry : entries_)
        entry = MessageBuffer{};
    for (auto& names : voices_)
        names = {};
    count_ = 0;
    writeIndex_ = 0;
}

void BacklogStore::Push(const MessageBuffer& buffer, CMessageText& text) {
    MessageBuffer& entry = entries_[writeIndex_];
    entry = buffer;
    entry.vertical = 0;
    entry.font.vertical = 0;
    entry.font.alignment = 0;
    text.SetVertical(0);
    text.SetAlign(0);
    text.LayoutFixedSize(entry, kBacklogCharSize);
    entry.windowX = 0;
    entry.windowY = 0;
    // Stops at 99 because the slot at the write index belongs to the line in progress, whose
    // voices may already have replaced the old ones.
    if (count_ < kEntries - 1)
        ++count_;
    writeIndex_ = (writeIndex_ + 1) % kEntries;
}

int BacklogStore::SetVoice(int n, std::string_view name) {
    if (n < 0 || n >= kVoices)
        return 0;
    platform::CopyBounded(voices_[writeIndex_][n], name);
    return 1;
}

int BacklogStore::GetVoice(int n, char* out, size_t size) const {
    if (n < 0 || n >= kVoices || size == 0)
        return 0;
    const std::string_view name = platform::FieldText(voices_[writeIndex_][n]);
    if (name.empty())
        return 0;
    platform::CopyBounded(out, size, name);
    return 1;
}

void BacklogStore::ClearVoices() {
    voices_[writeIndex_] = {};
}

std::string_view BacklogStore::Voice(int entry, int n) const {
    if (entry < 0 || entry >= kEntries || n < 0 || n >= kVoices)
        return {};
    return platform::FieldText(voices_[entry][n]);
}

const MessageBuffer& BacklogStore::Entry(int index) const {
    // The second modulo handles negatives: -1 becomes 99, so WriteIndex() - 1 names the newest
    // entry even after a wrap to 0.
    return entries_[((index % kEntries) + kEntries) % kEntries];
}
