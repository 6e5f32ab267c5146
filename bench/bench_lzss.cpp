// LZSS unpacking of archive entries against zlib's inflate of the same bytes (level 6), on a
// corpus like the game's: a 24-bit picture of gradients and flat areas, and Shift-JIS script
// text. Both report bytes of unpacked output per second.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/byte_io.h"
#include "engine/lzss.h"
#include "engine/lzss_encoder.h"
#include "platform/text.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 640x480 background: a sky gradient, a flat ground, two flat figures on a green (colour key)
// plate and a little grain, as a bottom-up BMP.
Bytes MakePicture() {
    constexpr int kWidth = 640, kHeight = 480;
    Bytes bmp;
    ByteWriter out(bmp);
    const uint32_t pixelBytes = kWidth * 3 * kHeight;
    out.WriteU8('B');
    out.WriteU8('M');
    out.WriteU32(54 + pixelBytes);
    out.WriteU32(0);
    out.WriteU32(54);
    out.WriteU32(40);
    out.WriteI32(kWidth);
    out.WriteI32(kHeight);
    out.WriteU16(1);
    out.WriteU16(24);
    out.WriteZeros(24);
    std::mt19937 rng(3);
    for (int y = kHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t b, g, r;
            if (y < 300) {  // sky: smooth in y, a slow ramp in x, painted grain
                b = static_cast<uint8_t>(255 - y / 3 - rng() % 3);
                g = static_cast<uint8_t>(180 - y / 4 + x / 64 + rng() % 3);
                r = static_cast<uint8_t>(120 + y / 5 + (rng() & 1));
            } else {  // ground: flat with stripes
                b = 40, g = static_cast<uint8_t>(((x / 32 + y / 16) & 1) ? 90 : 100), r = 60;
            }
            const bool plate = x >= 380 && x < 600 && y >= 100 && y < 460;
            if (plate)
                b = 0, g = 255, r = 0;
            const bool figure =
                plate && (x - 490) * (x - 490) / 4 + (y - 300) * (y - 300) / 9 < 3000;
            if (figure)
                b = 200, g = 180, r = 230;
            out.WriteU8(b);
            out.WriteU8(g);
            out.WriteU8(r);
        }
    }
    return bmp;
}

// Script text: speakers, message lines of words drawn from a vocabulary of a few thousand,
// waits, labels and commands.
Bytes MakeScript() {
    const std::u32string kana =
        U"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわ"
        U"をん"
        U"がぎぐげござじずぜぞだでどばびぶべぼアイウエオカキクケコサシスセソタチツテトナニヌネノ";
    const std::u32string kanji =
        U"日本人大年出中子見時行言事生分手上自者間気前後今何思心目話物家体方"
        U"地動同部長情意先開明知問理場会所高発立合成少世界町森鐘図書館窓風";
    const char* particles[] = {"は", "が", "を", "に", "で", "と", "も", "の", "、", "。"};
    const char* speakers[] = {"【ソフィア】", "【レン】", "【老人】", "", "", ""};
    const char* tags[] = {"<KW>", "<TW 500>", "<Face sofia_01,2>", "<Bg bg_library,1000>",
                          "<Se se_bell>"};
    std::mt19937 rng(11);
    auto utf8Of = [](char32_t c) {
        std::string s;
        if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
        } else {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        s += static_cast<char>(0x80 | (c & 0x3F));
        return s;
    };
    std::vector<std::string> words(3000);
    for (std::string& w : words) {
        for (unsigned n = 1 + rng() % 2; n > 0; --n)
            w += utf8Of(kanji[rng() % kanji.size()]);
        for (unsigned n = rng() % 3; n > 0; --n)
            w += utf8Of(kana[rng() % kana.size()]);
    }
    std::string utf8;
    for (int line = 0; line < 4000; ++line) {
        if (line % 40 == 0)
            utf8 += "[scene" + std::to_string(line / 40) + "]\n";
        if (rng() % 5 == 0)
            utf8 += std::string(tags[rng() % 5]) + "\n";
        utf8 += speakers[rng() % 6];
        for (unsigned n = 3 + rng() % 8; n > 0; --n) {
            utf8 += words[rng() % words.size()];
            utf8 += particles[rng() % 10];
        }
        utf8 += "<KW>\n";
    }
    std::string cp932;
    for (char c : platform::Utf8ToCp932(utf8)) {
        if (c == '\n')
            cp932 += '\r';
        cp932 += c;
    }
    return Bytes(cp932.begin(), cp932.end());
}

struct Corpus {
    Bytes plain, lzss, zlib;
};

Corpus MakeCorpus(Bytes plain) {
    Corpus c;
    c.plain = std::move(plain);
    c.lzss = lzss::Pack(c.plain);
    uLongf size = compressBound(c.plain.size());
    c.zlib.resize(size);
    if (compress2(c.zlib.data(), &size, c.plain.data(), c.plain.size(), 6) != Z_OK)
        std::abort();
    c.zlib.resize(size);
    return c;
}

const Corpus& GetCorpus(int which) {
    static const Corpus picture = MakeCorpus(MakePicture());
    static const Corpus script = MakeCorpus(MakeScript());
    return which == 0 ? picture : script;
}

constexpr int kPicture = 0;
constexpr int kScript = 1;

void BM_LzssUnpack(benchmark::State& state, int which) {
    const Corpus& c = GetCorpus(which);
    Bytes out(c.plain.size());
    for (auto _ : state) {
        size_t n = lzss::Unpack(c.lzss, out);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != c.plain)
        state.SkipWithError("LZSS output differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
    state.counters["ratio"] = double(c.lzss.size()) / double(c.plain.size());
}

void BM_ZlibInflate(benchmark::State& state, int which) {
    const Corpus& c = GetCorpus(which);
    Bytes out(c.plain.size());
    z_stream z{};
    inflateInit(&z);
    for (auto _ : state) {
        inflateReset(&z);
        z.next_in = const_cast<Bytef*>(c.zlib.data());
        z.avail_in = static_cast<uInt>(c.zlib.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        int r = inflate(&z, Z_FINISH);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&z);
    if (out != c.plain)
        state.SkipWithError("inflate output differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
    state.counters["ratio"] = double(c.zlib.size()) / double(c.plain.size());
}

BENCHMARK_CAPTURE(BM_LzssUnpack, picture, kPicture);
BENCHMARK_CAPTURE(BM_ZlibInflate, picture, kPicture);
BENCHMARK_CAPTURE(BM_LzssUnpack, script, kScript);
BENCHMARK_CAPTURE(BM_ZlibInflate, script, kScript);

}  // namespace
