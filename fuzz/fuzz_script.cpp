// Any bytes as script text: every unit, tag name, argument and label the reader finds, from the
// start and from a position taken from the input, stays inside the text and its buffers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/kidoku.h"
#include "game/script_parser.h"
#include "platform/headless/headless_backend.h"
#include "platform/text.h"

namespace {

void TakeApart(std::string_view tag) {
    std::array<char, CScriptParser::kTagSize> name;
    std::array<char, CScriptParser::kTagSize> arg;
    const int count = CScriptParser::ReadTagHeader(tag, name);
    // The bound is inclusive: a count of 2 asks for indexes 0, 1 and 2, so both ends of the range
    // are tried. A negative count asks for nothing.
    for (int n = 0; n <= count; ++n)
        CScriptParser::GetTagArg(tag, n, arg);
}

// Reads units from pos to the end of the text and hands each to the parser functions for its kind.
// The loop ends because each pass must raise pos or trap.
void ReadUnits(std::string_view text, size_t pos, TokenOptions options) {
    std::array<char, CScriptParser::kUnitSize> unit;
    while (pos < text.size()) {
        const size_t next = CScriptParser::ReadToken(text, pos, unit, options);
        if (next <= pos)
            __builtin_trap();  // the reader must always move on
        pos = next;
        // The view lies on the unit buffer, so it is good only until the next ReadToken overwrites
        // it.
        const std::string_view u = platform::FieldText(unit);
        if (u.empty())
            break;
        if (CScriptParser::IsTextUnit(u)) {
            std::string_view speaker, rest;
            CScriptParser::SplitSpeakerLine(u, speaker, rest);
        } else {
            TakeApart(u);
            CKidoku::IsLineUnit(u);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    backend.dialogs().Clear();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TokenOptions options;
    ReadUnits(text, 0, options);
    options.keepLeadingBreak = true;
    options.reportOverflow = false;
    // The start ranges from 0 to size + 1. With 3 bytes, a first byte of 7 starts at 2, while 9
    // gives 4, past the end, where nothing is read.
    ReadUnits(text, size > 0 ? data[0] % (size + 2) : 0, options);
    // The whole input also goes in as one tag, not cut to the unit buffer first.
    TakeApart(text);

    ScriptState state;
    state.text.assign(text);
    CScriptParser::IndexLabels(state);
    // Indexing and counting find labels separately and must agree on the number.
    if (static_cast<int>(state.labels.size()) != CScriptParser::CountLabels(text)) {
        __builtin_trap();
    }
    for (const LabelEntry& label : state.labels) {
        if (!CScriptParser::IsValidPosition(state, label.position))
            __builtin_trap();
        CScriptParser::FindLabel(state, platform::FieldText(label.name));
    }
    std::array<char, CScriptParser::kTagSize> group;
    // ReadLabel has to return a position beyond pos each time, or this loop would not end.
    for (size_t pos = 0; pos < size;)
        pos = CScriptParser::ReadLabel(text, pos, group);
    return 0;
}
