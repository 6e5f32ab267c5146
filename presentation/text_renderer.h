#pragma once
// The one text renderer: fonts and glyphs for every text the game draws.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "engine/wnd_receiver.h"

class CTextRenderer {
public:
    static constexpr const char* kClassName = "CTextRenderer";

    // Sets the renderer up for the game window; until the renderer exists there is nothing to
    // set up.
    int Init(WindowHandle window) { return 1; }
};
