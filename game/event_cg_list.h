#pragma once
// The list of event pictures the CG gallery shows.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the game's data tables.

class CEventCgList {
public:
    static constexpr const char* kClassName = "CEventCgList";

    // Reads the list from the data archive; until the list exists nothing is read.
    int LoadDefault() { return 0; }
};
