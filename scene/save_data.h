#pragma once
// A saved game as its file holds it. The file has no header: a thumbnail, the time, an excerpt
// of the current text, then the scene state block by block, little-endian, every text
// zero-filled to its field. Reading checks the whole file (its length, every count and index
// against its limit, every text terminated) into a record before anything of the running play
// is touched, so a damaged save is refused whole.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/direct_draw_surface.h"
#include "game/script_parser.h"
#include "game/variable_list.h"
#include "presentation/message_buffer.h"
#include "scene/image_slot.h"
#include "scene/object_surface.h"
#include "scene/scene_choices.h"
#include "scene/scene_images.h"
#include "scene/scene_sound.h"
#include "scene/scene_windows.h"

namespace save_data {

inline constexpr int kThumbnailWidth = 160;
inline constexpr int kThumbnailHeight = 120;
inline constexpr size_t kThumbnailSize =
    kThumbnailWidth * kThumbnailHeight * 3;  // blue, green, red
inline constexpr size_t kTimeFields = 9;
inline constexpr size_t kExcerptSize = 400;
inline constexpr size_t kScriptNameSize = 32;
inline constexpr size_t kTitleSize = CSceneWindows::kTitleSize;

inline constexpr size_t kCompositionSize = 284;
inline constexpr size_t kEyeSize = 272;
inline constexpr size_t kSlotSize = 1108;
inline constexpr size_t kZoomSize = 328;
inline constexpr size_t kChoiceRecordSize = 172;
inline constexpr size_t kChoiceBlockSize = 868;
inline constexpr size_t kMaskEntrySize = 140;
inline constexpr size_t kMaskBlockSize = 1436;
inline constexpr size_t kCallStackSize = 3604;
inline constexpr size_t kNumVariableSize = 48;
inline constexpr size_t kStrVariableSize = 292;
inline constexpr size_t kMovieSize = 72;
inline constexpr size_t kWeatherSize = 60;

// Where the fixed part of the file lies.
inline constexpr size_t kTime = kThumbnailSize;
inline constexpr size_t kExcerpt = kTime + kTimeFields * 4;
inline constexpr size_t kScriptName = kExcerpt + kExcerptSize;
inline constexpr size_t kTitle = kScriptName + kScriptNameSize;
inline constexpr size_t kLastTarot = kTitle + kTitleSize;
inline constexpr size_t kPosition = kLastTarot + 4;
inline constexpr size_t kSpare = kPosition + 4;
inline constexpr size_t kCallStack = kSpare + 8;
inline constexpr size_t kChoiceBlock = kCallStack + kCallStackSize;
inline constexpr size_t kMaskBlock = kChoiceBlock + kChoiceBlockSize;
inline constexpr size_t kCurrentWindow = kMaskBlock + kMaskBlockSize;
inline constexpr size_t kWindows = kCurrentWindow + 4;
inline constexpr size_t kChoiceList =
    kWindows + CSceneWindows::kWindowCount * MessageBuffer::kRecordSize;
inline constexpr size_t kSlotCount = kChoiceList + MessageBuffer::kRecordSize;
inline constexpr size_t kSlots = kSlotCount + 4;

static_assert(kTime == 57600 && kExcerpt == 57636 && kScriptName == 58036 && kTitle == 58068);
static_assert(kLastTarot == 58132 && kPosition == 58136 && kCallStack == 58148);
static_assert(kChoiceBlock == 61752 && kMaskBlock == 62620 && kCurrentWindow == 64056);
static_assert(kWindows == 64060 && kChoiceList == 127840 && kSlotCount == 149100);
static_assert(kCallStackSize == 4 + CallStack::kDepth * (4 + kScriptNameSize));
static_assert(kChoiceBlockSize == 8 + CSceneChoices::kRowCount * kChoiceRecordSize);
static_assert(kMaskBlockSize == 32 + CSceneChoices::kMaskEntries * kMaskEntrySize + 4);
static_assert(kSlotSize == 260 + 260 + 4 + kCompositionSize + 7 * 4 + kEyeSize);
static_assert(kZoomSize == kCompositionSize + 3 * 4 + 8 * 4);
static_assert(kNumVariableSize == 4 + CVariableList::kNameSize + 3 * 4);
static_assert(kStrVariableSize == 4 + CVariableList::kNameSize + 256);

// Where the blocks behind the slots lie in a file of `slots` slots and `zooms` zoom windows.
struct VariableLayout {
    size_t zoomCount;
    size_t channelCount;
    size_t weather;
    size_t variableCounts;
};
constexpr VariableLayout LayoutFor(size_t slots, size_t zooms) {
    const size_t zoomCount = kSlots + slots * kSlotSize;
    const size_t channelCount = zoomCount + 4 + zooms * kZoomSize;
    const size_t weather =
        channelCount + 4 + CSceneSound::kChannelCount * SoundChannelRecord::kSize;
    return {zoomCount, channelCount, weather, weather + kWeatherSize};
}
// Bytes behind the variable records: bar shown, SaveRun pending, the movie record.
inline constexpr size_t kTailSize = 4 + 4 + kMovieSize;

struct SavedSlot {
    std::array<char, 260> name{};  // a picture, or a frame animation ("*.csv")
    std::array<char, 260> secondName{};
    int32_t zoom = 100;
    CompositionBlock composition;
    int32_t composed = 0, visible = 0, used = 0, kind = 0;
    int32_t x = 0, y = 0, z = 0;
    EyeRecord eye;
};

struct SavedZoom {
    CompositionBlock composition;
    int32_t flag = 0, visible = 0, used = 0;
    Rect dst, src;
};

struct SaveRecord {
    std::vector<uint8_t> thumbnail = std::vector<uint8_t>(kThumbnailSize);
    std::array<int32_t, kTimeFields> time{};  // as the C library's broken-down local time
    std::array<char, kExcerptSize> excerpt{};
    std::array<char, kScriptNameSize> script{};
    std::array<char, kTitleSize> title{};
    int32_t lastTarot = 0;
    int32_t position = 0;
    std::array<int32_t, 2> spare{};
    CallStack calls;
    int32_t listActive = 0;
    int32_t cursor = -1;
    std::array<ChoiceRecord, CSceneChoices::kRowCount> choices{};
    std::array<char, 32> hitMap{};
    std::array<MaskChoiceEntry, CSceneChoices::kMaskEntries> mask{};
    int32_t maskActive = 0;
    int32_t currentWindow = 0;
    std::array<MessageBuffer, CSceneWindows::kWindowCount> windows{};
    MessageBuffer choiceList{};
    std::vector<SavedSlot> slots;
    std::vector<SavedZoom> zooms;
    std::array<SoundChannelRecord, CSceneSound::kChannelCount> channels{};
    WeatherRecord weather;
    std::vector<NumVariable> nums;
    std::vector<StrVariable> strs;
    int32_t barShown = 0;
    int32_t saveRunPending = 0;
    MovieRecord movie;
};

// A save is named by this program or the save screen, never with a folder in it: anything else
// could reach outside "save\".
bool IsPlainSaveName(std::string_view name);

std::vector<uint8_t> Write(const SaveRecord& record);

// Reads and checks a whole file into `record`. False, with `fault` naming what was wrong, for a
// file that is short, longer than its counts say, or holds a count or index out of its range;
// `record` is then of no use. Texts come back terminated and buffers brought into range.
bool Read(std::span<const uint8_t> bytes, SaveRecord& record, std::string& fault);

// The excerpt the save screen shows: "【speaker】" and CR LF when the window has a speaker, then
// its text with each line break as CR LF, at most 399 bytes and zero-filled.
std::array<char, kExcerptSize> MakeExcerpt(const MessageBuffer& window);

// The first `lines` lines of an excerpt (up to the line break that ends the last of them), as
// the save screen shows it; the text stops at the field's first zero byte.
std::string_view ExcerptLines(const std::array<char, kExcerptSize>& excerpt, int lines);

// The save time as the save screen shows it: "year/month/day hour:minute:second".
std::string FormatSaveTime(const std::array<int32_t, kTimeFields>& time);

// The thumbnail of `scene`: its picture stretched to 160 x 120, 24-bit, blue, green, red, rows
// top to bottom. Black for a surface without pixels.
std::vector<uint8_t> MakeThumbnail(CDirectDrawSurface& scene);

}  // namespace save_data
