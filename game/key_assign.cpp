/*
 * Maps keys to slots and slots to command codes. Parse fills codes_ from the key table, one line
 * per slot; later SlotOfKey turns a pressed key into a slot and GetCode turns that slot into a
 * code. Names become codes in CodeOfName, and kNone stands for a slot without a command.
 */
#include "game/key_assign.h"

#include <utility>

#include "platform/messages.h"
#include "platform/text.h"
#include "velmora_game/key_assign_texts.h"

int CKeyAssign::SlotOfKey(uintptr_t virtualKey) {
    // The function keys have consecutive codes, so the slots from kSlotF1 on must stay consecutive
    // and in the same order: F3 gives kSlotF1 + 2.
    if (virtualKey >= platform::VK_F1 && virtualKey <= platform::VK_F12)
        return kSlotF1 + static_cast<int>(virtualKey - platform::VK_F1);
    switch (virtualKey) {
        case platform::VK_RETURN:
            return kSlotEnter;
        case platform::VK_SPACE:
            return kSlotSpace;
        case platform::VK_CONTROL:
            return kSlotCtrl;
        case platform::VK_SHIFT:
            return kSlotShift;
        case platform::VK_BACK:
            return kSlotBackspace;
        case platform::VK_DELETE:
            return kSlotDelete;
        case platform::VK_INSERT:
            return kSlotInsert;
        case platform::VK_HOME:
            return kSlotHome;
        case platform::VK_END:
            return kSlotEnd;
        case platform::VK_PRIOR:
            return kSlotPageUp;
        case platform::VK_NEXT:
            return kSlotPageDown;
        case platform::VK_ESCAPE:
            return kSlotEscape;
        // Letter keys have the code of their capital letter, so these cases match the key with or
        // without Shift.
        case 'S':
            return kSlotS;
        case 'L':
            return kSlotL;
        case 'O':
            return kSlotO;
        default:
            // GetCode accepts this -1 and gives kNone, so the two calls can be chained without a
            // check between them.
            return -1;
    }
}

int CKeyAssign::CodeOfName(std::string_view name) {
    namespace t = key_assign_texts;
    static constexpr std::pair<const char*, int> kNames[] = {
        {t::kDecide, kDecide},
        {t::kDecide2, kDecide2},
        {t::kCancel, kCancel},
        {t::kHideWindows, kHideWindows},
        {t::kFlow, kFlow},
        {t::kMap, kMap},
        {t::kAuto, kAuto},
        {t::kSkip, kSkip},
        {t::kSave, kSave},
        {t::kLoad, kLoad},
        {t::kQuickSave, kQuickSave},
        {t::kQuickLoad, kQuickLoad},
        {t::kMenu, kMenu},
        {t::kCloseMenu, kCloseMenu},
        {t::kConfig, kConfig},
        {t::kHistory, kHistory},
        {t::kLog, kHistory},
        // The button bar names its backlog button so; without it that button would do nothing.
        {t::kBacklog, kHistory},
        {t::kHistoryUp, kHistoryUp},
        {t::kHistoryDown, kHistoryDown},
        {t::kTitle, kTitle},
        {t::kQuit, kQuit},
        {t::kPanic, kPanic},
        {t::kSurfaceViewer, kSurfaceViewer},
        {t::kSoundViewer, kSoundViewer},
        {t::kScriptViewer, kScriptViewer},
        {t::kTaskViewer, kTaskViewer},
        {t::kLastChoice, kLastChoice},
        {t::kDisplayMode, kDisplayMode},
        {t::kMinimize, kMinimize},
        {t::kVoice, kVoice},
        {t::kAffection, kAffection},
    };
    // Names must match byte for byte. Several names may share a code, as the three for kHistory
    // do.
    for (const auto& [text, code] : kNames) {
        if (name == text)
            return code;
    }
    return kNone;
}

int CKeyAssign::Parse(std::span<const uint8_t> table) {
    // Cleared before anything is read, so an empty or short table leaves kNone in the slots it
    // does not reach, not codes from an earlier one.
    codes_.fill(kNone);
    if (table.empty())
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(table.data()), table.size());
    std::array<char, CCsvReader::kTokenLimit + 1> line{};
    std::array<char, CCsvReader::kTokenLimit + 1> name{};
    // The first line is read only to get past it, so slot 0 comes from the second line.
    size_t pos = reader_.ReadLine(text, 0, line);
    for (int slot = 0; slot < kSlotCount && pos < text.size(); ++slot) {
        pos = reader_.ReadLine(text, pos, line);
        reader_.DropField(platform::FieldText(line), name, ',');
        // The line's position decides the slot. An unknown name still uses up its slot, as kNone,
        // so the lines after it do not shift.
        codes_[slot] = CodeOfName(platform::FieldText(name));
    }
    return 1;
}

int CKeyAssign::GetCode(int slot) const {
    return slot >= 0 && slot < kSlotCount ? codes_[slot] : kNone;
}
