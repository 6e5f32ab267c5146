#pragma once
// The developer viewers: task list, script listing, variables, surfaces and sounds. They were
// windows beside the game; here their windows are never opened and their tasks never started,
// so they show nothing and change nothing in play. What they keep is what the rest of the game
// reports to them: the loaded script's line index and the surfaces of the play.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/qlm_window.h"
#include "game/screen_task.h"

class CDirectDrawSurface;
class CObjectSurface;

// What every viewer shares: the window that would show it.
class CDebugViewer : public CScreenTask {
public:
    // Asks the window to show or hide itself; without a window nothing happens.
    void Show(int on) { window_.Show(on != 0); }
    // No viewer is ever visible, so a toggle always asks to show.
    int IsVisible() const { return 0; }

private:
    CQLMWindow window_;
};

class CViewerTask : public CDebugViewer {
public:
    CViewerTask();
};

class CViewerScript : public CDebugViewer {
public:
    static constexpr int kMaxLines = 100000;
    static constexpr size_t kNameSize = 260;

    // The index's block is had once here, so a script load never allocates for it.
    CViewerScript();

    // Indexes the start of each line of `text` (lines end at '\n'), the first kMaxLines of
    // them, counts every line and keeps `name` (cut to its field). Answers 1.
    int SetScript(std::string_view text, std::string_view name);

    int GetLineCount() const { return lineCount_; }
    // The start offset of `line`, or -1 for a line that was not indexed.
    int GetLineStart(int line) const;
    std::string_view GetScriptName() const;

private:
    std::vector<int32_t> lineStarts_;
    int lineCount_ = 0;
    std::array<char, kNameSize> name_{};
};

class CViewerNumList : public CDebugViewer {
public:
    struct Notice {
        std::string text;
        std::string detail;
    };
    // The window would scroll its notices; the last few are what it would show.
    static constexpr size_t kNoticesKept = 16;

    CViewerNumList();
    // A notice of a variable change or of the script loader. Answers 0.
    int SetItemText(std::string_view text, std::string_view detail);
    // A variable of the loaded table (kind 1 an integer, 0 a string). Answers 0.
    int AddItem(int row, int kind, std::string_view name, std::string_view value, int min, int max);
    // The table is loaded afresh. Answers 0.
    int ClearItems();

    int GetItemCount() const { return itemCount_; }
    const std::deque<Notice>& GetNotices() const { return notices_; }

private:
    int itemCount_ = 0;
    std::deque<Notice> notices_;
};

class CViewerSurf : public CDebugViewer {
public:
    static constexpr int kMaxEntries = 100;
    static constexpr size_t kNameSize = 260;

    CViewerSurf();

    void ClearObjects() { objects_.clear(); }
    // 0 when kMaxEntries are listed already, else the object is appended and 1.
    int AddObject(const CObjectSurface* object);
    void ClearSurfaces() { surfaces_.clear(); }
    // 0 when kMaxEntries are listed already, else the surface and its name (cut to its field)
    // are appended and 1.
    int AddSurface(const CDirectDrawSurface* surface, std::string_view name);

    int GetObjectCount() const { return static_cast<int>(objects_.size()); }
    const CObjectSurface* GetObject(int i) const { return objects_[static_cast<size_t>(i)]; }
    int GetSurfaceCount() const { return static_cast<int>(surfaces_.size()); }
    const CDirectDrawSurface* GetSurface(int i) const {
        return surfaces_[static_cast<size_t>(i)].surface;
    }
    std::string_view GetSurfaceName(int i) const;

private:
    struct ListedSurface {
        const CDirectDrawSurface* surface;
        std::array<char, kNameSize> name;
    };
    std::vector<const CObjectSurface*> objects_;
    std::vector<ListedSurface> surfaces_;
};

class CViewerSound : public CDebugViewer {
public:
    CViewerSound();
    // The scenario's channels as the sound tester would have listed them. Both answer 0.
    int ClearChannels();
    int AddChannel(std::string_view name);

    int GetChannelCount() const { return static_cast<int>(channels_.size()); }
    std::string_view GetChannelName(int i) const { return channels_[static_cast<size_t>(i)]; }

private:
    std::vector<std::string> channels_;
};
