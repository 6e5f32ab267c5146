// Any bytes as the lists of the extras screens: the CG gallery's and the scene replay's cell
// lists and the music mode's entries. Every cell stays within its pages and names, every name
// within its field.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screens/cg_gallery.h"
#include "screens/extras_cells.h"
#include "screens/music_mode.h"
#include "screens/scene_replay.h"

namespace {

void CheckCells(const CellListForm& form, std::string_view text) {
    CCellList list(form);
    list.Parse(text);
    for (int page = -1; page <= form.pages; ++page) {
        for (int cell = -1; cell <= CCellList::kCellsPerPage; ++cell) {
            const ExtrasCell& entry = list.At(page, cell);
            if (entry.names.size() > static_cast<size_t>(form.namesPerCell) ||
                entry.name.size() >= 260)
                __builtin_trap();
            for (const std::string& name : entry.names)
                if (name.empty() || name.size() >= 260)
                    __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckCells(CModeCg::kListForm, text);
    CheckCells(CModeScene::kListForm, text);
    static CModeSound music;
    music.ParseList(text);
    for (int n = 0; n < CModeSound::kListLimit; ++n)
        if (music.Entry(n).file.size() >= 260)
            __builtin_trap();
    return 0;
}
