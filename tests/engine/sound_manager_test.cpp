/*
 * Checks which CSoundManager may open and close the audio device, what CreateBuffer makes from its
 * flags, and how streams live and die with that device. Sound images are built in memory, turned
 * into buffers and played against the headless backend, whose clock moves only when a test
 * advances it, so stream refills run without real waiting. The initialised state and the stream
 * registry are shared by all managers: a buffer can be created through one manager while another
 * holds the device. Init therefore has to come before CreateBuffer, whichever object it is called
 * on.
 */
#include "engine/sound_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/qlm_window.h"
#include "engine/receiver_list.h"
#include "engine/sound_buffer.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "tests/engine/sound_fixtures.h"

namespace {

using sound_fixtures::Bytes;

// Goes through the static CreateBuffer, so no manager object is needed, only that one has been
// initialised. The answer is 0 on success and 1 before Init.
int Create(CSoundBuffer& buffer, const Bytes& data, uint32_t flags) {
    return CSoundManager::CreateBuffer(&buffer, data.data(), uint32_t(data.size()), flags);
}

TEST(SoundManager, NothingIsCreatedBeforeInit) {
    platform::headless::InstallHeadless();
    CSoundBuffer buffer;
    const Bytes wav = sound_fixtures::ToneWav(22050, 1, 16, 100);
    EXPECT_FALSE(CSoundManager::IsInitialized());
    EXPECT_EQ(Create(buffer, wav, CSoundManager::kCreateStatic), 1);
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
    EXPECT_EQ(CSoundManager::GetDirectSound(), nullptr);
}

TEST(SoundManager, FlagsChooseTheKindAndStreamsAreRegisteredUntilReleased) {
    platform::headless::InstallHeadless();
    CQLMWindow window;
    CSoundManager manager;
    ASSERT_EQ(manager.Init(window), 0);
    // A repeated Init answers 1 and leaves the open device as it is, even on the object that
    // opened it.
    EXPECT_EQ(manager.Init(window), 1);
    EXPECT_EQ(manager.GetReceiverName(), "CSoundManager");
    const Bytes ogg = sound_fixtures::ToneOgg(22050, 1, 2000);
    CSoundBuffer none, still, stream;
    // With no flags the call still succeeds but the buffer stays empty, so a result of 0 alone
    // does not prove there is sound to play.
    EXPECT_EQ(Create(none, ogg, 0), 0);
    EXPECT_EQ(none.GetBuffer(), nullptr);
    ASSERT_EQ(Create(still, ogg, CSoundManager::kCreateStatic), 0);
    ASSERT_EQ(Create(stream, ogg, CSoundManager::kCreateStream), 0);
    EXPECT_EQ(g_StreamRegistry(), (std::vector<CSoundBuffer*>{&stream}));
    stream.Release();
    EXPECT_TRUE(g_StreamRegistry().empty());
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    EXPECT_EQ(stream.GetKind(), CSoundBuffer::kStream);  // the kind stays
}

TEST(SoundManager, OnlyTheManagerThatOpenedTheDeviceReleasesItAndItGoesLast) {
    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    const Bytes ogg = sound_fixtures::ToneOgg(44100, 2, 3000);
    CSoundBuffer stream;
    CQLMWindow window;
    {
        // The stream is declared outside this block and outlives the owner, so closing the device
        // has to empty a buffer that is still in use elsewhere.
        auto owner = std::make_unique<CSoundManager>();
        ASSERT_EQ(owner->Init(window), 0);
        {
            CSoundManager second;  // the game's own, for creating buffers only
            EXPECT_EQ(second.Init(window), 1);
            ASSERT_EQ(second.CreateBuffer(&stream, ogg.data(), uint32_t(ogg.size()), 2), 0);
            ASSERT_EQ(stream.Play(true), 0);
        }
        EXPECT_TRUE(backend.audio().IsOpen());
        backend.clock().Advance(600);
        EXPECT_TRUE(stream.IsPlaying());
        // Exactly one timer stays pending after 600 ms: each refill is followed by one next
        // refill, and they neither stop nor pile up.
        EXPECT_EQ(backend.timers().PendingCount(&stream), 1u);
        // Activation restores the streams and passes the message on.
        EXPECT_EQ(owner->WndProc(nullptr, platform::WM_ACTIVATEAPP, 1, 0), 0);
        owner.reset();
    }
    EXPECT_FALSE(backend.audio().IsOpen());
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    EXPECT_EQ(backend.timers().PendingCount(), 0u);
    EXPECT_FALSE(CSoundManager::IsInitialized());
    backend.clock().Advance(1000);  // no refill reaches the released stream
}

// Notes the focus messages that reach it.
class FocusRecorder : public CWndReceiver {
public:
    int WndProc(WindowHandle, uint32_t msg, uintptr_t wParam, intptr_t) override {
        if (msg == platform::WM_ACTIVATEAPP)
            seen.push_back(static_cast<int>(wParam));
        return 0;
    }
    std::vector<int> seen;
};

TEST(SoundManager, FocusMessagesRestoreTheStreamsAndGoOnToTheReceiversBehind) {
    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    CQLMWindow window;
    CSoundManager manager;
    ASSERT_EQ(manager.Init(window), 0);
    FocusRecorder behind;
    CReceiverList& receivers = window.GetReceiverList();
    // The recorder must stand behind the manager: in front of it, it would see the messages
    // whatever the manager's WndProc answered.
    ASSERT_EQ(receivers.Add(&manager, 1), 1);
    ASSERT_EQ(receivers.Add(&behind, 0), 1);
    const Bytes ogg = sound_fixtures::ToneOgg(44100, 2, 3000);
    CSoundBuffer stream;
    ASSERT_EQ(Create(stream, ogg, CSoundManager::kCreateStream), 0);
    ASSERT_EQ(stream.Play(true), 0);

    // Focus is lost (wParam 0) and then gained (1), which the recorder must see in that order.
    receivers.Dispatch(nullptr, platform::WM_ACTIVATEAPP, 0, 0);
    receivers.Dispatch(nullptr, platform::WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(behind.seen, (std::vector<int>{0, 1}));
    // The restored stream plays on and is still refilled.
    backend.clock().Advance(600);
    EXPECT_TRUE(stream.IsPlaying());
    EXPECT_EQ(backend.timers().PendingCount(&stream), 1u);
    stream.Release();
}

}  // namespace
