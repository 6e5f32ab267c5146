#pragma once
// Pictures made by code for the tests of the things that draw them: the display set up on the
// headless backend (8888 unless told otherwise), an archive in memory that holds BMP pictures
// with and without an alpha plane and any other file, and the loaders the game's objects take.

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/archive_file.h"
#include "engine/bmp_codec.h"
#include "engine/direct_draw_manager.h"
#include "engine/direct_draw_surface.h"
#include "engine/pixel_format.h"
#include "engine/png_codec.h"
#include "game/file_source.h"
#include "game/picture_source.h"
#include "platform/headless/headless_backend.h"
#include "tests/game/game_folder.h"
#include "velmora_engine/archive_keys.h"

namespace game_testing {

// A w x h picture of one colour; `alpha` < 0 stores no alpha plane.
inline Bytes Picture(int w, int h, uint8_t r, uint8_t g, uint8_t b, int alpha = -1) {
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = b;
        bgr[i + 1] = g;
        bgr[i + 2] = r;
    }
    if (alpha < 0)
        return EncodeBmp(BmpVariant::k24, w, h, bgr.data(), static_cast<size_t>(w) * 3);
    std::vector<uint8_t> plane(static_cast<size_t>(w) * h, static_cast<uint8_t>(alpha));
    return EncodeBmp(BmpVariant::k32, w, h, bgr.data(), static_cast<size_t>(w) * 3, plane.data(),
                     static_cast<size_t>(w));
}

// The same as an 8-bit RGB PNG.
inline Bytes PngPicture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < rows.size(); i += 3) {
        rows[i] = r;
        rows[i + 1] = g;
        rows[i + 2] = b;
    }
    PngSource source;
    source.width = w;
    source.height = h;
    source.rows = rows.data();
    source.rowBytes = static_cast<size_t>(w) * 3;
    return EncodePng(source);
}

struct Rgb8 {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgb8& c) {
        return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

// The colour of pixel (x, y) of a surface, widened to 8 bits.
inline Rgb8 PixelOf(CDirectDrawSurface& surface, int x, int y) {
    DeviceContext dc;
    if (surface.GetDC(&dc) != 0)
        return {-1, -1, -1};
    const pixel::Rgb c = pixel::Dispatch(dc.pixelFormat, pixel::Rgb{}, [&](auto traits) {
        return decltype(traits)::Load(dc.Row(y) + x * decltype(traits)::kBytes);
    });
    surface.ReleaseDC(&dc);
    return {c.r, c.g, c.b};
}

class MemoryPictures {
public:
    MemoryPictures() : MemoryPictures(platform::headless::InstallHeadless()) {}
    // Over a backend the test installed already.
    explicit MemoryPictures(platform::headless::HeadlessBackend& backend) : backend_(backend) {
        GetDirectDrawManager().Init(0, 0);
        // The screen's format is taken from the primary surface.
        GetDirectDrawManager().CreatePrimarySurface(primary_);
        // The application builds the blend tables at start-up; the blends read them.
        CDIB::BuildBlendTables();
    }
    // The display goes with the backend: a later test must not draw through it.
    ~MemoryPictures() { GetDirectDrawManager().Init(0, 1); }
    MemoryPictures(const MemoryPictures&) = delete;
    MemoryPictures& operator=(const MemoryPictures&) = delete;

    platform::headless::HeadlessBackend& Backend() { return backend_; }

    // Files by their CP932 name; the archive is built again at the next load.
    void Add(const std::string& name, Bytes bytes) {
        files_[name] = std::move(bytes);
        dirty_ = true;
    }
    void AddText(const std::string& name, std::string_view utf8) {
        Add(Sjis(name.c_str()), ToBytes(stored_text::AsStored(utf8)));
    }

    CArchiveFile& Archive() {
        if (dirty_) {
            archive_.SetKey(archive_keys::kArchiveKey);
            archive_.OpenMemory(BuildArchive(files_, archive_keys::kArchiveKey));
            dirty_ = false;
        }
        return archive_;
    }
    game::PictureLoader Loader() {
        return [this](std::string_view name, CDirectDrawSurface& surface) {
            surface.Release();
            return Archive().Exists(name) && surface.Load(std::string(name), &Archive()) == 0;
        };
    }
    game::ArchiveReader Reader() {
        return [this](std::string_view name, std::vector<uint8_t>& bytes) {
            uint32_t size = 0;
            if (Archive().GetSize(name, size) != 1)
                return false;
            bytes.resize(size);
            return Archive().Read(name, bytes) == 1;
        };
    }

private:
    platform::headless::HeadlessBackend& backend_;
    CDirectDrawSurface primary_;
    std::map<std::string, Bytes> files_;
    CArchiveFile archive_;
    bool dirty_ = true;
};

}  // namespace game_testing
