/*
 * Reads the alias table line by line into rows_ and searches it in file order. The first Load
 * supplies the application's archive to the second, which does the parsing; both drop the old rows
 * first, so a failed load leaves an empty table.
 */
#include "game/image_alias_table.h"

#include "game/game_app.h"
#include "platform/text.h"

int CImageAliasTable::Load(std::string_view fileName) {
    if (!g_pGameApp) {
        rows_.clear();
        return 0;
    }
    return Load(fileName, g_pGameApp->FileExists(fileName, CGameApp::kDataArchive) != 0,
                g_pGameApp->ReaderOf(CGameApp::kDataArchive));
}

int CImageAliasTable::Load(std::string_view fileName, bool exists,
                           const game::ArchiveReader& read) {
    rows_.clear();
    if (!exists)
        return 0;
    std::vector<uint8_t> bytes;
    if (!read || !read(fileName, bytes))
        return 1;
    const std::string_view table(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::array<char, 260> line;
    // The first line is skipped unread. Reading stops at the end of the text, at 300 rows or at
    // the first empty line, so rows after a gap are not loaded.
    for (size_t pos = csv_.SkipLine(table, 0); pos < table.size() && Count() < kMaxRows;) {
        line.fill('\0');
        pos = csv_.ReadLine(table, pos, line);
        const std::string_view text = platform::FieldText(line);
        if (text.empty())
            break;
        // Empty fields leave the text empty and the numbers 0.
        ImageAlias row;
        csv_.GetField(text, row.alias, ',', 0);
        // Column 1 is not read; the picture is in column 2.
        csv_.GetField(text, row.picture, ',', 2);
        csv_.GetField(text, row.parts, ',', 3);
        csv_.GetFieldInt(text, row.partsX, ',', 4);
        csv_.GetFieldInt(text, row.partsY, ',', 5);
        rows_.push_back(row);
    }
    return 1;
}

const ImageAlias* CImageAliasTable::Find(std::string_view alias) const {
    for (const ImageAlias& row : rows_) {
        if (platform::FieldText(row.alias) == alias)
            return &row;
    }
    return nullptr;
}
