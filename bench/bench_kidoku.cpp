// Repositioning the read flags on a jump or a file change: the offsets of waits and choices kept
// per file (a binary search), against reading the file again and scanning its units from the
// start up to the position, once for the waits and once for the choices.

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/kidoku.h"
#include "game/script_parser.h"
#include "platform/text.h"

namespace {

// About 1 MB of scenario: speaker lines, text, waits, labels, choices and comments.
std::string MakeScript(size_t bytes) {
    std::string text;
    for (int block = 0; text.size() < bytes; ++block) {
        text += "[scene" + std::to_string(block) + "]\r\n";
        text += "// a comment that mentions <KW>\r\n";
        text += "\x81\x79\x83\x41\x83\x43\x81\x7A\r\n";  // speaker
        for (int line = 0; line < 6; ++line) {
            text += "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD text of the line <KW>\r\n";
        }
        text += "<ImageLoad 1, chara.bmp, 100, 0>\r\n<TW 500>\r\n";
        text += "<SltAdd 0, a" + std::to_string(block) + ", choice A>\r\n";
        text += "<SltAdd 1, b" + std::to_string(block) + ", choice B>\r\n<SltRun>\r\n";
        text += "[a" + std::to_string(block) + "]\r\n/* after A */text<KW>\r\n";
        text += "[b" + std::to_string(block) + "]\r\ntext<KW>\r\n";
    }
    return text;
}

struct Fixture {
    std::map<std::string, std::string> files;
    std::vector<std::string> names = {"main.txt", "sub.txt"};
    std::vector<int> positions;  // label positions of main.txt, where jumps land
    CKidoku kidoku;

    Fixture() {
        files["main.txt"] = MakeScript(1 << 20);
        files["sub.txt"] = MakeScript(1 << 16);
        ScriptState state;
        state.text = files["main.txt"];
        CScriptParser::IndexLabels(state);
        for (const LabelEntry& label : state.labels)
            positions.push_back(label.position);
        kidoku.Build(names, Reader());
    }
    game::ArchiveReader Reader() const {
        return [this](std::string_view name, std::vector<uint8_t>& bytes) {
            const std::string& text = files.at(std::string(name));
            bytes.assign(text.begin(), text.end());
            return true;
        };
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

std::string_view AsText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads the units from the start while the read position lies before `limit`, counting those
// `count` accepts.
template <typename Accept>
int CountByScan(std::string_view text, size_t limit, Accept count) {
    TokenOptions options;
    options.reportOverflow = false;
    std::array<char, CScriptParser::kUnitSize> unit;
    int n = 0;
    for (size_t pos = 0; pos < limit && pos < text.size();) {
        size_t start = 0;
        pos = CScriptParser::ReadToken(text, pos, unit, options, &start);
        const std::string_view u = platform::FieldText(unit);
        if (u.empty() || start >= limit)
            break;
        n += count(u);
    }
    return n;
}

void BM_KidokuSelectFile(benchmark::State& state) {
    Fixture& f = Shared();
    size_t k = 0;
    for (auto _ : state) {
        // A file change and a jump into the big file.
        f.kidoku.SelectFile("sub.txt", 0);
        f.kidoku.SelectFile("main.txt", f.positions[k++ % f.positions.size()]);
        benchmark::DoNotOptimize(f.kidoku.CurrentLine());
        benchmark::DoNotOptimize(f.kidoku.CurrentChoice());
    }
    state.SetLabel("1 MB script");
}
BENCHMARK(BM_KidokuSelectFile);

void BM_KidokuSelectFileRescan(benchmark::State& state) {
    Fixture& f = Shared();
    const game::ArchiveReader read = f.Reader();
    std::vector<uint8_t> bytes;
    size_t k = 0;
    for (auto _ : state) {
        const size_t limit = f.positions[k++ % f.positions.size()];
        read("sub.txt", bytes);  // the file change rereads the small file, from its start
        // The waits and the choices are counted by separate reads and scans.
        read("main.txt", bytes);
        const int lines = CountByScan(AsText(bytes), limit, CKidoku::IsLineUnit);
        read("main.txt", bytes);
        const int choices = CountByScan(AsText(bytes), limit, CKidoku::IsChoiceUnit);
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(choices);
    }
    state.SetLabel("1 MB script");
}
BENCHMARK(BM_KidokuSelectFileRescan)->Unit(benchmark::kMicrosecond);

}  // namespace
