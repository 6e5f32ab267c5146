#pragma once
// The one movie player of the game: a task with a receiver of its own, not a screen.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include "engine/task.h"
#include "engine/wnd_receiver.h"
#include "velmora_game/game_texts.h"

class CMovieDxShow : public CTask, public CWndReceiver {
public:
    CMovieDxShow() {
        SetReceiverName("CMovieDxShow");
        SetName(game_texts::kLabelMovieDxShow);
    }
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        return 0;
    }

    // The movie's sound, in hundredths of a decibel (-10000 silent to 0 full): it follows the
    // scene's system music channel.
    void SetVolume(int volume) { volume_ = volume; }
    int GetVolume() const { return volume_; }

private:
    int volume_ = 0;
};
