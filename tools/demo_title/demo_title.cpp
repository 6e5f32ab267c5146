// velmora-demo-title pictures|sounds OUTDIR
// Writes the demo game's title screen: the title picture, the sheet of the nine menu buttons in
// their four looks (normal, hover, pressed, disabled, on pure green, which the title keys out),
// the brand logo and the two warnings of the intro; or its sounds: the button effect, the
// attention voice and the two title themes. Everything is drawn and synthesised by our code;
// without a Japanese face the pictures keep no text.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/text.h"
#include "tools/demo_common/picture.h"
#include "tools/demo_sounds/sound_encoders.h"
#include "tools/demo_sounds/synth.h"

namespace {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

constexpr Rgb kKeyGreen{0, 255, 0};

// The menu: nine buttons of 240 x 44, 50 pixels apart, their looks side by side in the sheet.
// The same numbers are in demo/system/system4.csv.
constexpr int kButtonW = 240;
constexpr int kButtonH = 44;
constexpr const char* kLabels[] = {"はじめから", "つづきから",     "プロローグスキップ",
                                   "設定",       "フローチャート", "ＣＧギャラリー",
                                   "シーン回想", "ミュージック",   "終了"};

using Picture = demo::BasicPicture<Rgb>;

// Draws `text` `height` pixels high centred on `centreX` with its top at `y`.
void DrawText(Picture& p, platform::FontService& fonts, std::string_view text, int centreX, int y,
              int height, Rgb ink) {
    const std::vector<platform::CharCode> codes = demo::CodesOf(text);
    const platform::FontSpec spec{{}, height, platform::kBoldWeight, 0};
    int width = 0;
    for (platform::CharCode code : codes)
        if (const platform::GlyphMask* glyph = fonts.Glyph(spec, code))
            width += glyph->advance;
    int x = centreX - width / 2;
    for (platform::CharCode code : codes) {
        const platform::GlyphMask* glyph = fonts.Glyph(spec, code);
        if (!glyph)
            continue;
        demo::StampGlyph(p, *glyph, x, y, ink);
        x += glyph->advance;
    }
}

uint8_t Mix(uint8_t a, uint8_t b, double t) {
    return static_cast<uint8_t>(std::lround(a + (b - a) * std::clamp(t, 0.0, 1.0)));
}

// A night sky from deep blue to violet with a few fixed stars, and the game's name.
Picture TitlePicture(platform::FontService& fonts) {
    Picture p(1024, 768);
    for (int y = 0; y < p.Height(); ++y) {
        const double t = y / 767.0;
        for (int x = 0; x < p.Width(); ++x)
            p.Set(x, y, {Mix(12, 70, t), Mix(16, 30, t), Mix(60, 90, t)});
    }
    for (int star = 0; star < 90; ++star) {
        const int x = (star * 733 + 97) % 1024;
        const int y = (star * 389 + 41) % 260;
        p.Set(x, y, {230, 230, 250});
        p.Set(x + 1, y, {150, 150, 190});
    }
    DrawText(p, fonts, "ヴェルモラ", 512, 90, 96, {250, 236, 190});
    DrawText(p, fonts, "～Glimvale～", 512, 200, 36, {210, 200, 240});
    return p;
}

// The four looks of one button: a plate with a light rim and its label.
void DrawButton(Picture& sheet, platform::FontService& fonts, int ox, int oy, int look,
                std::string_view label) {
    static constexpr Rgb kPlates[] = {{40, 60, 140}, {200, 150, 40}, {150, 100, 20}, {70, 70, 80}};
    static constexpr Rgb kInks[] = {
        {240, 240, 255}, {255, 255, 255}, {255, 240, 200}, {140, 140, 150}};
    const Rgb plate = kPlates[look];
    for (int y = 2; y < kButtonH - 2; ++y) {
        for (int x = 2; x < kButtonW - 2; ++x) {
            const bool rim = x < 4 || y < 4 || x >= kButtonW - 4 || y >= kButtonH - 4;
            sheet.Set(ox + x, oy + y, rim ? Rgb{220, 214, 180} : plate);
        }
    }
    const int shift = look == 2 ? 1 : 0;
    DrawText(sheet, fonts, label, ox + kButtonW / 2 + shift, oy + 10 + shift, 24, kInks[look]);
}

Picture ButtonSheet(platform::FontService& fonts) {
    Picture sheet(kButtonW * 4, kButtonH * 9, kKeyGreen);
    for (int button = 0; button < 9; ++button)
        for (int look = 0; look < 4; ++look)
            DrawButton(sheet, fonts, look * kButtonW, button * kButtonH, look, kLabels[button]);
    return sheet;
}

Picture BrandLogo(platform::FontService& fonts) {
    Picture p(1024, 768, {250, 250, 250});
    // An ellipse ring around the name.
    for (int y = 320; y < 450; ++y) {
        for (int x = 320; x < 704; ++x) {
            const double r = std::hypot(x - 512.0, (y - 385.0) * 3);
            if (r > 168 && r < 180)
                p.Set(x, y, {120, 40, 60});
        }
    }
    DrawText(p, fonts, "VARKO", 512, 352, 56, {120, 40, 60});
    return p;
}

Picture Warning(platform::FontService& fonts, const std::vector<const char*>& lines) {
    Picture p(1024, 768);
    int y = 384 - static_cast<int>(lines.size()) * 24;
    for (const char* line : lines) {
        DrawText(p, fonts, line, 512, y, 28, {230, 230, 230});
        y += 48;
    }
    return p;
}

// --- sounds ---

using demo_sounds::AddNote;
using demo_sounds::NoteHz;
using demo_sounds::Pcm;
using demo_sounds::Silence;

Pcm ButtonEffect() {
    Pcm pcm = Silence(44100, 2, 400);
    AddNote(pcm, {0, 400, NoteHz(84), 0.35, -0.2, 3, 120});
    AddNote(pcm, {60, 340, NoteHz(91), 0.25, 0.2, 3, 120});
    return pcm;
}

// A calm spoken line: the voice that asks the player to play in a lit room.
Pcm AttentionVoice() {
    const int contour[] = {0, 2, 3, 2, 0, -2, 0, 2, 0, -3};
    Pcm pcm = Silence(22050, 1, 2600);
    for (int i = 0; i < 10; ++i) {
        const double hz = NoteHz(62 + contour[i]);
        AddNote(pcm, {150 + i * 230.0, 190, hz, 0.4, 0, 8, 280});
        AddNote(pcm, {150 + i * 230.0, 190, hz * 1.006, 0.12, 0, 5, 190});
    }
    return pcm;
}

// A slow waltz over `chords` of three notes, `bars` bars of 2.4 s; not looped by the title,
// whose intro starts again when it ends.
Pcm Theme(const int (*chords)[3], int chordCount, int bars, int lift) {
    constexpr double kBarMs = 2400, kBeatMs = kBarMs / 3;
    Pcm pcm = Silence(44100, 2, static_cast<uint32_t>(bars * kBarMs + 1500));
    for (int bar = 0; bar < bars; ++bar) {
        const int* chord = chords[bar % chordCount];
        const double start = bar * kBarMs;
        AddNote(pcm, {start, kBarMs, NoteHz(chord[0] - 24 + lift), 0.2, 0, 3, 1500});
        for (int beat = 0; beat < 3; ++beat) {
            for (int c = 0; c < 3; ++c) {
                AddNote(pcm, {start + beat * kBeatMs + c * 40, kBeatMs * 1.4,
                              NoteHz(chord[c] + 12 + lift), 0.07, (c - 1) * 0.5, 3, 500});
            }
        }
        AddNote(pcm, {start, kBarMs * 0.9, NoteHz(chord[bar % 3] + 24 + lift), 0.1, 0.2, 4, 900});
    }
    return pcm;
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    if (bytes.empty() || !platform::WriteFileAtomic(path, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "velmora-demo-title: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WritePictures(const std::filesystem::path& out) {
    const std::unique_ptr<platform::FontService> fonts = platform::MakeSystemFonts();
    const std::pair<const char*, Picture> pictures[] = {
        {"TITLE_BG.bmp", TitlePicture(*fonts)},
        {"title_chip.bmp", ButtonSheet(*fonts)},
        {"ブランドロゴ.bmp", BrandLogo(*fonts)},
        {"警告文.BMP",
         Warning(*fonts, {"この物語はフィクションです。", "実在の人物・団体とは関係ありません。"})},
        {"警告文２.BMP",
         Warning(*fonts, {"部屋を明るくして、", "画面から離れてお楽しみください。"})},
    };
    bool ok = true;
    for (const auto& [name, picture] : pictures)
        ok &= WriteBytes(out / std::filesystem::u8path(name), picture.Encode());
    return ok;
}

bool WriteSounds(const std::filesystem::path& out) {
    static constexpr int kNight[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 55, 59}};
    static constexpr int kBright[4][3] = {{60, 64, 67}, {65, 69, 72}, {67, 71, 74}, {60, 64, 67}};
    bool ok = true;
    ok &= WriteBytes(out / "TITLE_SE.ogg", demo_sounds::EncodeOgg(ButtonEffect(), 0.4f));
    ok &= WriteBytes(out / "attention.ogg", demo_sounds::EncodeOgg(AttentionVoice(), 0.3f));
    ok &= WriteBytes(out / "insomnia.ogg", demo_sounds::EncodeOgg(Theme(kNight, 4, 12, 0), 0.3f));
    ok &= WriteBytes(out / "bgm16.ogg", demo_sounds::EncodeOgg(Theme(kBright, 4, 12, 0), 0.3f));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 ||
        (std::string_view(argv[1]) != "pictures" && std::string_view(argv[1]) != "sounds")) {
        std::fprintf(stderr, "usage: velmora-demo-title pictures|sounds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const bool ok = std::string_view(argv[1]) == "pictures" ? WritePictures(out) : WriteSounds(out);
    return ok ? 0 : 1;
}
