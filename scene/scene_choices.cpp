#include "scene/scene_choices.h"

#include <algorithm>

void CSceneChoices::MoveCursor(int arrowKey) {
    if (arrowKey != 3 && arrowKey != 4)
        return;
    if (std::none_of(rowActive.begin(), rowActive.end(), [](int a) { return a != 0; }))
        return;
    const int step = arrowKey == 3 ? kRowCount - 1 : 1;
    int row = cursor >= 0 ? cursor : (arrowKey == 3 ? 0 : -1);
    for (int tries = 0; tries < kRowCount; ++tries) {
        row = (row + step + kRowCount) % kRowCount;
        if (rowActive[row]) {
            cursor = row;
            return;
        }
    }
}

bool CSceneChoices::StartSelection(uint32_t now) {
    if (cursor < 0)
        return false;
    listActive = 0;
    selecting = 1;
    chosenRow = cursor;
    blink = 1;
    selectStart = now;
    return true;
}
