#pragma once
// The game's movies: the title's logo, the movies a script starts and the music mode's. One
// player, CMovieDxShow, lives for the run; it is a task with a receiver of its own (not a
// screen) that either draws each frame onto the back surface itself or leaves the frames to the
// scene, which takes them with BlitFrame.
//
// On disk the movies lie in "movie\" disguised as pictures: the head of the file is swapped
// for the bytes of the key picture "鍵.bmp" (its head moved to the tail) and the name ends
// ".bmp". Playback restores the file in place as ".mpg" and disguises it again at its end.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/direct_draw_surface.h"
#include "engine/task.h"
#include "engine/wnd_receiver.h"
#include "platform/movie_stream.h"
#include "velmora_game/game_texts.h"

// What a waiter watches for the end of playback.
class CWaitFlag {
public:
    void Reset() {
        m_link = nullptr;
        m_ended = 0;
        m_signal = 0;
    }
    void SetEnded(uint8_t ended) { m_ended = ended; }
    int IsEnded() const { return m_ended; }
    void SetSignal(uint8_t signal) { m_signal = signal; }
    int IsSignal() const { return m_signal; }
    // Signals the linked flag, once.
    void SignalLink() {
        if (m_link == nullptr)
            return;
        m_link->m_signal = 1;
        m_link = nullptr;
    }

    CWaitFlag* m_link = nullptr;
    uint8_t m_ended = 0;
    uint8_t m_signal = 0;
};

// One open movie: the platform's stream and the surface its frames are decoded into.
class CMovieStream {
public:
    static constexpr int32_t kVolumeMin = -10000;
    static constexpr int32_t kVolumeMax = 0;

    CMovieStream() = default;
    virtual ~CMovieStream();
    CMovieStream(const CMovieStream&) = delete;
    CMovieStream& operator=(const CMovieStream&) = delete;

    // Opens the movie file at `path` with frames in the display's format; 1, or 0 with
    // everything released (a file that is not a movie, frames over 2048 x 2048, no frame).
    int Open(const std::filesystem::path& path, platform::Presenter* directDraw);
    void Release();
    int IsOpen() const { return m_lpMMStream != nullptr; }

    // Applies the volume, goes back to the start when the movie has played, and runs. 1.
    int Play();
    void Run();
    void Stop();
    void Seek(int64_t time);
    int64_t GetTime();
    int64_t GetDuration();
    // 1 when the newest frame is in the frame surface (or the back surface is lost, when
    // nothing is decoded), 0 at the end of the stream or without one.
    int UpdateFrame();
    // The frame surface lives in main memory and survives display changes: 1 while open.
    int RecreateSample();
    // Clamped to -10000..0; kept while nothing is open and applied by Play.
    void SetVolume(int32_t volume);
    // The stream ended at damage in the file.
    int IsDamaged();

    CDirectDrawSurface& GetFrame() { return m_frame; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int32_t GetVolume() const { return m_volume; }

private:
    std::unique_ptr<platform::MovieStream> m_lpMMStream;
    std::unique_ptr<DisplaySurface> m_framePixels;
    CDirectDrawSurface m_frame;
    int m_width = 0;
    int m_height = 0;
    int32_t m_volume = 0;
};

class CMovieDxShow : public CTask, public CWndReceiver {
public:
    static constexpr uint32_t kPriority = 0xA0000000u;
    // The scene's work surface that the frames are centred into, and what Update draws.
    static constexpr int kCanvasWidth = 1024;
    static constexpr int kCanvasHeight = 768;
    // A movie name fits the 31 bytes of the scene's movie record.
    static constexpr size_t kMaxNameBytes = 31;

    CMovieDxShow();
    ~CMovieDxShow() override;

    // Starts the movie `name` ("movie\" and a file name; ".bmp" names a disguised movie): 1, or
    // 0 with m_finished = 1 when movies are off, the name is not a plain movie name, or the
    // movie cannot be played (after its box). `draw` 1 draws each frame onto `target` or the
    // back surface; `target` (1024 x 768) receives the frames centred on black.
    int PlayEx(std::string_view name, int draw, CDirectDrawSurface* target);
    int Play(std::string_view name) { return PlayEx(name, 1, nullptr); }
    // Phase 1: the next frame, drawn when the player draws; the end, a loop or the stop.
    void Update();
    // Phase 0: a signalled wait flag clears its ended and signal flags.
    void CheckResume();
    // Ends playback now; with `keep` 1 the task and receiver stay listed (a movie follows).
    void Stop(int keep);
    void StopStream() { m_stream.Stop(); }
    void RunStream() { m_stream.Run(); }
    void SetVolume(int32_t volume) { m_stream.SetVolume(volume); }
    int32_t GetVolume() const { return m_stream.GetVolume(); }

    // The picture that stands in for the movie (when movies are off).
    void LoadStill(std::string_view name);
    CDirectDrawSurface& GetStillSurface() { return m_still; }

    // Copies (sx, sy, w, h) of the frame centred on a black 1024 x 768 canvas to (dx, dy) of
    // `dest`, clipped to both: 1, or 0 when `dest` has no pixels or no frame is there.
    int BlitFrame(CDirectDrawSurface* dest, int dx, int dy, int w, int h, int sx, int sy);
    // Ends the movie at its next Update, unless the yes/no dialog is up.
    void Skip();
    void SetSkipped(int value) { m_skipped = value; }

    // The two conversions of a movie file, on host paths: 1 when the file was converted and
    // renamed, 0 when it was left as it was.
    int RestoreMovieFile(const std::filesystem::path& path);
    int DisguiseMovieFile(const std::filesystem::path& path);
    void StartTask();

    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    CMovieStream& GetStream() { return m_stream; }
    const std::filesystem::path& GetPath() const { return m_path; }

    CWaitFlag m_wait;
    int m_finished = 0;
    int m_skippable = 0;
    int m_signalOnEnd = 1;
    int m_skipped = 0;
    int m_draw = 0;
    int m_restored = 0;
    int m_loop = 0;

private:
    // The host path of the file to play for `name` (empty when there is none), restoring a
    // disguised file; nullopt when the name is refused.
    std::optional<std::filesystem::path> PreparePath(std::string_view name);
    bool IsListed() const;
    bool ReadKey(std::vector<uint8_t>* key) const;

    CMovieStream m_stream;
    std::filesystem::path m_path;
    CDirectDrawSurface* m_target = nullptr;
    CDirectDrawSurface m_still;
};
