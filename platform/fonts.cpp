/*
 * Finds the ink mask of a character or makes it on first use, and supplies a synthetic rasteriser
 * that draws plain blocks. Glyph gets a face number from FaceIdOf, packs it with height, style and
 * character into one key, and calls Rasterise only when no mask is kept under that key. Vertical
 * text is rasterised upright and then turned.
 */
#include "platform/fonts.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

// The character takes bits 0 to 15, vertical bit 16, bold bit 17, the height bits 18 to 35 and the
// face the bits above. Glyph limits the height to 2048, so it cannot run into the face.
uint64_t GlyphKey(int faceId, int height, bool bold, bool vertical, CharCode code) {
    return static_cast<uint64_t>(static_cast<uint32_t>(faceId)) << 36 |
           static_cast<uint64_t>(height) << 18 | static_cast<uint64_t>(bold) << 17 |
           static_cast<uint64_t>(vertical) << 16 | code;
}

class SyntheticFonts : public FontService {
public:
    std::vector<std::string> JapaneseFaces() override {
        return {"Synthetic Gothic", "Synthetic Mincho"};
    }

protected:
    int ResolveFace(std::string_view, bool) override { return 0; }

    bool Rasterise(int, int height, bool bold, CharCode code, GlyphMask* out) override {
        const bool wide = code > 0xFF;
        out->advance = wide ? height : height / 2;
        if (code == 0x20 || code == 0x8140)
            return true;
        const int m = std::max(0, height / 8 - (bold ? 1 : 0));
        const int w = out->advance - 2 * m, h = height - 2 * m;
        if (w <= 0 || h <= 0)
            return true;
        out->left = m, out->top = m;
        out->width = w, out->height = h;
        out->ink.assign(static_cast<size_t>(w) * h, 1);
        // x and y count from the mask's corner, m inside the cell. At height 16 a wide, non-bold
        // character has m = 2 and a 12 x 12 mask, and rows 0 to 5 lose columns 6 to 11.
        for (int y = 0; y + m < height / 2 && y < h; ++y) {
            for (int x = std::max(0, out->advance / 2 - m); x < w; ++x)
                out->ink[static_cast<size_t>(y) * w + x] = 0;
        }
        return true;
    }
};

}  // namespace

int FontService::FaceIdOf(std::string_view face, bool bold) {
    // Text is drawn a character at a time in one face, so the last answer is nearly always it.
    if (lastFaceId_ >= 0 && lastFaceKey_.size() == face.size() + 1 &&
        lastFaceKey_[0] == static_cast<char>(bold) &&
        face == std::string_view(lastFaceKey_).substr(1)) {
        return lastFaceId_;
    }
    std::string key(1, static_cast<char>(bold));
    key.append(face);
    auto it = faceIds_.find(key);
    // An answer of -1 is stored too, so an unknown face is resolved once.
    if (it == faceIds_.end())
        it = faceIds_.emplace(key, ResolveFace(face, bold)).first;
    lastFaceKey_ = std::move(key);
    lastFaceId_ = it->second;
    return it->second;
}

const GlyphMask* FontService::Glyph(const FontSpec& spec, CharCode code) {
    if (spec.height <= 0 || spec.height > kMaxGlyphHeight)
        return nullptr;
    const bool bold = spec.weight >= kBoldWeight;
    const bool vertical = spec.escapement == kVerticalEscapement;
    const int faceId = FaceIdOf(spec.face, bold);
    if (faceId < 0)
        return nullptr;
    const uint64_t key = GlyphKey(faceId, spec.height, bold, vertical, code);
    if (auto it = glyphs_.find(key); it != glyphs_.end())
        return it->second.get();
    auto mask = std::make_unique<GlyphMask>();
    // A character the face cannot draw is kept as no ink, so that it is not tried again.
    if (!Rasterise(faceId, spec.height, bold, code, mask.get()))
        *mask = GlyphMask{};
    if (vertical)
        *mask = TurnClockwise(*mask, spec.height);
    static std::atomic<uint64_t> nextSerial{1};
    // Set last, because the assignments above replace the whole mask, serial included.
    mask->serial = nextSerial++;
    return glyphs_.emplace(key, std::move(mask)).first->second.get();
}

GlyphMask TurnClockwise(const GlyphMask& upright, int cellHeight) {
    // A point (x, y) of the upright cell lands on (cellHeight - 1 - y, x).
    GlyphMask turned;
    turned.advance = upright.advance;
    turned.width = upright.height;
    turned.height = upright.width;
    // With a cell of 16 and ink at left 2, top 3, 4 wide and 10 high, the turned mask has left 3,
    // top 2, width 10 and height 4.
    turned.left = cellHeight - (upright.top + upright.height);
    turned.top = upright.left;
    turned.ink.assign(upright.ink.size(), 0);
    for (int y = 0; y < upright.height; ++y) {
        for (int x = 0; x < upright.width; ++x) {
            turned.ink[static_cast<size_t>(x) * turned.width + (upright.height - 1 - y)] =
                upright.ink[static_cast<size_t>(y) * upright.width + x];
        }
    }
    return turned;
}

std::unique_ptr<FontService> MakeSyntheticFonts() {
    return std::make_unique<SyntheticFonts>();
}

}  // namespace platform
