#pragma once
// The message text engine: lays out and draws the scene's messages.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

class CMessageText {
public:
    static constexpr const char* kClassName = "CMessageText";
};
