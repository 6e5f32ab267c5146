#pragma once
// The one movie player of the game: a task with a receiver of its own, not a screen.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the change that builds it.

#include <string_view>

#include "engine/task.h"
#include "engine/wnd_receiver.h"
#include "velmora_game/game_texts.h"

class CDirectDrawSurface;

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

    // What the scene's movie commands call. Until the player plays, nothing starts: PlayEx
    // answers 0, and the scene then does not wait for a movie.
    // Plays "movie\..." `path` into `target` (the scene's work surface 2); 1 when it plays.
    int PlayEx(std::string_view path, int flags, CDirectDrawSurface* target) { return 0; }
    // The first frame, right after PlayEx.
    int Update() { return 0; }
    int Stop(int flags) { return 0; }
    // Halts and resumes the running stream (pause).
    int StopStream() { return 0; }
    int RunStream() { return 0; }
    // The picture shown in place of the movie when movies are off.
    int LoadStill(std::string_view name) { return 0; }
    void SetLoop(int loop) { m_loop = loop; }
    void SetSkippable(int skippable) { m_skippable = skippable; }
    int GetLoop() const { return m_loop; }
    int GetSkippable() const { return m_skippable; }

private:
    int volume_ = 0;
    int m_loop = 0;
    int m_skippable = 1;
};
