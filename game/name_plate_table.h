#pragma once
// The table of speaker name plates.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

class CNamePlateTable {
public:
    static constexpr const char* kClassName = "CNamePlateTable";
};
