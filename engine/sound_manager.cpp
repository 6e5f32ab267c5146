#include "engine/sound_manager.h"

#include <algorithm>

#include "engine/sound_buffer.h"
#include "platform/backend.h"
#include "platform/messages.h"

namespace {

struct DeviceState {
    platform::AudioDevice* device = nullptr;
    const CSoundManager* owner = nullptr;
};

DeviceState& Device() {
    static DeviceState state;
    return state;
}

// The registered streams at this moment. Their buffers are then worked on outside the
// registry's lock: a buffer's lock is always taken first (a create or release unregisters
// under it), so holding the registry's lock around a buffer's would reverse that order. Only
// the main thread registers and frees buffers, so none of these goes away meanwhile.
std::vector<CSoundBuffer*> RegisteredStreams() {
    CLockGuard guard(g_StreamRegistryLock());
    return g_StreamRegistry();
}

}  // namespace

CSoundManager::CSoundManager() {
    SetReceiverName("CSoundManager");
}

CSoundManager::~CSoundManager() {
    DeviceState& state = Device();
    if (state.owner != this)
        return;
    // Each release takes its buffer out of the registry.
    for (CSoundBuffer* buffer : RegisteredStreams())
        buffer->Release();
    state.device->Close();
    state = DeviceState{};
}

int CSoundManager::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == platform::WM_ACTIVATEAPP && wParam != 0)
        RestoreAll();
    return 0;
}

int CSoundManager::Init(CQLMWindow& window) {
    DeviceState& state = Device();
    if (state.owner != nullptr)
        return 1;
    platform::AudioDevice& device = platform::Active().GetAudio();
    if (device.Open() != 0)
        return 2;
    state.device = &device;
    state.owner = this;
    return 0;
}

platform::AudioDevice* CSoundManager::GetDirectSound() {
    return Device().device;
}

bool CSoundManager::IsInitialized() {
    return Device().owner != nullptr;
}

int CSoundManager::CreateBuffer(CSoundBuffer* buffer, const uint8_t* data, uint32_t size,
                                uint32_t flags) {
    if (!IsInitialized())
        return 1;
    if (flags & kCreateStatic)
        return buffer->CreateStaticSoundBuffer(Device().device, data, size);
    if (flags & kCreateStream) {
        if (buffer->CreateStreamSoundBuffer(Device().device, data, size) != 0)
            return 1;
        RegisterBuffer(buffer);
    }
    return 0;
}

void CSoundManager::RegisterBuffer(CSoundBuffer* buffer) {
    if (!IsInitialized())
        return;
    CLockGuard guard(g_StreamRegistryLock());
    g_StreamRegistry().push_back(buffer);
}

int CSoundManager::UnregisterBuffer(CSoundBuffer* buffer) {
    if (!IsInitialized())
        return 0;
    CLockGuard guard(g_StreamRegistryLock());
    auto& registry = g_StreamRegistry();
    const auto it = std::find(registry.begin(), registry.end(), buffer);
    if (it == registry.end())
        return 0;
    registry.erase(it);
    return 1;
}

void CSoundManager::RestoreAll() {
    if (!IsInitialized())
        return;
    for (CSoundBuffer* buffer : RegisteredStreams())
        buffer->Restore();
}
