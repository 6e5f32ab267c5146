#pragma once
// The animations read ahead when a play starts.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the game's data tables.

class CAnimePreloadList {
public:
    static constexpr const char* kClassName = "CAnimePreloadList";

    // Reads the list from the data archive; until the list exists nothing is read.
    int LoadDefault() { return 0; }
};
