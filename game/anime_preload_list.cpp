/*
 * Reads a table of picture names and keys into rows, then allocates one surface per row and has
 * the picture loader fill it, so one row number indexes both. FindByKey turns a key into that
 * number, and GetSurface turns the number into a surface. Each load empties the list first, which
 * destroys the surfaces behind any pointer handed out earlier.
 */
#include "game/anime_preload_list.h"

#include "engine/direct_draw_surface.h"
#include "game/game_app.h"
#include "platform/text.h"
#include "velmora_game/game_texts.h"

CAnimePreloadList::CAnimePreloadList() = default;

CAnimePreloadList::~CAnimePreloadList() {
    Clear();
}

void CAnimePreloadList::Clear() {
    loaded_ = 0;
    ReleaseSurfaces();
    rows_.clear();
}

int CAnimePreloadList::LoadDefault() {
    if (!g_pGameApp)
        return 0;
    if (Load(game_texts::kAnimePreloadTable, g_pGameApp->ReaderOf(CGameApp::kDataArchive),
             game::AppPictureLoader(), g_pGameApp->GetTableKey()) != 1) {
        return 0;
    }
    // Load clears this flag through Clear, so it can be set only afterwards; a direct call to Load
    // leaves it 0.
    loaded_ = 1;
    return 1;
}

int CAnimePreloadList::Load(std::string_view file, const game::ArchiveReader& read,
                            const game::PictureLoader& load, std::string_view tableKey) {
    Clear();
    const bool readable =
        ReadTableRows(file, read, tableKey, kHeaderLines, [this](std::string_view text) {
            // An empty line is an empty row: the rows behind it keep their numbers.
            Row row;
            csv_.GetField(text, row.file, ',', 0);
            csv_.GetField(text, row.key, ',', 1);
            // The row is stored before the limit is tested, so row 1000 is kept and ends the
            // reading.
            rows_.push_back(row);
            return Count() < kMaxRows;
        });
    if (!readable)
        return 0;
    // The surface array cannot grow, so it is allocated once the row count is final.
    if (rows_.empty() || !AllocSurfaces(Count()))
        return 1;
    for (int i = 0; i < Count(); ++i) {
        // A row without a name keeps its unfilled surface, so later indices still match.
        const std::string_view name = platform::FieldText(rows_[i].file);
        if (!name.empty() && load)
            load(name, surfaces_[i]);
    }
    return 1;
}

CDirectDrawSurface* CAnimePreloadList::GetSurface(int row) {
    if (row < 0 || row >= surfaceCount_ || !surfaces_)
        return nullptr;
    CDirectDrawSurface& surface = surfaces_[row];
    return surface.GetDDSurface() || surface.IsCreated() ? &surface : nullptr;
}

int CAnimePreloadList::FindByKey(std::string_view key) const {
    for (int i = 0; i < Count(); ++i) {
        if (platform::EqualsNoCase(platform::FieldText(rows_[i].key), key))
            return i;
    }
    return -1;
}

int CAnimePreloadList::AllocSurfaces(int n) {
    ReleaseSurfaces();
    if (n <= 0)
        return 0;
    surfaces_ = std::make_unique<CDirectDrawSurface[]>(static_cast<size_t>(n));
    surfaceCount_ = n;
    return 1;
}

int CAnimePreloadList::ReleaseSurfaces() {
    for (int i = 0; i < surfaceCount_; ++i)
        surfaces_[i].Release();
    surfaces_.reset();
    surfaceCount_ = 0;
    return 1;
}
