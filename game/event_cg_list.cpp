#include "game/event_cg_list.h"

#include "game/game_app.h"
#include "platform/text.h"
#include "velmora_game/game_texts.h"

int CEventCgList::LoadDefault() {
    if (!g_pGameApp)
        return 0;
    return LoadDefault(g_pGameApp->ReaderOf(CGameApp::kDataArchive), g_pGameApp->GetTableKey());
}

int CEventCgList::LoadDefault(const game::ArchiveReader& read, std::string_view tableKey) {
    if (Load(game_texts::kEventCgTable, read, tableKey) != 1)
        return 0;
    loaded_ = 1;
    return 1;
}

int CEventCgList::Load(std::string_view file, const game::ArchiveReader& read,
                       std::string_view tableKey) {
    loaded_ = 0;
    names_.clear();
    std::vector<uint8_t> bytes;
    if (!ReadTableFile(file, read, tableKey, bytes))
        return 0;
    const std::string_view table(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t pos = 0;
    for (int n = 0; n < kHeaderLines; ++n)
        pos = csv_.SkipLine(table, pos);
    std::array<char, 260> line;
    while (pos < table.size() && Count() < kMaxRows) {
        line.fill('\0');
        pos = csv_.ReadLine(table, pos, line);
        const std::string_view text = platform::FieldText(line);
        if (text.empty())
            break;
        std::array<char, kNameSize> name{};
        csv_.GetField(text, name, ',', 0);
        names_.push_back(name);
    }
    return 1;
}

int CEventCgList::Find(std::string_view name) const {
    if (!loaded_)
        return -1;
    for (int i = 0; i < Count(); ++i) {
        if (platform::EqualsNoCase(platform::FieldText(names_[i]), name))
            return i;
    }
    return -1;
}

std::string_view CEventCgList::Name(int index) const {
    return index >= 0 && index < Count() ? platform::FieldText(names_[index]) : std::string_view{};
}
