#pragma once
// Sprite-sheet animation: the operations on one animation record.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

class CSpriteAnime {
public:
    static constexpr const char* kClassName = "CSpriteAnime";
};
