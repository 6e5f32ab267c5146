/*
 * Plays the entries of a CSV list, each as a sound, a movie or a script replay. Open loads the
 * pictures, the layout and the list; from then on HitTest finds the hovered row in phase 0 and
 * Update runs the state machine in phase 1. Draw paints the rows and only then hands a pending
 * click to DoAction, which works on the hovered row and starts playback through PlaySelected.
 * Closing takes two passes of Update: the first stops channels 4 to 8, the second finishes the
 * task, stops channel 1 and restarts the title.
 */
#include "screens/music_mode.h"

#include "engine/blit/blitters.h"
#include "engine/task_manager.h"
#include "game/csv_reader.h"
#include "game/game_app.h"
#include "game/game_utils.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "presentation/movie_player.h"
#include "scene/game_main.h"
#include "velmora_screens/extras_texts.h"

namespace {

constexpr char kMovieFolder[] = "movie\\";

}  // namespace

CModeSound::CModeSound() {
    SetClassNames("CModeSound", game_texts::kLabelModeSound);
    SetHandler(0, &CModeSound::HitTest);
    SetHandler(1, &CModeSound::Update);
}

int CModeSound::Open(CTask* owner, EndCallback callback) {
    if (!OpenWith(owner, std::move(callback)))
        return 0;
    m_selected = -1;
    m_loop = 1;
    g_pGameApp->LoadSurface(extras_texts::kMusicChips, m_chips, nullptr);
    g_pGameApp->LoadSurface(extras_texts::kMusicBackground, m_background, nullptr);
    m_layout.Load(extras_texts::kMusicLayout);
    std::vector<uint8_t> bytes;
    g_pGameApp->ReadFile(extras_texts::kMusicList, CGameApp::kDataArchive, bytes);
    // The text is only viewed, not copied, so `bytes` must live until ParseList returns. An empty
    // buffer gives an empty view, which leaves every entry unused.
    ParseList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    Scene().StopSystemSound(0, 1000);
    return 1;
}

void CModeSound::ParseList(std::string_view text) {
    m_list.fill(SoundEntry{});
    const CCsvReader csv;
    std::array<char, CCsvReader::kTokenLimit + 1> line{};
    // The first line names the list, the second its columns.
    size_t at = csv.SkipLine(text, 0);
    if (at < text.size())
        at = csv.SkipLine(text, at);
    // Stops at the end of the text or after kListLimit lines, whichever comes first; lines beyond
    // the limit are ignored. Only the first 17 entries have a layout row to click, since rows 6 to
    // 22 stand for entries 0 to 16.
    for (SoundEntry& entry : m_list) {
        if (at >= text.size())
            break;
        at = csv.ReadLine(text, at, line);
        std::array<char, 260> file{};
        // The view is built from a plain pointer, so it ends at the first zero byte in `line`, not
        // at the array's full size.
        csv.GetField(std::string_view(line.data()), file, ',', 1);
        entry.file = file.data();
        entry.used = 1;
    }
}

void CModeSound::HitTest() {
    HoverOver(m_layout, kLastEntryRow);
}

void CModeSound::Update() {
    switch (m_state) {
        case kFadeIn: {
            CDirectDrawSurface& work = g_pGameApp->GetWorkPage();
            Draw(work);
            m_state = kRun;
            FadeIn(work);
            break;
        }
        case kRun:
            Draw(*g_pGameApp->GetDraw().GetSecondarySurface());
            break;
        case kClosing:
            for (int channel = 4; channel <= 8; ++channel)
                Scene().StopSystemSound(channel, 0);
            m_state = kFinishing;
            break;
        case kFinishing:
            Finish();
            Scene().StopSystemSound(1, 0);
            RestartTitle();
            break;
        default:
            break;
    }
}

