#pragma once
// Fonts: the installed Japanese outline faces and one character at a time rasterised to an ink
// mask, with the cell-height semantics the game's layout was made for. A height is the whole
// character cell (internal leading included), the drawing point is the cell's top-left corner,
// and the ink keeps its bearings inside the cell. Faces, sizes and masks are kept once made, so
// drawing a character the second time costs a lookup.
//
// Two rasterisers stand behind the one interface: the system's faces (FreeType over the faces
// fontconfig knows) and a synthetic one that draws a fixed pattern, so that pixel tests are
// exact on any machine.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// The ink of one character: `width` x `height` bytes, 1 where the pixel is ink, 0 elsewhere.
// (left, top) is the mask's corner measured from the cell's drawing point; either may be
// negative when ink reaches out of the cell.
struct GlyphMask {
    int left = 0, top = 0;
    int width = 0, height = 0;
    int advance = 0;  // along the writing direction
    std::vector<uint8_t> ink;
    // A number no other mask has had, of this service or any other, so that work derived from a
    // mask can be kept under it (a forgotten mask's memory may hold a new mask, and a new
    // backend brings a new service).
    uint64_t serial = 0;

    bool InkAt(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               ink[static_cast<size_t>(y) * width + x];
    }
};

// How a character is to be drawn.
struct FontSpec {
    std::string_view face;  // CP932 face name; empty for the default face
    int height = 0;         // cell height in pixels
    int weight = 400;       // 0..1000; 600 and above is bold
    int escapement = 0;     // tenths of a degree; 2700 turns the glyph 90 degrees clockwise
};

inline constexpr int kBoldWeight = 600;
inline constexpr int kVerticalEscapement = 2700;
// Heights above this draw nothing: a mask that size would take more memory than any screen.
inline constexpr int kMaxGlyphHeight = 2048;

// A character of the game's text: one byte, or a CP932 lead byte and its trail byte as
// (lead << 8) | trail.
using CharCode = uint16_t;

class FontService {
public:
    virtual ~FontService() = default;

    // The installed Japanese outline families, one entry each, CP932 names in ascending byte
    // order. Their vertical-writing twins are the same names behind an at sign.
    virtual std::vector<std::string> JapaneseFaces() = 0;

    // The ink of `code` drawn with `spec`, kept for later calls; null when nothing can draw it
    // (no Japanese face installed, a height of 0 or above kMaxGlyphHeight). The mask lives as
    // long as the service, or until ForgetGlyphs.
    const GlyphMask* Glyph(const FontSpec& spec, CharCode code);

    // Drops every kept mask, so that the next character is rasterised again.
    void ForgetGlyphs() { glyphs_.clear(); }

protected:
    // The face a name resolves to, as a small number the service chooses; -1 when none.
    virtual int ResolveFace(std::string_view face, bool bold) = 0;
    // The upright ink of `code` in face `faceId` (from ResolveFace) at cell height `height`;
    // false when the face cannot draw it.
    virtual bool Rasterise(int faceId, int height, bool bold, CharCode code, GlyphMask* out) = 0;

private:
    int FaceIdOf(std::string_view face, bool bold);

    std::unordered_map<std::string, int> faceIds_;  // bold flag byte + name
    std::string lastFaceKey_;
    int lastFaceId_ = -1;
    std::unordered_map<uint64_t, std::unique_ptr<GlyphMask>> glyphs_;
};

// The mask turned 90 degrees clockwise inside a cell of `cellHeight`: the upright cell of
// advance x height becomes a cell of height x advance.
GlyphMask TurnClockwise(const GlyphMask& upright, int cellHeight);

// The system's faces through fontconfig and FreeType.
std::unique_ptr<FontService> MakeSystemFonts();
// The synthetic rasteriser. It lists the faces "Synthetic Gothic" and "Synthetic Mincho" and
// draws every name alike: the advance is the height for a two-byte character and half of it for
// a one-byte character; blanks (0x20 and the full-width 0x8140) have no ink; any other
// character is the block [m, advance - m) x [m, height - m), m = height / 8 (one less when bold),
// without its top-right quarter (x >= advance / 2 and y < height / 2), so that a turn shows.
std::unique_ptr<FontService> MakeSyntheticFonts();

}  // namespace platform
