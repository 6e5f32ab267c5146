// One frame of the busy scene in 8888 at 1024 x 768, with its peer in the same run: a
// background, three characters with soft alpha of which one is fading, a zoom window, a message
// window frame and the scope bars. Ours goes through the scene's own composer (RenderScene, the
// zoom windows, the frame blit); pixman composites the same layers from the same pixels: the
// background with SRC, the rest with OVER and the same opacities, the zoom through a transform
// with bilinear filtering.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <vector>

#include "engine/blit/blitters.h"
#include "engine/direct_draw_surface.h"
#include "platform/random.h"
#include "scene/object_surface.h"
#include "scene/scene_composer.h"
#include "scene/scene_slots.h"
#include "scene/scene_surfaces.h"
#include "scene/scene_zooms.h"
#include "tests/game/memory_pictures.h"

namespace {

// Times one frame drawn in two ways, each as a benchmark that prepares its pictures first and
// loops over the drawing alone. BusyScene loads the pictures into slots, a zoom and a frame
// surface in its constructor, and each iteration then calls KeepFading and Frame. The pixman side
// builds its layers from the same FigurePixels and BackgroundPixels, passes them through
// Premultiplied and composites them back to front. Both sides share the layout constants below,
// but the colour table, the frame's grey of 40 and the layer order are written out twice and have
// to be changed together.
constexpr int kW = 1024, kH = 768;
constexpr int kFadeAlpha = 128;
constexpr int kFrameAlpha = 192;
// Where the characters stand, and the message window's frame.
constexpr int kCharacterX[] = {60, 362, 664};
// The figures are 600 rows high, so 168 puts their feet on the last row of 768. At 300 columns
// wide they stand two pixels apart: 60 to 359, 362 to 661, 664 to 963.
constexpr int kCharacterY = 168;
constexpr int kWindowX = 12, kWindowY = 560, kWindowW = 1000, kWindowH = 200;
// The zoom shows (256, 192, 256, 192) of the scene doubled at (500, 40).
constexpr int kZoomSrcX = 256, kZoomSrcY = 192, kZoomSrcW = 256, kZoomSrcH = 192;
// Doubled, the zoom covers 500 to 1011 by 40 to 423, so it hides parts of the second and third
// characters and must be drawn after them.
constexpr int kZoomDstX = 500, kZoomDstY = 40;

// A 300 x 600 figure with an 8-pixel soft edge, in BGRA top-down rows.
std::vector<uint8_t> FigurePixels(uint8_t r, uint8_t g, uint8_t b, std::vector<uint8_t>& alpha) {
    std::vector<uint8_t> bgr(300 * 600 * 3);
    alpha.assign(300 * 600, 0);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 300; ++x) {
            const double ex = (x - 150) / 140.0, ey = (y - 300) / 290.0;
            // Turns the normalised radius into a ramp, 1 or more inside and negative outside,
            // which the clamp below cuts before the cast to a byte. On the middle row at x = 288,
            // ex is 138/140, so edge is 2/8 = 0.25 and alpha 64. The 8 pixels hold along the short
            // axis; at head and feet the ramp is about 17 rows.
            const double edge = (1.0 - std::sqrt(ex * ex + ey * ey)) * 140.0 / 8.0;
            const size_t i = static_cast<size_t>(y) * 300 + x;
            alpha[i] = static_cast<uint8_t>(std::lround(std::clamp(edge, 0.0, 1.0) * 255));
            // Blue and red vary in their low four bits with row and column, so a figure isn't one
            // flat colour. The colour is not multiplied by alpha and is written even where alpha
            // is 0.
            bgr[i * 3] = static_cast<uint8_t>(b ^ (y & 15)), bgr[i * 3 + 1] = g,
                    bgr[i * 3 + 2] = static_cast<uint8_t>(r ^ (x & 15));
        }
    }
    return bgr;
}

std::vector<uint8_t> BackgroundPixels() {
    std::vector<uint8_t> bgr(size_t{kW} * kH * 3);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            uint8_t* q = &bgr[(size_t{kW} * y + x) * 3];
            // The casts wrap at 256: x = 300, y = 100 gives 44, 100, 144.
            q[0] = static_cast<uint8_t>(x), q[1] = static_cast<uint8_t>(y),
            q[2] = static_cast<uint8_t>(x + y);
        }
    }
    return bgr;
}

