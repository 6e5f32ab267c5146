#include "scene/scene_windows.h"

#include "platform/text.h"

void CSceneWindows::Clear() {
    *this = CSceneWindows{};
}

int CSceneWindows::SetCurrent(int window) {
    if (window < 0 || window >= kWindowCount)
        return 0;
    current_ = window;
    return 1;
}

void CSceneWindows::Append(std::string_view text) {
    CurrentWindow().text.append(text);
}

void CSceneWindows::SetSpeaker(std::string_view name) {
    platform::CopyBounded(CurrentWindow().speaker, name);
}

void CSceneWindows::Render(int read) {
    SceneWindowText& w = CurrentWindow();
    w.renderedRead = read;
    ++w.renderCount;
}

void CSceneWindows::ShowAll() {
    CurrentWindow().shownWhole = 1;
}

void CSceneWindows::ShowAllChoices() {
    choiceList_.shownWhole = 1;
}

void CSceneWindows::SetTitle(std::string_view title) {
    platform::CopyBounded(title_, title);
}

std::string_view CSceneWindows::Title() const {
    return platform::FieldText(title_);
}
