#pragma once
// The scene's image slots and object surfaces.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

class CObjectControl {
public:
    static constexpr const char* kClassName = "CObjectControl";
};
