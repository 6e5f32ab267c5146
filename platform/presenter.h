#pragma once
// Shows the back surface in the window: in place of the primary surface and its blits.
// Filled in with the display.

namespace platform {

class Presenter {
public:
    virtual ~Presenter() = default;
};

}  // namespace platform
