/*
 * Loads the first field of each table row into a list and maps names to row indexes and back.
 * LoadDefault takes the archive and key from the application, Load fills the list, and Find
 * matches names only after a LoadDefault has succeeded.
 */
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
    // Reset first, so after a failed reload Find answers -1; a direct call to Load leaves it 0
    // even on success.
    loaded_ = 0;
    names_.clear();
    const bool readable =
        ReadTableRows(file, read, tableKey, kHeaderLines, [this](std::string_view text) {
            if (text.empty())
                return false;
            std::array<char, kNameSize> name{};
            csv_.GetField(text, name, ',', 0);
            names_.push_back(name);
            // Tested after the append, so the 1000th name is still kept and then ends the reading.
            return Count() < kMaxRows;
        });
    return readable ? 1 : 0;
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