// The pictures as the game stores them: the background without alpha, the rest with it.
void AddPictures(game_testing::MemoryPictures& pictures) {
    const std::vector<uint8_t> bg = BackgroundPixels();
    pictures.Add("bg.bmp", EncodeBmp(BmpVariant::k24, kW, kH, bg.data(), kW * 3));
    const uint8_t colours[3][3] = {{200, 80, 100}, {70, 110, 200}, {90, 180, 90}};
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> alpha;
        const std::vector<uint8_t> px =
            FigurePixels(colours[i][0], colours[i][1], colours[i][2], alpha);
        pictures.Add("chara" + std::to_string(i) + ".bmp",
                     EncodeBmp(BmpVariant::k32, 300, 600, px.data(), 900, alpha.data(), 300));
    }
    std::vector<uint8_t> frame(size_t{kWindowW} * kWindowH * 3, 40);
    std::vector<uint8_t> frameAlpha(size_t{kWindowW} * kWindowH, kFrameAlpha);
    pictures.Add("frame.bmp", EncodeBmp(BmpVariant::k32, kWindowW, kWindowH, frame.data(),
                                        kWindowW * 3, frameAlpha.data(), kWindowW));
}

struct BusyScene {
    BusyScene() {
        AddPictures(pictures);
        services.loadPicture = pictures.Loader();
        // The slots and zooms are handed the address of a member, so a BusyScene has to stay where
        // it was built.
        slots.SetServices(&services);
        zooms.SetServices(&services);
        surfaces.Create();
        // Slot 0 is the background, slots 1 to 3 the characters.
        slots.Create(4);
        zooms.Create(1);
        const CObjectControl& control = slots.Control();
        control.LoadImage(slots.Get(0), "bg.bmp");
        control.SetVisible(slots.Get(0), 1);
        for (int i = 0; i < 3; ++i) {
            ImageSlot* slot = slots.Get(i + 1);
            control.LoadImage(slot, "chara" + std::to_string(i) + ".bmp");
            control.SetVisible(slot, 1);
            control.SetPos(slot, kCharacterX[i], kCharacterY);
        }
        slots.SetScope(true, true);
        ZoomObject* zoom = zooms.Get(0);
        zooms.Control().SetLayerSource(zoom, kZoomSrcX, kZoomSrcY, kZoomSrcW, kZoomSrcH);
        zooms.Control().SetLayerRect(zoom, kZoomDstX, kZoomDstY, kZoomSrcW * 2, kZoomSrcH * 2);
        zooms.Control().SetVisible(zoom, 1);
        pictures.Loader()("frame.bmp", windowFrame);
        screen.Create(kW, kH, kSystemMemory);
        // Comes after the slots, scope and zoom are set, and before the first Frame, which passes
        // surfaces.dst to DrawZooms.
        composer.RenderScene(screen, 0, 0);  // the still scene into Dst
    }
    // The third character fades at half opacity for the whole run.
    void KeepFading() {
        // Slot 3 holds the third character, the one pixman draws through fadeMask.
        ImageSlot& fading = *slots.Get(3);
        fading.fade.Start({kFadeAlpha, 0}, {kFadeAlpha, 0}, 1 << 30);
        fading.alpha = kFadeAlpha;
    }
    // The order matters: the zoom goes over the composed scene, and the window frame is blended
    // last over whatever lies beneath it.
    void Frame() {
        composer.RenderScene(screen, 0, 0);
        zooms.DrawZooms(screen, surfaces.dst);
        screen.BitBlt(kWindowX, kWindowY, kWindowW, kWindowH, windowFrame, 0, 0, blit::kModeAlpha);
    }

    game_testing::MemoryPictures pictures;
    platform::Random random;
    ImageServices services;
    CSceneSlots slots;
    CSceneZooms zooms;
    CSceneSurfaces surfaces;
    // Takes references to members declared above it, which are therefore built before it and
    // destroyed after it.
    CSceneComposer composer{slots, zooms, surfaces, random};
    CDirectDrawSurface windowFrame;
    CDirectDrawSurface screen;
};

void BM_ComposeBusyScene(benchmark::State& state) {
    BusyScene scene;
    for (auto _ : state) {
        scene.KeepFading();
        scene.Frame();
        benchmark::DoNotOptimize(scene.screen.Lock());
    }
    // Counts the 3,145,728 bytes of one finished frame, not the overdraw, and the pixman side
    // counts alike, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_ComposeBusyScene)->Unit(benchmark::kMillisecond);

// pixman's premultiplied a8r8g8b8 of a BMP with alpha.
std::vector<uint32_t> Premultiplied(const std::vector<uint8_t>& bgr, const std::vector<uint8_t>& a,
                                    int w, int h) {
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < out.size(); ++i) {
        // An empty alpha vector means opaque.
        const uint32_t al = a.empty() ? 255 : a[i];
        // Adding 127 rounds to the nearest value: the frame's 40 at alpha 192 gives 7807 / 255 =
        // 30.
        const auto pm = [al](uint8_t v) { return (v * al + 127) / 255; };
        out[i] = al << 24 | pm(bgr[i * 3 + 2]) << 16 | pm(bgr[i * 3 + 1]) << 8 | pm(bgr[i * 3]);
    }
    return out;
}

