#pragma once
// The process's one audio device and the factory of sound buffers, with the registry of the
// streamed ones. The device state is shared by every CSoundManager object: the engine
// application's opens it (Init) and alone releases it; the game makes a second manager only to
// create buffers.

#include <cstdint>
#include <vector>

#include "engine/critical_section.h"
#include "engine/wnd_receiver.h"
#include "platform/audio_device.h"

class CQLMWindow;
class CSoundBuffer;

// The registry of streamed buffers, in registration order, and its lock (taken on the main
// thread only, alone or inside a buffer's lock; never around one).
std::vector<CSoundBuffer*>& g_StreamRegistry();
CCriticalSection& g_StreamRegistryLock();

class CSoundManager : public CWndReceiver {
public:
    // CreateBuffer flags.
    static constexpr uint32_t kCreateStatic = 1;
    static constexpr uint32_t kCreateStream = 2;

    CSoundManager();
    // The manager whose Init opened the device releases every registered stream (its timer
    // killed), then the device, last; any other manager leaves both alone.
    ~CSoundManager() override;
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Window messages: on activation every registered stream is restored. Always 0, so that
    // later receivers see the message too.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // Opens the active backend's audio device at 2 channels, 44100 Hz, 16 bits. 1 when already
    // initialised, 2 when the device does not open.
    int Init(CQLMWindow& window);

    static platform::AudioDevice* GetDirectSound();
    static bool IsInitialized();
    // Flags 1: a static buffer (its code); else flags 2: a streamed one, registered (1 on any
    // failure); neither: 0 and nothing made. 1 before Init.
    static int CreateBuffer(CSoundBuffer* buffer, const uint8_t* data, uint32_t size,
                            uint32_t flags);
    static void RegisterBuffer(CSoundBuffer* buffer);
    // 1 when it was registered.
    static int UnregisterBuffer(CSoundBuffer* buffer);
    static void RestoreAll();
};
