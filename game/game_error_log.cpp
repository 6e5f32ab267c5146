#include "game/game_error_log.h"

#include <cstdio>

#include "game/game_utils.h"

#include "platform/backend.h"
#include "platform/messages.h"
#include "platform/text.h"

void CGameErrorLog::Init(int quiet, platform::Window* window, std::filesystem::path path) {
    quiet_ = quiet;
    window_ = window;
    path_ = std::move(path);
    initialised_ = 1;
}

std::string CGameErrorLog::Timestamp() {
    return game::FormatNow() + " : ";
}

std::string CGameErrorLog::MakeLine(std::string_view text) {
    std::string line = Timestamp();
    line += text;
    line.resize(platform::CutAtCharBoundary(line, kMaxLineBytes));
    return line;
}

bool CGameErrorLog::IsFirstReport(std::string_view text) {
    std::string key(text);
    if (reported_.contains(key))
        return false;
    // Past the limit new texts are still reported, only no longer remembered: a run with that
    // many different failures is not held in memory for them.
    if (reported_.size() < kRememberedTexts)
        reported_.insert(std::move(key));
    return true;
}

void CGameErrorLog::Write(std::string_view text, int append) {
    if (!IsFirstReport(text))
        return;
    const std::string line = MakeLine(text);
    // Before Init there is nothing to write to, and every error must still reach the player.
    if (!initialised_ || !quiet_)
        ShowBox(line);
    if (initialised_)
        AppendToFile(line, append);
    ShowInTitle(line);
}

void CGameErrorLog::WriteDetail(std::string_view text, std::string_view detail, int append) {
    std::string full(text);
    full += " [";
    full += detail;
    full += "]";
    Write(full, append);
}

void CGameErrorLog::ShowBox(const std::string& line) {
    platform::Active().GetDialogs().MessageBox(line, "Error", platform::MB_OK);
}

void CGameErrorLog::AppendToFile(const std::string& line, int append) {
    if (std::FILE* file = std::fopen(path_.c_str(), append == 1 ? "a+" : "wb")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

void CGameErrorLog::ShowInTitle(const std::string& line) {
    if (window_)
        window_->SetTitle(line);
}
