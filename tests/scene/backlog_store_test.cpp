/*
 * Checks the ring of past messages: how it wraps, how a pushed message is laid out anew, and how
 * voice names pass from the entry being written to the stored one. Push takes the message together
 * with the text object that does the layout, and changes that object's settings too.
 */
#include "scene/backlog_store.h"

#include <gtest/gtest.h>

#include <string>

#include "presentation/message_text.h"

namespace {

// The ring has 100 slots and keeps one free: after 150 pushes the write index is 150 % 100 = 50,
// and the last push, number 149, lies in slot 49.
TEST(BacklogStoreTest, RingKeepsNinetyNineEntriesAndWraps) {
    BacklogStore backlog;
    CMessageText text;
    MessageBuffer line;
    line.Clear();
    for (int i = 0; i < 150; ++i) {
        line.speaker[0] = static_cast<char>('A' + i % 26);
        backlog.Push(line, text);
    }
    EXPECT_EQ(backlog.Count(), 99);
    EXPECT_EQ(backlog.WriteIndex(), 50);
    EXPECT_EQ(backlog.Entry(49).speaker[0], 'A' + 149 % 26);
}

TEST(BacklogStoreTest, PushedCopyIsLaidOutForTheBacklog) {
    BacklogStore backlog;
    CMessageText text;
    text.SetAlign(1);
    text.SetVertical(1);
    MessageBuffer line;
    line.Clear();
    line.vertical = 1;
    line.font.vertical = 1;
    line.font.alignment = 2;
    line.windowX = 100;
    line.windowY = 500;
    // Two double-byte characters make two glyphs, so in the backlog the second starts at x 18, one
    // glyph width along.
    text.Append(line, "\x82\xa0\x82\xa0", 400);
    backlog.Push(line, text);

    const MessageBuffer& entry = backlog.Entry(0);
    EXPECT_EQ(entry.glyphs[0].size, 18);
    EXPECT_EQ(entry.glyphs[1].x, 18);
    EXPECT_EQ(entry.vertical, 0);
    EXPECT_EQ(entry.font.vertical, 0);
    EXPECT_EQ(entry.font.alignment, 0);
    EXPECT_EQ(entry.windowX, 0);
    EXPECT_EQ(entry.windowY, 0);
    EXPECT_EQ(text.GetVertical(), 0);
    EXPECT_EQ(text.GetAlign(), 0);
    EXPECT_EQ(line.glyphs[0].size, 24) << "the window's own buffer is untouched";
}

TEST(BacklogStoreTest, VoicesBelongToTheEntryBeingWritten) {
    BacklogStore backlog;
    CMessageText text;
    EXPECT_EQ(backlog.SetVoice(5, "x"), 0);
    // A name of 40 characters is accepted but cut to its first 31.
    ASSERT_EQ(backlog.SetVoice(1, std::string(40, 'v')), 1);
    char out[64];
    ASSERT_EQ(backlog.GetVoice(1, out, sizeof out), 1);
    EXPECT_EQ(std::string(out), std::string(31, 'v'));
    EXPECT_EQ(backlog.GetVoice(0, out, sizeof out), 0) << "an empty name";

    MessageBuffer line;
    line.Clear();
    backlog.Push(line, text);
    EXPECT_EQ(backlog.Voice(0, 1), std::string(31, 'v'));
    EXPECT_EQ(backlog.GetVoice(1, out, sizeof out), 0) << "the next entry starts without voices";
    backlog.SetVoice(2, "next");
    backlog.ClearVoices();
    EXPECT_EQ(backlog.GetVoice(2, out, sizeof out), 0);
}

}  // namespace
