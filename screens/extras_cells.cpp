/*
 * Turns a CSV list from the data archive into a flat array of cells, 25 to a page. Load reads the
 * file and hands its bytes to Parse, which clears the array and fills it line by line; At then
 * finds a cell by page and position. The array keeps the size the constructor gave it, so Parse
 * skips or stops at lines that do not fit.
 */
#include "screens/extras_cells.h"

#include <array>
#include <cstdint>

#include "game/csv_reader.h"
#include "game/game_app.h"
#include "velmora_screens/extras_texts.h"

namespace {

// A name of the list in its fixed-size field of the game's records.
constexpr size_t kNameBytes = 260;

// A field that GetField refuses comes back empty, just like a blank one, and either ends the list
// of names in Parse.
std::string FieldText(const CCsvReader& csv, std::string_view line, int n) {
    std::array<char, kNameBytes> field{};
    if (!csv.GetField(line, field, ',', n))
        return {};
    return std::string(field.data());
}

}  // namespace

bool ExtrasCell::IsUsed() const {
    return !name.empty() && !name.starts_with(extras_texts::kEmptyCellMark);
}

bool ExtrasCell::NeedsAll() const {
    return type == kPictures && name.starts_with(extras_texts::kAllPicturesMark);
}

CCellList::CCellList(CellListForm form)
    : form_(form), cells_(static_cast<size_t>(form.pages * kCellsPerPage)) {}

void CCellList::Parse(std::string_view text) {
    std::fill(cells_.begin(), cells_.end(), ExtrasCell{});
    const CCsvReader csv;
    std::array<char, CCsvReader::kTokenLimit + 1> buffer{};
    size_t at = 0;
    // The first line names the list, the next two its columns.
    for (int skipped = 0; skipped < 3 && at < text.size(); ++skipped)
        at = csv.SkipLine(text, at);
    int page = 0;
    int cell = 0;
    while (at < text.size()) {
        at = csv.ReadLine(text, at, buffer);
        const std::string_view line(buffer.data());
        if (line.starts_with(extras_texts::kPageMark)) {
            // The first mark moves on to page 1; in a form of 2 pages the second mark ends the
            // list.
            if (++page >= form_.pages)
                return;
            cell = 0;
            continue;
        }
        if (cell >= kCellsPerPage) {
            if (form_.extraCellEndsList)
                return;
            continue;
        }
        // Page 1, cell 3 lands at 1 * 25 + 3 = 28. A line with a blank name still uses up its
        // cell.
        ExtrasCell& target = cells_[static_cast<size_t>(page * kCellsPerPage + cell++)];
        target.name = FieldText(csv, line, 1);
        const std::string type = FieldText(csv, line, 2);
        target.type = form_.picturesType && type == extras_texts::kTypePictures
                          ? ExtrasCell::kPictures
                          : ExtrasCell::kVariables;
        for (int n = 0; n < form_.namesPerCell; ++n) {
            std::string name = FieldText(csv, line, 3 + n);
            if (name.empty())
                break;
            target.names.push_back(std::move(name));
        }
    }
}

int CCellList::Load(std::string_view name) {
    std::vector<uint8_t> bytes;
    if (!g_pGameApp || !g_pGameApp->ReadFile(name, CGameApp::kDataArchive, bytes)) {
        // Empty text leaves just the clearing, so no cell of an earlier list remains.
        Parse({});
        return 0;
    }
    Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return 1;
}

const ExtrasCell& CCellList::At(int page, int cell) const {
    if (page < 0 || cell < 0 || cell >= kCellsPerPage || page >= form_.pages)
        return none_;
    return cells_[static_cast<size_t>(page * kCellsPerPage + cell)];
}
