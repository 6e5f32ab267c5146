#pragma once
// The pictures of frame animations read once at start-up ("先読みアニメリスト.csv" of the data
// archive): each row names a picture and the key by which animation files refer to it, and the
// list keeps one surface per row for the whole run.

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "game/csv_reader.h"
#include "game/file_source.h"
#include "game/picture_source.h"

class CDirectDrawSurface;

class CAnimePreloadList {
public:
    static constexpr const char* kClassName = "CAnimePreloadList";
    static constexpr int kMaxRows = 1000;
    static constexpr size_t kNameSize = 32;  // 31 bytes of text and the terminator
    static constexpr int kHeaderLines = 3;

    CAnimePreloadList();
    ~CAnimePreloadList();

    // The list of the data archive, with the application's files and pictures; 1 when it was
    // read (the loaded flag is then set), else 0.
    int LoadDefault();
    // Reads `file` (a ".lib" name is unscrambled with `tableKey`) and loads each row's picture.
    // 0 when the file cannot be read; 1 otherwise, also with no rows and when a picture is
    // missing (its surface stays empty).
    int Load(std::string_view file, const game::ArchiveReader& read,
             const game::PictureLoader& load, std::string_view tableKey);

    // The surface of `row`; null outside the rows or before a picture was loaded into it.
    CDirectDrawSurface* GetSurface(int row);
    // The first row whose key equals `key` without regard to ASCII case, or -1.
    int FindByKey(std::string_view key) const;
    int AllocSurfaces(int n);
    int ReleaseSurfaces();

    int Count() const { return static_cast<int>(rows_.size()); }

private:
    struct Row {
        std::array<char, kNameSize> file{};
        std::array<char, kNameSize> key{};
    };
    void Clear();

    int loaded_ = 0;
    std::unique_ptr<CDirectDrawSurface[]> surfaces_;
    int surfaceCount_ = 0;
    std::vector<Row> rows_;
    CCsvReader csv_;
};
