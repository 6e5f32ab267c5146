/*
 * Keeps in-memory records of what the game reports and answers queries on them; nothing here
 * draws. Add and set calls fill a viewer, and its clear calls or the next SetScript start it
 * afresh. The script index and the surface lists stop storing at a fixed size, while the channel
 * list has no cap. Object and surface pointers are stored as given and never freed here.
 */
#include "game/debug_viewers.h"

#include <algorithm>
#include <cstdint>

#include "platform/text.h"
#include "velmora_game/game_texts.h"

CViewerTask::CViewerTask() {
    SetClassNames("CViewerTask", game_texts::kLabelViewerTask);
}

CViewerScript::CViewerScript() {
    SetClassNames("CViewerScript", game_texts::kLabelViewerScript);
    lineStarts_.reserve(kMaxLines);
}

// A line is listed only if text remains at its start: "a\nb\n" gives starts 0 and 2 and a count of
// 2, and empty text gives 0 lines.
int CViewerScript::SetScript(std::string_view text, std::string_view name) {
    lineStarts_.clear();
    lineCount_ = 0;
    // Script offsets are int everywhere else (saves, labels); a longer text is not listed.
    const size_t limit = std::min(text.size(), static_cast<size_t>(INT32_MAX));
    for (size_t start = 0; start < limit;) {
        if (lineCount_ < kMaxLines)
            lineStarts_.push_back(static_cast<int32_t>(start));
        // Counts past kMaxLines too, so the count can exceed the stored starts; GetLineStart
        // therefore checks against the vector's size.
        ++lineCount_;
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    platform::CopyBounded(name_, name);
    return 1;
}

int CViewerScript::GetLineStart(int line) const {
    if (line < 0 || static_cast<size_t>(line) >= lineStarts_.size())
        return -1;
    return lineStarts_[static_cast<size_t>(line)];
}

std::string_view CViewerScript::GetScriptName() const {
    return platform::FieldText(name_);
}

CViewerNumList::CViewerNumList() {
    SetClassNames("CViewerNumList", game_texts::kLabelViewerNumList);
}

int CViewerNumList::SetItemText(std::string_view text, std::string_view detail) {
    // Dropping the oldest first keeps the deque at 16 notices or fewer.
    if (notices_.size() == kNoticesKept)
        notices_.pop_front();
    notices_.push_back({std::string(text), std::string(detail)});
    return 0;
}

// Only the number of rows is kept; the arguments are ignored.
int CViewerNumList::AddItem(int, int, std::string_view, std::string_view, int, int) {
    ++itemCount_;
    return 0;
}

int CViewerNumList::ClearItems() {
    itemCount_ = 0;
    return 0;
}

CViewerSurf::CViewerSurf() {
    SetClassNames("CViewerSurf", game_texts::kLabelViewerSurf);
}

int CViewerSurf::AddObject(const CObjectSurface* object) {
    if (objects_.size() >= static_cast<size_t>(kMaxEntries))
        return 0;
    objects_.push_back(object);
    return 1;
}

int CViewerSurf::AddSurface(const CDirectDrawSurface* surface, std::string_view name) {
    if (surfaces_.size() >= static_cast<size_t>(kMaxEntries))
        return 0;
    ListedSurface listed{surface, {}};
    platform::CopyBounded(listed.name, name);
    surfaces_.push_back(listed);
    return 1;
}

// `i` must lie between 0 and GetSurfaceCount() - 1; it is not checked here.
std::string_view CViewerSurf::GetSurfaceName(int i) const {
    return platform::FieldText(surfaces_[static_cast<size_t>(i)].name);
}

CViewerSound::CViewerSound() {
    SetClassNames("CViewerSound", game_texts::kLabelViewerSound);
}

int CViewerSound::ClearChannels() {
    channels_.clear();
    return 0;
}

int CViewerSound::AddChannel(std::string_view name) {
    channels_.emplace_back(name);
    return 0;
}
