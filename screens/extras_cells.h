#pragma once
// The cell lists of the CG gallery and the scene replay ("CGリストグループ%d.csv" and
// "回想リストグループ%d.csv" of the data archive): pages of 25 cells, each a script or a picture
// group with the names that unlock it.
//
// After three header lines, each line is a cell of the current page, and a line beginning with
// "【" starts the next page; lines before the first such line fill page 0. A cell line holds a
// label, the cell's name ("×" for an empty cell), its type word and its names up to the first
// empty field.

#include <string>
#include <string_view>
#include <vector>

struct ExtrasCell {
    enum Type { kVariables = 0, kPictures = 1 };

    std::string name;  // the replay script, or for pictures "全部..." when all are needed
    int type = kVariables;
    std::vector<std::string> names;  // script variables or picture names

    // An empty or "×" cell shows the background.
    bool IsUsed() const;
    // A picture cell that is unlocked only once every picture of it was seen.
    bool NeedsAll() const;
};

// How a screen's list is read: the gallery's and the replay's lists differ in their limits.
struct CellListForm {
    int pages = 0;
    int namesPerCell = 0;
    // A cell line beyond the 25th of a page ends the whole list (else it is skipped).
    bool extraCellEndsList = false;
    // "ＣＳＶ参照" names a picture cell (else every cell is a variables cell).
    bool picturesType = false;
};

class CCellList {
public:
    static constexpr int kCellsPerPage = 25;

    explicit CCellList(CellListForm form);

    // The list as the text holds it (cleared first).
    void Parse(std::string_view text);
    // The list file `name` of the data archive; a file that cannot be read leaves every cell
    // empty. 1 when read.
    int Load(std::string_view name);

    // Cell `cell` of `page`; an empty cell outside the list.
    const ExtrasCell& At(int page, int cell) const;

private:
    CellListForm form_;
    std::vector<ExtrasCell> cells_;
    ExtrasCell none_;
};
