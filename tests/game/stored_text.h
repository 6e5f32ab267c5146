#pragma once
// Texts as the game reads them. Scripts and tables are written in UTF-8 with LF, in the demo's
// sources and in the tests alike; the demo builder stores them in CP932 with CR LF.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace stored_text {

// `utf8` as the demo builder stores it.
inline std::string AsStored(std::string_view utf8) {
    std::string text;
    for (char c : platform::Utf8ToCp932(utf8)) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

// The demo game's sources.
inline std::filesystem::path DemoFolder() {
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "demo";
}

// A source file as the demo builder stores it.
inline std::string ReadStored(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream utf8;
    utf8 << in.rdbuf();
    return AsStored(utf8.str());
}

}  // namespace stored_text
