#pragma once
// The settings store: the per-user keys and values the installer leaves for the game and the
// patcher (install folder, archive paths), kept in an INI file.
//
// Format, shared with every program that writes these files:
//   ; or # starts a comment line
//   [Software\VARKO\VELMORA]        a key, named by its path
//   INSTALL_PATH=/home/me/game/     a string value, UTF-8 in the file
//   INSTALL_TYPE=dword:1            a 32-bit value: decimal (may be negative) or 0x-hex
// Blanks around names and values are not part of them; a string value written in double
// quotes keeps its blanks and may start with "dword:". Key paths and value names compare
// without regard to ASCII case. Callers pass and receive CP932 bytes.

#include <cstdint>
#include <string>

namespace platform {

class SettingsStore {
public:
    enum class Result {
        Ok,
        CannotOpen,    // no file, an unreadable file, no such key, or (writing) a failed write
        ValueMissing,  // the key exists but has no such value
        WrongType,     // a string asked for as a number or the other way, or a malformed number
    };

    // The store at $VELMORA_REGISTRY, else $XDG_CONFIG_HOME/velmora/registry.ini, else
    // ~/.config/velmora/registry.ini.
    static SettingsStore FromEnvironment();

    explicit SettingsStore(std::string iniPath) : path_(std::move(iniPath)) {}

    const std::string& path() const { return path_; }

    Result ReadString(const std::string& keyPath, const std::string& valueName,
                      std::string* cp932Out) const;
    Result ReadDword(const std::string& keyPath, const std::string& valueName, uint32_t* out) const;

    // Set a value, creating the key, the file and its folder as needed. The file is rewritten
    // atomically and keeps its other lines, comments included. A file that exists but cannot
    // be read is left alone (CannotOpen), so a passing fault never wipes the other values.
    Result WriteString(const std::string& keyPath, const std::string& valueName,
                       const std::string& cp932Value);
    Result WriteDword(const std::string& keyPath, const std::string& valueName, uint32_t value);

private:
    Result Write(const std::string& keyPath, const std::string& valueName,
                 const std::string& utf8Text);

    std::string path_;
};

}  // namespace platform