// Paints and also handles the click, so a click takes effect after the rows are drawn and its new
// look appears on the next pass.
void CModeSound::Draw(CDirectDrawSurface& target) {
    target.BitBlt(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, m_background, 0, 0,
                  blit::kModeOpaque);
    const bool playing = IsMusicPlaying();
    for (int row = kRowClose; row <= kLastEntryRow; ++row) {
        const bool hovered = m_hover == row;
        LayoutLookIndex look = LookOf(true, hovered, m_held == 1);
        // The selected row stays marked without the mouse: pressed while music plays, hover look
        // while it is silent. With m_selected 2 this is row 8. The test for -1 keeps row 5, the
        // close button, from being marked when nothing is selected.
        if (m_selected >= 0 && row == kFirstEntryRow + m_selected)
            look = playing || (hovered && m_held == 1) ? kLookPressed : kLookHover;
        DrawLayoutLook(target, m_chips, m_layout[row], look);
    }
    if (m_clicked == 1)
        DoAction(m_hover);
    m_clicked = 0;
}

void CModeSound::DoAction(int row) {
    switch (row) {
        case kRowPlay:
            PlaySelected();
            return;
        case kRowStop:
            Scene().StopSystemSound(1, 0);
            return;
        case kRowPause:
            Scene().PauseSystemSound(1);
            return;
        case kRowLoop:
            // Flips between 1 and 0. The value is handed over when a track starts, so a track
            // already playing is not told of the change.
            m_loop = 1 - m_loop;
            return;
        case kRowClose:
            // Closing under a playing movie would leave it playing over the title.
            if (!IsMoviePlaying())
                m_state = kClosing;
            return;
        default:
            break;
    }
    if (row < kFirstEntryRow || row > kLastEntryRow)
        return;
    // A new entry starts at once. Clicking the selected one again toggles it: it stops if music
    // plays, else it starts from PlaySelected.
    const int entry = row - kFirstEntryRow;
    if (entry != m_selected) {
        m_selected = entry;
        PlaySelected();
    } else if (IsMusicPlaying()) {
        Scene().StopSystemSound(1, 0);
    } else {
        PlaySelected();
    }
}

// Does nothing while no entry is selected or a movie is running, so the play button may be clicked
// at any time. A name without an extension, or with an unlisted one, is ignored too.
void CModeSound::PlaySelected() {
    if (m_selected < 0 || IsMoviePlaying())
        return;
    const std::string& file = m_list[static_cast<size_t>(m_selected)].file;
    const std::string extension = game::ExtensionOf(file);
    if (extension.empty())
        return;
    CGameMain& scene = Scene();
    if (platform::EqualsNoCase(extension, "ogg")) {
        scene.StopSystemSound(1, 0);
        scene.PlaySystemSound(1, file, m_loop, 0);
    } else if (platform::EqualsNoCase(extension, "mpeg") ||
               platform::EqualsNoCase(extension, "mpg")) {
        // The music stops first so that it does not sound under the movie.
        scene.StopSystemSound(1, 0);
        scene.ApplyVolumes();
        // The player opens only a plain file name below "movie\": a name of the list with a
        // folder of its own is refused there, so nothing outside the folder is opened.
        g_pGameApp->GetMovie().Play(kMovieFolder + file);
    } else if (platform::EqualsNoCase(extension, "txt")) {
        scene.StopSystemSound(0, 0);
        scene.StopSystemSound(1, 0);
        StartReplay(file, CGameMain::kMusicMode);
    }
}

bool CModeSound::IsMoviePlaying() {
    return g_pGameApp->GetTaskList().IsLinked(&g_pGameApp->GetMovie());
}

bool CModeSound::IsMusicPlaying() {
    return Scene().IsSystemSoundPlaying(1) != 0;
}

void CModeSound::ReleaseSurfaces() {
    m_background.Release();
    m_chips.Release();
}

// The right button's press is swallowed and its release closes the screen. While a movie plays or
// a dialog is shown, the release goes to the base class instead.
int CModeSound::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == platform::WM_RBUTTONDOWN)
        return 1;
    if (msg == platform::WM_RBUTTONUP && !IsMoviePlaying() && !IsDialogShown()) {
        m_state = kClosing;
        return 1;
    }
    return CScreenBase::WndProc(hwnd, msg, wParam, lParam);
}
