/*
 * Turns a save record into bytes of a fixed field order and back, and makes the excerpt, time text
 * and thumbnail that go with a save. Each part has a writer and a reader that must name the same
 * fields in the same order, since the bytes carry no tags. Write does not check the record; Read
 * compares counts with the scene's limits and the bytes left before it takes memory, then tests
 * the finished record with CheckRecord. Read fills the record as it goes, so after a failure its
 * content is partial and must not be used.
 */
#include "scene/save_data.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "engine/byte_io.h"
#include "engine/pixel_format.h"
#include "platform/files.h"
#include "platform/text.h"
#include "scene/scene_slots.h"
#include "scene/scene_zooms.h"
#include "velmora_scene/scene_texts.h"

namespace save_data {
namespace {

// All N bytes are written, including those after the terminator, so each field keeps a constant
// size and later fields keep their offsets.
template <size_t N>
void WriteField(ByteWriter& out, const std::array<char, N>& field) {
    out.WriteBytes(field.data(), N);
}

// A text field from a file: read whole, its last byte made a terminator so that no reader runs
// past it.
template <size_t N>
bool ReadField(ByteReader& in, std::array<char, N>& field) {
    if (!in.ReadBytes(field.data(), N))
        return false;
    field[N - 1] = '\0';
    return true;
}

// Stops at the first value that cannot be read; the values before it are already stored.
bool ReadInts(ByteReader& in, std::span<int32_t> values) {
    for (int32_t& v : values) {
        if (!in.ReadI32(v))
            return false;
    }
    return true;
}

void WriteComposition(ByteWriter& out, const CompositionBlock& c) {
    out.WriteU8(c.strength);
    out.WriteU8(c.red);
    out.WriteU8(c.green);
    out.WriteU8(c.blue);
    out.WriteI32(c.reverse);
    out.WriteI32(c.mono);
    out.WriteI32(c.negaposi);
    WriteField(out, c.overlay);
    out.WriteI32(c.overlayX);
    out.WriteI32(c.overlayY);
}

bool ReadComposition(ByteReader& in, CompositionBlock& c) {
    int32_t ints[3];
    // The && terms run left to right and stop at the first failure, so their order is the order in
    // the file. It has to follow WriteComposition, as with the other readers built this way.
    const bool ok = in.ReadU8(c.strength) && in.ReadU8(c.red) && in.ReadU8(c.green) &&
                    in.ReadU8(c.blue) && ReadInts(in, ints) && ReadField(in, c.overlay) &&
                    in.ReadI32(c.overlayX) && in.ReadI32(c.overlayY);
    c.reverse = ints[0];
    c.mono = ints[1];
    c.negaposi = ints[2];
    return ok;
}

void WriteRect(ByteWriter& out, const Rect& r) {
    out.WriteI32(r.x);
    out.WriteI32(r.y);
    out.WriteI32(r.w);
    out.WriteI32(r.h);
}

bool ReadRect(ByteReader& in, Rect& r) {
    return in.ReadI32(r.x) && in.ReadI32(r.y) && in.ReadI32(r.w) && in.ReadI32(r.h);
}

// The bytes written here must add up to kSlotSize, which Read uses to judge whether the slots fit
// in the file. A new field needs changes here, in ReadSlot and in that constant.
void WriteSlot(ByteWriter& out, const SavedSlot& s) {
    WriteField(out, s.name);
    WriteField(out, s.secondName);
    out.WriteI32(s.zoom);
    WriteComposition(out, s.composition);
    for (int32_t v : {s.composed, s.visible, s.used, s.kind, s.x, s.y, s.z})
        out.WriteI32(v);
    out.WriteI32(s.eye.on);
    WriteField(out, s.eye.file);
    out.WriteI32(s.eye.x);
    out.WriteI32(s.eye.y);
}

bool ReadSlot(ByteReader& in, SavedSlot& s) {
    return ReadField(in, s.name) && ReadField(in, s.secondName) && in.ReadI32(s.zoom) &&
           ReadComposition(in, s.composition) && in.ReadI32(s.composed) && in.ReadI32(s.visible) &&
           in.ReadI32(s.used) && in.ReadI32(s.kind) && in.ReadI32(s.x) && in.ReadI32(s.y) &&
           in.ReadI32(s.z) && in.ReadI32(s.eye.on) && ReadField(in, s.eye.file) &&
           in.ReadI32(s.eye.x) && in.ReadI32(s.eye.y);
}

// The same rule ties this layout to ReadZoom and kZoomSize.
void WriteZoom(ByteWriter& out, const SavedZoom& z) {
    WriteComposition(out, z.composition);
    out.WriteI32(z.flag);
    out.WriteI32(z.visible);
    out.WriteI32(z.used);
    WriteRect(out, z.dst);
    WriteRect(out, z.src);
}

bool ReadZoom(ByteReader& in, SavedZoom& z) {
    return ReadComposition(in, z.composition) && in.ReadI32(z.flag) && in.ReadI32(z.visible) &&
           in.ReadI32(z.used) && ReadRect(in, z.dst) && ReadRect(in, z.src);
}

// Every position and file entry is written, whatever `top` is, so the block has the same size for
// an empty and a full stack.
void WriteCalls(ByteWriter& out, const CallStack& calls) {
    out.WriteI32(calls.top);
    for (int p : calls.position)
        out.WriteI32(p);
    for (const auto& file : calls.file)
        WriteField(out, file);
}

bool ReadCalls(ByteReader& in, CallStack& calls) {
    if (!in.ReadI32(calls.top) || !ReadInts(in, calls.position))
        return false;
    for (auto& file : calls.file) {
        if (!ReadField(in, file))
            return false;
    }
    return true;
}

void WriteChoice(ByteWriter& out, const ChoiceRecord& c) {
    out.WriteI32(c.active);
    out.WriteI32(c.read);
    out.WriteI32(c.readFlag);
    WriteField(out, c.text);
    WriteField(out, c.file);
    WriteField(out, c.label);
}

bool ReadChoice(ByteReader& in, ChoiceRecord& c) {
    return in.ReadI32(c.active) && in.ReadI32(c.read) && in.ReadI32(c.readFlag) &&
           ReadField(in, c.text) && ReadField(in, c.file) && ReadField(in, c.label);
}

void WriteMaskEntry(ByteWriter& out, const MaskChoiceEntry& m) {
    WriteField(out, m.hover);
    out.WriteI32(m.hoverX);
    out.WriteI32(m.hoverY);
    out.WriteBytes(m.color.data(), m.color.size());
    WriteField(out, m.file);
    WriteField(out, m.label);
    out.WriteU8(0);  // filler
}

bool ReadMaskEntry(ByteReader& in, MaskChoiceEntry& m) {
    // The last term steps over the filler byte without looking at its value; leaving it out would
    // shift everything after this entry by one byte.
    return ReadField(in, m.hover) && in.ReadI32(m.hoverX) && in.ReadI32(m.hoverY) &&
           in.ReadBytes(m.color.data(), m.color.size()) && ReadField(in, m.file) &&
           ReadField(in, m.label) && in.Skip(1);
}

void WriteNum(ByteWriter& out, const NumVariable& v) {
    out.WriteI32(v.row);
    WriteField(out, v.name);
    out.WriteI32(v.value);
    out.WriteI32(v.min);
    out.WriteI32(v.max);
}

// Variable names may fill all 32 bytes (they are compared over at most 32), so they are kept
// as they stand; readers take them through FieldText.
bool ReadNum(ByteReader& in, NumVariable& v) {
    return in.ReadI32(v.row) && in.ReadBytes(v.name.data(), v.name.size()) && in.ReadI32(v.value) &&
           in.ReadI32(v.min) && in.ReadI32(v.max);
}

void WriteStr(ByteWriter& out, const StrVariable& v) {
    out.WriteI32(v.row);
    WriteField(out, v.name);
    WriteField(out, v.value);
}

// Only the value gets a forced terminator; the name may use its full width, as in ReadNum.
bool ReadStr(ByteReader& in, StrVariable& v) {
    return in.ReadI32(v.row) && in.ReadBytes(v.name.data(), v.name.size()) &&
           ReadField(in, v.value);
}

void WriteMovie(ByteWriter& out, const MovieRecord& m) {
    out.WriteI32(m.loop);
    out.WriteI32(m.paused);
    WriteField(out, m.path);
    WriteField(out, m.still);
}

bool ReadMovie(ByteReader& in, MovieRecord& m) {
    return in.ReadI32(m.loop) && in.ReadI32(m.paused) && ReadField(in, m.path) &&
           ReadField(in, m.still);
}

void WriteWeather(ByteWriter& out, const WeatherRecord& w) {
    // The group order rain, snow, leaf is part of the format and is repeated in ReadWeather.
    for (const auto* group : {&w.rain, &w.snow, &w.leaf}) {
        for (int v : *group)
            out.WriteI32(v);
    }
}

bool ReadWeather(ByteReader& in, WeatherRecord& w) {
    return ReadInts(in, w.rain) && ReadInts(in, w.snow) && ReadInts(in, w.leaf);
}

// Every count and index the play later indexes with, checked against its limit. A name of the
// fault for the log, or null when the record is sound.
const char* CheckRecord(const SaveRecord& r) {
    // `top` may equal kDepth, which is a full stack, so the test is > where the index tests below
    // use >=.
    if (r.calls.top < 0 || r.calls.top > CallStack::kDepth)
        return "call stack";
    if (r.position < 0)
        return "script position";
    // -1 is accepted along with the row numbers 0 to kRowCount - 1.
    if (r.cursor < -1 || r.cursor >= CSceneChoices::kRowCount)
        return "choice cursor";
    if (r.currentWindow < 0 || r.currentWindow >= CSceneWindows::kWindowCount)
        return "current window";
    const int slots = static_cast<int>(r.slots.size());
    for (const SavedSlot& s : r.slots) {
        if (s.kind != ImageSlot::kPicture && s.kind != ImageSlot::kAnimation)
            return "slot kind";
        // The order value must be below the number of slots in this record, not the scene's
        // maximum: with 3 slots, 0 to 2 pass and 3 is refused.
        if (s.z < 0 || s.z >= slots)
            return "slot order";
    }
    return nullptr;
}

}  // namespace

std::vector<uint8_t> Write(const SaveRecord& r) {
    std::vector<uint8_t> bytes;
    // Reserves the expected size in one step: the fixed part up to the variable counts, 8 bytes
    // for the two counts, the variables and the tail.
    bytes.reserve(LayoutFor(r.slots.size(), r.zooms.size()).variableCounts + 8 +
                  r.nums.size() * kNumVariableSize + r.strs.size() * kStrVariableSize + kTailSize);
    ByteWriter out(bytes);
    std::vector<uint8_t> thumbnail = r.thumbnail;
    // Works on a copy because the record is const. A short or missing thumbnail is filled up with
    // zeros and a long one is cut, so the fields after it stay at their offsets.
    thumbnail.resize(kThumbnailSize);
    out.WriteBytes(thumbnail);
    for (int32_t v : r.time)
        out.WriteI32(v);
    WriteField(out, r.excerpt);
    WriteField(out, r.script);
    WriteField(out, r.title);
    out.WriteI32(r.lastTarot);
    out.WriteI32(r.position);
    out.WriteI32(r.spare[0]);
    out.WriteI32(r.spare[1]);
    WriteCalls(out, r.calls);
    out.WriteI32(r.listActive);
    out.WriteI32(r.cursor);
    for (const ChoiceRecord& c : r.choices)
        WriteChoice(out, c);
    WriteField(out, r.hitMap);
    for (const MaskChoiceEntry& m : r.mask)
        WriteMaskEntry(out, m);
    out.WriteI32(r.maskActive);
    out.WriteI32(r.currentWindow);
    for (const MessageBuffer& w : r.windows)
        w.Write(out);
    r.choiceList.Write(out);
    out.WriteI32(static_cast<int32_t>(r.slots.size()));
    for (const SavedSlot& s : r.slots)
        WriteSlot(out, s);
    out.WriteI32(static_cast<int32_t>(r.zooms.size()));
    for (const SavedZoom& z : r.zooms)
        WriteZoom(out, z);
    // The channel count is fixed, but it is written so that Read can refuse a file made for a
    // different number of channels.
    out.WriteI32(CSceneSound::kChannelCount);
    for (const SoundChannelRecord& c : r.channels)
        c.Write(out);
    WriteWeather(out, r.weather);
    // Both counts come before either list, which lets Read check the exact size of all that
    // follows in one test.
    out.WriteI32(static_cast<int32_t>(r.nums.size()));
    out.WriteI32(static_cast<int32_t>(r.strs.size()));
    for (const NumVariable& v : r.nums)
        WriteNum(out, v);
    for (const StrVariable& v : r.strs)
        WriteStr(out, v);
    out.WriteI32(r.barShown);
    out.WriteI32(r.saveRunPending);
    WriteMovie(out, r.movie);
    return bytes;
}

// `fault` is set only on failure, to the name of the section that could not be read or of the
// check that failed.
bool Read(std::span<const uint8_t> bytes, SaveRecord& r, std::string& fault) {
    ByteReader in(bytes);
    const auto failed = [&fault](const char* what) {
        fault = what;
        return false;
    };
    // ReadBytes fills the buffer it is given, so the thumbnail needs its full size before the
    // read.
    r.thumbnail.resize(kThumbnailSize);
    if (!in.ReadBytes(r.thumbnail) || !ReadInts(in, r.time) || !ReadField(in, r.excerpt) ||
        !ReadField(in, r.script) || !ReadField(in, r.title) || !in.ReadI32(r.lastTarot) ||
        !in.ReadI32(r.position) || !ReadInts(in, r.spare) || !ReadCalls(in, r.calls) ||
        !in.ReadI32(r.listActive) || !in.ReadI32(r.cursor))
        return failed("header");
    for (ChoiceRecord& c : r.choices) {
        if (!ReadChoice(in, c))
            return failed("choices");
    }
    if (!ReadField(in, r.hitMap))
        return failed("mask choice");
    for (MaskChoiceEntry& m : r.mask) {
        if (!ReadMaskEntry(in, m))
            return failed("mask choice");
    }
    if (!in.ReadI32(r.maskActive) || !in.ReadI32(r.currentWindow))
        return failed("mask choice");
    for (MessageBuffer& w : r.windows) {
        if (!w.Read(in))
            return failed("windows");
    }
    if (!r.choiceList.Read(in))
        return failed("choice list");

    // Counts are checked against what the scene can hold and what the file still has before
    // any memory is taken for them.
    int32_t count = 0;
    // The sign is tested before the cast, since -1 as size_t would become a huge number. The limit
    // and the bytes left are tested before `assign`, so a damaged count cannot cause a large
    // allocation.
    if (!in.ReadI32(count) || count < 0 || count > CSceneSlots::kMaxSlots ||
        in.Remaining() < static_cast<size_t>(count) * kSlotSize)
        return failed("slot count");
    r.slots.assign(static_cast<size_t>(count), SavedSlot{});
    // The results are not tested because the space for all slots was checked above; this holds
    // only while kSlotSize equals what ReadSlot takes. The zoom and variable loops rely on their
    // own size checks in the same way.
    for (SavedSlot& s : r.slots)
        ReadSlot(in, s);
    if (!in.ReadI32(count) || count < 0 || count > CSceneZooms::kMaxZooms ||
        in.Remaining() < static_cast<size_t>(count) * kZoomSize)
        return failed("zoom count");
    r.zooms.assign(static_cast<size_t>(count), SavedZoom{});
    for (SavedZoom& z : r.zooms)
        ReadZoom(in, z);
    if (!in.ReadI32(count) || count != CSceneSound::kChannelCount)
        return failed("channel count");
    for (SoundChannelRecord& c : r.channels) {
        if (!c.Read(in))
            return failed("channels");
    }
    if (!ReadWeather(in, r.weather))
        return failed("weather");
    int32_t nums = 0, strs = 0;
    // The size must match exactly, so surplus bytes at the end are refused as well as missing
    // ones. The products are taken in 64 bits, where a 31-bit count times a record size cannot
    // overflow.
    if (!in.ReadI32(nums) || !in.ReadI32(strs) || nums < 0 || strs < 0 ||
        in.Remaining() != static_cast<uint64_t>(nums) * kNumVariableSize +
                              static_cast<uint64_t>(strs) * kStrVariableSize + kTailSize)
        return failed("variable counts");
    r.nums.assign(static_cast<size_t>(nums), NumVariable{});
    for (NumVariable& v : r.nums)
        ReadNum(in, v);
    r.strs.assign(static_cast<size_t>(strs), StrVariable{});
    for (StrVariable& v : r.strs)
        ReadStr(in, v);
    if (!in.ReadI32(r.barShown) || !in.ReadI32(r.saveRunPending) || !ReadMovie(in, r.movie))
        return failed("tail");
    // The ranges are tested last because the slot order check needs the complete slot list.
    if (const char* bad = CheckRecord(r))
        return failed(bad);
    return true;
}

// Puts the speaker, if there is one, on a line of its own between the name marks, and then the
// window's text. Glyphs of kinds other than break, double-byte and single-byte add nothing.
std::array<char, kExcerptSize> MakeExcerpt(const MessageBuffer& window) {
    std::string text;
    const std::string_view speaker = platform::FieldText(window.speaker);
    if (!speaker.empty()) {
        text += scene_texts::kExcerptNameOpen;
        text += speaker;
        text += scene_texts::kExcerptNameClose;
        text += "\r\n";
    }
    // The count is clamped to the glyph array, so a negative one gives no text and one that is too
    // large stops at the last glyph.
    const int count = std::clamp(window.glyphCount, 0, message::kMaxGlyphs);
    for (int i = 0; i < count; ++i) {
        const GlyphItem& glyph = window.glyphs[static_cast<size_t>(i)];
        if (glyph.kind == message::kBreak)
            text += "\r\n";
        else if (glyph.kind == message::kDoubleByte || glyph.kind == message::kSingleByte)
            text += message::GlyphText(glyph);
    }
    // The array starts zeroed, so a short text leaves no stray bytes to be written to the save.
    std::array<char, kExcerptSize> excerpt{};
    platform::CopyBounded(excerpt, text);
    return excerpt;
}

// Accepts a name only when it splits into exactly one part, and that part is neither "." nor "..",
// which stand for the current and the parent folder.
bool IsPlainSaveName(std::string_view name) {
    const auto parts = platform::SplitGameName(name);
    return parts && parts->size() == 1 && (*parts)[0] != "." && (*parts)[0] != "..";
}

// Returns a view into `excerpt`, so the array must outlive the result. The break after the last
// wanted line is included: two lines of "A\r\nB\r\nC" give "A\r\nB\r\n". With fewer breaks than
// asked for, the whole text comes back, and a count of 0 or less gives an empty view.
std::string_view ExcerptLines(const std::array<char, kExcerptSize>& excerpt, int lines) {
    const std::string_view text = platform::FieldText(excerpt);
    size_t at = 0;
    for (int line = 0; line < lines; ++line) {
        // A CR is never the second byte of a double-byte character, so the search stays in step.
        const size_t end = text.find("\r\n", at);
        if (end == std::string_view::npos)
            return text;
        at = end + 2;
    }
    return text.substr(0, at);
}

std::string FormatSaveTime(const std::array<int32_t, kTimeFields>& time) {
    // The fields as the C library broke the time down: seconds first, months from 0, years from
    // 1900; wide sums, so a damaged file shows odd numbers and nothing overflows.
    const auto field = [&time](size_t n, int64_t offset) {
        return static_cast<long long>(time[n]) + offset;
    };
    // Each field takes at most 11 characters even for extreme values, so six fields, five
    // separators and the terminator need 72 of the 128 bytes. A stored year of 100 prints as 2000
    // and a stored month of 11 as 12.
    char text[128];
    std::snprintf(text, sizeof text, "%lld/%02lld/%02lld %02lld:%02lld:%02lld", field(5, 1900),
                  field(4, 1), field(3, 0), field(2, 0), field(1, 0), field(0, 0));
    return text;
}

// Shrinks the scene by taking one source pixel for each thumbnail pixel, without averaging. When
// the scene has no size or cannot be locked, the result is still kThumbnailSize bytes, all zero.
std::vector<uint8_t> MakeThumbnail(CDirectDrawSurface& scene) {
    std::vector<uint8_t> thumbnail(kThumbnailSize);
    const int width = scene.GetWidth();
    const int height = scene.GetHeight();
    uint8_t* pixels = width > 0 && height > 0 ? scene.Lock() : nullptr;
    if (!pixels)
        return thumbnail;
    const int pitch = scene.GetPitch();
    // Dispatch calls the lambda with the traits of the scene's pixel format, so one loop serves
    // the different pixel sizes.
    pixel::Dispatch(scene.GetPixelFormat(), 0, [&](auto traits) {
        using Traits = decltype(traits);
        uint8_t* out = thumbnail.data();
        for (int y = 0; y < kThumbnailHeight; ++y) {
            // Multiplying before dividing keeps the scaling even when the sizes do not divide
            // exactly. For a scene 768 high, the middle thumbnail row reads row 384. As y stays
            // below kThumbnailHeight, the source row stays below the scene's height; columns
            // follow the same rule.
            const uint8_t* row =
                pixels + static_cast<ptrdiff_t>(y * height / kThumbnailHeight) * pitch;
            for (int x = 0; x < kThumbnailWidth; ++x) {
                // The three bytes are stored as blue, green, red, with no padding between rows, so
                // kThumbnailSize must cover width times height times 3.
                const pixel::Rgb c =
                    Traits::Load(row + (x * width / kThumbnailWidth) * Traits::kBytes);
                *out++ = c.b;
                *out++ = c.g;
                *out++ = c.r;
            }
        }
        return 0;
    });
    scene.Unlock();
    return thumbnail;
}

}  // namespace save_data