void BM_PixmanBusyScene(benchmark::State& state) {
    const std::vector<uint8_t> bgBgr = BackgroundPixels();
    std::vector<uint32_t> bg = Premultiplied(bgBgr, {}, kW, kH);
    std::vector<std::vector<uint32_t>> charas;
    const uint8_t colours[3][3] = {{200, 80, 100}, {70, 110, 200}, {90, 180, 90}};
    for (const auto& c : colours) {
        std::vector<uint8_t> alpha;
        const std::vector<uint8_t> px = FigurePixels(c[0], c[1], c[2], alpha);
        charas.push_back(Premultiplied(px, alpha, 300, 600));
    }
    std::vector<uint8_t> frameBgr(size_t{kWindowW} * kWindowH * 3, 40);
    std::vector<uint8_t> frameAlpha(size_t{kWindowW} * kWindowH, kFrameAlpha);
    std::vector<uint32_t> frame = Premultiplied(frameBgr, frameAlpha, kWindowW, kWindowH);
    std::vector<uint32_t> screen(size_t{kW} * kH), composed(size_t{kW} * kH);

    // pixman draws straight from these vectors without copying them, so they must outlive the
    // images and not be resized. Strides are in bytes.
    pixman_image_t* bgImage = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, bg.data(), kW * 4);
    std::vector<pixman_image_t*> charaImages;
    for (auto& c : charas)
        charaImages.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, 300, 600, c.data(), 1200));
    pixman_image_t* frameImage =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWindowW, kWindowH, frame.data(), kWindowW * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, screen.data(), kW * 4);
    pixman_image_t* scene =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, composed.data(), kW * 4);
    // Multiplying by 257 widens 8 bits to pixman's 16 exactly: 128 becomes 32896, and 32896/65535
    // equals 128/255.
    const pixman_color_t half{0, 0, 0, static_cast<uint16_t>(kFadeAlpha * 257)};
    pixman_image_t* fadeMask = pixman_image_create_solid_fill(&half);
    const pixman_color_t black{0, 0, 0, 0xFFFF};
    pixman_image_t* blackFill = pixman_image_create_solid_fill(&black);
    pixman_transform_t halve;
    // A pixman transform maps destination to source coordinates, so a scale of 0.5 doubles the
    // picture.
    pixman_transform_init_scale(&halve, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));

    // The zoom's source is the still scene composed once, as our Dst is.
    pixman_image_composite32(PIXMAN_OP_SRC, bgImage, nullptr, scene, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_set_transform(scene, &halve);
    pixman_image_set_filter(scene, PIXMAN_FILTER_BILINEAR, nullptr, 0);

    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, bgImage, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        // The bars fill rows 0 to 59 and 616 to 767. They come before the characters, which
        // therefore cover the lower bar where they stand.
        pixman_image_composite32(PIXMAN_OP_SRC, blackFill, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, 60);
        pixman_image_composite32(PIXMAN_OP_SRC, blackFill, nullptr, dst, 0, 0, 0, 0, 0, kH - 152,
                                 kW, 152);
        for (int i = 0; i < 3; ++i) {
            pixman_image_composite32(PIXMAN_OP_OVER, charaImages[i], i == 2 ? fadeMask : nullptr,
                                     dst, 0, 0, 0, 0, kCharacterX[i], kCharacterY, 300, 600);
        }
        // The source offset is given before the transform: 512, 384 halves to the zoom's 256, 192.
        pixman_image_composite32(PIXMAN_OP_SRC, scene, nullptr, dst, kZoomSrcX * 2, kZoomSrcY * 2,
                                 0, 0, kZoomDstX, kZoomDstY, kZoomSrcW * 2, kZoomSrcH * 2);
        pixman_image_composite32(PIXMAN_OP_OVER, frameImage, nullptr, dst, 0, 0, 0, 0, kWindowX,
                                 kWindowY, kWindowW, kWindowH);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 4);
    for (pixman_image_t* image : charaImages)
        pixman_image_unref(image);
    for (pixman_image_t* image : {bgImage, frameImage, dst, scene, fadeMask, blackFill})
        pixman_image_unref(image);
}
BENCHMARK(BM_PixmanBusyScene)->Unit(benchmark::kMillisecond);

}  // namespace
